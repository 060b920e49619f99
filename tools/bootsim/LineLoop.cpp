#include "tools/bootsim/LineLoop.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace bootsim {

volatile std::sig_atomic_t gStopRequested = 0;
volatile std::sig_atomic_t gDumpRequested = 0;

namespace {

constexpr std::size_t kMaxLine = 1024;        // longer than any frame (a 128-byte data frame is 273)
constexpr std::size_t kMaxQueued = 64 * 1024; // answers a client never reads are not kept forever
constexpr double kMaxSleepMs = 200;           // upper bound of one wait, so signals and limits are seen
constexpr double kBurstMs = 1.0;              // paced output leaves in bursts of about this length
constexpr double kClosedProbeMs = 10;         // how often a closed slave side is looked at again
constexpr std::size_t kAdapterPacket = 62;    // characters an adapter hands over without waiting

double nowMs() {
    using namespace std::chrono;
    static const steady_clock::time_point origin = steady_clock::now();
    return duration<double, std::milli>(steady_clock::now() - origin).count();
}

} // namespace

LineLoop::LineLoop(const Options& options, Device& device, int masterFd, const sigset_t& waitMask)
    : m_options(options), m_device(device), m_master(masterFd), m_waitMask(waitMask),
      m_charMs(options.baud ? 10000.0 / options.baud : 0.0) {
    m_stats.baud = options.baud;
    m_stats.adapterTimerMs = options.adapterLatencyMs;
    m_lastActivity = nowMs();
    if (!options.latencyTimerFile.empty()) {
        // The adapter as plugged in: its driver shows the default timer.
        if (std::FILE* f = std::fopen(options.latencyTimerFile.c_str(), "w")) {
            std::fprintf(f, "%g\n", options.adapterLatencyMs);
            std::fclose(f);
        }
    }
}

double LineLoop::adapterTimer() {
    if (!m_options.latencyTimerFile.empty()) {
        if (std::FILE* f = std::fopen(m_options.latencyTimerFile.c_str(), "r")) {
            double ms = 0;
            if (std::fscanf(f, "%lf", &ms) == 1 && ms >= 0 && ms <= 255)
                m_stats.adapterTimerMs = ms;
            std::fclose(f);
        }
    }
    return m_stats.adapterTimerMs;
}

void LineLoop::receive(const char* data, std::size_t n, double now) {
    m_stats.charsIn += n;
    for (std::size_t i = 0; i < n; ++i) {
        // A character is there for the device only once it has crossed the line.
        m_rxFree = std::max(m_rxFree, now) + m_charMs;
        const char c = data[i];
        if (c != '\r') {
            if (m_line.size() < kMaxLine)
                m_line.push_back(c);
            else
                m_overlong = true;
            continue;
        }
        if (m_overlong) {
            m_device.noteOverlongLine();
        } else if (auto answer = m_device.handleFrame(m_line)) {
            enqueueAnswer(*answer, m_rxFree);
        }
        m_line.clear();
        m_overlong = false;
    }
}

void LineLoop::enqueueAnswer(const Answer& answer, double frameComplete) {
    const double work = answer.workMs                  ? *answer.workMs
                        : answer.kind == Answer::Write ? m_options.writeTimeMs
                                                       : m_options.readTimeMs;
    const double ready = std::max(frameComplete, m_deviceFree) + work;
    m_deviceFree = ready;
    m_stats.processingMs += work;
    if (answer.bytes.empty())
        return;
    if (m_out.size() + answer.bytes.size() > kMaxQueued)
        return; // the client does not read: lose the answer, as a line would
    const double start = std::max(ready, m_txFree);
    const std::size_t n = answer.bytes.size();
    auto crossed = [&](std::size_t i) { return start + static_cast<double>(i + 1) * m_charMs; };
    m_txFree = crossed(n - 1);
    if (m_options.adapterLatencyMs <= 0) {
        for (std::size_t i = 0; i < n; ++i)
            m_out.push_back({crossed(i), answer.bytes[i], i + 1 == n});
        return;
    }
    // The adapter passes each full packet on once its last character has crossed the line,
    // and holds a shorter rest until its timer runs out. Characters reach the host in order.
    const double hold = adapterTimer();
    const std::size_t full = n / kAdapterPacket * kAdapterPacket;
    if (full < n && hold > 0) {
        ++m_stats.heldAnswers;
        m_stats.heldMs += hold;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const bool packetEnd = i < full ? (i + 1) % kAdapterPacket == 0 : i + 1 == n;
        const std::size_t lastOfPacket = i < full ? (i / kAdapterPacket + 1) * kAdapterPacket - 1 : n - 1;
        const double due = std::max(m_hostFree, crossed(lastOfPacket) + (i < full ? 0.0 : hold));
        m_hostFree = due;
        m_out.push_back({due, answer.bytes[i], packetEnd});
    }
}

