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
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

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

QByteArray compileProgram() {
    return QFile::encodeName(
        QDir(QString::fromLocal8Bit(qgetenv("LUMARO_BIN_DIR"))).filePath("lumaro-compile"));
}

// The bytes of both compiles, made the way the configurator makes them, with the
// user's notes.txt beside them; every bank file differs between the two.
void referenceFiles(const Configuration& config, Files (&expected)[2]) {
    for (int state : {0, 1}) {
        writeState(config, state);
        const QString reference = config.ws.file(QStringLiteral("reference%1").arg(state));
        ASSERT_TRUE(QDir().mkpath(reference));
        compiler::compileAndSave(config.parGenPath(), config.varPath(), config.routingPath(), reference);
        expected[state] = filesIn(reference);
        ASSERT_EQ(expected[state].size(), 6u);
        expected[state]["notes.txt"] = "a file of the user's";
    }
    for (const auto& [name, bytes] : expected[0]) {
        if (name != "notes.txt") {
            ASSERT_NE(bytes, expected[1].at(name)) << name.toStdString();
        }
    }
}

// A compile of `state` that runs to its end leaves exactly `files` in the bin folder
// and nothing of earlier swaps beside it.
void nextCompileClearsUp(const QByteArray& program, const Configuration& config, int state,
                         const Files& files) {
    writeState(config, state);
    ASSERT_TRUE(runCompile(program, QFile::encodeName(config.dir)));
    EXPECT_EQ(filesIn(config.binDir()), files);
    QStringList left = QDir(config.dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    left.sort();
    EXPECT_EQ(left, (QStringList{"ParGen.xml", "Routing.xml", "bin", "var.xml"}));
}

TEST(BankFiles, KilledCompileLeavesTheSixFilesOfOneCompile) {
    const QByteArray program = compileProgram();
    Configuration config;
    TempWorkspace::writeFile(config.binFile("notes.txt"), "a file of the user's");

    Files expected[2];
    referenceFiles(config, expected);
    if (HasFatalFailure())
        return;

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
    nextCompileClearsUp(program, config, 1 - held, expected[1 - held]);
}

// Runs lumaro-compile on `dir` as user `uid` (when the test runs as root: root may write
// anywhere) and returns its exit status and what it wrote to stderr.
std::pair<int, QByteArray> runCompileAs(const QByteArray& program, const QByteArray& dir, uid_t uid) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {-1, {}};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], 2);
        ::close(pipeFds[0]);
        if (::geteuid() == 0 && (::setgid(uid) != 0 || ::setuid(uid) != 0))
            ::_exit(126);
        char* argv[] = {const_cast<char*>(program.constData()), const_cast<char*>(dir.constData()), nullptr};
        ::execv(program.constData(), argv);
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    QByteArray err;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        err.append(buffer, n);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, err};
}

// A configuration folder that takes no new folder leaves no way to swap the bin folder
// in one step: the compile is refused with a clear error and changes no bank file,
// rather than renaming the files one by one.
TEST(BankFiles, AConfigurationFolderWithoutWriteAccessIsRefused) {
    const QByteArray program = compileProgram();
    Configuration config;
    writeState(config, 0);
    TempWorkspace::writeFile(config.binFile("bank_A.bin"), "old");
    const uid_t nobody = 65534;
    const bool root = ::geteuid() == 0;
    // Root may write anywhere: the compile runs as an ordinary user who may write into
    // the bin folder but not into the configuration folder.
    if (root) {
        for (QString dir = config.dir; dir.startsWith(config.ws.path());
             dir = QFileInfo(dir).absolutePath()) {
            ASSERT_TRUE(QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                       QFile::ReadOther | QFile::ExeOther));
            if (dir == config.ws.path())
                break;
        }
        ASSERT_EQ(::chmod(QFile::encodeName(config.binDir()).constData(), 0777), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(config.binFile("bank_A.bin")).constData(), 0666), 0);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(config.dir).constData(), 0555), 0);
    const auto [status, err] = runCompileAs(program, QFile::encodeName(config.dir), nobody);
    ::chmod(QFile::encodeName(config.dir).constData(), 0755);
    EXPECT_EQ(status, 1) << err.constData();
    EXPECT_TRUE(err.contains("all at once")) << err.constData();
    EXPECT_TRUE(err.contains(QFile::encodeName(config.dir))) << err.constData();
    EXPECT_EQ(QDir(config.binDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"bank_A.bin"});
    EXPECT_EQ(TempWorkspace::readFile(config.binFile("bank_A.bin")), QByteArray("old"));
}

// How a traced run of lumaro-compile ended.
struct TracedRun {
    bool started = false;
    bool killed = false;    // killed at the rename asked for
    bool succeeded = false; // ran to its end with exit 0
    int renames = 0;        // renames it began
};

bool isRename(std::uint64_t nr) {
#ifdef SYS_rename
    if (nr == SYS_rename)
        return true;
#endif
    return nr == SYS_renameat || nr == SYS_renameat2;
}

