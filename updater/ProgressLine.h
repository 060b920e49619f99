#pragma once

// Progress of one running stage as text for a console: on a terminal one line that
// rewrites itself, elsewhere one line each time another tenth is done. Rate and time
// left come from the caller's monotonic clock; nothing here reads a clock itself.

#include <QString>

#include <cstdint>

namespace updater {

// Characters that cross the line for one 128-byte block, either way: a write frame (273)
// or a read request and its reply (15 + 258). Answers to writes are not counted.
constexpr int kLineCharsPerBlock = 273;

struct ProgressSample {
    std::uint64_t done = 0;  // bytes of the file handled so far
    std::uint64_t total = 0; // bytes of the file
    double elapsedS = 0;     // since the stage started
};

// "42%  55040/131072 bytes  11483 chars/s  0:07 left"
QString progressText(const ProgressSample& sample);

class ProgressLine {
public:
    ProgressLine(QString stage, bool terminal) : m_stage(std::move(stage)), m_terminal(terminal) {}

    // The text to print for this sample, empty when nothing is to be printed now.
    QString update(const ProgressSample& sample);
    // The text that closes the stage: the last state and, on a terminal, the line end.
    QString finish(const ProgressSample& sample, bool completed);

private:
    QString m_stage;
    bool m_terminal;
    int m_tenthsShown = 0;
};

} // namespace updater
