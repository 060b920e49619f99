/*
 * Turns cell text into integers and IPv4 address parts, and tells blank cells. Bad text gives a
 * result, not an exception: -1 for a number, false for an address. The address parser relies on
 * that -1 to reject empty or non-numeric parts.
 */
#include "configurator/editors/TableCells.h"

#include <limits>

namespace editors {

// Empty text, a lone minus and any other character give -1, which the text "-1" gives too, so
// callers cannot tell them apart.
int cellInteger(const QString& text) {
    qsizetype i = 0;
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative)
        i = 1;
    if (i >= text.size())
        return -1;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        // Stops growing past the int range, so the 64-bit value cannot overflow, while later
        // characters are still checked. "99999999999" stops at 9999999999 and is clamped to
        // 2147483647.
        if (value <= std::numeric_limits<int>::max())
            value = value * 10 + (c.unicode() - '0');
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

bool isBlank(const QString& text) {
    return text.trimmed().isEmpty();
}

// Empty text leaves the outputs untouched; otherwise all four are written, with 0 for a bad part.
// "10.20" gives 10, 0, 0, 20 and false.
bool Controllo_TCP_IP_Address(const QString& s, quint8& IP1, quint8& IP2, quint8& IP3, quint8& IP4) {
    if (s.isEmpty())
        return false;
    QString rest = s;
    QString parts[4];
    for (int i = 0; i < 3; ++i) {
        const qsizetype dot = rest.indexOf(QLatin1Char('.'));
        if (dot < 0)
            continue; // this part stays empty
        parts[i] = rest.left(dot);
        rest = rest.mid(dot + 1);
    }
    // Takes all that is left, so a fifth part fails: "1.2.3.4.5" leaves "4.5", which is no
    // integer.
    parts[3] = rest;

    quint8* outputs[4] = {&IP1, &IP2, &IP3, &IP4};
    bool ok = true;
    for (int i = 0; i < 4; ++i) {
        const int value = cellInteger(parts[i]);
        if (value >= 0 && value <= 255) {
            *outputs[i] = static_cast<quint8>(value);
        } else {
            *outputs[i] = 0;
            ok = false;
        }
    }
    return ok;
}

} // namespace editors
