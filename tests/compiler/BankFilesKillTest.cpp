// A real lumaro-compile killed at many moments: the bin folder holds the six bank
// files of one compile every time, all from before or all from after.
#include "CompilerFixture.h"

#include "configurator/compiler/Compiler.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

#include <gtest/gtest.h>

extern char** environ;

using namespace compiler_test;

namespace {

using Files = std::map<QString, QByteArray>;

Files filesIn(const QString& dir) {
    Files files;
    for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden))
        files[name] = TempWorkspace::readFile(dir + "/" + name);
    return files;
}

// The two configurations the runs alternate between; every bank file differs.
void writeState(const Configuration& config, int state) {
    project::ParGen p = typicalParGen();
    p.set("TCP_IP4", state == 0 ? "10" : "20");
    config.writeParGen(p);
    std::vector<project::TableRow> var = {varRow(3, 100, {10, 0, 0, 1}, 200, 10)};
    if (state == 1)
        var.push_back(varRow(1, 5, {10, 0, 0, 2}, 7, 8));
    config.writeVar(var);
    config.writeRouting({routingRow(state == 0 ? "5" : "6", {10, 0, 0, 5}, 1, "Y", "10")});
}

// Starts lumaro-compile on `dir`; after `delay`, when one is given, kills it (unless it
// ended before). Reaps it and returns true when it ran to its end.
bool runCompile(const QByteArray& program, const QByteArray& dir,
                std::optional<std::chrono::microseconds> delay = std::nullopt) {
    char* argv[] = {const_cast<char*>(program.constData()), const_cast<char*>(dir.constData()), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, program.constData(), nullptr, nullptr, argv, environ) != 0) {
        ADD_FAILURE() << "cannot start " << program.constData();
        return false;
    }
    if (delay) {
        std::this_thread::sleep_for(*delay);
        ::kill(pid, SIGKILL);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(BankFiles, KilledCompileLeavesTheSixFilesOfOneCompile) {
    const QByteArray program =
        QFile::encodeName(QDir(QString::fromLocal8Bit(qgetenv("LUMARO_BIN_DIR"))).filePath("lumaro-compile"));
    Configuration config;
    TempWorkspace::writeFile(config.binFile("notes.txt"), "a file of the user's");

    // The bytes of both compiles, made the way the configurator makes them.
    Files expected[2];
    for (int state : {0, 1}) {
        writeState(config, state);
        const QString reference = config.ws.file(QStringLiteral("reference%1").arg(state));
        ASSERT_TRUE(QDir().mkpath(reference));
        compiler::Compile_And_Save(config.parGenPath(), config.varPath(), config.routingPath(), reference);
        expected[state] = filesIn(reference);
        ASSERT_EQ(expected[state].size(), 6u);
        expected[state]["notes.txt"] = "a file of the user's";
    }
    for (const auto& [name, bytes] : expected[0]) {
        if (name != "notes.txt") {
            ASSERT_NE(bytes, expected[1].at(name)) << name.toStdString();
        }
    }

    // How long a whole run takes here, so that the kills spread over all of it.
    writeState(config, 0);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(runCompile(program, QFile::encodeName(config.dir)));
    const auto whole = std::chrono::microseconds(clock.nsecsElapsed() / 1000);
    ASSERT_EQ(filesIn(config.binDir()), expected[0]);

    // The kills follow the moment the new files take their place: a kill that left the
    // old files moves the next one later, one that found the new files moves it earlier,
    // so most runs are killed around the writing of the files, wherever that falls.
    std::mt19937 random(15);
    std::uniform_real_distribution<double> jitter(0.8, 1.2);
    double aim = static_cast<double>(whole.count()) * 0.9;
    const int runs = 200;
    int held = 0; // which compile's files the bin folder holds
    int killedBefore = 0, killedAfter = 0, completed = 0;
    long earliest = whole.count(), latest = 0;
    for (int run = 0; run < runs; ++run) {
        writeState(config, 1 - held);
        const auto delay = std::chrono::microseconds(static_cast<long>(aim * jitter(random)));
        earliest = std::min<long>(earliest, delay.count());
        latest = std::max<long>(latest, delay.count());
        const bool ended = runCompile(program, QFile::encodeName(config.dir), delay);
        const Files now = filesIn(config.binDir());
        if (now == expected[1 - held]) {
            held = 1 - held;
            ++(ended ? completed : killedAfter);
            aim *= 0.97;
        } else {
            ASSERT_EQ(now, expected[held]) << "run " << run << ": the bin folder holds files of two compiles";
            ++killedBefore;
            aim *= 1.03;
        }
    }
    std::cout << runs << " runs (a whole run " << whole.count() << " us) killed after " << earliest << " to "
              << latest << " us: " << killedBefore << " left the old files, " << killedAfter
              << " were killed after the new files were in place, " << completed << " ran to their end\n";
    // The kills fell before and after the files were written, not all on one side.
    EXPECT_GT(killedBefore, 0);
    EXPECT_GT(killedAfter + completed, 0);

    // The next compile clears what the killed ones left and keeps the user's file.
    writeState(config, 1 - held);
    ASSERT_TRUE(runCompile(program, QFile::encodeName(config.dir)));
    EXPECT_EQ(filesIn(config.binDir()), expected[1 - held]);
    QStringList left = QDir(config.dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    left.sort();
    EXPECT_EQ(left, (QStringList{"ParGen.xml", "Routing.xml", "bin", "var.xml"}));
}

} // namespace
