#include "configurator/tables/TableCells.h"

#include "platform/Ipv4Address.h"

#include <limits>

namespace editors {

bool isBlank(const QString& text) {
    return text.trimmed().isEmpty();
}

bool Controllo_TCP_IP_Address(const QString& s, quint8& IP1, quint8& IP2, quint8& IP3, quint8& IP4) {
    if (s.isEmpty())
        return false;
    quint8* outputs[4] = {&IP1, &IP2, &IP3, &IP4};
    if (const auto address = platform::Ipv4Address::parse(s)) {
        for (int i = 0; i < 4; ++i)
            *outputs[i] = address->octet(i);
        return true;
    }
    // Unchecked grid text still yields what it can: the first three dots end the
    // first three parts (a missing one leaves its part empty), the rest is the
    // fourth, and a part that is no octet reads as 0.
    QStringView rest = s;
    for (int i = 0; i < 4; ++i) {
        QStringView part = rest;
        if (i < 3) {
            const qsizetype dot = rest.indexOf(QLatin1Char('.'));
            part = dot < 0 ? QStringView() : rest.first(dot);
            if (dot >= 0)
                rest = rest.sliced(dot + 1);
        }
        *outputs[i] = platform::Ipv4Address::parseOctet(part).value_or(0);
    }
    return false;
}

} // namespace editors
