#pragma once

#include "configurator/project/TableFile.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace tables {

// The bytes of the table file `path` holding `rows`, as saving writes them, once it is
// sure that the program can read them back: no larger than a project file may be, and
// reading them gives exactly `rows` again. Throws FileError naming `path` otherwise (a
// description too long once written as XML, a character XML cannot carry), before
// anything is written.
QByteArray tableFileBytes(const QString& path, const project::TableFormat& format,
                          const std::vector<project::TableRow>& rows);

// tableFileBytes written over `path` atomically; throws FileError.
void saveTableFile(const QString& path, const project::TableFormat& format,
                   const std::vector<project::TableRow>& rows);

} // namespace tables
