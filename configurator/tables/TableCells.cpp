#include "configurator/tables/TableCells.h"

#include "configurator/project/DecimalInteger.h"
#include "platform/Ipv4Address.h"

#include <limits>

namespace tables {

bool isBlank(const QString& text) {
    return text.trimmed().isEmpty();
}

bool parseTableIpAddress(const QString& s, quint8& IP1, quint8& IP2, quint8& IP3, quint8& IP4) {
    if (s.isEmpty())
        return false;
    quint8* outputs[4] = {&IP1, &IP2, &IP3, &IP4};
    if (const auto address = platform::Ipv4Address::parse(s)) {
        for (int i = 0; i < 4; ++i)
            *outputs[i] = address->octet(i);
        return true;
    }
    // Unchecked grid text is read as leniently as it always was: the first three dots
    // end the first three parts (a missing one leaves its part empty), the rest is the
    // fourth; a part is any decimal integer from 0 to 255 ("007", "-0"), and one that
    // is not reads as 0 and makes the address invalid.
    QStringView rest = s;
    bool ok = true;
    for (int i = 0; i < 4; ++i) {
        QStringView part = rest;
        if (i < 3) {
            const qsizetype dot = rest.indexOf(QLatin1Char('.'));
            part = dot < 0 ? QStringView() : rest.first(dot);
            if (dot >= 0)
                rest = rest.sliced(dot + 1);
        }
        const int value = project::integerOrMinusOne(part.toString());
        ok = ok && value >= 0 && value <= 255;
        *outputs[i] = value >= 0 && value <= 255 ? static_cast<quint8>(value) : 0;
    }
    return ok;
}

} // namespace tables
