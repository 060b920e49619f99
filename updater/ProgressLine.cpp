/*
 * Turns progress samples into console text. ProgressLine decides whether a sample is printed, and
 * progressText formats it with percentage, rate and time left.
 */
#include "updater/ProgressLine.h"

#include <algorithm>

namespace updater {

namespace {

int percentOf(const ProgressSample& s) {
    if (s.total == 0)
        return s.done > 0 ? 100 : 0;
    // Clamped first, so a `done` beyond `total` still gives 100.
    return static_cast<int>(std::min<std::uint64_t>(s.done, s.total) * 100 / s.total);
}

QString minutesAndSeconds(double seconds) {
    const auto whole = static_cast<long long>(seconds + 0.5);
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

QString progressText(const ProgressSample& s) {
    const std::uint64_t done = std::min(s.done, s.total);
    // A part block counts as a whole one: 129 bytes are 2 blocks, or 546 characters.
    const std::uint64_t blocks = (done + 127) / 128;
    QString rate = QStringLiteral("-");
    QString left = QStringLiteral("-:--");
    // Both divisors below must be above zero, and a very short time would give a meaningless rate.
    if (s.elapsedS > 0.05 && done > 0) {
        rate = QString::number(static_cast<long long>(double(blocks * kLineCharsPerBlock) / s.elapsedS));
        left = minutesAndSeconds(double(s.total - done) * s.elapsedS / double(done));
    }
    return QStringLiteral("%1%  %2/%3 bytes  %4 chars/s  %5 left")
        .arg(percentOf(s), 3)
        .arg(done)
        .arg(s.total)
        .arg(rate, left);
}

QString ProgressLine::update(const ProgressSample& sample) {
    if (m_terminal) {
        // Back to the line's start and clear it: the new text may be shorter.
        return QStringLiteral("\r%1: %2\x1b[K").arg(m_stage, progressText(sample));
    }
    const int tenths = percentOf(sample) / 10;
    // Starting from 0, nothing appears below 10%, and each tenth prints at most once.
    if (tenths <= m_tenthsShown)
        return {};
    m_tenthsShown = tenths;
    return QStringLiteral("%1: %2\n").arg(m_stage, progressText(sample));
}

QString ProgressLine::finish(const ProgressSample& sample, bool completed) {
    ProgressSample last = sample;
    // With a total of 0, one handled byte makes percentOf give 100 instead of 0.
    if (completed)
        last.done = std::max<std::uint64_t>(sample.total, 1); // an empty file still took one block
    const QString text = update(last);
    return m_terminal ? text + QLatin1Char('\n') : text;
}

} // namespace updater
