/*
 * Builds the warning lists for the two table models by reading their cells; the models are not
 * changed. The translate pass walks the rows from the top, turns each usable one into a closed
 * address range and compares it with the ranges gathered so far, so the outcome depends on row
 * order. The routing pass judges each row by itself. Both end with the same search below the first
 * blank key, so that warning comes last.
 */
#include "configurator/tables/TableWarnings.h"

#include "configurator/lang/MessageIds.h"
#include "configurator/lang/MessageTable.h"
#include "configurator/project/DecimalInteger.h"
#include "configurator/tables/RoutingTableModel.h"
#include "configurator/tables/TableCells.h"
#include "configurator/tables/TranslateTableModel.h"

#include <QList>

namespace tables {

namespace {

constexpr int kLastAddress = 65535;

QString rowText(const MessageTable& messages, int row) {
    return messages.text(MessageId::WarnRow) + QString::number(row);
}

// A blank key cell with anything filled in below it: one warning at the blank row.
void warnBlankKey(const TextTableModel& model, int extent, int keyColumn, const MessageTable& messages,
                  std::vector<TableWarning>& warnings) {
    // The extent counts the rows above the first blank key, so it is also that row's 0-based
    // index. With extent 3 the blank row is row 4 and the search starts at index 4; in a full
    // table the loop does not run.
    for (int r = extent + 1; r < model.rowCount(); ++r) {
        for (int c = 0; c < model.columnCount(); ++c) {
            if (!isBlank(model.cell(r, c))) {
                warnings.push_back({extent + 1, keyColumn,
                                    rowText(messages, extent + 1) + messages.text(MessageId::WarnBlankKey)});
                return;
            }
        }
    }
}

// The serial-side range of a translate row that passes its checks.
struct Range {
    int row;
    QString dataType;
    int first;
    int last;
};

} // namespace

std::vector<TableWarning> translateWarnings(const TranslateTableModel& model, const MessageTable& messages) {
    using M = TranslateTableModel;
    std::vector<TableWarning> warnings;
    const int extent = model.extent();
    std::vector<Range> earlier;
    for (int r = 0; r < extent; ++r) {
        const int row = r + 1;
        const QString dataType = model.cell(r, M::DataType).trimmed().toUpper();
        const int address = project::integerOrMinusOne(model.cell(r, M::Address));
        const int addressTcp = project::integerOrMinusOne(model.cell(r, M::AddressTcp));
        const int points = project::integerOrMinusOne(model.cell(r, M::NPoint));
        // Rows that fail a check have their own error; judging them here would only repeat it.
        bool knownType = false;
        // Both sides are in upper case here, so "coil status" matches "Coil Status".
        for (const QString& text : M::dataTypeTexts())
            knownType = knownType || text.toUpper() == dataType;
        if (!knownType || address < 0 || address > kLastAddress || points < 1)
            continue;
        // Both ends belong to the range: address 100 with 10 points gives 100 to 109.
        const Range range{row, dataType, address, address + points - 1};
        bool judged = false;
        // Containment is tried against all earlier rows before plain overlap. With earlier ranges
        // 0 to 9 and 5 to 20, a new 8 to 12 overlaps the first but lies inside the second, and
        // must be reported as inside the second.
        for (const Range& other : earlier) {
            if (other.dataType != range.dataType || other.last < range.first || other.first > range.last)
                continue;
            if (other.first <= range.first && range.last <= other.last) {
                warnings.push_back({row, M::Address,
                                    rowText(messages, row) + messages.text(MessageId::WarnInsideRow) +
                                        QString::number(other.row) +
                                        messages.text(MessageId::WarnInsideRowEnd)});
                judged = true;
                break;
            }
        }
        // Reached with judged still false only when no earlier row holds the whole range; the
        // first overlapping row is then the one named.
        for (const Range& other : earlier) {
            if (judged)
                break;
            if (other.dataType != range.dataType || other.last < range.first || other.first > range.last)
                continue;
            warnings.push_back({row, M::Address,
                                rowText(messages, row) + messages.text(MessageId::WarnOverlapRow) +
                                    QString::number(other.row) +
                                    messages.text(MessageId::WarnOverlapRowEnd)});
            judged = true;
        }
        // Address 65530 with 10 points ends at 65539 and warns; 65526 ends exactly at 65535 and
        // does not. A negative addressTcp leaves only the serial side to judge.
        if (range.last > kLastAddress || (addressTcp >= 0 && addressTcp + points - 1 > kLastAddress)) {
            warnings.push_back(
                {row, M::NPoint, rowText(messages, row) + messages.text(MessageId::WarnPastLastAddress)});
        }
        // Added after the comparisons, so a row never meets itself.
        earlier.push_back(range);
    }
    warnBlankKey(model, extent, M::Address, messages, warnings);
    return warnings;
}

std::vector<TableWarning> routingWarnings(const RoutingTableModel& model,
                                          const std::optional<QString>& enableBroadcastText,
                                          const MessageTable& messages) {
    using M = RoutingTableModel;
    std::vector<TableWarning> warnings;
    // An absent value compares unequal, and so does a text such as "01".
    const bool compilerBroadcast = enableBroadcastText == QStringLiteral("1");
    const QList<int> checkColumns = {M::ReservedSock, M::Udp, M::Broadcast};
    // Runs over the whole table, not just to extent(), so rows below a blank key are judged too.
    for (int r = 0; r < M::RowCount; ++r) {
        const QString slaveId = model.cell(r, M::SlaveId);
        if (isBlank(slaveId))
            continue;
        const int row = r + 1;
        if (model.broadcastEnabled() && !compilerBroadcast && project::integerOrMinusOne(slaveId) == 0) {
            warnings.push_back(
                {row, M::SlaveId, rowText(messages, row) + messages.text(MessageId::WarnBroadcastDropped)});
        }
        for (int column : checkColumns) {
            const QString text = model.cell(r, column);
            // The comparison is exact: "y" or "Y" with a space beside it gets a warning.
            if (text.isEmpty() || text == QLatin1String("Y") || text == QLatin1String("N"))
                continue;
            warnings.push_back({row, column,
                                rowText(messages, row) + messages.text(MessageId::WarnOddCheckText) +
                                    QStringLiteral("\"%1\"").arg(text)});
        }
    }
    warnBlankKey(model, model.extent(), M::SlaveId, messages, warnings);
    return warnings;
}

} // namespace tables
