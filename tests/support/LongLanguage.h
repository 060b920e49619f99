#pragma once

#include "configurator/lang/MessageTable.h"
#include "tests/support/TempWorkspace.h"

#include <QString>

// Writes the language file NAME.lng into dirLanguage: STR<n> lines with each English
// text three times over, the longest language a window must hold. The pilcrows keep
// the blanks at either end. Texts that span lines stay English (a line holds one line).
inline void writeTripledLanguage(const QString& dirLanguage, const QString& name) {
    QByteArray file = "\xEF\xBB\xBF";
    for (int n = 0; n < MessageTable::Count; ++n) {
        const QString text = MessageTable::defaultText(n);
        if (text.isEmpty() || text.contains(QLatin1Char('\n')))
            continue;
        file += QStringLiteral("STR%1 =\u00B6%2\u00B6\r\n").arg(n).arg(text.repeated(3)).toUtf8();
    }
    TempWorkspace::writeFile(dirLanguage + QLatin1Char('/') + name + QStringLiteral(".lng"), file);
}
