#pragma once

#include <QString>

#include <vector>

class MessageTable;

namespace tables {

// One problem of a configuration: the project file's name, the editor's row
// (0 when the problem has none), the column as the editor titles it and the
// attribute or element behind it (both empty when there is none), and the text.
struct ConfigurationFinding {
    QString file;
    int row = 0;
    QString column;
    QString attribute;
    QString message;
};

struct ConfigurationReport {
    std::vector<ConfigurationFinding> errors;
    std::vector<ConfigurationFinding> warnings;
};

// Runs on the three project files of the configuration folder `dir` every check
// that the editors make before OK (all failures, not only the first), the
// faults their loading reports, and the compile, without writing anything.
// ParGen.xml is read as the compiler reads it, so the values checked are the values
// compiled; a compile error names the row and attribute where it has them.
// Warnings (see TableWarnings.h) never count as errors.
ConfigurationReport checkConfiguration(const QString& dir, const MessageTable& messages);

} // namespace tables
