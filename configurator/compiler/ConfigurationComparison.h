#pragma once

#include "configurator/compiler/ImageDecoder.h"

#include <QString>

#include <vector>

class MessageTable;

namespace compiler {

// One difference between two configurations, in the terms of the dialogs: a
// setting of the communication settings dialog, a cell of a table row, or a row
// that only one side has. `left` and `right` are the values as the dialogs show them.
struct Difference {
    enum class Kind { Setting, Cell, OnlyLeft, OnlyRight };
    Kind kind = Kind::Setting;
    int name = 0;               // message number of the setting or column
    bool translateTable = true; // which table, for the row kinds
    int row = 0;                // 1-based, as the editors number their rows
    QString left;
    QString right;
};

// The differences, settings first in the dialog's order, then the translate rows,
// then the routing rows.
std::vector<Difference> compareConfigurations(const DecodedConfiguration& left,
                                              const DecodedConfiguration& right);

// The name of a setting or column in the user's language.
QString differenceName(const Difference& d, const MessageTable& texts);
// One line: "Baudrate: 19200 in the project, 9600 in the device",
// "translate row 12, Address: 40001 in the project, 40002 in the device",
// "routing row 3 only in the device". The side names come without "in".
QString describeDifference(const Difference& d, const MessageTable& texts, const QString& leftName,
                           const QString& rightName);

// A configuration folder as the dialogs show it (descriptions included).
DecodedConfiguration readConfigurationFolder(const QString& dir);

// Compiles a configuration folder in memory (no bank file is touched) and decodes
// its image of the given kind, so that it compares with a device's image on what
// that image holds. Throws FileError when the folder does not compile, ImageError
// when it does not compile to a whole image.
DecodedConfiguration compileAndDecode(const QString& dir, ImageKind kind);

} // namespace compiler
