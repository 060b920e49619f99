// lumaro-config decode and compare, run as the built program on configurations
// compiled by our own compiler.
#include "configurator/compiler/ConfigurationCompiler.h"
#include "tests/compiler/RandomConfiguration.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <map>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using compiler::BankImage;
using compiler_test::RandomConfiguration;

namespace {

// Result of one run. An exitCode of -1 stands for a run that timed out or crashed; a Unix program
// cannot return it itself, so it never matches an expected status.
struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
    // Drops empty parts, so the final newline adds no empty last entry and tests can compare the
    // list as a whole.
    QStringList lines() const { return out.split('\n', Qt::SkipEmptyParts); }
};

// `inChild` runs in the child before the program starts (a resource limit, say).
ToolRun lumaroConfig(const QStringList& arguments, const std::function<void()>& inChild = {}) {
    // The test environment must set LUMARO_BIN_DIR to the folder that holds the built program; it
    // is read again at each call.
    const QString program = QDir(QString::fromLocal8Bit(qgetenv("LUMARO_BIN_DIR"))).filePath("lumaro-config");
    QProcess process;
    // The modifier runs after the fork and before the exec, so what it sets binds the child and
    // leaves the test process alone.
    if (inChild)
        process.setChildProcessModifier(inChild);
    process.start(program, arguments);
    ToolRun run;
    // Also false when the program could not be started. ADD_FAILURE is used because an ASSERT
    // macro cannot leave a function that returns a value; the caller then gets exitCode -1.
    if (!process.waitForFinished(60000)) {
        process.kill();
        // Waits again after the kill so that the child is gone before the QProcess object is
        // destroyed.
        process.waitForFinished(5000);
        ADD_FAILURE() << "lumaro-config did not finish";
        return run;
    }
    // exitCode() has a meaning only after a normal exit, so death by a signal is mapped to -1.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// A file that cannot be opened and an empty file both give an empty array, so a test that cares
// about the difference must check existence itself.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE needs a void function, and its failure ends only this helper: the failure is
// recorded and the calling test goes on.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Compiles within the test process, not through lumaro-config, so the expected images come from a
// path separate from the command under test. The compiler is returned so that callers can ask it
// for several images.
std::unique_ptr<compiler::ConfigurationCompiler> compile(const QString& dir) {
    auto c = std::make_unique<compiler::ConfigurationCompiler>(
        compiler::ProjectPaths{dir + "/ParGen.xml", dir + "/var.xml", dir + "/Routing.xml"});
    c->compileConfiguration();
    return c;
}

// Writes the six images of the configuration in `dir` into `dir`/bin.
void writeImages(const QString& dir) {
    const auto c = compile(dir);
    QDir(dir).mkpath("bin");
    for (int i = 0; i < static_cast<int>(compiler::kBankImageCount); ++i) {
        // The cast relies on the BankImage values running from 0 to kBankImageCount - 1 without
        // gaps.
        const auto kind = static_cast<BankImage>(i);
        writeAll(dir + "/bin/" + compiler::bankFileName(kind), c->image(kind));
    }
}

// Gives each test a temporary folder of its own, deleted with the fixture, so names such as
// "target" or "device" can be reused from test to test.
class LumaroConfig : public ::testing::Test {
protected:
    QString path(const QString& relative) const { return root.filePath(relative); }
    QTemporaryDir root;
};

// Round trip: random configuration, images, decode, compile again. Images are compared rather than
// XML text, so the decoder may lay out its files differently as long as they compile to the same
// bytes.
TEST_F(LumaroConfig, DecodeWritesFilesThatCompileToTheImage) {
    const RandomConfiguration config = RandomConfiguration::make(5, 20, 8, true);
    QDir().mkpath(path("plant"));
    config.write(path("plant"));
    writeImages(path("plant"));
    const char* const images[] = {"bank_A.bin", "bank_k.bin", "bank1.bin", "bank2.bin", "bank_ESP32_2.bin"};
    for (const char* name : images) {
        SCOPED_TRACE(name);
        // One output folder for each image, since this decode runs without --force. The parent
        // "decoded" is not made beforehand; the program has to create it.
        const QString out = path(QStringLiteral("decoded/") + name);
        const ToolRun run = lumaroConfig({"decode", path("plant/bin/") + name, out});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(QFileInfo(out + "/bin").isDir());
        EXPECT_TRUE(QFile::exists(out + "/DECODED.txt"));
        EXPECT_TRUE(run.out.contains("Mnemonic")) << run.out.toStdString();
        const auto again = compile(out);
        const auto original = compile(path("plant"));
        // bank1.bin, bank2.bin and bank_ESP32_2.bin all fall through to Tables. For these the
        // Parameters image is compared as well, so both halves must come back whichever of the
        // three was named.
        const BankImage kind = QString(name) == "bank_A.bin"   ? BankImage::A
                               : QString(name) == "bank_k.bin" ? BankImage::K
                                                               : BankImage::Tables;
        EXPECT_EQ(again->image(kind), original->image(kind));
        if (kind == BankImage::Tables)
            EXPECT_EQ(again->image(BankImage::Parameters), original->image(BankImage::Parameters));
    }
}

// A decode into a folder with a project file must leave it alone unless --force is given. "mine"
// is a marker: any rewrite of ParGen.xml changes it.
TEST_F(LumaroConfig, DecodeNeverOverwritesWithoutForce) {
    const RandomConfiguration config = RandomConfiguration::make(6, 3, 2, true);
    QDir().mkpath(path("plant"));
    config.write(path("plant"));
    writeImages(path("plant"));
    QDir().mkpath(path("target"));
    writeAll(path("target/ParGen.xml"), "mine");

    const ToolRun refused = lumaroConfig({"decode", path("plant/bin/bank_k.bin"), path("target")});
    // Status 1 is the refusal of a well-formed request; usage and file errors give 2 in the other
    // tests here.
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains("ParGen.xml")) << refused.err.toStdString();
    EXPECT_EQ(readAll(path("target/ParGen.xml")), "mine");
    // var.xml was not there before, so its absence shows that the refusal came before any file was
    // written, not halfway through the set.
    EXPECT_FALSE(QFile::exists(path("target/var.xml")));

    const ToolRun forced = lumaroConfig({"decode", "--force", path("plant/bin/bank_k.bin"), path("target")});
    EXPECT_EQ(forced.exitCode, 0) << forced.err.toStdString();
    EXPECT_NE(readAll(path("target/ParGen.xml")), "mine");
}

