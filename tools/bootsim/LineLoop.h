// The line side of the simulated boot loader: a pseudo-terminal master, characters paced at
// the emulated line rate, frames handed to the Device, answers sent after the device's time.
#pragma once

#include "tools/bootsim/Device.h"
#include "tools/bootsim/Options.h"

#include <csignal>
#include <deque>
#include <string>

namespace bootsim {

// Set by the signal handlers, read by the loop.
extern volatile std::sig_atomic_t gStopRequested;
extern volatile std::sig_atomic_t gDumpRequested;

class LineLoop {
public:
    enum class End { Signal, Idle, Closed, Failure };

    LineLoop(const Options& options, Device& device, int masterFd, const sigset_t& waitMask);

    // Serves the line until a signal, the idle limit, the slave's close (when asked for) or an
    // I/O failure. `error` describes a failure.
    End run(std::string& error);

    const LineStats& stats() const { return m_stats; }

private:
    struct OutChar {
        double due; // ms on the loop's clock when the character reaches the host
        char c;
        bool last; // last character of an answer (or of a packet the adapter hands over whole)
    };

    void receive(const char* data, std::size_t n, double now);
    void enqueueAnswer(const Answer& answer, double frameComplete);
    // The adapter's timer for the next answer: from the timer file when there is one.
    double adapterTimer();
    bool transmit(double now, std::string& error); // false on a failure
    double nextWake(double now) const;
    void lineClosed();
    // Whether the master reports the client's side closed at this moment.
    bool hungUp() const;

    const Options& m_options;
    Device& m_device;
    int m_master;
    sigset_t m_waitMask;
    double m_charMs;
    double m_rxFree = 0, m_txFree = 0, m_deviceFree = 0;
    double m_hostFree = 0; // when the adapter has handed the host the last queued character
    std::string m_line;
    bool m_overlong = false;
    std::deque<OutChar> m_out;
    bool m_outBlocked = false;
    bool m_hup = false;
    bool m_clientSeen = false;
    double m_lastActivity = 0;
    LineStats m_stats;
};

} // namespace bootsim
