/*
 * Moves the routing table between its XML file and the grid's text cells, and checks those cells.
 * load() fills the grid and the broadcast flag, turning each FileError into text; checkAll() reads
 * the cells and that flag, which decides whether slave ID 0 passes; rowsToSave() turns the cells
 * back into file rows for save(). Loading does not validate values, so a check belongs before a
 * save. The file keeps an IP address as four attributes and the grid as one dotted cell, joined in
 * load() and split in rowsToSave().
 */
#include "configurator/tables/RoutingTableModel.h"

#include "configurator/lang/MessageIds.h"
#include "configurator/lang/MessageTable.h"
#include "configurator/project/DecimalInteger.h"
#include "configurator/project/ElementNames.h"
#include "configurator/project/FileError.h"
#include "configurator/project/ParGenFile.h"
#include "configurator/tables/TableFileBytes.h"

#include <QDir>

#include <map>

namespace tables {

namespace {

// Both ends count. The ranges used below start at 0 or 1, so the -1 that integerOrMinusOne() gives
// for text that is no integer fails without a test of its own.
bool inRange(int value, int low, int high) {
    return value >= low && value <= high;
}

// Reserved_Sock, UDP and Broadcast may be absent from a row (older files): they read as "N".
const QStringList kOptionalFlags = {QLatin1String(project::routingtable::kReservedSocket),
                                    QLatin1String(project::routingtable::kUdp),
                                    QLatin1String(project::routingtable::kBroadcast)};
// Kept apart from the flags because its absence reads as an empty cell, not as "N".
const QString kErrorsSock = QLatin1String(project::routingtable::kSocketErrors);

} // namespace

RoutingTableModel::RoutingTableModel(QObject* parent) : TextTableModel(RowCount, ColumnCount, parent) {
    setCheckColumns({ReservedSock, Udp, Broadcast});
}

QStringList RoutingTableModel::load(const QString& parGenPath, const QString& routingPath) {
    QStringList errors;

    // Cleared first because a throw skips the assignment below, which would leave the flag of the
    // project loaded before. The error does not stop the routing file from being read.
    m_broadcastEnable = false;
    try {
        m_broadcastEnable = readBroadcastEnable(parGenPath);
    } catch (const FileError& e) {
        errors.append(e.text());
    }

    // Rows past the grid's room are counted, not kept: a hand-made file of a million
    // rows costs no more than a full table.
    project::TableContent content;
    try {
        if (auto read = project::readTableFile(routingPath, project::routingFormat(), RowCount))
            content = std::move(*read);
    } catch (const FileError& e) {
        errors.append(e.text());
    }
    const std::vector<project::TableRow>& rows = content.rows;

    const project::TableFormat& format = project::routingFormat();
    beginResetModel();
    emptyAllCells();
    const int count = std::min(static_cast<int>(rows.size()), RowCount);
    for (int r = 0; r < count; ++r) {
        // A copy, so that defaults can be filled in for absent attributes; the first required one
        // that is absent ends the search.
        project::TableRow row = rows[static_cast<std::size_t>(r)];
        QString missing;
        for (qsizetype a = 0; a < format.attributes.size() && missing.isEmpty(); ++a) {
            auto& value = row[static_cast<std::size_t>(a)];
            if (value)
                continue;
            const QString& name = format.attributes.at(a);
            if (kOptionalFlags.contains(name))
                value = QStringLiteral("N");
            else if (name == kErrorsSock)
                value = QString();
            else
                missing = name;
        }
        if (!missing.isEmpty()) {
            errors.append(missingAttributeText(routingPath, r + 1, missing));
            // Leaves only the row loop, so endResetModel() still runs and closes the reset begun
            // above.
            break;
        }
        // Looks a value up by attribute name. Dereferencing needs the loop above to have given
        // every attribute a value.
        auto value = [&](const char* attribute) {
            return *row[static_cast<std::size_t>(format.column(QLatin1String(attribute)))];
        };
        using namespace project::routingtable;
        at(r, SlaveId) = value(kSlaveId);
        at(r, IpAddressTcp) =
            QStringList{value(kIp[0]), value(kIp[1]), value(kIp[2]), value(kIp[3])}.join(QLatin1Char('.'));
        at(r, SlaveIdTcp) = value(kSlaveIdTcp);
        at(r, ReservedSock) = value(kReservedSocket);
        at(r, ErrorsSock) = value(kSocketErrors);
        at(r, Udp) = value(kUdp);
        at(r, Broadcast) = value(kBroadcast);
        at(r, Mnemonic) = value(kMnemonic);
        // Tested on the last kept row, so the message comes once and only if no row before ended
        // the loading: with 300 rows in the file it is added at r = 246.
        if (r == count - 1 && content.rowsInFile > static_cast<std::size_t>(RowCount)) {
            errors.append(tooManyRowsText(routingPath, content.rowsInFile, RowCount));
        }
    }
    endResetModel();
    return errors;
}

int RoutingTableModel::extent() const {
    return rowsUpToBlank(SlaveId);
}

bool RoutingTableModel::readBroadcastEnable(const QString& parGenPath) {
    if (const auto parGen = project::readParGen(parGenPath, project::RootLookup::FirstNode)) {
        // An absent entry, or text that is no integer, leaves broadcast off.
        const auto text = parGen->value(QLatin1String(project::pargen::kEnableBroadcast));
        return text && project::integerOrMinusOne(*text) == 1;
    }
    return false;
}

std::optional<CheckError> RoutingTableModel::check(const MessageTable& messages) const {
    std::vector<CheckError> errors = checkAll(messages);
    if (errors.empty())
        return std::nullopt;
    return errors.front();
}

std::vector<CheckError> RoutingTableModel::checkAll(const MessageTable& messages) const {
    std::vector<CheckError> errors;
    // Keyed by the parsed number, so "7" and "007" count as the same slave ID.
    std::map<int, int> firstRowOfSlaveId; // slave ID -> first 1-based row holding it
    int reserved = 0;
    for (int r = 0; r < RowCount; ++r) {
        if (isBlank(cell(r, SlaveId)))
            continue;
        const int row = r + 1;
        const int slaveId = project::integerOrMinusOne(cell(r, SlaveId));
        auto fail = [&](int message, int column, const QString& more = QString()) {
            CheckError error;
            error.message = message;
            error.row = row;
            error.text = messages.text(MessageId::RoutingErrorInRow) + QString::number(row) +
                         messages.text(message) + more;
            error.column = column;
            errors.push_back(std::move(error));
        };

        bool slaveIdInRange = true;
        if (m_broadcastEnable) {
            slaveIdInRange = inRange(slaveId, 0, 247);
            if (!slaveIdInRange)
                fail(MessageId::RoutingErrorSlaveIdZeroAllowed, SlaveId);
            else if (slaveId == 0 &&
                     cell(r, ReservedSock).compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0)
                fail(MessageId::RoutingErrorReservedSlaveZero, ReservedSock);
        } else if (!inRange(slaveId, 1, 247)) {
            slaveIdInRange = false;
            fail(MessageId::RoutingErrorSlaveId, SlaveId);
        }
        // Slave ID 0, possible here only with broadcast enabled, may stand in several rows.
        if (slaveIdInRange && slaveId != 0) {
            // emplace() keeps the first entry: with ID 7 in rows 2, 5 and 9, rows 5 and 9 both
            // name row 2.
            const auto [earlier, inserted] = firstRowOfSlaveId.emplace(slaveId, row);
            if (!inserted) {
                fail(MessageId::RoutingErrorSlaveIdUsed, SlaveId,
                     QString::number(slaveId) + messages.text(MessageId::RoutingAlreadyUsedInRow) +
                         QString::number(earlier->second));
                // fail() has just appended this error, so back() is the one to complete.
                errors.back().earlierRow = earlier->second;
            }
        }
        quint8 ip[4] = {0, 0, 0, 0};
        if (!parseTableIpAddress(cell(r, IpAddressTcp), ip[0], ip[1], ip[2], ip[3]))
            fail(MessageId::RoutingErrorIpAddressTcp, IpAddressTcp);
        if (!inRange(project::integerOrMinusOne(cell(r, SlaveIdTcp)), 0, 255))
            fail(MessageId::RoutingErrorSlaveIdTcp, SlaveIdTcp);
        // The socket errors cell is checked only for rows counted here; elsewhere it may stay
        // empty, as load() leaves it when the attribute is absent.
        if (cell(r, ReservedSock) == QLatin1String("Y")) {
            ++reserved;
            if (!inRange(project::integerOrMinusOne(cell(r, ErrorsSock)), 0, 10000))
                fail(MessageId::RoutingErrorSocketErrors, ErrorsSock);
        }
    }
    // Added last and with row left at 0, so check() returns it only when no single row fails.
    if (reserved > MaxReservedSockets) {
        CheckError error;
        error.message = MessageId::RoutingTooManyReserved;
        error.text = messages.text(MessageId::RoutingTooManyReserved) + QString::number(MaxReservedSockets) +
                     messages.text(MessageId::RoutingTooManyReservedEnd);
        error.column = ReservedSock;
        errors.push_back(std::move(error));
    }
    return errors;
}

std::vector<project::TableRow> RoutingTableModel::rowsToSave() const {
    std::vector<project::TableRow> rows;
    const int count = extent();
    rows.reserve(static_cast<std::size_t>(count));
    for (int r = 0; r < count; ++r) {
        // The zeros matter for an empty cell: parsing leaves the bytes untouched then, and the row
        // gets 0, 0, 0, 0.
        quint8 ip[4] = {0, 0, 0, 0};
        parseTableIpAddress(cell(r, IpAddressTcp), ip[0], ip[1], ip[2], ip[3]);
        // Fields go by position here, so their order must match the attributes of routingFormat():
        // eight grid columns become eleven fields, the address taking four.
        rows.push_back({cell(r, SlaveId), QString::number(ip[0]), QString::number(ip[1]),
                        QString::number(ip[2]), QString::number(ip[3]), cell(r, SlaveIdTcp),
                        cell(r, ReservedSock), cell(r, ErrorsSock), cell(r, Udp), cell(r, Broadcast),
                        cell(r, Mnemonic)});
    }
    return rows;
}

// Runs no check itself, and filled rows below the first blank Slave ID are left out of the file
// without a message.
void RoutingTableModel::save(const QString& path) const {
    saveTableFile(path, project::routingFormat(), rowsToSave());
}

} // namespace tables