// Every entry of a folder (hidden ones too) with its content; folders as "<folder>".
std::map<QString, QByteArray> entriesOf(const QString& dir) {
    // A map sorted by name, so two folders compare equal whatever order the listing had.
    std::map<QString, QByteArray> entries;
    const QFileInfoList list =
        QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& info : list) {
        // Links are tested first because isDir() and open() follow them: a dangling link would
        // otherwise look like an empty file. Folders are not entered, so a change inside "bin"
        // does not show in the comparison.
        if (info.isSymLink())
            entries[info.fileName()] = "-> " + QFile::encodeName(info.symLinkTarget());
        else
            entries[info.fileName()] = info.isDir() ? QByteArray("<folder>") : readAll(info.filePath());
    }
    return entries;
}

// A configuration in routing mode: no translate table in its images.
RandomConfiguration routingModeConfiguration(unsigned seed, int routingRows) {
    // The second argument of make is the number of translate rows, here 0, so decoding such an
    // image should produce no var.xml.
    RandomConfiguration c = RandomConfiguration::make(seed, 0, routingRows, true);
    c.parGen.set("TCP_MODE", "2");
    return c;
}

// One decode --force over a folder that already holds another configuration.
struct ForceCase {
    const char* name;
    const char* mode;       // TCP_MODE of the configuration in the image
    int routingRows;        // its routing rows (it has no translate rows)
    const char* image;      // the image decoded
    // The order matters: the test joins the names with ", " and expects that exact line in the
    // output.
    QStringList staleFiles; // what the target folder held that the image does not produce
};

