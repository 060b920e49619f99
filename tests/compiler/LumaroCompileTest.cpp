#include "CompilerFixture.h"

#include "configurator/compiler/Compiler.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <functional>

#include <gtest/gtest.h>

using namespace compiler_test;

namespace {

struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

ToolRun runTool(const QStringList& arguments) {
    const QString program =
        QDir(QString::fromLocal8Bit(qgetenv("LUMARO_BIN_DIR"))).filePath("lumaro-compile");
    QProcess process;
    process.start(program, arguments);
    ToolRun run;
    if (!process.waitForStarted(10000)) {
        ADD_FAILURE() << "cannot start " << program.toStdString();
        return run;
    }
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(5000);
        ADD_FAILURE() << "lumaro-compile did not finish";
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

std::map<QString, QByteArray> filesIn(const QString& dir) {
    std::map<QString, QByteArray> files;
    for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden))
        files[name] = TempWorkspace::readFile(dir + "/" + name);
    return files;
}

void writeConfiguration(const Configuration& config) {
    project::ParGen p = typicalParGen();
    p.set("ENABLE_BROADCAST", "1");
    config.writeParGen(p);
    config.writeVar({varRow(3, 100, {10, 0, 0, 1}, 200, 10), varRow(1, 5, {10, 0, 0, 2}, 7, 8)});
    config.writeRouting({routingRow("5", {10, 0, 0, 5}, 1, "Y", "10"), routingRow("0", {10, 0, 0, 6}, 2)});
}

TEST(LumaroCompile, WritesWhatTheConfiguratorWrites) {
    Configuration config;
    writeConfiguration(config);
    ASSERT_TRUE(QDir(config.binDir()).removeRecursively());
    const ToolRun run = runTool({config.dir});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty());
    const auto written = filesIn(config.binDir());
    ASSERT_EQ(written.size(), 6u);

    const QString reference = config.ws.file("reference");
    ASSERT_TRUE(QDir().mkpath(reference));
    compiler::Compile_And_Save(config.parGenPath(), config.varPath(), config.routingPath(), reference);
    EXPECT_EQ(written, filesIn(reference));
    EXPECT_EQ(written.at("bank2.bin").size(), 16 * 4);
}

TEST(LumaroCompile, CompileErrorExitsWithOneAndTouchesNoBankFile) {
    struct Case {
        const char* what;
        std::function<void(const Configuration&)> breakIt;
        const char* errorNames;
    };
    const Case cases[] = {
        {"no ParGen.xml", [](const Configuration& c) { QFile::remove(c.parGenPath()); }, "ParGen.xml"},
        {"routing row without RTU_SA",
         [](const Configuration& c) {
             QFile::remove(c.routingPath());
             QFile::copy(testDataPath("compiler/routing_row_without_rtu_sa.xml"), c.routingPath());
         },
         "RTU_SA"},
        {"var.xml not well-formed",
         [](const Configuration& c) {
             QFile::remove(c.varPath());
             QFile::copy(testDataPath("compiler/two_roots.xml"), c.varPath());
         },
         "var.xml"},
    };
    for (const Case& c : cases) {
        Configuration config;
        writeConfiguration(config);
        for (const char* name :
             {"bank_A.bin", "bank1.bin", "bank2.bin", "bank_ESP32_1.bin", "bank_ESP32_2.bin", "bank_k.bin"})
            TempWorkspace::writeFile(config.binFile(name), QByteArray("old ") + name);
        const auto old = filesIn(config.binDir());
        c.breakIt(config);
        const ToolRun run = runTool({config.dir});
        EXPECT_EQ(run.exitCode, 1) << c.what;
        EXPECT_TRUE(run.err.contains(c.errorNames)) << c.what << ": " << run.err.toStdString();
        EXPECT_EQ(filesIn(config.binDir()), old) << c.what;
    }
}

TEST(LumaroCompile, UsageErrorsExitWithTwo) {
    Configuration config;
    writeConfiguration(config);
    TempWorkspace::writeFile(config.ws.file("plain-file"), "x");
    const QStringList cases[] = {{},
                                 {config.dir, config.dir},
                                 {config.ws.file("no-such-folder")},
                                 {config.ws.file("plain-file")},
                                 {""}};
    for (const QStringList& arguments : cases) {
        const ToolRun run = runTool(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains("Usage: lumaro-compile CONFIG_DIR")) << run.err.toStdString();
    }
    EXPECT_TRUE(filesIn(config.binDir()).empty());
    const ToolRun help = runTool({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("Usage: lumaro-compile CONFIG_DIR"));
}

} // namespace
