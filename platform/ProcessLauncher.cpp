#include "platform/ProcessLauncher.h"

#include "platform/CommandLine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace platform {

namespace {

const char kHiddenVariable[] = "QT_QPA_PLATFORM";
const char kHiddenValue[] = "QT_QPA_PLATFORM=offscreen";

// Our environment, with QT_QPA_PLATFORM=offscreen for a hidden start.
std::vector<std::string> childEnvironment(bool hidden) {
    std::vector<std::string> env;
    const size_t nameLength = sizeof(kHiddenVariable) - 1;
    for (char** e = environ; e && *e; ++e) {
        if (hidden && std::strncmp(*e, kHiddenVariable, nameLength) == 0 && (*e)[nameLength] == '=')
            continue;
        env.emplace_back(*e);
    }
    if (hidden)
        env.emplace_back(kHiddenValue);
    return env;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    result.reserve(strings.size() + 1);
    for (std::string& s : strings)
        result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

// Starts the program; 0 when it could not be started.
pid_t spawn(const QString& program, const QStringList& arguments, bool hidden) {
    std::vector<std::string> args;
    args.push_back(program.toStdString());
    for (const QString& a : arguments)
        args.push_back(a.toStdString());
    std::vector<std::string> env = childEnvironment(hidden);
    std::vector<char*> argv = pointers(args);
    std::vector<char*> envp = pointers(env);

    // The child starts with a clean signal state, whatever this process blocks or ignores.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    const int rc = posix_spawn(&pid, args.front().c_str(), nullptr, &attr, argv.data(), envp.data());
    posix_spawnattr_destroy(&attr);
    return rc == 0 ? pid : 0;
}

// Waits for one child in the background so that it is reaped when it ends.
void reapLater(pid_t pid) {
    try {
        std::thread([pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) == -1 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the ended program then waits as a zombie until we exit,
        // which is still better than failing the caller.
    }
}

} // namespace

ProcessLauncher::ProcessLauncher(std::chrono::milliseconds bound) : m_bound(bound) {}

void ProcessLauncher::startProgram(const QString& NomeSW, const QString& Parameter, quint8 tipo) {
    m_lastLeftRunning = false;
    m_lastPid = spawn(NomeSW, splitCommandLine(Parameter), tipo != 0);
    if (m_lastPid == 0)
        return;

    QElapsedTimer clock;
    clock.start();
    for (;;) {
        int status = 0;
        const pid_t rc = waitpid(m_lastPid, &status, WNOHANG);
        if (rc == m_lastPid)
            return; // ended (and reaped)
        if (rc == -1 && errno != EINTR)
            return; // no longer our child to wait for (reaped elsewhere)
        if (clock.elapsed() >= m_bound.count()) {
            m_lastLeftRunning = true;
            reapLater(m_lastPid);
            return;
        }
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        std::this_thread::sleep_for(kPollInterval);
    }
}

} // namespace platform
