#pragma once

// How long the device's answers took: every exchange from the moment its frame is handed to
// the port until the last character of the answer has come, against the time the line itself
// needs for the characters of both (10 bits each at 115200 baud).

#include <algorithm>
#include <cstdint>

namespace boot {

constexpr double kLineCharsPerSecond = 11520.0;

// A protection reply counts only when its first character comes within this long of the
// request having left the port; a device that answers later is taken for a protected one.
constexpr int kProtectionWindowMs = 100;

struct ExchangeTiming {
    int exchanges = 0;  // exchanges that got an answer (silence is timed by the retry bounds)
    double totalMs = 0; // their answer times summed
    double worstMs = 0;
    std::uint64_t lineChars = 0; // characters of their frames and answers

    void add(double ms, std::uint64_t chars) {
        ++exchanges;
        totalMs += ms;
        worstMs = std::max(worstMs, ms);
        lineChars += chars;
    }
    double meanMs() const { return exchanges ? totalMs / exchanges : 0; }
    // What the line alone explains of the mean.
    double meanLineMs() const {
        return exchanges ? double(lineChars) * 1000.0 / kLineCharsPerSecond / exchanges : 0;
    }
    // How much later than the line explains the answers came, on average.
    double meanLateMs() const { return meanMs() - meanLineMs(); }
    // Characters across the line per second of the exchanges' time.
    double charsPerSecond() const { return totalMs > 0 ? double(lineChars) * 1000.0 / totalMs : 0; }
};

} // namespace boot
