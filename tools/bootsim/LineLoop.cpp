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
    : options_(options), device_(device), master_(masterFd), waitMask_(waitMask),
      charMs_(options.baud ? 10000.0 / options.baud : 0.0) {
    stats_.baud = options.baud;
    stats_.adapterTimerMs = options.adapterLatencyMs;
    lastActivity_ = nowMs();
    if (!options.latencyTimerFile.empty()) {
        // The adapter as plugged in: its driver shows the default timer.
        if (std::FILE* f = std::fopen(options.latencyTimerFile.c_str(), "w")) {
            std::fprintf(f, "%g\n", options.adapterLatencyMs);
            std::fclose(f);
        }
    }
}

double LineLoop::adapterTimer() {
    if (!options_.latencyTimerFile.empty()) {
        if (std::FILE* f = std::fopen(options_.latencyTimerFile.c_str(), "r")) {
            double ms = 0;
            if (std::fscanf(f, "%lf", &ms) == 1 && ms >= 0 && ms <= 255)
                stats_.adapterTimerMs = ms;
            std::fclose(f);
        }
    }
    return stats_.adapterTimerMs;
}

void LineLoop::receive(const char* data, std::size_t n, double now) {
    stats_.charsIn += n;
    for (std::size_t i = 0; i < n; ++i) {
        // A character is there for the device only once it has crossed the line.
        rxFree_ = std::max(rxFree_, now) + charMs_;
        const char c = data[i];
        if (c != '\r') {
            if (line_.size() < kMaxLine)
                line_.push_back(c);
            else
                overlong_ = true;
            continue;
        }
        if (overlong_) {
            device_.noteOverlongLine();
        } else if (auto answer = device_.handleFrame(line_)) {
            enqueueAnswer(*answer, rxFree_);
        }
        line_.clear();
        overlong_ = false;
    }
}

void LineLoop::enqueueAnswer(const Answer& answer, double frameComplete) {
    const double work = answer.workMs                  ? *answer.workMs
                        : answer.kind == Answer::Write ? options_.writeTimeMs
                                                       : options_.readTimeMs;
    const double ready = std::max(frameComplete, deviceFree_) + work;
    deviceFree_ = ready;
    stats_.processingMs += work;
    if (answer.bytes.empty())
        return;
    if (out_.size() + answer.bytes.size() > kMaxQueued)
        return; // the client does not read: lose the answer, as a line would
    const double start = std::max(ready, txFree_);
    const std::size_t n = answer.bytes.size();
    auto crossed = [&](std::size_t i) { return start + static_cast<double>(i + 1) * charMs_; };
    txFree_ = crossed(n - 1);
    if (options_.adapterLatencyMs <= 0) {
        for (std::size_t i = 0; i < n; ++i)
            out_.push_back({crossed(i), answer.bytes[i], i + 1 == n});
        return;
    }
    // The adapter passes each full packet on once its last character has crossed the line,
    // and holds a shorter rest until its timer runs out. Characters reach the host in order.
    const double hold = adapterTimer();
    const std::size_t full = n / kAdapterPacket * kAdapterPacket;
    if (full < n && hold > 0) {
        ++stats_.heldAnswers;
        stats_.heldMs += hold;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const bool packetEnd = i < full ? (i + 1) % kAdapterPacket == 0 : i + 1 == n;
        const std::size_t lastOfPacket = i < full ? (i / kAdapterPacket + 1) * kAdapterPacket - 1 : n - 1;
        const double due = std::max(hostFree_, crossed(lastOfPacket) + (i < full ? 0.0 : hold));
        hostFree_ = due;
        out_.push_back({due, answer.bytes[i], packetEnd});
    }
}

bool LineLoop::transmit(double now, std::string& error) {
    char buf[4096];
    std::size_t n = 0;
    while (n < sizeof buf && n < out_.size() && out_[n].due <= now) {
        buf[n] = out_[n].c;
        ++n;
    }
    if (n == 0)
        return true;
    ssize_t w = ::write(master_, buf, n);
    if (w < 0) {
        if (errno == EAGAIN || errno == EINTR) {
            outBlocked_ = true;
            return true;
        }
        if (errno == EIO) {
            lineClosed();
            return true;
        }
        error = std::string("write to the pseudo-terminal failed: ") + std::strerror(errno);
        return false;
    }
    outBlocked_ = static_cast<std::size_t>(w) < n;
    stats_.charsOut += static_cast<std::size_t>(w);
    out_.erase(out_.begin(), out_.begin() + w);
    lastActivity_ = now;
    return true;
}

double LineLoop::nextWake(double now) const {
    if (out_.empty() || outBlocked_)
        return now + kMaxSleepMs;
    // Send in bursts of about a millisecond, but end each answer on time.
    double wake = std::max(out_.front().due, now + kBurstMs);
    for (const OutChar& c : out_) {
        if (c.due > wake)
            break;
        if (c.last)
            return std::max(now, std::min(wake, c.due));
    }
    return wake;
}

bool LineLoop::hungUp() const {
    pollfd probe{master_, POLLIN, 0};
    return ::poll(&probe, 1, 0) >= 0 && (probe.revents & POLLHUP);
}

void LineLoop::lineClosed() {
    hup_ = true;
    out_.clear();
    outBlocked_ = false;
    line_.clear();
    overlong_ = false;
}

LineLoop::End LineLoop::run(std::string& error) {
    const double idleMs = options_.exitAfterIdleS * 1000.0;
    for (;;) {
        if (gStopRequested)
            return End::Signal;
        if (gDumpRequested) {
            gDumpRequested = 0;
            if (!options_.dumpDir.empty())
                device_.writeDump(options_.dumpDir, stats_);
        }
        double now = nowMs();
        if (!hup_ && !out_.empty() && !transmit(now, error))
            return End::Failure;
        if (hup_ && clientSeen_ && options_.exitOnClose)
            return End::Closed;
        if (!out_.empty())
            lastActivity_ = now;
        if (idleMs > 0 && now - lastActivity_ >= idleMs)
            return End::Idle;

        double wake = nextWake(now);
        if (idleMs > 0)
            wake = std::min(wake, lastActivity_ + idleMs);
        if (hup_)
            wake = std::min(wake, now + kClosedProbeMs);
        wake = std::min(wake, now + kMaxSleepMs);
        const double waitMs = std::max(0.0, wake - now);
        timespec ts{static_cast<time_t>(waitMs / 1000), static_cast<long>(std::fmod(waitMs, 1000.0) * 1e6)};

        // While the slave side is closed the master reports a hang-up at once, so it is only
        // looked at again after a short sleep.
        pollfd pfd{hup_ ? -1 : master_, static_cast<short>(POLLIN | (outBlocked_ ? POLLOUT : 0)), 0};
        int rc = ::ppoll(&pfd, 1, &ts, &waitMask_);
        if (rc < 0) {
            if (errno == EINTR)
                continue;
            error = std::string("poll failed: ") + std::strerror(errno);
            return End::Failure;
        }
        if (hup_) {
            if (!hungUp())
                hup_ = false;
            continue;
        }
        if (pfd.revents & POLLOUT)
            outBlocked_ = false;
        if (pfd.revents & (POLLIN | POLLHUP | POLLERR)) {
            char buf[4096];
            for (;;) {
                ssize_t r = ::read(master_, buf, sizeof buf);
                if (r > 0) {
                    clientSeen_ = true;
                    lastActivity_ = nowMs();
                    receive(buf, static_cast<std::size_t>(r), lastActivity_);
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
