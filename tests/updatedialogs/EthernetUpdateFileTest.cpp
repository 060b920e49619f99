/*
 * Checks two functions: compileForEthernetUpdate, which turns a request into the bytes of an XML
 * file, and parseDialogIpAddress, which splits a dotted address into four texts. The layout cases
 * compare the result with stored fixtures after the same folders have been put into both, so a
 * difference in order, spacing or line ends fails. The bank file test works on real files in a
 * temporary folder, because the names in the output depend on what is on disk. Fixtures are looked
 * up below the folder named by an environment variable.
 */
#include "configurator/devices/EthernetUpdateFile.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString fixturePath(const QString& name) {
    // An unset variable gives an empty array, and the fixture path then becomes relative to the
    // working directory.
    const QByteArray root = qgetenv("LUMARO_TEST_DATA");
    return QDir(QString::fromLocal8Bit(root)).filePath(QStringLiteral("update/") + name);
}

// A fixture with its folders filled in.
QByteArray expectedFile(const char* fixture, const QString& dirMaster, const QString& dirConf) {
    QFile f(fixturePath(QString::fromLatin1(fixture)));
    // This text is returned in place of the file, so the caller's comparison fails and shows which
    // fixture could not be opened.
    if (!f.open(QIODevice::ReadOnly))
        return "missing fixture " + QByteArray(fixture);
    QString text = QString::fromUtf8(f.readAll());
    // The text is decoded before replacing and encoded again afterwards, so a folder name with an
    // ä ends up as the same two UTF-8 bytes the output must hold.
    text.replace(QLatin1String("${Dir_Master}"), dirMaster);
    text.replace(QLatin1String("${Dir_Conf}"), dirConf);
    text.replace(QLatin1String("${Brand}"), QLatin1String(LUMARO_BRAND_PREFIX));
    return text.toUtf8();
}

// Both folders contain a blank, and the second a letter outside ASCII, so the byte comparison
// covers encoding too. Neither folder is created here.
const QString Master = QStringLiteral("/srv/lumaro work/MASTER");
const QString Conf = QStringLiteral("/srv/lumaro work/PROJECTS/Plant ä 1");

// The flags stand in the order in which the test copies them to the request; the cases fill them
// by position.
struct FileCase {
    const char* fixture;
    bool firmware, readFirmware, configuration, readConfiguration;
};

class ParameterFile : public ::testing::TestWithParam<FileCase> {};

} // namespace

TEST_P(ParameterFile, MatchesTheLayoutByteForByte) {
    const FileCase& c = GetParam();
    EthernetUpdateRequest r;
    r.ipAddress = QStringLiteral("192.168.2.205");
    r.dirMaster = Master;
    r.dirConf = Conf;
    r.firmware = c.firmware;
    r.readFirmware = c.readFirmware;
    r.configuration = c.configuration;
    r.readConfiguration = c.readConfiguration;
    const QByteArray bytes = compileForEthernetUpdate(r);
    EXPECT_EQ(bytes.toStdString(), expectedFile(c.fixture, Master, Conf).toStdString());

    // No declaration: the root element is the first thing in the file.
    EXPECT_TRUE(bytes.startsWith("<Ethernet_Update>"));
    // Parsing is checked apart from the fixture, so a fixture that is itself malformed cannot let
    // malformed output pass.
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(bytes));
    EXPECT_EQ(doc.documentElement().tagName(), QStringLiteral("Ethernet_Update"));
}

// The four rows cover every combination of the two write flags.
INSTANTIATE_TEST_SUITE_P(Combinations, ParameterFile,
                         ::testing::Values(
                             // Read-back boxes on while their write is off: still nothing written.
                             FileCase{"Ethernet_Update_none.xml", false, true, false, true},
                             FileCase{"Ethernet_Update_firmware.xml", true, false, false, true},
                             FileCase{"Ethernet_Update_configuration.xml", false, true, true, true},
                             FileCase{"Ethernet_Update_both.xml", true, true, true, false}));

TEST(ParameterFile, NamesTheBankFileTheCompilerWrote) {
    // The compiler writes "bank_k.bin"; the file names the one that is there.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString conf = dir.path() + "/Plant";
    QDir().mkpath(conf + "/bin");
    // The output must repeat the spelling on disk: BANK1.BIN in capitals has to come out in
    // capitals.
    for (const char* name : {"bank_k.bin", "BANK1.BIN"}) {
        QFile f(conf + "/bin/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QFile exact(conf + "/bin/bank2.bin"); // present as named: kept as named
    // Opening for writing creates the file. It stays empty, as only its name matters.
    ASSERT_TRUE(exact.open(QIODevice::WriteOnly));
    EthernetUpdateRequest r;
    r.dirMaster = dir.path() + "/MASTER";
    r.dirConf = conf;
    const QString text = QString::fromUtf8(compileForEthernetUpdate(r));
    EXPECT_TRUE(text.contains("<Ope_FileName>" + conf + "/bin/bank_k.bin</Ope_FileName>"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("<Ope_FileName>" + conf + "/bin/BANK1.BIN</Ope_FileName>"));
    EXPECT_TRUE(text.contains("<Ope_FileName>" + conf + "/bin/bank2.bin</Ope_FileName>"));
    // Missing files keep their names.
    EXPECT_TRUE(text.contains("<Ope_FileName>" + conf + "/bin/bank_ESP32_1.bin</Ope_FileName>"));
    // MASTER is not created in this test, so this name too is one of a missing file.
    EXPECT_TRUE(text.contains("<Ope_FileName>" + r.dirMaster + "/Sim94863_K.sim</Ope_FileName>"));
}

struct AddressCase {
    const char* text;
    bool valid;
    const char* parts[4]; // the parts as the boxes would take them (valid addresses only)
};

class ParseDialogIpAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ParseDialogIpAddress, FourTrimmedPartsFrom0To255) {
    const AddressCase& c = GetParam();
    QString ip[4];
    EXPECT_EQ(parseDialogIpAddress(QString::fromLatin1(c.text), ip[0], ip[1], ip[2], ip[3]), c.valid);
    // A refused address has null pointers in parts, so they must not be read.
    if (c.valid) {
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(ip[i], QString::fromLatin1(c.parts[i])) << i;
    }
}

// Blanks round a part are dropped, but one inside a part ("1 0") is refused. Leading zeros stay as
// typed: "010" comes back as "010", not "10". 256 is the first value over the limit, and "10.1..2"
// has four parts, one of them empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseDialogIpAddress,
    ::testing::Values(AddressCase{"192.168.2.205", true, {"192", "168", "2", "205"}},
                      AddressCase{"  10 . 0 .  1. 255  ", true, {"10", "0", "1", "255"}},
                      AddressCase{"0.0.0.0", true, {"0", "0", "0", "0"}},
                      AddressCase{"010.001.2.3", true, {"010", "001", "2", "3"}},
                      AddressCase{"10.1.2", false, {}}, AddressCase{"10.1.2.256", false, {}},
                      AddressCase{"10.1.-1.2", false, {}}, AddressCase{"10.1.2.3.4", false, {}},
                      AddressCase{"10.1..2", false, {}}, AddressCase{"a.b.c.d", false, {}},
                      AddressCase{"", false, {}}, AddressCase{"1 0.1.2.3", false, {}}));
