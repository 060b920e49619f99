#pragma once

#include <QString>

// True when `name` can only be one folder directly inside PROJECTS: not empty,
// not "." or "..", no separator of either convention, no control character, no
// double quote (the updater's command line carries the folder inside quotes),
// and no leading "." (that would be a hidden folder, which is never listed).
inline bool isConfigurationName(const QString& name) {
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('"') || c.unicode() < 0x20)
            return false;
    }
    return true;
}
