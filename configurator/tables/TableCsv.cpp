#include "configurator/tables/TableCsv.h"

#include "configurator/lang/LanguageFile.h"
#include "configurator/lang/MessageIds.h"
#include "configurator/lang/MessageTable.h"
#include "configurator/project/ElementNames.h"
#include "configurator/project/FileError.h"
#include "configurator/project/FileKind.h"
#include "configurator/project/RegularFile.h"
#include "configurator/project/XmlDocument.h"
#include "configurator/tables/Csv.h"
#include "configurator/tables/RoutingTableModel.h"
#include "configurator/tables/TableCells.h"
#include "configurator/tables/TranslateTableModel.h"
#include "platform/SpreadsheetText.h"

#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <memory>
#include <optional>

namespace tables {

namespace {

constexpr char kBom[] = "\xEF\xBB\xBF";
constexpr char kUtf16LeBom[] = "\xFF\xFE";
constexpr char kUtf16BeBom[] = "\xFE\xFF";

// A header names each of at most eight columns once; blank fields after them are the
// empty columns a spreadsheet adds. Fields beyond this many are counted, not kept, so
// that a line of a million fields costs no memory (the header is refused then anyway).
constexpr qsizetype kHeaderFieldsKept = 64;

// The model whose checks an import runs, and the column that ends the table when blank.
struct TableShape {
    std::unique_ptr<TextTableModel> model;
    int rowCount;
    int keyColumn;
};

TableShape shapeOf(TableKind kind, bool broadcastEnable) {
    if (kind == TableKind::Translate)
        return {std::make_unique<TranslateTableModel>(), TranslateTableModel::RowCount,
                TranslateTableModel::Address};
    auto routing = std::make_unique<RoutingTableModel>();
    routing->setBroadcastEnable(broadcastEnable);
    return {std::move(routing), RoutingTableModel::RowCount, RoutingTableModel::SlaveId};
}

std::vector<CheckError> checkAll(const TextTableModel& model, TableKind kind, const MessageTable& messages) {
    if (kind == TableKind::Translate)
        return static_cast<const TranslateTableModel&>(model).checkAll(messages);
    return static_cast<const RoutingTableModel&>(model).checkAll(messages);
}

// Which table column a header text names: its attribute name, or its grid title
// in the current language, compared without regard to case and outer blanks.
int columnNamed(const QString& header, TableKind kind, const MessageTable& messages) {
    const QString text = header.trimmed();
    const QList<CsvColumn>& columns = csvColumns(kind);
    for (qsizetype c = 0; c < columns.size(); ++c) {
        if (text.compare(columns.at(c).name, Qt::CaseInsensitive) == 0 ||
            text.compare(messages.text(columns.at(c).titleMessage).trimmed(), Qt::CaseInsensitive) == 0)
            return static_cast<int>(c);
    }
    return -1;
}

int knownColumns(const QStringList& header, TableKind kind, const MessageTable& messages) {
    int known = 0;
    for (const QString& text : header)
        known += columnNamed(text, kind, messages) >= 0 ? 1 : 0;
    return known;
}

// The separator that makes the first record a header of this table: the one
// under which the most header fields name a column; on a tie, the first of
// comma, semicolon and tab.
QChar detectSeparator(const QString& text, TableKind kind, const MessageTable& messages) {
    const QChar candidates[] = {QLatin1Char(','), QLatin1Char(';'), QLatin1Char('\t')};
    QChar best = candidates[0];
    int bestKnown = -1;
    for (QChar separator : candidates) {
        csv::Reader reader(text, separator);
        csv::Record header;
        if (!reader.next(header, kHeaderFieldsKept))
            continue;
        const int known = knownColumns(header.fields, kind, messages);
        if (known > bestKnown) {
            best = separator;
            bestKnown = known;
        }
    }
    return best;
}

// The position of the first control character other than tab, line feed and
// carriage return; -1 when there is none.
qsizetype firstControlCharacter(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if ((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0x7F)
            return i;
    }
    return -1;
}

CsvProblem tooLarge(const MessageTable& messages) {
    return {0,
            0,
            {},
            0,
            messages.text(MessageId::CsvTooLarge) + QString::number(csvFileLimit()) +
                messages.text(MessageId::CsvTooLargeEnd)};
}

} // namespace

const QList<CsvColumn>& csvColumns(TableKind kind) {
    using namespace MessageId;
    namespace vartable = project::vartable;
    namespace routingtable = project::routingtable;
    auto column = [](const char* header, int title) { return CsvColumn{QLatin1String(header), title}; };
    static const QList<CsvColumn> translate = {
        column(vartable::kDataType, TranslateDataType),
        column(vartable::kRtuAddress, TranslateAddress),
        column(vartable::kDeviceIpColumn, TranslateIpAddressTcp),
        column(vartable::kTcpAddress, TranslateAddressTcp),
        column(vartable::kPoints, TranslatePoints),
        column(vartable::kMnemonic, TranslateMnemonic),
    };
    static const QList<CsvColumn> routing = {
        column(routingtable::kSlaveId, RoutingSlaveId),
        column(routingtable::kIpColumn, RoutingIpAddressTcp),
        column(routingtable::kSlaveIdTcp, RoutingSlaveIdTcp),
        column(routingtable::kReservedSocket, RoutingReservedSocket),
        column(routingtable::kSocketErrors, RoutingSocketErrors),
        column(routingtable::kUdp, RoutingUdp),
        column(routingtable::kBroadcast, RoutingBroadcast),
        column(routingtable::kMnemonic, RoutingMnemonic),
    };
    return kind == TableKind::Translate ? translate : routing;
}

qint64 csvFileLimit() {
    return project::kMaxXmlFileBytes;
}

QByteArray exportTableCsv(TableKind kind, const std::vector<QStringList>& rows) {
    std::vector<QStringList> records;
    records.reserve(rows.size() + 1);
    QStringList header;
    for (const CsvColumn& column : csvColumns(kind))
        header.append(column.name);
    records.push_back(header);
    // Cells come from hand-made files too: none reaches a spreadsheet as a formula.
    for (const QStringList& row : rows) {
        QStringList cells;
        cells.reserve(row.size());
        for (const QString& cell : row)
            cells.append(platform::asSpreadsheetText(cell));
        records.push_back(std::move(cells));
    }
    return csv::write(records);
}

QString CsvProblem::describe(const MessageTable& messages) const {
    QString where;
    if (line > 0)
        where = messages.text(MessageId::CsvLine) + QString::number(line);
    if (column > 0) {
        where += (where.isEmpty() ? messages.text(MessageId::CsvColumnAt).mid(2)
                                  : messages.text(MessageId::CsvColumnAt)) +
                 QString::number(column);
        if (!columnName.isEmpty())
            where += QStringLiteral(" (%1)").arg(columnName);
    }
    return where.isEmpty() ? text : where + QStringLiteral(": ") + text;
}

QString CsvImport::note(const MessageTable& messages) const {
    return readAsWindows1252 ? messages.text(MessageId::CsvReadAsWindows1252) : QString();
}

QStringList CsvImport::describe(const MessageTable& messages) const {
    QStringList lines;
    for (const CsvProblem& problem : fileProblems)
        lines.append(problem.describe(messages));
    for (const CsvProblem& problem : rowProblems)
        lines.append(problem.describe(messages));
    return lines;
}

CsvImport importTableCsv(const QByteArray& bytes, TableKind kind, const MessageTable& messages,
                         bool broadcastEnable) {
    CsvImport result;
    auto fileProblem = [&](int line, int column, const QString& columnName, const QString& text) {
        result.fileProblems.push_back({line, column, columnName, 0, text});
    };

    if (bytes.size() > csvFileLimit()) {
        result.fileProblems.push_back(tooLarge(messages));
        return result;
    }
    QByteArrayView content(bytes);
    QString text;
    if (content.startsWith(kUtf16LeBom) || content.startsWith(kUtf16BeBom)) {
        // What a spreadsheet saves as "Unicode text": UTF-16 with its byte order mark.
        QStringDecoder decoder(content.startsWith(kUtf16LeBom) ? QStringDecoder::Utf16LE
                                                               : QStringDecoder::Utf16BE,
                               QStringDecoder::Flag::Stateless);
        text = decoder.decode(content.sliced(2));
        if (decoder.hasError()) {
            fileProblem(0, 0, {}, messages.text(MessageId::CsvNotUtf8));
            return result;
        }
    } else {
        if (content.startsWith(kBom))
            content = content.sliced(3);
        if (csv::firstLineNotUtf8(content.toByteArray()) == 0) {
            text = QString::fromUtf8(content);
        } else {
            // A spreadsheet's plain "CSV" on a Western European system is in its code
            // page. Bytes that code page leaves undefined, or control characters that
            // no text file holds, tell a file of some other kind.
            qsizetype bad = -1;
            text = lang::decodeWindows1252(content, &bad);
            const qsizetype control = firstControlCharacter(text);
            if (control >= 0 && (bad < 0 || control < bad))
                bad = control;
            if (bad >= 0) {
                fileProblem(static_cast<int>(content.first(bad).count('\n')) + 1, 0, {},
                            messages.text(MessageId::CsvNotText));
                return result;
            }
            result.readAsWindows1252 = true;
        }
    }

    const QChar separator = detectSeparator(text, kind, messages);
    const QList<CsvColumn>& columns = csvColumns(kind);
    TableShape shape = shapeOf(kind, broadcastEnable);

    // One pass over the records, keeping the header and the first rows the table can
    // hold (one more, to tell a file with too many): a file of a million empty lines
    // or fields costs no more than the rows it may fill.
    csv::Reader reader(text, separator);
    csv::Record header;
    reader.next(header, kHeaderFieldsKept);
    // Spreadsheets write the empty columns beyond a table whose cells were once used:
    // blank header fields at the end, and empty fields under them, are no part of it.
    const qsizetype usedColumns = header.lastNonBlank + 1;
    // A header with more fields than it keeps is refused below: its rows need not be kept.
    const qsizetype fieldsKept = usedColumns <= kHeaderFieldsKept ? usedColumns : 0;
    std::vector<csv::Record> records;
    qsizetype recordsRead = 0;
    qsizetype rowsInFile = 0; // up to the last record that is not empty
    for (csv::Record record; reader.next(record, fieldsKept);) {
        ++recordsRead;
        if (!csv::isEmptyRecord(record))
            rowsInFile = recordsRead;
        if (static_cast<int>(records.size()) <= shape.rowCount)
            records.push_back(std::move(record));
    }
    if (reader.fault() != csv::SyntaxFault::None) {
        fileProblem(reader.faultLine(), 0, {},
                    messages.text(reader.fault() == csv::SyntaxFault::UnclosedQuote
                                      ? MessageId::CsvUnclosedQuote
                                      : MessageId::CsvTextAfterQuote));
        return result;
    }
    if (csv::isEmptyRecord(header) && rowsInFile == 0) {
        fileProblem(0, 0, {}, messages.text(MessageId::CsvNoHeader));
        return result;
    }
    // Trailing empty records are no rows.
    records.resize(std::min(records.size(), static_cast<std::size_t>(rowsInFile)));

    // The header: every column of the table once, in any order.
    std::vector<int> fileColumnOf(static_cast<std::size_t>(columns.size()), -1);
    for (qsizetype f = 0; f < std::min(usedColumns, header.fields.size()); ++f) {
        const QString& name = header.fields.at(f);
        const int column = columnNamed(name, kind, messages);
        const int fileColumn = static_cast<int>(f) + 1;
        if (column < 0) {
            fileProblem(header.line, fileColumn, {}, messages.text(MessageId::CsvUnknownColumn) + name);
        } else if (fileColumnOf[static_cast<std::size_t>(column)] >= 0) {
            fileProblem(header.line, fileColumn, {}, messages.text(MessageId::CsvColumnTwice) + name);
        } else {
            fileColumnOf[static_cast<std::size_t>(column)] = static_cast<int>(f);
        }
    }
    for (qsizetype c = 0; c < columns.size(); ++c) {
        if (fileColumnOf[static_cast<std::size_t>(c)] < 0)
            fileProblem(header.line, 0, {}, messages.text(MessageId::CsvMissingColumn) + columns.at(c).name);
    }
    if (!result.fileProblems.empty())
        return result;

    if (rowsInFile > shape.rowCount) {
        fileProblem(records[static_cast<std::size_t>(shape.rowCount)].line, 0, {},
                    messages.text(MessageId::CsvTooManyRows) + QString::number(rowsInFile) +
                        messages.text(MessageId::CsvTooManyRowsEnd) + QString::number(shape.rowCount));
        return result;
    }

    auto headerText = [&](int tableColumn) {
        const int f = fileColumnOf[static_cast<std::size_t>(tableColumn)];
        return header.fields.at(f).trimmed();
    };
    std::vector<QStringList> rows;
    std::vector<int> lineOfRow;
    rows.reserve(records.size());
    lineOfRow.reserve(records.size());
    // As many fields as the header uses, and at most as many as it has, those beyond empty.
    auto fieldsFit = [&](const csv::Record& record) {
        return record.fieldCount >= usedColumns && record.fieldCount <= header.fieldCount &&
               record.lastNonEmpty < usedColumns;
    };
    for (auto record = records.begin(); record != records.end(); ++record) {
        const int row = static_cast<int>(rows.size()) + 1;
        if (!fieldsFit(*record)) {
            result.fileProblems.push_back(
                {record->line,
                 0,
                 {},
                 row,
                 messages.text(MessageId::CsvFieldCount) + QString::number(record->fieldCount) +
                     messages.text(MessageId::CsvFieldCountEnd) + QString::number(usedColumns)});
            rows.emplace_back();
            lineOfRow.push_back(record->line);
            continue;
        }
        // A cell exported with the spreadsheet's text mark comes back without it.
        QStringList cells;
        cells.reserve(columns.size());
        for (qsizetype c = 0; c < columns.size(); ++c)
            cells.append(
                platform::fromSpreadsheetText(record->fields.at(fileColumnOf[static_cast<std::size_t>(c)])));
        // A blank key would end the table at this row and drop the rows after it.
        if (isBlank(cells.at(shape.keyColumn))) {
            result.fileProblems.push_back(
                {record->line, fileColumnOf[static_cast<std::size_t>(shape.keyColumn)] + 1,
                 headerText(shape.keyColumn), row, messages.text(MessageId::CsvEmptyKey)});
        }
        rows.push_back(std::move(cells));
        lineOfRow.push_back(record->line);
    }
    if (!result.fileProblems.empty())
        return result;

    shape.model->setRows(rows);
    for (const CheckError& error : checkAll(*shape.model, kind, messages)) {
        CsvProblem problem;
        problem.row = error.row;
        problem.line = error.row > 0 ? lineOfRow[static_cast<std::size_t>(error.row - 1)] : 0;
        if (error.column >= 0) {
            problem.column = fileColumnOf[static_cast<std::size_t>(error.column)] + 1;
            problem.columnName = headerText(error.column);
        }
        problem.text = error.text;
        result.rowProblems.push_back(std::move(problem));
    }
    result.rows = std::move(rows);
    return result;
}

CsvImport importTableCsvFile(const QString& path, TableKind kind, const MessageTable& messages,
                             bool broadcastEnable) {
    CsvImport result;
    auto refuse = [&](const QString& why) {
        result.fileProblems.push_back({0, 0, {}, 0, messages.text(MessageId::CsvCannotRead) + why});
        return result;
    };
    // Never open a FIFO or a device just to read a table from it.
    const project::FileKind kindOfFile = project::fileKind(path);
    if (kindOfFile != project::FileKind::Regular)
        return refuse(QStringLiteral("\"%1\" %2").arg(path, project::describeFileKind(kindOfFile)));
    if (QFileInfo(path).size() > csvFileLimit()) {
        result.fileProblems.push_back(tooLarge(messages));
        return result;
    }
    // Opened without blocking and only as a regular file, even if a FIFO took its place meanwhile.
    std::optional<QByteArray> bytes;
    try {
        bytes = project::readRegularFile(path, csvFileLimit(), QStringLiteral("a CSV file"));
    } catch (const FileError& e) {
        return refuse(e.text());
    }
    if (!bytes)
        return refuse(
            QStringLiteral("\"%1\" %2").arg(path, project::describeFileKind(project::FileKind::Missing)));
    return importTableCsv(*bytes, kind, messages, broadcastEnable);
}

} // namespace tables
