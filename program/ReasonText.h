#pragma once

// Reasons that are put together into one line ("FIRMWARE: Error; the device did not
// accept ...; trying again").

#include <QString>
#include <QStringList>

namespace program {

// `parts` joined by "; ". A part that ends a sentence of its own loses its full stop
// before the next one, so that the line never reads ".;"; an ellipsis stays.
inline QString joinReasons(QStringList parts) {
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        QString& part = parts[i];
        if (part.endsWith(QLatin1Char('.')) && !part.endsWith(QLatin1String("...")))
            part.chop(1);
    }
    return parts.join(QStringLiteral("; "));
}

} // namespace program
