/*
 * Splits a command line in one pass over its characters and joins parameters back into a form that
 * this pass understands. Both directions share isBlank, so the characters that separate parameters
 * are the same ones that make joining add quotes.
 */
#include "platform/CommandLine.h"

namespace platform {

namespace {
bool isBlank(QChar c) { return c.unicode() <= 0x20; }
} // namespace

QStringList splitCommandLine(const QString& line) {
    QStringList result;
    QString current;
    bool inParameter = false;
    bool quoted = false;
    for (const QChar c : line) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            // Set by the quote itself, so that a pair of quotes with nothing between them gives an
            // empty parameter.
            inParameter = true;
        } else if (isBlank(c) && !quoted) {
            if (inParameter) {
                result.append(current);
                current.clear();
                inParameter = false;
            }
        } else {
            current.append(c);
            inParameter = true;
        }
    }
    // Also ends a parameter whose closing quote never came.
    if (inParameter)
        result.append(current);
    return result;
}

QString joinCommandLine(const QStringList& arguments) {
    QStringList parts;
    for (const QString& argument : arguments) {
        bool needsQuotes = argument.isEmpty();
        for (const QChar c : argument)
            needsQuotes = needsQuotes || isBlank(c);
        parts.append(needsQuotes ? QLatin1Char('"') + argument + QLatin1Char('"') : argument);
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace platform
