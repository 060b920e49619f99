#pragma once

#include <QString>

namespace tables {

// True when the text is empty or blanks only.
bool isBlank(const QString& text);

// Parses a dotted IPv4 text into four bytes. The first three parts are the texts
// before the next "." (empty when it is missing), the fourth is all that remains.
// A part outside 0..255 or no integer sets its byte to 0 and makes the result
// false; all four parts are always processed. An empty text gives false and
// leaves the bytes as they were.
bool parseTableIpAddress(const QString& s, quint8& IP1, quint8& IP2, quint8& IP3, quint8& IP4);

// An error a table check found: the message that explains it (the check's own
// message number), the 1-based row (0 for a whole-table error), the earlier row
// of a duplicate (0 otherwise), the complete text for the error box and the
// model column of the cell at fault (for a whole-table error the column whose
// cells it counts; -1 for none).
struct CheckError {
    int message = 0;
    int row = 0;
    int earlierRow = 0;
    QString text;
    int column = -1;
};

} // namespace tables