// Runs lumaro-compile on `dir` under ptrace and kills it at its `k`-th rename (of any
// kind, renameat2 included): just before the kernel does it, or, with `afterIt`, just
// after. The kill falls exactly there, whatever the machine's speed.
TracedRun runKilledAtRename(const QByteArray& program, const QByteArray& dir, int k, bool afterIt) {
    TracedRun run;
    // In a sanitizer build the leak check at exit traces the program itself, which a
    // traced program cannot allow: it is left out of these runs.
    std::vector<QByteArray> environment;
    for (char** e = environ; *e; ++e) {
        if (!QByteArray(*e).startsWith("ASAN_OPTIONS="))
            environment.emplace_back(*e);
    }
    environment.push_back("ASAN_OPTIONS=" + qgetenv("ASAN_OPTIONS") + ":detect_leaks=0");
    std::vector<char*> envp;
    for (QByteArray& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program.constData()), const_cast<char*>(dir.constData()), nullptr};
    const pid_t pid = ::fork();
    if (pid < 0)
        return run;
    if (pid == 0) {
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        ::execve(program.constData(), argv, envp.data());
        ::_exit(127);
    }
    int status = 0;
    // The first stop is at the exec; a child that could not be traced has ended instead.
    if (::waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) {
        return run;
    }
    run.started = true;
    ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    bool inRename = false;
    int pass = 0;
    for (;;) {
        ::ptrace(PTRACE_SYSCALL, pid, nullptr, pass);
        pass = 0;
        if (::waitpid(pid, &status, 0) != pid)
            break;
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            run.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            return run;
        }
        if (!WIFSTOPPED(status))
            continue;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            pass = WSTOPSIG(status); // a signal of its own goes on to it
            continue;
        }
        __ptrace_syscall_info info{};
        if (::ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof info, &info) <= 0)
            continue;
        bool killNow = false;
        if (info.op == PTRACE_SYSCALL_INFO_ENTRY && isRename(info.entry.nr)) {
            ++run.renames;
            inRename = true;
            killNow = !afterIt && run.renames == k;
        } else if (info.op == PTRACE_SYSCALL_INFO_EXIT && inRename) {
            inRename = false;
            killNow = afterIt && run.renames == k;
        }
        if (killNow) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            run.killed = true;
            return run;
        }
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return run;
}

// A compile killed at each of its renames, before and after it, for a plain bin folder
// and for one that is a symbolic link to a folder elsewhere: the bin folder holds the
// six files of the old compile or the six of the new one every time, never a mix.
class KillAtEveryRename : public ::testing::TestWithParam<bool> {};

TEST_P(KillAtEveryRename, LeavesTheFilesOfOneCompile) {
    const bool linked = GetParam();
    const QByteArray program = compileProgram();
    Configuration config;
    if (linked) {
        const QString target = config.ws.file("shared/bank-files");
        ASSERT_TRUE(QDir().mkpath(target));
        ASSERT_TRUE(QDir(config.binDir()).removeRecursively());
        ASSERT_TRUE(QFile::link(target, config.binDir()));
    }
    TempWorkspace::writeFile(config.binFile("notes.txt"), "a file of the user's");
    Files expected[2];
    referenceFiles(config, expected);
    if (HasFatalFailure())
        return;

    writeState(config, 0);
    ASSERT_TRUE(runCompile(program, QFile::encodeName(config.dir)));
    ASSERT_EQ(filesIn(config.binDir()), expected[0]);
    if (!runKilledAtRename(program, QFile::encodeName(config.dir), 1000, false).started)
        GTEST_SKIP() << "this machine does not let a test trace its child";

    int held = 0;
    int killed = 0, leftOld = 0, leftNew = 0;
    int k = 1;
    for (bool more = true; more; ++k) {
        more = false;
        for (bool afterIt : {false, true}) {
            writeState(config, 1 - held);
            const TracedRun run = runKilledAtRename(program, QFile::encodeName(config.dir), k, afterIt);
            ASSERT_TRUE(run.started);
            ASSERT_TRUE(run.killed || run.succeeded) << "rename " << k;
            more = more || run.killed;
            killed += run.killed;
            const Files now = filesIn(config.binDir());
            if (now == expected[1 - held]) {
                held = 1 - held;
                leftNew += run.killed;
            } else {
                ASSERT_EQ(now, expected[held]) << "killed " << (afterIt ? "after" : "at") << " rename " << k
                                               << ": the bin folder holds files of two compiles";
                leftOld += run.killed;
            }
            EXPECT_EQ(QFileInfo(config.binDir()).isSymLink(), linked);
        }
    }
    std::cout << "killed at " << k - 2 << " renames, before and after each: " << leftOld
              << " kills left the old files, " << leftNew << " the new ones\n";
    EXPECT_GT(leftOld, 0);
    EXPECT_GT(leftNew, 0);

    // The next compile clears what the killed ones left, and keeps the user's file.
    nextCompileClearsUp(program, config, 1 - held, expected[1 - held]);
    if (linked) {
        EXPECT_EQ(
            QDir(config.ws.file("shared")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"bank-files"});
    }
}

INSTANTIATE_TEST_SUITE_P(BinFolder, KillAtEveryRename, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Linked" : "Plain"; });

} // namespace
