/*
 * Checks reading and writing of the settings file Lumaro.xml against an AppState. The reading
 * tests start from a state full of stale values, so a field the reader forgets to set shows up as
 * a wrong value. A table of cases covers well-formed and absent files; separate tests cover
 * damaged files and things that are no file at all. The writing tests compare the exact bytes,
 * read back what was written, and check that a failed write throws and leaves what was there
 * alone.
 */
#include "configurator/state/Settings.h"
#include "configurator/project/FileError.h"
#include "tests/support/OddFiles.h"
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// An ASSERT leaves only the function it stands in, and that function must return void. After a
// failed open the test is marked as failed but carries on in the caller.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that can't be opened reads as no bytes, so the content checks of the caller fail instead
// of crashing.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The values a case expects in the state after reading. The order of the members matters, because
// the cases fill them by position.
struct Expected {
    QString projectName;
    QString ip;
    QString language;
    bool internet;
    bool update;
    QString port = {}; // the last serial port; files without one read as none
};

// What the reader has to leave behind when the file says nothing: the standard address, English,
// and both internet switches off.
const Expected kDefaults{"", "192.168.2.205", "English", false, false};

struct ReadCase {
    // Becomes the last part of the test's name, so it has to be unique and made of letters and
    // digits only.
    const char* name;
    std::optional<QByteArray> file; // nullopt: no settings file at all
    Expected expected;
};

// Each value differs from the default it must give way to, and both switches are on because their
// default is off. A new setting needs a stale value here too, or the tests won't notice a reader
// that skips it.
AppState dirtyState() {
    // Values that a reader must overwrite, whatever the file holds.
    AppState s;
    s.activeConfiguration = "Stale";
    s.configurationDir = "/stale";
    s.lastIpAddress = "10.0.0.1";
    s.currentLanguage = "Italiano";
    s.internetEnabled = true;
    s.updateCheckEnabled = true;
    s.lastSerialPort = "/dev/stale";
    s.lastCsvFolder = "/stale/csv";
    return s;
}

// A file with each group but the one for the serial port. It has to end exactly with the closing
// root tag: one case cuts off those 16 characters with chopped(16), adds the port group and closes
// the root again. A line break at the end would shift the cut and break that case.
const QByteArray kFull = "<Conf_Settings><lastproj><projectname>Plant A</projectname></lastproj>"
                         "<lastipadd><ipaddress>10.1.2.3</ipaddress></lastipadd>"
                         "<lastlang><language>Deutsch</language></lastlang>"
                         "<lastinternet><enable_internet>1</enable_internet><enable_update>1</enable_update>"
                         "</lastinternet></Conf_Settings>";

class SettingsRead : public ::testing::TestWithParam<ReadCase> {};

} // namespace

TEST_P(SettingsRead, ValuesAndDefaults) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Lumaro.xml");
    // With no bytes in the case nothing is created, and the reader gets a path where no file
    // exists.
    if (GetParam().file)
        writeBytes(path, *GetParam().file);
    AppState state = dirtyState();
    const settings::ReadResult result = settings::readSettings(path, state);
    // An absent file is a normal first start: `found` is false, but `malformed` has to be false as
    // well.
    EXPECT_EQ(result.found, GetParam().file.has_value());
    EXPECT_FALSE(result.malformed);
    const Expected& e = GetParam().expected;
    EXPECT_EQ(state.activeConfiguration, e.projectName);
    EXPECT_EQ(state.lastIpAddress, e.ip);
    EXPECT_EQ(state.currentLanguage, e.language);
    EXPECT_EQ(state.internetEnabled, e.internet);
    EXPECT_EQ(state.updateCheckEnabled, e.update);
    EXPECT_EQ(state.lastSerialPort, e.port);
}

