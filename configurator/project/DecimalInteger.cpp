/*
 * Reads a decimal text digit by digit into a 64-bit magnitude and applies the sign last.
 */
#include "configurator/project/DecimalInteger.h"

namespace project {

std::optional<std::int32_t> parseDecimalInteger(const QString& text) {
    qsizetype i = 0;
    const bool negative = !text.isEmpty() && text.at(0) == QLatin1Char('-');
    if (negative)
        ++i;
    if (i == text.size())
        return std::nullopt;
    std::int64_t magnitude = 0;
    // The negative side reaches one further: -2147483648 is accepted, 2147483648 is not.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c - u'0');
        // Checked after each digit, so even a very long text cannot overflow the 64-bit magnitude.
        if (magnitude > limit)
            return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

} // namespace project
