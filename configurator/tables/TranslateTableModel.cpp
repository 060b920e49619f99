/*
 * Moves the translate table between its file and the text grid, and checks it. Loading turns the
 * type code into a fixed English text and joins the four IP parts into one dotted text; rowsToSave
 * takes both apart again. Checking and saving stop at the first blank Address. Translated type
 * names affect only what is displayed, never the stored cells. save() does not run the checks
 * itself, so a caller must run them first.
 */
#include "configurator/tables/TranslateTableModel.h"

#include "configurator/lang/MessageIds.h"
#include "configurator/lang/MessageTable.h"
#include "configurator/project/DecimalInteger.h"
#include "configurator/project/ElementNames.h"
#include "configurator/project/FileError.h"
#include "configurator/tables/TableFileBytes.h"

#include <QDir>

#include <algorithm>

namespace tables {

namespace {

// Same order as dataTypeTexts(), where the position plus one is the code in the file; change the
// two lists and dataTypeCode together.
const QStringList kUpperDataTypes = {QStringLiteral("COIL STATUS"), QStringLiteral("INPUT STATUS"),
                                     QStringLiteral("HOLDING REGISTER"), QStringLiteral("INPUT REGISTER")};

QString normalisedDataType(const QString& text) {
    return text.trimmed().toUpper();
}

// DATA_TYPE to save: anything not named otherwise counts as a holding register.
int dataTypeCode(const QString& text) {
    // Case and outer spaces do not count: " coil status " gives 1. An empty or unknown text ends
    // up as 3.
    const QString upper = normalisedDataType(text);
    if (upper == kUpperDataTypes.at(0))
        return 1;
    if (upper == kUpperDataTypes.at(1))
        return 2;
    if (upper == kUpperDataTypes.at(3))
        return 4;
    return 3;
}

bool inRange(const QString& text, int low, int high) {
    // Every caller passes a low bound of 0 or 1, so the -1 for an unusable text always falls
    // outside.
    const int value = project::integerOrMinusOne(text);
    return value >= low && value <= high;
}

} // namespace

const QStringList& TranslateTableModel::dataTypeTexts() {
    static const QStringList texts = {QStringLiteral("Coil Status"), QStringLiteral("Input Status"),
                                      QStringLiteral("Holding Register"), QStringLiteral("Input Register")};
    return texts;
}

TranslateTableModel::TranslateTableModel(QObject* parent)
    : TextTableModel(RowCount, ColumnCount, parent), m_dataTypeNames(dataTypeTexts()) {}

void TranslateTableModel::setDataTypeNames(const QStringList& names) {
    // Starts again from the English texts, so a blank or missing name falls back to them and not
    // to a name set earlier. Names beyond the list are ignored.
    m_dataTypeNames = dataTypeTexts();
    for (qsizetype i = 0; i < std::min(names.size(), m_dataTypeNames.size()); ++i) {
        if (!names.at(i).trimmed().isEmpty())
            m_dataTypeNames[i] = names.at(i);
    }
    Q_EMIT dataChanged(index(0, DataType), index(RowCount - 1, DataType), {Qt::DisplayRole});
}

QVariant TranslateTableModel::data(const QModelIndex& index, int role) const {
    // Only the display is translated; an edit reads the stored text from the base class. The
    // lookup is exact, so a cell holding "coil status" shows just that, although checkAll accepts
    // it.
    if (role == Qt::DisplayRole && index.isValid() && index.column() == DataType) {
        const QString text = cell(index.row(), DataType);
        const qsizetype type = dataTypeTexts().indexOf(text);
        return type >= 0 ? m_dataTypeNames.at(type) : text;
    }
    return TextTableModel::data(index, role);
}

QStringList TranslateTableModel::load(const QString& path) {
    QStringList errors;
    // Rows past the grid's room are counted, not kept: a hand-made file of a million
    // rows costs no more than a full table.
    project::TableContent content;
    // A FileError becomes a text in the returned list. The content then stays empty and the code
    // below still clears the grid, so a failed load leaves no old rows behind.
    try {
        if (auto read = project::readTableFile(path, project::varFormat(), RowCount))
            content = std::move(*read);
    } catch (const FileError& e) {
        errors.append(e.text());
    }
    const std::vector<project::TableRow>& rows = content.rows;

    const project::TableFormat& format = project::varFormat();
    beginResetModel();
    emptyAllCells();
    const int count = std::min(static_cast<int>(rows.size()), RowCount);
    for (int r = 0; r < count; ++r) {
        const project::TableRow& row = rows[static_cast<std::size_t>(r)];
        // Every attribute is required: a row without one ends the loading there.
        const auto missing = std::find(row.begin(), row.end(), std::nullopt);
        // Values stand in the order of the format's attributes, so the position of the gap gives
        // the attribute's name. Rows already loaded stay in the grid.
        if (missing != row.end()) {
            errors.append(missingAttributeText(path, r + 1, format.attributes.at(missing - row.begin())));
            break;
        }
        // Looks a value up by attribute name, not by position. The dereference relies on the test
        // above having found no gap in the row.
        auto value = [&](const char* attribute) {
            return *row[static_cast<std::size_t>(format.column(QLatin1String(attribute)))];
        };
        using namespace project::vartable;
        const int code = project::integerOrMinusOne(value(kDataType));
        // Code 3 takes index 2, "Holding Register". A code outside 1 to 4 leaves the cell empty,
        // which checkAll then reports as a bad data type.
        at(r, DataType) = code >= 1 && code <= 4 ? dataTypeTexts().at(code - 1) : QString();
        at(r, Address) = value(kRtuAddress);
        // The parts are joined as they stand, so a bad one still reaches the cell, where checkAll
        // can judge it.
        at(r, IpAddressTcp) =
            QStringList{value(kDeviceIp[0]), value(kDeviceIp[1]), value(kDeviceIp[2]), value(kDeviceIp[3])}
                .join(QLatin1Char('.'));
        at(r, AddressTcp) = value(kTcpAddress);
        at(r, NPoint) = value(kPoints);
        at(r, Mnemonic) = value(kMnemonic);
        // Tied to the last row that fits, so a load that broke off earlier at a missing attribute
        // does not report the surplus rows as well.
        if (r == count - 1 && content.rowsInFile > static_cast<std::size_t>(RowCount)) {
            errors.append(tooManyRowsText(path, content.rowsInFile, RowCount));
        }
    }
    endResetModel();
    return errors;
}

int TranslateTableModel::extent() const {
    return rowsUpToBlank(Address);
}

std::optional<CheckError> TranslateTableModel::check(const MessageTable& messages) const {
    // Runs the full check and keeps its first error: the topmost failing row and, within it, the
    // first test that fails.
    std::vector<CheckError> errors = checkAll(messages);
    if (errors.empty())
        return std::nullopt;
    return errors.front();
}

std::vector<CheckError> TranslateTableModel::checkAll(const MessageTable& messages) const {
    std::vector<CheckError> errors;
    const int rows = extent();
    for (int r = 0; r < rows; ++r) {
        // Records the error and lets the tests go on, so one row can yield several errors, though
        // no more than one per cell.
        auto fail = [&](int message, int column) {
            CheckError error;
            error.message = message;
            error.row = r + 1;
            error.text = messages.text(MessageId::TranslateErrorInRow) + QString::number(r + 1) +
                         messages.text(message);
            error.column = column;
            errors.push_back(std::move(error));
        };
        const QString dataType = normalisedDataType(cell(r, DataType));
        quint8 ip[4] = {0, 0, 0, 0};
        const bool knownType = kUpperDataTypes.contains(dataType);
        const bool registers = dataType == kUpperDataTypes.at(2) || dataType == kUpperDataTypes.at(3);
        if (!knownType)
            fail(MessageId::TranslateErrorDataType, DataType);
        if (!inRange(cell(r, Address), 0, 65535))
            fail(MessageId::TranslateErrorAddress, Address);
        if (!parseTableIpAddress(cell(r, IpAddressTcp), ip[0], ip[1], ip[2], ip[3]))
            fail(MessageId::TranslateErrorIpAddressTcp, IpAddressTcp);
        if (!inRange(cell(r, AddressTcp), 0, 65535))
            fail(MessageId::TranslateErrorAddressTcp, AddressTcp);
        // The limit on points depends on the data type: 200 points pass for a coil status but fail
        // for a holding register. With an unknown type neither limit applies, and only the type is
        // reported.
        if (knownType && registers && !inRange(cell(r, NPoint), 1, 127))
            fail(MessageId::TranslateErrorRegisterPoints, NPoint);
        if (knownType && !registers && !inRange(cell(r, NPoint), 1, 255))
            fail(MessageId::TranslateErrorBitPoints, NPoint);
    }
    return errors;
}

std::vector<project::TableRow> TranslateTableModel::rowsToSave() const {
    std::vector<project::TableRow> rows;
    const int count = extent();
    rows.reserve(static_cast<std::size_t>(count));
    for (int r = 0; r < count; ++r) {
        quint8 ip[4] = {0, 0, 0, 0};
        // The result is not looked at, because the cells are expected to have passed checkAll.
        parseTableIpAddress(cell(r, IpAddressTcp), ip[0], ip[1], ip[2], ip[3]);
        // The values go in by position, so their order must match the attributes of
        // project::varFormat(), which load() looks up by name.
        rows.push_back({QString::number(dataTypeCode(cell(r, DataType))), cell(r, Address),
                        QString::number(ip[0]), QString::number(ip[1]), QString::number(ip[2]),
                        QString::number(ip[3]), cell(r, AddressTcp), cell(r, NPoint), cell(r, Mnemonic)});
    }
    return rows;
}

void TranslateTableModel::save(const QString& path) const {
    // saveTableFile reads the bytes back before it writes, and its FileError passes through to the
    // caller.
    saveTableFile(path, project::varFormat(), rowsToSave());
}

} // namespace tables
