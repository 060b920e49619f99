#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace editors::csv {

// CSV as RFC 4180 writes it and as spreadsheets write it back: fields split by
// one separator character, quoted fields that may hold separators, doubled
// quotes and line breaks, records ended by CR LF, LF or a lone CR.

// One record and the line of the file it starts on (1-based).
struct Record {
    int line = 0;
    QStringList fields;
};

// A fault of the file's syntax; the record it stands in and everything after it are not read.
enum class SyntaxFault { None, UnclosedQuote, TextAfterQuote };

struct Parsed {
    std::vector<Record> records;
    SyntaxFault fault = SyntaxFault::None;
    int faultLine = 0;
};

// Splits `text` into records; at most `maxRecords` when it is not negative. A
// line end right before the end of the text starts no further record.
Parsed parse(const QString& text, QChar separator, int maxRecords = -1);

// True when every field of the record is empty (an empty line, or ";;;" from a spreadsheet).
bool isEmptyRecord(const Record& record);

// The records as RFC 4180 text in UTF-8: comma separated, CR LF after every
// record, a field quoted when it holds a comma, a quote, CR or LF, or begins or
// ends with a blank (which some readers would otherwise trim).
QByteArray write(const std::vector<QStringList>& records);

// The line (1-based) of the first byte sequence that is not UTF-8, or 0 when
// the bytes are UTF-8 throughout.
int firstLineNotUtf8(const QByteArray& bytes);

} // namespace editors::csv
