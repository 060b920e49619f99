#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Splits a command line the way the serial updater reads its own: runs of blanks
// (any character up to and including the space) separate parameters, a double
// quote opens or closes a quoted part that may hold blanks, the quotes are not
// kept, and a backslash is an ordinary character.
QStringList splitCommandLine(const QString& line);

// Joins arguments into one command line that splitCommandLine gives back
// unchanged: an argument that is empty or holds a blank is put in double quotes.
// (An argument cannot carry a double quote through this syntax.)
QString joinCommandLine(const QStringList& arguments);

} // namespace platform
