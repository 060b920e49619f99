/*
 * Starts real programs and checks how long each start blocks, what becomes of the child process
 * and what reaches the program. A start waits for the program's end up to the bound given to the
 * constructor; a program that ends in time is reaped by then, one that outlasts the bound is left
 * running and reaped later. The shell plays a program with a chosen run time, while a helper
 * writes its arguments, working directory and platform setting to a file. The tests can read that
 * file right after the start, because the helper has ended when startProgram returns.
 */
#include "platform/ProcessLauncher.h"
#include "platform/CommandLine.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;
using platform::ProcessLauncher;

namespace {

const QString kShell = QStringLiteral("/bin/sh");

// The helper's path is a macro that the build has to define.
QString argvDump() {
    return QStringLiteral(ARGV_DUMP_PATH);
}

// A file that cannot be opened gives an empty list. Skipping empty parts drops the piece after the
// last newline.
QStringList readLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// True once `pid` is gone entirely (ended and reaped: no zombie left).
bool goneWithin(pid_t pid, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        // Signal 0 delivers nothing and only asks whether the id exists. A zombie still has its
        // id, so ESRCH comes only after the process has been reaped.
        if (kill(pid, 0) == -1 && errno == ESRCH)
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

} // namespace

TEST(ProcessLauncher, ProgramThatEndsAtOnceReturnsAtOnceAndIsReaped) {
    ProcessLauncher launcher(10s);
    QElapsedTimer clock;
    clock.start();
    launcher.startProgram(kShell, QStringLiteral("-c \"exit 3\""), 0);
    EXPECT_LT(clock.elapsed(), 5000);
    ASSERT_GT(launcher.lastPid(), 0);
    EXPECT_FALSE(launcher.lastLeftRunning());
    // Already reaped by the launcher: it is no child of ours any more.
    int status = 0;
    EXPECT_EQ(waitpid(launcher.lastPid(), &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(ProcessLauncher, WaitsUntilTheProgramEnds) {
    ProcessLauncher launcher(20s);
    QElapsedTimer clock;
    clock.start();
    launcher.startProgram(kShell, QStringLiteral("-c \"sleep 0.4\""), 0);
    EXPECT_GE(clock.elapsed(), 400);
    EXPECT_FALSE(launcher.lastLeftRunning());
    EXPECT_TRUE(goneWithin(launcher.lastPid(), 1s));
}

TEST(ProcessLauncher, ProgramRunningPastTheBoundIsLeftRunningThenReapedWhenItEnds) {
    ProcessLauncher launcher(300ms);
    QElapsedTimer clock;
    clock.start();
    // With exec the shell becomes the sleep, so the id belongs to the sleep itself and killing it
    // leaves no grandchild running.
    launcher.startProgram(kShell, QStringLiteral("-c \"exec sleep 30\""), 0);
    const qint64 waited = clock.elapsed();
    EXPECT_GE(waited, 300);
    EXPECT_LT(waited, 5000);
    const pid_t pid = launcher.lastPid();
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(launcher.lastLeftRunning());
    EXPECT_EQ(kill(pid, 0), 0) << "the program must still run after the bound";

    // End it (our own child, by its id); the launcher's reaper must collect it, so
    // no zombie stays behind.
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    EXPECT_TRUE(goneWithin(pid, 5s));
}

TEST(ProcessLauncher, ProgramThatDoesNotExistReturnsAtOnce) {
    ProcessLauncher launcher(10s);
    QElapsedTimer clock;
    clock.start();
    launcher.startProgram(QStringLiteral("/nonexistent/folder/Ser_94863_Update"), QStringLiteral("a b"), 0);
    EXPECT_LT(clock.elapsed(), 2000);
    // An id of 0 tells that no process came into being.
    EXPECT_EQ(launcher.lastPid(), 0);
    EXPECT_FALSE(launcher.lastLeftRunning());
}

TEST(ProcessLauncher, NoShellIsInvolved) {
    // Shell syntax in the command line reaches the program as plain text.
    QTemporaryDir dir;
    const QString out = dir.filePath("argv.txt");
    const QString marker = dir.filePath("marker");
    ProcessLauncher launcher(10s);
    launcher.startProgram(argvDump(),
                          platform::joinCommandLine({out}) + QStringLiteral(" ;touch ") + marker +
                              QStringLiteral(" $(id) `id` > x"),
                          0);
    // A shell would have ended the command at the semicolon and run touch, which creates the
    // marker.
    EXPECT_FALSE(QFile::exists(marker));
    const QStringList lines = readLines(out);
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines.mid(0, 6),
              (QStringList{"arg:;touch", "arg:" + marker, "arg:$(id)", "arg:`id`", "arg:>", "arg:x"}));
}

struct ArgumentCase {
    const char* parameter; // after the output file
    QStringList expected;
};

class ProcessLauncherArguments : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(ProcessLauncherArguments, ReachTheProgramAsSplit) {
    QTemporaryDir dir;
    // The blank in the file name makes the quotes around it necessary; without them the helper
    // would write to another file.
    const QString out = dir.filePath("argv file.txt");
    ProcessLauncher launcher(10s);
    launcher.startProgram(argvDump(), "\"" + out + "\" " + QString::fromUtf8(GetParam().parameter), 0);
    QStringList args;
    for (const QString& line : readLines(out)) {
        // The helper's cwd and qpa lines are no arguments and are left out.
        if (line.startsWith("arg:"))
            args.append(line.mid(4));
    }
    EXPECT_EQ(args, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, ProcessLauncherArguments,
    ::testing::Values(ArgumentCase{"", {}}, ArgumentCase{"one two", {"one", "two"}},
                      ArgumentCase{"\"with blanks inside\" x", {"with blanks inside", "x"}},
                      ArgumentCase{"/dev/ttyUSB0 FW NO PW PR \"/w s/MASTER\" \"/w s/PROJECTS/My Plant/bin/\"",
                                   {"/dev/ttyUSB0", "FW", "NO", "PW", "PR", "/w s/MASTER",
                                    "/w s/PROJECTS/My Plant/bin/"}},
                      ArgumentCase{"C:\\path\\ end\\", {"C:\\path\\", "end\\"}},
                      ArgumentCase{"   spaced     out   ", {"spaced", "out"}}));

TEST(ProcessLauncher, HiddenStartRunsQtProgramsOffscreenAndShownStartInheritsTheEnvironment) {
    QTemporaryDir dir;
    const QByteArray saved = qgetenv("QT_QPA_PLATFORM");
    // Gives the shown start (last argument 0) a known value to inherit, which the hidden start
    // (last argument 1) must replace with offscreen.
    qputenv("QT_QPA_PLATFORM", "xcb");
    ProcessLauncher launcher(10s);
    const QString shown = dir.filePath("shown.txt");
    const QString hidden = dir.filePath("hidden.txt");
    launcher.startProgram(argvDump(), platform::joinCommandLine({shown}), 0);
    launcher.startProgram(argvDump(), platform::joinCommandLine({hidden}), 1);
    qputenv("QT_QPA_PLATFORM", saved);
    EXPECT_TRUE(readLines(shown).contains("qpa:xcb"));
    EXPECT_TRUE(readLines(hidden).contains("qpa:offscreen"));
}

TEST(ProcessLauncher, WorkingDirectoryIsInherited) {
    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    ProcessLauncher launcher(10s);
    launcher.startProgram(argvDump(), platform::joinCommandLine({dir.filePath("out.txt")}), 0);
    // The working directory belongs to the whole process, so it is put back before the temporary
    // folder is deleted.
    QDir::setCurrent(before);
    // getcwd reports the path with symbolic links resolved, hence the canonical path here.
    EXPECT_TRUE(readLines(dir.filePath("out.txt")).contains("cwd:" + QDir(dir.path()).canonicalPath()));
}

TEST(ProcessLauncher, WindowEventsAreProcessedWhileWaiting) {
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    bool fired = false;
    // No event loop runs in this test, so the timer can fire only if startProgram handles events
    // during its wait of about 500 ms.
    QTimer::singleShot(50, [&] { fired = true; });
    ProcessLauncher launcher(10s);
    launcher.startProgram(kShell, QStringLiteral("-c \"sleep 0.5\""), 0);
    EXPECT_TRUE(fired);
}
