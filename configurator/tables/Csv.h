#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace tables::csv {

// CSV as RFC 4180 writes it and as spreadsheets write it back: fields split by
// one separator character, quoted fields that may hold separators, doubled
// quotes and line breaks, records ended by CR LF, LF or a lone CR.

// One record and the line of the file it starts on (1-based).
struct Record {
    int line = 0;
    QStringList fields;          // the fields kept (see Reader::next): all of them unless bounded
    qsizetype fieldCount = 0;    // every field of the record, kept or not
    qsizetype lastNonEmpty = -1; // index of the last field that is not empty; -1 for none
    qsizetype lastNonBlank = -1; // index of the last field with more than blanks in it; -1 for none
};

// A fault of the file's syntax; the record it stands in and everything after it are not read.
enum class SyntaxFault { None, UnclosedQuote, TextAfterQuote };

// Reads the records of a text one at a time, so that a file of many records or many
// fields costs no more memory than the records and fields the caller keeps.
class Reader {
public:
    // `text` must outlive the reader.
    Reader(const QString& text, QChar separator);

    // Reads the next record into `record`, keeping its first `keep` fields (all when
    // `keep` is negative) and counting the others. False at the end of the text and at
    // a syntax fault, which fault() then tells.
    bool next(Record& record, qsizetype keep = -1);

    SyntaxFault fault() const { return m_fault; }
    int faultLine() const { return m_faultLine; }

private:
    const QString& m_text;
    QChar m_separator;
    qsizetype m_pos = 0;
    int m_line = 1;
    SyntaxFault m_fault = SyntaxFault::None;
    int m_faultLine = 0;
};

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

} // namespace tables::csv
