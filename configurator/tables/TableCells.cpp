#include "configurator/tables/TableCells.h"

#include "configurator/project/DecimalInteger.h"

#include <limits>

namespace editors {

bool isBlank(const QString& text) {
    return text.trimmed().isEmpty();
}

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
    parts[3] = rest;

    quint8* outputs[4] = {&IP1, &IP2, &IP3, &IP4};
    bool ok = true;
    for (int i = 0; i < 4; ++i) {
        const int value = project::integerOrMinusOne(parts[i]);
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
