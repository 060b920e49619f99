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

#include <functional>

using compiler::BankImage;
using compiler_test::RandomConfiguration;

namespace {

struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
    QStringList lines() const { return out.split('\n', Qt::SkipEmptyParts); }
};

ToolRun lumaroConfig(const QStringList& arguments) {
    const QString program = QDir(QString::fromLocal8Bit(qgetenv("LUMARO_BIN_DIR"))).filePath("lumaro-config");
    QProcess process;
    process.start(program, arguments);
    ToolRun run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(5000);
        ADD_FAILURE() << "lumaro-config did not finish";
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

std::unique_ptr<compiler::ConfigurationCompiler> compile(const QString& dir) {
    auto c = std::make_unique<compiler::ConfigurationCompiler>(
        compiler::ProjectPaths{dir + "/ParGen.xml", dir + "/var.xml", dir + "/Routing.xml"});
    c->Compile_Configuration();
    return c;
}

// Writes the six images of the configuration in `dir` into `dir`/bin.
void writeImages(const QString& dir) {
    const auto c = compile(dir);
    QDir(dir).mkpath("bin");
    for (int i = 0; i < static_cast<int>(compiler::kBankImageCount); ++i) {
        const auto kind = static_cast<BankImage>(i);
        writeAll(dir + "/bin/" + compiler::bankFileName(kind), c->image(kind));
    }
}

class LumaroConfig : public ::testing::Test {
protected:
    QString path(const QString& relative) const { return root.filePath(relative); }
    QTemporaryDir root;
};

TEST_F(LumaroConfig, DecodeWritesFilesThatCompileToTheImage) {
    const RandomConfiguration config = RandomConfiguration::make(5, 20, 8, true);
    QDir().mkpath(path("plant"));
    config.write(path("plant"));
    writeImages(path("plant"));
    const char* const images[] = {"bank_A.bin", "bank_k.bin", "bank1.bin", "bank2.bin", "bank_ESP32_2.bin"};
    for (const char* name : images) {
        SCOPED_TRACE(name);
        const QString out = path(QStringLiteral("decoded/") + name);
        const ToolRun run = lumaroConfig({"decode", path("plant/bin/") + name, out});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(QFileInfo(out + "/bin").isDir());
        EXPECT_TRUE(QFile::exists(out + "/DECODED.txt"));
        EXPECT_TRUE(run.out.contains("Mnemonic")) << run.out.toStdString();
        const auto again = compile(out);
        const auto original = compile(path("plant"));
        const BankImage kind = QString(name) == "bank_A.bin"   ? BankImage::A
                               : QString(name) == "bank_k.bin" ? BankImage::K
                                                               : BankImage::Tables;
        EXPECT_EQ(again->image(kind), original->image(kind));
        if (kind == BankImage::Tables)
            EXPECT_EQ(again->image(BankImage::Parameters), original->image(BankImage::Parameters));
    }
}

TEST_F(LumaroConfig, DecodeNeverOverwritesWithoutForce) {
    const RandomConfiguration config = RandomConfiguration::make(6, 3, 2, true);
    QDir().mkpath(path("plant"));
    config.write(path("plant"));
    writeImages(path("plant"));
    QDir().mkpath(path("target"));
    writeAll(path("target/ParGen.xml"), "mine");

    const ToolRun refused = lumaroConfig({"decode", path("plant/bin/bank_k.bin"), path("target")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains("ParGen.xml")) << refused.err.toStdString();
    EXPECT_EQ(readAll(path("target/ParGen.xml")), "mine");
    EXPECT_FALSE(QFile::exists(path("target/var.xml")));

    const ToolRun forced = lumaroConfig({"decode", "--force", path("plant/bin/bank_k.bin"), path("target")});
    EXPECT_EQ(forced.exitCode, 0) << forced.err.toStdString();
    EXPECT_NE(readAll(path("target/ParGen.xml")), "mine");
}

TEST_F(LumaroConfig, DecodeRefusesWhatIsNotAnImageAndCreatesNothing) {
    writeAll(path("junk.bin"), QByteArray(100, 'x'));
    QDir().mkpath(path("lonely"));
    writeAll(path("lonely/bank2.bin"), QByteArray(32, '\0'));
    struct Case {
        QStringList arguments;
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
    std::function<void(RandomConfiguration&)> deviceChange; // what the device holds differently
    int exitCode;
    QStringList lines;
};

class Compare : public LumaroConfig, public ::testing::WithParamInterface<CompareCase> {};

RandomConfiguration baseConfiguration() {
    RandomConfiguration c = RandomConfiguration::make(21, 14, 4, true);
    c.parGen.set("BAUD", "4"); // 19200
    c.parGen.set("TCP_MODE", "0");
    c.parGen.set("ENABLE_BROADCAST", "0");
    for (std::size_t i = 0; i < c.routing.size(); ++i)
        c.routing[i][0] = QString::number(i + 1);
    c.var[11][1] = "40001";
    return c;
}

TEST_P(Compare, ListsTheDifferencesInTheUsersWords) {
    const CompareCase& c = GetParam();
    const RandomConfiguration project = baseConfiguration();
    RandomConfiguration device = project;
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
    EXPECT_FALSE(QFile::exists(path("project/bin"))) << "compare wrote bank files";

    const ToolRun json = lumaroConfig({"compare", path("project"), path("device/bin/") + c.image, "--json"});
    EXPECT_EQ(json.exitCode, c.exitCode);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json.out.toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json.out.toStdString();
    EXPECT_EQ(doc["same"].toBool(), c.exitCode == 0);
    const QJsonArray list = doc["differences"].toArray();
    ASSERT_EQ(list.size(), c.lines.size());
    for (qsizetype i = 0; i < list.size(); ++i)
        EXPECT_EQ(list[i].toObject()["text"].toString(), c.lines[i]);
}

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

TEST_F(LumaroConfig, CompareTwoProjectsIncludesDescriptions) {
    RandomConfiguration a = baseConfiguration();
    RandomConfiguration b = a;
    b.var[2][8] = "pump 3";
    b.parGen.set("ENABLE_NOEXCEPTION", a.parGen.value("ENABLE_NOEXCEPTION") == "1" ? "0" : "1");
    QDir().mkpath(path("a"));
    QDir().mkpath(path("b"));
    a.write(path("a"));
    b.write(path("b"));
    const ToolRun run = lumaroConfig({"compare", path("a"), path("b")});
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_EQ(run.lines().size(), 2) << run.out.toStdString();
    EXPECT_TRUE(run.lines()[0].startsWith("No Modbus Exception on TCP TimeOut: ")) << run.out.toStdString();
    EXPECT_EQ(run.lines()[1], QString("translate row 3, Mnemonic: %1 in %2, pump 3 in %3")
                                  .arg(*a.var[2][8], QDir::toNativeSeparators(path("a")),
                                       QDir::toNativeSeparators(path("b"))));
    EXPECT_EQ(lumaroConfig({"compare", path("a"), path("a")}).exitCode, 0);
}

TEST_F(LumaroConfig, CompareUnreadableInputExitsTwo) {
    RandomConfiguration a = baseConfiguration();
    QDir().mkpath(path("a"));
    a.write(path("a"));
    writeAll(path("junk.bin"), QByteArray(100, 'x'));
    QDir().mkpath(path("empty"));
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