// The rules behind the cases: a switch is on only for exactly "1", so "true" and " 1" both read as
// off. Texts are taken as they stand, with their blanks and without any check of the address. An
// element counts only directly inside its group, and the first of a name wins, so "First" beats
// "Second" and "Third". The order of the groups and the name of the root don't matter. An address
// element without text stays without text; only a missing one gives the default.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsRead,
    ::testing::Values(
        ReadCase{"NoFile", std::nullopt, kDefaults},
        ReadCase{"AllValues", kFull, {"Plant A", "10.1.2.3", "Deutsch", true, true}},
        ReadCase{"InternetWithoutUpdateElement",
                 "<Conf_Settings><lastinternet><enable_internet>1</enable_internet></lastinternet></"
                 "Conf_Settings>",
                 {"", "192.168.2.205", "English", true, false}},
        ReadCase{
            "UpdateWithoutInternetElement",
            "<Conf_Settings><lastinternet><enable_update>1</enable_update></lastinternet></Conf_Settings>",
            {"", "192.168.2.205", "English", false, true}},
        ReadCase{
            "FlagsTrueYesAndBlankPaddedAreClear",
            "<Conf_Settings><lastinternet><enable_internet>true</enable_internet>"
            "<enable_update> 1</enable_update></lastinternet><lastlang><language>yes</language></lastlang>"
            "</Conf_Settings>",
            {"", "192.168.2.205", "yes", false, false}},
        ReadCase{"EmptyIpAddressStaysEmpty",
                 "<Conf_Settings><lastipadd><ipaddress></ipaddress></lastipadd><lastproj><projectname/>"
                 "</lastproj></Conf_Settings>",
                 {"", "", "English", false, false}},
        ReadCase{"TextsKeptAsTheyAre",
                 "<Conf_Settings><lastproj><projectname>  Plant  B </projectname></lastproj>"
                 "<lastipadd><ipaddress>999.x</ipaddress></lastipadd></Conf_Settings>",
                 {"  Plant  B ", "999.x", "English", false, false}},
        ReadCase{
            "OtherOrderOtherRootName",
            "<Anything><lastinternet><enable_update>1</enable_update><enable_internet>1</enable_internet>"
            "</lastinternet><lastlang><language>Nederlands</language></lastlang><lastproj>"
            "<projectname>Z</projectname></lastproj></Anything>",
            {"Z", "192.168.2.205", "Nederlands", true, true}},
        ReadCase{"MissingInternetGroupClearsBoth",
                 "<Conf_Settings><enable_internet>1</enable_internet><enable_update>1</enable_update>"
                 "</Conf_Settings>",
                 kDefaults},
        ReadCase{"ValueOutsideItsGroupIsNotRead",
                 "<Conf_Settings><projectname>P</projectname><lastproj><x><projectname>Q</projectname></x>"
                 "</lastproj></Conf_Settings>",
                 kDefaults},
        ReadCase{"FirstElementOfANameCounts",
                 "<Conf_Settings><lastproj><projectname>First</projectname><projectname>Second</projectname>"
                 "</lastproj><lastproj><projectname>Third</projectname></lastproj></Conf_Settings>",
                 {"First", "192.168.2.205", "English", false, false}},
        ReadCase{"NonAsciiNames",
                 QString("<Conf_Settings><lastproj><projectname>Anlage Süd</projectname></lastproj>"
                         "<lastlang><language>Français</language></lastlang></Conf_Settings>")
                     .toUtf8(),
                 {"Anlage Süd", "192.168.2.205", "Français", false, false}},
        ReadCase{"EmptyRootElement", "<Conf_Settings/>", kDefaults},
        ReadCase{"LastSerialPortAfterTheOthers",
                 kFull.chopped(16) +
                     "<lastport><port>/dev/serial/by-id/usb-FTDI_A1-if00-port0</port></lastport>"
                     "</Conf_Settings>",
                 {"Plant A", "10.1.2.3", "Deutsch", true, true, "/dev/serial/by-id/usb-FTDI_A1-if00-port0"}},
        ReadCase{"LastSerialPortAlone",
                 "<Conf_Settings><lastport><port>/dev/pts/3</port></lastport></Conf_Settings>",
                 {"", "192.168.2.205", "English", false, false, "/dev/pts/3"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Settings, NotWellFormedFileGivesDefaultsAndSaysWhy) {
    // Among these are a file that breaks off, plain text without markup, and a closing tag that
    // doesn't match its opening one.
    const QByteArray broken[] = {"<Conf_Settings><lastproj>", "", "not xml at all", "<a></b>"};
    for (const QByteArray& bytes : broken) {
        SCOPED_TRACE(bytes.constData());
        QTemporaryDir dir;
        const QString path = dir.filePath("Lumaro.xml");
        writeBytes(path, bytes);
        AppState state = dirtyState();
        const settings::ReadResult result = settings::readSettings(path, state);
        // The file was there, it just couldn't be understood. That sets this case apart from an
        // absent file, where both flags are false.
        EXPECT_TRUE(result.found);
        EXPECT_TRUE(result.malformed);
        EXPECT_TRUE(result.problem.contains("Lumaro.xml")) << result.problem.toStdString();
        // From here on, none of the stale values may be left: the caller can go on with a full set
        // of defaults although the read failed.
        EXPECT_EQ(state.activeConfiguration, "");
        EXPECT_EQ(state.configurationDir, "");
        EXPECT_EQ(state.lastIpAddress, "192.168.2.205");
        EXPECT_EQ(state.currentLanguage, "English");
        EXPECT_FALSE(state.internetEnabled);
        EXPECT_FALSE(state.updateCheckEnabled);
        EXPECT_EQ(state.lastSerialPort, "");
    }
}

// A folder, FIFO, device or broken link where the settings file belongs: defaults, and
// the reason names the file and what is there instead (a FIFO is never opened).
TEST(Settings, SomethingElseThanAFileGivesDefaultsAndSaysWhat) {
    // Each entry brings a way to make the odd thing and, in `says`, the words the reason must
    // contain for it.
    for (const test_support::OddFile& odd : test_support::oddFiles()) {
        SCOPED_TRACE(odd.kind);
        QTemporaryDir dir;
        const QString path = dir.filePath("Lumaro.xml");
        // Stops the test when the thing can't be created, since the checks after it would then be
        // about an absent file.
        ASSERT_TRUE(odd.make(path));
        AppState state = dirtyState();
        // Opening a FIFO for reading waits until somebody writes to it, so a reader that tried
        // would hang here and never reach the checks.
        const settings::ReadResult result = settings::readSettings(path, state);
        EXPECT_TRUE(result.malformed);
        EXPECT_TRUE(result.problem.contains("Lumaro.xml") && result.problem.contains(odd.says))
            << result.problem.toStdString();
        EXPECT_EQ(state.lastIpAddress, "192.168.2.205");
        EXPECT_EQ(state.activeConfiguration, "");
    }
}

TEST(Settings, WriterEmitsTheGroupsInOrderWithoutDeclaration) {
    AppState state;
    state.activeConfiguration = "Plant A";
    state.lastIpAddress = "10.1.2.3";
    state.currentLanguage = "Deutsch";
    // One switch on and the other off, so that both spellings, 1 and 0, appear in the output and
    // swapped switches would be noticed.
    state.internetEnabled = true;
    state.updateCheckEnabled = false;
    state.lastSerialPort = "/dev/ttyUSB0";
    // Compared byte for byte: another order, indentation or line ending fails the test. There is
    // no CSV group, because this state has no such folder.
    EXPECT_EQ(settings::serialiseSettings(state), QByteArray("<Conf_Settings>\n"
                                                             "  <lastproj>\n"
                                                             "    <projectname>Plant A</projectname>\n"
                                                             "  </lastproj>\n"
                                                             "  <lastipadd>\n"
                                                             "    <ipaddress>10.1.2.3</ipaddress>\n"
                                                             "  </lastipadd>\n"
                                                             "  <lastlang>\n"
                                                             "    <language>Deutsch</language>\n"
                                                             "  </lastlang>\n"
                                                             "  <lastinternet>\n"
                                                             "    <enable_internet>1</enable_internet>\n"
                                                             "    <enable_update>0</enable_update>\n"
                                                             "  </lastinternet>\n"
                                                             "  <lastport>\n"
                                                             "    <port>/dev/ttyUSB0</port>\n"
                                                             "  </lastport>\n"
                                                             "</Conf_Settings>\n"));
}

TEST(Settings, WritingAfterAStartWithoutFileGivesAllGroupsWithDefaults) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Lumaro.xml");
    AppState state = dirtyState();
    // Reading the absent file replaces the stale values with the defaults. Without this step the
    // write below would store the stale ones.
    settings::readSettings(path, state);
    settings::writeSettings(path, state);
    const QByteArray bytes = readBytes(path);
    // Nothing may stand before the root element, so this also rules out an XML declaration.
    EXPECT_TRUE(bytes.startsWith("<Conf_Settings>"));
    for (const char* part : {"<projectname></projectname>", "<ipaddress>192.168.2.205</ipaddress>",
                             "<language>English</language>", "<enable_internet>0</enable_internet>",
                             "<enable_update>0</enable_update>", "<lastport>"})
        EXPECT_TRUE(bytes.contains(part)) << part;
}

TEST(Settings, RoundTripKeepsEveryValue) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Lumaro.xml");
    // All four combinations, because a reader or writer that mixes up the two switches would still
    // pass with both on or both off.
    const bool flags[][2] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& f : flags) {
        AppState written;
        // Blanks at both ends, characters that XML has to escape, and a letter outside ASCII: each
        // would be lost or changed by a trim, a missing escape or a wrong encoding.
        written.activeConfiguration = QString::fromUtf8(" <Anlage & \"Süd\"> ");
        written.lastIpAddress = "";
        written.currentLanguage = "Español";
        written.internetEnabled = f[0];
        written.updateCheckEnabled = f[1];
        written.lastSerialPort = "/dev/serial/by-id/usb-Prolific_USB-Serial_Controller_P1-if00-port0";
        // The path is the same in each pass, so from the second pass on this replaces an existing
        // file.
        settings::writeSettings(path, written);
        // Reads into stale values, so a setting that was written but not read back can't pass by
        // chance.
        AppState read = dirtyState();
        settings::readSettings(path, read);
        EXPECT_EQ(read.activeConfiguration, written.activeConfiguration);
        EXPECT_EQ(read.lastIpAddress, written.lastIpAddress);
        EXPECT_EQ(read.currentLanguage, written.currentLanguage);
        EXPECT_EQ(read.internetEnabled, f[0]);
        EXPECT_EQ(read.updateCheckEnabled, f[1]);
        EXPECT_EQ(read.lastSerialPort, written.lastSerialPort);
        EXPECT_EQ(read.lastCsvFolder, "") << "none written, none read";
    }
}