// Joins the temporary folder and helpers of LumaroConfig with a ForceCase parameter.
class DecodeForce : public LumaroConfig, public ::testing::WithParamInterface<ForceCase> {};

// Checks the forced decode in three ways: the stale files are gone and reported, compare finds no
// difference from the image, and the folder equals one decoded from scratch.
TEST_P(DecodeForce, GivesExactlyTheImagesConfiguration) {
    const ForceCase& c = GetParam();
    RandomConfiguration device = RandomConfiguration::make(41, 0, c.routingRows, true);
    device.parGen.set("TCP_MODE", c.mode);
    QDir().mkpath(path("device"));
    device.write(path("device"));
    writeImages(path("device"));
    // The target held another configuration, with both tables.
    QDir().mkpath(path("target"));
    // A different seed and 12 translate and 5 routing rows, so that anything left over from the
    // old project would show.
    RandomConfiguration::make(42, 12, 5, true).write(path("target"));

    const QString image = path("device/bin/") + c.image;
    const ToolRun decoded = lumaroConfig({"decode", "--force", image, path("target")});
    ASSERT_EQ(decoded.exitCode, 0) << decoded.err.toStdString();
    for (const QString& stale : c.staleFiles)
        EXPECT_FALSE(QFile::exists(path("target/") + stale)) << stale.toStdString();
    // lines() is a list of strings, so contains() wants a whole line and not a part of one. For
    // FixedIpK it must end in "var.xml, Routing.xml".
    EXPECT_TRUE(
        decoded.lines().contains("Removed, as the image has no such table: " + c.staleFiles.join(", ")))
        << decoded.out.toStdString();
    const ToolRun compared = lumaroConfig({"compare", path("target"), image});
    EXPECT_EQ(compared.exitCode, 0) << compared.out.toStdString() << compared.err.toStdString();
    EXPECT_TRUE(compared.out.startsWith("No differences")) << compared.out.toStdString();
    // The same folder as a decode into an empty one gives.
    ASSERT_EQ(lumaroConfig({"decode", image, path("fresh")}).exitCode, 0);
    // DECODED.txt is compared byte for byte too, so its text must not depend on the target folder
    // or on --force.
    EXPECT_EQ(entriesOf(path("target")), entriesOf(path("fresh")));
}

// With 20 routing rows only var.xml is stale; with no rows of either kind Routing.xml goes as
// well. bank2.bin can be decoded here because writeImages puts bank1.bin beside it.
const ForceCase kForceCases[] = {
    {"RoutingModeK", "2", 20, "bank_k.bin", {"var.xml"}},
    {"RoutingModeA", "2", 20, "bank_A.bin", {"var.xml"}},
    {"RoutingModeTables", "2", 20, "bank2.bin", {"var.xml"}},
    {"FixedIpK", "1", 0, "bank_k.bin", {"var.xml", "Routing.xml"}},
};

// The name becomes part of the test's name, so it must be unique within the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, DecodeForce, ::testing::ValuesIn(kForceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// In the child: writes past `bytes` of one file fail as on a full disk (EFBIG instead of
// a signal), the way the station's record is tested.
std::function<void()> fileSizeLimit(rlim_t bytes) {
    // Captures by value, because the lambda runs in the child long after this function has
    // returned.
    return [bytes] {
        // An ignored signal stays ignored across exec, unlike a handler, so the program sees
        // write() fail with EFBIG instead of being killed.
        std::signal(SIGXFSZ, SIG_IGN);
        // The current limits are read first so that only the soft limit changes and the hard one
        // is passed back as it was. The limit applies to regular files, so output through the
        // pipes is not cut.
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    };
}

