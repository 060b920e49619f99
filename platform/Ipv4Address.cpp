/*
 * Turns dotted text into four octets and back. parse cuts at the dots and hands each piece to
 * parseOctet, which does the digit and range checks, so empty parts are refused there too. Neither
 * accepts blanks; text as a user types it goes through withoutBlanksAroundDots first.
 */
#include "platform/Ipv4Address.h"

#include <QStringList>

namespace platform {

std::optional<std::uint8_t> Ipv4Address::parseOctet(QStringView text) {
    if (text.isEmpty() || text.size() > 3)
        return std::nullopt;
    // At most three digits get here, so value stays within 999 and cannot overflow before the
    // range check.
    int value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    if (value > 255)
        return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

std::optional<Ipv4Address> Ipv4Address::parse(QStringView text) {
    Octets octets{};
    qsizetype start = 0;
    for (int i = 0; i < 4; ++i) {
        qsizetype end = text.indexOf(QLatin1Char('.'), start);
        if (i == 3) {
            if (end >= 0)
                return std::nullopt; // a fifth part
            end = text.size();
        } else if (end < 0) {
            return std::nullopt; // fewer than four parts
        }
        const auto octet = parseOctet(text.sliced(start, end - start));
        if (!octet)
            return std::nullopt;
        octets[static_cast<std::size_t>(i)] = *octet;
        start = end + 1;
    }
    return Ipv4Address(octets);
}

QString Ipv4Address::withoutBlanksAroundDots(QStringView text) {
    QStringList parts;
    for (const QStringView part : text.split(QLatin1Char('.')))
        parts.append(part.trimmed().toString());
    return parts.join(QLatin1Char('.'));
}

std::uint32_t Ipv4Address::toUInt32() const {
    return std::uint32_t{m_octets[0]} << 24 | std::uint32_t{m_octets[1]} << 16 |
           std::uint32_t{m_octets[2]} << 8 | std::uint32_t{m_octets[3]};
}

QString Ipv4Address::toString() const {
    return QStringLiteral("%1.%2.%3.%4").arg(m_octets[0]).arg(m_octets[1]).arg(m_octets[2]).arg(m_octets[3]);
}

} // namespace platform