// The folder of the last table export or import: a group of its own once there is one.
TEST(Settings, CsvFolderIsKeptOnceThereIsOne) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Lumaro.xml");
    AppState written;
    // A state that never had such a folder writes no group for it, unlike the serial port, whose
    // group is always written.
    EXPECT_FALSE(settings::serialiseSettings(written).contains("lastcsv"));
    written.lastCsvFolder = QString::fromUtf8("/home/anna/Dokumente/Anlage & Süd");
    const QByteArray bytes = settings::serialiseSettings(written);
    // The group comes last, after the port. The ampersand is escaped in the file while the umlaut
    // stands as plain UTF-8.
    EXPECT_TRUE(bytes.endsWith("  </lastport>\n"
                               "  <lastcsv>\n"
                               "    <folder>/home/anna/Dokumente/Anlage &amp; Süd</folder>\n"
                               "  </lastcsv>\n"
                               "</Conf_Settings>\n"))
        << bytes.toStdString();
    settings::writeSettings(path, written);
    // The stale state has a CSV folder of its own, so the check below passes only if the one from
    // the file replaces it.
    AppState read = dirtyState();
    settings::readSettings(path, read);
    EXPECT_EQ(read.lastCsvFolder, written.lastCsvFolder);
}

TEST(Settings, FailedWriteThrowsNamingTheFileAndKeepsTheOldOne) {
    QTemporaryDir dir;
    // A folder where the file should be: even root cannot replace it with a file.
    const QString blocked = dir.filePath("Lumaro.xml");
    ASSERT_TRUE(QDir().mkdir(blocked));
    // The content is of no importance here; the write has to fail because of the target alone.
    AppState state;
    try {
        settings::writeSettings(blocked, state);
        // Reached only when nothing was thrown. It marks the test as failed and leaves it.
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_TRUE(e.text().contains("Lumaro.xml")) << e.text().toStdString();
    }
    // The folder has to survive the failed attempt; the writer may not remove it to make room for
    // its file.
    EXPECT_TRUE(QFileInfo(blocked).isDir());

    // A missing folder: the error names the file, nothing is created.
    const QString missing = dir.filePath("no/such/folder/Lumaro.xml");
    // The writer doesn't create missing parent folders; that is left to the caller.
    EXPECT_THROW(settings::writeSettings(missing, state), FileError);
    EXPECT_FALSE(QFile::exists(missing));
}
