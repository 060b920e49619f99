#pragma once

#include "platform/ProgramLauncher.h"

#include <chrono>

#include <sys/types.h>

namespace platform {

// The real program launcher: starts the program with posix_spawn (never through a
// shell) with the argument list that splitCommandLine makes of `Parameter`, and
// polls for its end every 10 ms until it ends or the bound has passed.
//
// A program still running at the bound is left running; a detached thread waits
// for that one process id only, so the program is reaped when it ends and never
// stays a zombie, and no other child of ours is touched.
//
// tipo != 0 ("hidden") starts it with QT_QPA_PLATFORM=offscreen in its environment:
// our own updater is a Qt program, and for a Qt program that is the way to run
// without a visible window. Other programs are started normally.
//
// While waiting, pending window events are processed except user input, so the
// windows repaint but the user stays blocked until startProgram returns.
class ProcessLauncher : public ProgramLauncher {
public:
    static constexpr std::chrono::milliseconds kDefaultBound{150000};
    static constexpr std::chrono::milliseconds kPollInterval{10};

    explicit ProcessLauncher(std::chrono::milliseconds bound = kDefaultBound);

    void startProgram(const QString& NomeSW, const QString& Parameter, quint8 tipo) override;

    // The process id of the last program started, or 0 when the last start failed.
    pid_t lastPid() const { return m_lastPid; }
    // Whether the last program was still running when the bound passed.
    bool lastLeftRunning() const { return m_lastLeftRunning; }

private:
    std::chrono::milliseconds m_bound;
    pid_t m_lastPid = 0;
    bool m_lastLeftRunning = false;
};

} // namespace platform