// The failure has to come in the middle of the set, after one file could be written, to show that
// the files are replaced together or not at all.
TEST_F(LumaroConfig, DecodeOnAFullDiskChangesNothingAndSaysWhy) {
    // ParGen.xml (under 1 KB) fits, Routing.xml (247 rows, tens of KB) does not.
    const RandomConfiguration device = routingModeConfiguration(43, 247);
    QDir().mkpath(path("device"));
    device.write(path("device"));
    writeImages(path("device"));
    QDir().mkpath(path("target"));
    RandomConfiguration::make(44, 12, 5, true).write(path("target"));
    // Both snapshots are taken after the setup and before the first run. The one of the root
    // catches a temporary folder left beside the target, which the one of the target would miss.
    const auto before = entriesOf(path("target"));
    const auto rootBefore = entriesOf(root.path());

    const ToolRun full = lumaroConfig({"decode", "--force", path("device/bin/bank_k.bin"), path("target")},
                                      fileSizeLimit(8192));
    EXPECT_EQ(full.exitCode, 2);
    EXPECT_TRUE(full.err.contains(QString("Routing.xml\": ") + QString::fromLocal8Bit(std::strerror(EFBIG))))
        << full.err.toStdString();
    // The system's reason must reach the user, not a generic text in its place.
    EXPECT_FALSE(full.err.contains("Unknown error")) << full.err.toStdString();
    EXPECT_EQ(entriesOf(path("target")), before) << "the target changed, or a temporary file was left";

    // A new folder appears whole or not at all.
    const ToolRun fresh =
        lumaroConfig({"decode", path("device/bin/bank_k.bin"), path("new")}, fileSizeLimit(8192));
    EXPECT_EQ(fresh.exitCode, 2);
    EXPECT_TRUE(fresh.err.contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << fresh.err.toStdString();
    // "new" would be an extra key here, so this also proves that the failed decode did not leave
    // the target folder behind.
    EXPECT_EQ(entriesOf(root.path()), rootBefore) << "a folder was left beside the target";

    // With room, the same decode replaces the whole set.
    ASSERT_EQ(lumaroConfig({"decode", "--force", path("device/bin/bank_k.bin"), path("target")}).exitCode, 0);
    // Status 0 means no differences. That the same command works without the limit shows that the
    // limit alone caused the failures above.
    EXPECT_EQ(lumaroConfig({"compare", path("target"), path("device/bin/bank_k.bin")}).exitCode, 0);
}

// Neither "made" nor "new" exists yet. The path ends in a slash, so its part after the last slash
// is empty, and the folder must still get the right name.
TEST_F(LumaroConfig, DecodeMakesANewFolderNamedWithATrailingSlash) {
    const RandomConfiguration device = routingModeConfiguration(47, 4);
    QDir().mkpath(path("device"));
    device.write(path("device"));
    writeImages(path("device"));
    const ToolRun run = lumaroConfig({"decode", path("device/bin/bank_k.bin"), path("made/new/")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // QDir::Name sorts with regard to case, so "bin" comes after the capitals. There is no
    // var.xml, as the configuration has no translate rows.
    EXPECT_EQ(
        QDir(path("made/new")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
        QStringList({"DECODED.txt", "ParGen.xml", "Routing.xml", "bin"}));
    EXPECT_EQ(
        QDir(path("made")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
        QStringList({"new"}));
}

// With --force a link in place of a project file must stop the decode before anything changes,
// both for a file it would write and for one it would remove.
TEST_F(LumaroConfig, DecodeRefusesALinkWhereAProjectFileGoes) {
    const RandomConfiguration device = routingModeConfiguration(45, 10);
    QDir().mkpath(path("device"));
    device.write(path("device"));
    writeImages(path("device"));
    QDir().mkpath(path("target"));
    writeAll(path("target/ParGen.xml"), "mine");
    // Written after ParGen.xml, and removed as a file the image does not produce.
    for (const char* linked : {"Routing.xml", "var.xml"}) {
        SCOPED_TRACE(linked);
        // The link dangles on purpose: a write that followed it would create nowhere.xml, which is
        // checked below.
        ASSERT_EQ(::symlink(path("nowhere.xml").toLocal8Bit().constData(),
                            (path("target/") + linked).toLocal8Bit().constData()),
                  0);
        // Taken once the link exists, so the comparison also proves that the link itself is still
        // there and points to the same place.
        const auto before = entriesOf(path("target"));
        const ToolRun run =
            lumaroConfig({"decode", "--force", path("device/bin/bank_k.bin"), path("target")});
        EXPECT_NE(run.exitCode, 0);
        EXPECT_TRUE(run.err.contains(QString(linked) + "\": it is a symbolic link")) << run.err.toStdString();
        EXPECT_EQ(entriesOf(path("target")), before);
        EXPECT_FALSE(QFile::exists(path("nowhere.xml")));
        // Removes the link and not its target, so that the second round meets var.xml as the only
        // link.
        QFile::remove(path("target/") + linked);
    }
}

TEST_F(LumaroConfig, AFifoGivenAsAnImageIsRefusedAtOnce) {
    const RandomConfiguration a = routingModeConfiguration(46, 3);
    QDir().mkpath(path("a"));
    a.write(path("a"));
    ASSERT_EQ(::mkfifo(path("image.bin").toLocal8Bit().constData(), 0600), 0);
    QDir().mkpath(path("pass"));
    // Decoding bank2.bin also needs the bank1.bin beside it, so here the FIFO is reached through a
    // file the command line does not name.
    ASSERT_EQ(::mkfifo(path("pass/bank1.bin").toLocal8Bit().constData(), 0600), 0);
    writeAll(path("pass/bank2.bin"), QByteArray(32, '\0'));
    // Each would wait for a writer forever if the FIFO were opened for reading as a file.
    const QStringList cases[] = {
        {"decode", path("image.bin"), path("out")},      {"decode", "--force", path("image.bin"), path("a")},
        {"compare", path("a"), path("image.bin")},       {"compare", path("a"), path("image.bin"), "--json"},
        {"decode", path("pass/bank2.bin"), path("out")},
    };
    for (const QStringList& arguments : cases) {
        const ToolRun run = lumaroConfig(arguments);
        EXPECT_NE(run.exitCode, 0) << arguments.join(' ').toStdString();
        // -1 means a timeout or a crash, which the check for a non-zero status alone would let
        // through.
        EXPECT_NE(run.exitCode, -1) << arguments.join(' ').toStdString();
        EXPECT_FALSE(run.err.isEmpty()) << arguments.join(' ').toStdString();
    }
    EXPECT_TRUE(lumaroConfig({"decode", path("image.bin"), path("out")}).err.contains("FIFO"));
    // Two of the cases and the run just above name "out", and none of them may have created it.
    EXPECT_FALSE(QFile::exists(path("out")));
}

TEST_F(LumaroConfig, DecodeRefusesWhatIsNotAnImageAndCreatesNothing) {
    writeAll(path("junk.bin"), QByteArray(100, 'x'));
    QDir().mkpath(path("lonely"));
    writeAll(path("lonely/bank2.bin"), QByteArray(32, '\0'));
    struct Case {
        QStringList arguments;
        // 1 when the files were looked at and cannot be decoded, 2 when the image is missing or
        // the command line is wrong.
        int exitCode;
        const char* says;
    };
    const Case cases[] = {
        {{"decode", path("junk.bin"), path("out1")}, 1, "Not a bank image"},
        {{"decode", path("lonely/bank2.bin"), path("out2")}, 1, "bank1.bin"},
        {{"decode", path("missing.bin"), path("out3")}, 2, "missing.bin"},
        {{"decode", path("junk.bin")}, 2, "Usage"},
        {{"decode", path("junk.bin"), path("out4"), "--fast"}, 2, "--fast"},
    };
    // Each case that names an output has its own folder, so the loop at the end can tell which one
    // was created wrongly.
    for (const Case& c : cases) {
        const ToolRun run = lumaroConfig(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(c.says)) << run.err.toStdString();
    }
    for (const char* out : {"out1", "out2", "out3", "out4"})
        EXPECT_FALSE(QFile::exists(path(out))) << out;
}

// ---- compare ------------------------------------------------------------------

struct CompareCase {
    const char* name;
    const char* image;                                      // the device's image, from the changed copy
    // Applied to a copy of the project, so the two sides differ in exactly what this function
    // changes.
    std::function<void(RandomConfiguration&)> deviceChange; // what the device holds differently
    int exitCode;
    // The expected differences in order, checked against both the plain output and the "text"
    // fields of the JSON; empty when exitCode is 0.
    QStringList lines;
};

class Compare : public LumaroConfig, public ::testing::WithParamInterface<CompareCase> {};

// Random content with the values the expected lines depend on pinned down, so that those lines can
// be written out as constants.
RandomConfiguration baseConfiguration() {
    RandomConfiguration c = RandomConfiguration::make(21, 14, 4, true);
    c.parGen.set("BAUD", "4"); // 19200
    c.parGen.set("TCP_MODE", "0");
    c.parGen.set("ENABLE_BROADCAST", "0");
    // Numbers the routing rows 1 to 4 in their first column.
    for (std::size_t i = 0; i < c.routing.size(); ++i)
        c.routing[i][0] = QString::number(i + 1);
    // Index 11 is the row reported as "translate row 12", and column 1 is its Address.
    c.var[11][1] = "40001";
    return c;
}

// Runs compare twice on the same input, as text and with --json, and expects the same status and
// the same sentences from both.
TEST_P(Compare, ListsTheDifferencesInTheUsersWords) {
    const CompareCase& c = GetParam();
    const RandomConfiguration project = baseConfiguration();
    RandomConfiguration device = project;
    // Must come before the device is written, since its images are compiled from the files in its
    // folder.
    c.deviceChange(device);
    QDir().mkpath(path("project"));
    QDir().mkpath(path("device"));
    project.write(path("project"));
    device.write(path("device"));
    writeImages(path("device"));

    const ToolRun run = lumaroConfig({"compare", path("project"), path("device/bin/") + c.image});
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
    if (c.exitCode == 0)
        EXPECT_TRUE(run.out.startsWith("No differences")) << run.out.toStdString();
    else
        EXPECT_EQ(run.lines(), c.lines) << run.out.toStdString();
    // Only the device had images written, so a "bin" folder in the project could come only from
    // compare.
    EXPECT_FALSE(QFile::exists(path("project/bin"))) << "compare wrote bank files";

    const ToolRun json = lumaroConfig({"compare", path("project"), path("device/bin/") + c.image, "--json"});
    EXPECT_EQ(json.exitCode, c.exitCode);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json.out.toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json.out.toStdString();
    EXPECT_EQ(doc["same"].toBool(), c.exitCode == 0);
    const QJsonArray list = doc["differences"].toArray();
    // ASSERT, because the loop below uses the length of the JSON list to index the expected lines.
    ASSERT_EQ(list.size(), c.lines.size());
    for (qsizetype i = 0; i < list.size(); ++i)
        EXPECT_EQ(list[i].toObject()["text"].toString(), c.lines[i]);
}

// Setting values appear in the output as the user knows them: BAUD "4" is shown as 19200 and "3"
// as 9600.
const CompareCase kCompareCases[] = {
    {"IdenticalK", "bank_k.bin", [](RandomConfiguration&) {}, 0, {}},
    {"IdenticalA", "bank_A.bin", [](RandomConfiguration&) {}, 0, {}},
    {"OneSettingK",
     "bank_k.bin",
     [](RandomConfiguration& d) { d.parGen.set("BAUD", "3"); },
     1,
     {"Baudrate: 19200 in the project, 9600 in the device"}},
    {"OneSettingParameters",
     "bank1.bin",
     [](RandomConfiguration& d) { d.parGen.set("BAUD", "3"); },
     1,
     {"Baudrate: 19200 in the project, 9600 in the device"}},
    {"OneRowA",
     "bank_A.bin",
     [](RandomConfiguration& d) { d.var[11][1] = "40002"; },
     1,
     {"translate row 12, Address: 40001 in the project, 40002 in the device"}},
    {"RowsAddedAndRemovedK",
     "bank_k.bin",
     [](RandomConfiguration& d) {
         // The base has 14 translate and 4 routing rows. Cutting to 12 leaves rows 13 and 14 in
         // the project only; the appended routing row is reported by its position, 5, and not by
         // the 99 in its first column.
         d.var.resize(12);
         d.routing.push_back(d.routing.back());
         d.routing.back()[0] = "99";
     },
     1,
     {"translate row 13 only in the project", "translate row 14 only in the project",
      "routing row 5 only in the device"}},
};

INSTANTIATE_TEST_SUITE_P(Table, Compare, ::testing::ValuesIn(kCompareCases),
                         [](const auto& info) { return std::string(info.param.name); });

// With two folders the lines name their paths instead of "the project" and "the device", and the
// Mnemonic column is compared too.
TEST_F(LumaroConfig, CompareTwoProjectsIncludesDescriptions) {
    RandomConfiguration a = baseConfiguration();
    RandomConfiguration b = a;
    b.var[2][8] = "pump 3";
    // Flips whatever value the random configuration got, so a difference is certain.
    b.parGen.set("ENABLE_NOEXCEPTION", a.parGen.value("ENABLE_NOEXCEPTION") == "1" ? "0" : "1");
    QDir().mkpath(path("a"));
    QDir().mkpath(path("b"));
    a.write(path("a"));
    b.write(path("b"));
    const ToolRun run = lumaroConfig({"compare", path("a"), path("b")});
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_EQ(run.lines().size(), 2) << run.out.toStdString();
    EXPECT_TRUE(run.lines()[0].startsWith("No Modbus Exception on TCP TimeOut: ")) << run.out.toStdString();
    // arg() with several strings fills all the places in one pass, so a "%2" inside a description
    // or path would not be replaced again.
    EXPECT_EQ(run.lines()[1], QString("translate row 3, Mnemonic: %1 in %2, pump 3 in %3")
                                  .arg(*a.var[2][8], QDir::toNativeSeparators(path("a")),
                                       QDir::toNativeSeparators(path("b"))));
    EXPECT_EQ(lumaroConfig({"compare", path("a"), path("a")}).exitCode, 0);
}

// For compare, 1 already means that differences were found, so input it cannot use must give 2.
// The same junk.bin gives 1 with decode.
TEST_F(LumaroConfig, CompareUnreadableInputExitsTwo) {
    RandomConfiguration a = baseConfiguration();
    QDir().mkpath(path("a"));
    a.write(path("a"));
    writeAll(path("junk.bin"), QByteArray(100, 'x'));
    QDir().mkpath(path("empty"));
    // Gives the cases a real image, so that in those with a missing or empty project the project
    // is the only thing wrong.
    writeImages(path("a"));
    const QStringList cases[] = {
        {"compare", path("a")},
        {"compare", path("nowhere"), path("a/bin/bank_k.bin")},
        {"compare", path("a"), path("nowhere.bin")},
        {"compare", path("a"), path("junk.bin")},
        {"compare", path("empty"), path("a/bin/bank_k.bin")}, // no ParGen.xml: does not compile
    };
    for (const QStringList& arguments : cases) {
        const ToolRun run = lumaroConfig(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments.join(' ').toStdString() << run.out.toStdString();
        EXPECT_FALSE(run.err.isEmpty());
    }
}

} // namespace