bool LineLoop::transmit(double now, std::string& error) {
    char buf[4096];
    std::size_t n = 0;
    while (n < sizeof buf && n < m_out.size() && m_out[n].due <= now) {
        buf[n] = m_out[n].c;
        ++n;
    }
    if (n == 0)
        return true;
    ssize_t w = ::write(m_master, buf, n);
    if (w < 0) {
        if (errno == EAGAIN || errno == EINTR) {
            m_outBlocked = true;
            return true;
        }
        if (errno == EIO) {
            lineClosed();
            return true;
        }
        error = std::string("write to the pseudo-terminal failed: ") + std::strerror(errno);
        return false;
    }
    m_outBlocked = static_cast<std::size_t>(w) < n;
    m_stats.charsOut += static_cast<std::size_t>(w);
    m_out.erase(m_out.begin(), m_out.begin() + w);
    m_lastActivity = now;
    return true;
}

double LineLoop::nextWake(double now) const {
    if (m_out.empty() || m_outBlocked)
        return now + kMaxSleepMs;
    // Send in bursts of about a millisecond, but end each answer on time.
    double wake = std::max(m_out.front().due, now + kBurstMs);
    for (const OutChar& c : m_out) {
        if (c.due > wake)
            break;
        if (c.last)
            return std::max(now, std::min(wake, c.due));
    }
    return wake;
}

bool LineLoop::hungUp() const {
    pollfd probe{m_master, POLLIN, 0};
    return ::poll(&probe, 1, 0) >= 0 && (probe.revents & POLLHUP);
}

void LineLoop::lineClosed() {
    m_hup = true;
    m_out.clear();
    m_outBlocked = false;
    m_line.clear();
    m_overlong = false;
}

LineLoop::End LineLoop::run(std::string& error) {
    const double idleMs = m_options.exitAfterIdleS * 1000.0;
    for (;;) {
        if (gStopRequested)
            return End::Signal;
        if (gDumpRequested) {
            gDumpRequested = 0;
            if (!m_options.dumpDir.empty())
                m_device.writeDump(m_options.dumpDir, m_stats);
        }
        double now = nowMs();
        if (!m_hup && !m_out.empty() && !transmit(now, error))
            return End::Failure;
        if (m_hup && m_clientSeen && m_options.exitOnClose)
            return End::Closed;
        if (!m_out.empty())
            m_lastActivity = now;
        if (idleMs > 0 && now - m_lastActivity >= idleMs)
            return End::Idle;

        double wake = nextWake(now);
        if (idleMs > 0)
            wake = std::min(wake, m_lastActivity + idleMs);
        if (m_hup)
            wake = std::min(wake, now + kClosedProbeMs);
        wake = std::min(wake, now + kMaxSleepMs);
        const double waitMs = std::max(0.0, wake - now);
        timespec ts{static_cast<time_t>(waitMs / 1000), static_cast<long>(std::fmod(waitMs, 1000.0) * 1e6)};

        // While the slave side is closed the master reports a hang-up at once, so it is only
        // looked at again after a short sleep.
        pollfd pfd{m_hup ? -1 : m_master, static_cast<short>(POLLIN | (m_outBlocked ? POLLOUT : 0)), 0};
        int rc = ::ppoll(&pfd, 1, &ts, &m_waitMask);
        if (rc < 0) {
            if (errno == EINTR)
                continue;
            error = std::string("poll failed: ") + std::strerror(errno);
            return End::Failure;
        }
        if (m_hup) {
            if (!hungUp())
                m_hup = false;
            continue;
        }
        if (pfd.revents & POLLOUT)
            m_outBlocked = false;
        if (pfd.revents & (POLLIN | POLLHUP | POLLERR)) {
            char buf[4096];
            for (;;) {
                ssize_t r = ::read(m_master, buf, sizeof buf);
                if (r > 0) {
                    m_clientSeen = true;
                    m_lastActivity = nowMs();
                    receive(buf, static_cast<std::size_t>(r), m_lastActivity);
                    continue;
                }
                if (r < 0 && errno == EINTR)
                    continue;
                if (r < 0 && errno == EAGAIN) {
                    // A hang-up the poll saw may be over by now: a client that opened the line
                    // since (and wrote the frame just read) holds it, and its answer must not
                    // be thrown away. Only a line that is closed now is.
                    if ((pfd.revents & POLLHUP) && hungUp())
                        lineClosed();
                    break;
                }
                if (r == 0 || errno == EIO) {
                    lineClosed();
                    break;
                }
                error = std::string("read from the pseudo-terminal failed: ") + std::strerror(errno);
                return End::Failure;
            }
        }
    }
}

} // namespace bootsim
