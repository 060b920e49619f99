#pragma once

#include <QByteArray>
#include <QDomDocument>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace project {

// The shape of a table file: its root element, the attributes of a `row` in the
// order they are written, and the most rows the table has.
struct TableFormat {
    QString root;
    QStringList attributes;
    int maxRows;

    int column(const QString& attribute) const { return static_cast<int>(attributes.indexOf(attribute)); }
};

// var.xml: the translate table (at most 1400 rows).
const TableFormat& varFormat();
// Routing.xml: the routing slave address table (at most 247 rows).
const TableFormat& routingFormat();

// One row: the attribute texts in the format's order; nullopt for an attribute the row lacks.
using TableRow = std::vector<std::optional<QString>>;

// Rows of a document: the children of its first node, in order (elements only).
// maxRows < 0 reads them all.
std::vector<TableRow> tableFromDocument(const QDomDocument& doc, const TableFormat& format, int maxRows = -1);

// A table file as a reader that keeps at most maxRows rows sees it (maxRows < 0 keeps
// them all): those rows, and the number of rows in the file.
struct TableContent {
    std::vector<TableRow> rows;
    std::size_t rowsInFile = 0;
};

// The rows of XML text, as tableFromDocument(parseXml(bytes, path), ...) gives them
// and with parseXml's refusals, read in one streaming pass: the rows beyond maxRows
// are counted, never kept, so memory follows the rows kept, not the file.
TableContent tableFromXml(const QByteArray& bytes, const QString& path, const TableFormat& format,
                          int maxRows = -1);

// nullopt when the file does not exist; throws FileError when it is unreadable or not XML.
std::optional<TableContent> readTableFile(const QString& path, const TableFormat& format, int maxRows = -1);

// No file gives an empty table; throws FileError when the file is unreadable or not XML.
std::vector<TableRow> readTable(const QString& path, const TableFormat& format, int maxRows = -1);

// The file's bytes: root, one `row` per entry with every attribute in order
// (an absent value is written empty), then the comment.
QByteArray serialiseTable(const TableFormat& format, const std::vector<TableRow>& rows);

// Replaces the file atomically; throws FileError on failure.
void writeTable(const QString& path, const TableFormat& format, const std::vector<TableRow>& rows);

} // namespace project
