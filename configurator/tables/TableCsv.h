#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

class MessageTable;

namespace tables {

// The two tables that travel as CSV.
enum class TableKind { Translate, Routing };

// One column of a table's CSV file, in the grid's column order. `name` is the
// header the export writes: the attribute of the table file, and for the IP
// address (four attributes in the file, one dotted cell in the grid) the stem
// the four share. `titleMessage` is the grid's column title, which the import
// accepts too.
struct CsvColumn {
    QString name;
    int titleMessage;
};
const QList<CsvColumn>& csvColumns(TableKind kind);

// The rows (grid cells in column order) as CSV: the header, then one record per row.
QByteArray exportTableCsv(TableKind kind, const std::vector<QStringList>& rows);

// The most bytes a CSV file may have: the same limit as a project file.
qint64 csvFileLimit();

// Something wrong in a CSV file, where it stands: its line (1-based; 0 for the
// file as a whole), its column (1-based position in the file; 0 for none, with
// the header text there) and the table row it would fill (0 for none).
struct CsvProblem {
    int line = 0;
    int column = 0;
    QString columnName;
    int row = 0;
    QString text;

    // "Line 5, column 3 (TCP_ADD_DEV): <text>", in the texts of `messages`.
    QString describe(const MessageTable& messages) const;
};

// What an import found. When the file cannot be read as the table (its size,
// encoding, syntax, header, row count, field counts or an empty key cell) it
// has file problems and no rows. Otherwise it has the rows, and a row problem
// for every check of the editor that they fail.
struct CsvImport {
    std::vector<QStringList> rows;
    std::vector<CsvProblem> fileProblems;
    std::vector<CsvProblem> rowProblems;
    // The file was not UTF-8 and was read as Windows-1252.
    bool readAsWindows1252 = false;

    bool readable() const { return fileProblems.empty(); }
    bool passes() const { return fileProblems.empty() && rowProblems.empty(); }
    // Every problem, file problems first, as describe() words them.
    QStringList describe(const MessageTable& messages) const;
    // How the file was read when that is worth saying (its encoding); empty otherwise.
    QString note(const MessageTable& messages) const;
};

// Reads CSV text as the table of `kind`: a comma, semicolon or tab separator
// (the one that makes the header a header of this table), UTF-8 with or
// without a byte order mark (or UTF-16 with one; a file that is not UTF-8 is
// read as Windows-1252 when it is such text), CR LF or LF line ends,
// quoted fields, trailing empty rows and columns.
// The header names each column once, by its attribute name or by its title in
// the language of `messages`, in any order. The routing rows are checked with
// slave ID 0 allowed when `broadcastEnable` is set, as the editor does.
CsvImport importTableCsv(const QByteArray& bytes, TableKind kind, const MessageTable& messages,
                         bool broadcastEnable);

// The same for a file; one that is missing, unreadable or over csvFileLimit()
// gives a file problem.
CsvImport importTableCsvFile(const QString& path, TableKind kind, const MessageTable& messages,
                             bool broadcastEnable);

} // namespace tables
