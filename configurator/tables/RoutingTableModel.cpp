#include "configurator/tables/RoutingTableModel.h"

#include "configurator/lang/MessageTable.h"
#include "configurator/project/FileError.h"
#include "configurator/project/ParGenFile.h"

#include <QDir>

#include <map>

namespace editors {

namespace {

bool inRange(int value, int low, int high) {
    return value >= low && value <= high;
}

// Reserved_Sock, UDP and Broadcast may be absent from a row (older files): they read as "N".
const QStringList kOptionalFlags = {QStringLiteral("Reserved_Sock"), QStringLiteral("UDP"),
                                    QStringLiteral("Broadcast")};
const QString kErrorsSock = QStringLiteral("Errors_Sock");

} // namespace

RoutingTableModel::RoutingTableModel(QObject* parent) : TextTableModel(RowCount, ColumnCount, parent) {
    setCheckColumns({ReservedSock, Udp, Broadcast});
}

QStringList RoutingTableModel::load(const QString& parGenPath, const QString& routingPath) {
    QStringList errors;

    m_broadcastEnable = false;
    try {
        m_broadcastEnable = readBroadcastEnable(parGenPath);
    } catch (const FileError& e) {
        errors.append(e.text());
    }

    std::vector<project::TableRow> rows;
    try {
        rows = project::readTable(routingPath, project::routingFormat());
    } catch (const FileError& e) {
        errors.append(e.text());
    }

    const project::TableFormat& format = project::routingFormat();
    beginResetModel();
    emptyAllCells();
    const int count = std::min(static_cast<int>(rows.size()), RowCount);
    for (int r = 0; r < count; ++r) {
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
            break;
        }
        auto value = [&](const char* attribute) {
            return *row[static_cast<std::size_t>(format.column(QLatin1String(attribute)))];
        };
        at(r, SlaveId) = value("RTU_SA");
        at(r, IpAddressTcp) =
            QStringList{value("IP_ADD_1"), value("IP_ADD_2"), value("IP_ADD_3"), value("IP_ADD_4")}.join(
                QLatin1Char('.'));
        at(r, SlaveIdTcp) = value("TCP_SA");
        at(r, ReservedSock) = value("Reserved_Sock");
        at(r, ErrorsSock) = value("Errors_Sock");
        at(r, Udp) = value("UDP");
        at(r, Broadcast) = value("Broadcast");
        at(r, Mnemonic) = value("MNEMONIC");
        if (r == count - 1 && static_cast<int>(rows.size()) > RowCount) {
            errors.append(tooManyRowsText(routingPath, rows.size(), RowCount));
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
        const auto text = parGen->value(QStringLiteral("ENABLE_BROADCAST"));
        return text && cellInteger(*text) == 1;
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
    std::map<int, int> firstRowOfSlaveId; // slave ID -> first 1-based row holding it
    int reserved = 0;
    for (int r = 0; r < RowCount; ++r) {
        if (isBlank(cell(r, SlaveId)))
            continue;
        const int row = r + 1;
        const int slaveId = cellInteger(cell(r, SlaveId));
        auto fail = [&](int message, int column, const QString& more = QString()) {
            CheckError error;
            error.message = message;
            error.row = row;
            error.text = messages.text(217) + QString::number(row) + messages.text(message) + more;
            error.column = column;
            errors.push_back(std::move(error));
        };

        bool slaveIdInRange = true;
        if (m_broadcastEnable) {
            slaveIdInRange = inRange(slaveId, 0, 247);
            if (!slaveIdInRange)
                fail(259, SlaveId);
            else if (slaveId == 0 &&
                     cell(r, ReservedSock).compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0)
                fail(258, ReservedSock);
        } else if (!inRange(slaveId, 1, 247)) {
            slaveIdInRange = false;
            fail(218, SlaveId);
        }
        if (slaveIdInRange && slaveId != 0) {
            const auto [earlier, inserted] = firstRowOfSlaveId.emplace(slaveId, row);
            if (!inserted) {
                fail(219, SlaveId,
                     QString::number(slaveId) + messages.text(220) + QString::number(earlier->second));
                errors.back().earlierRow = earlier->second;
            }
        }
        quint8 ip[4] = {0, 0, 0, 0};
        if (!Controllo_TCP_IP_Address(cell(r, IpAddressTcp), ip[0], ip[1], ip[2], ip[3]))
            fail(221, IpAddressTcp);
        if (!inRange(cellInteger(cell(r, SlaveIdTcp)), 0, 255))
            fail(222, SlaveIdTcp);
        if (cell(r, ReservedSock) == QLatin1String("Y")) {
            ++reserved;
            if (!inRange(cellInteger(cell(r, ErrorsSock)), 0, 10000))
                fail(255, ErrorsSock);
        }
    }
    if (reserved > MaxReservedSockets) {
        CheckError error;
        error.message = 256;
        error.text = messages.text(256) + QString::number(MaxReservedSockets) + messages.text(257);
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
        quint8 ip[4] = {0, 0, 0, 0};
        Controllo_TCP_IP_Address(cell(r, IpAddressTcp), ip[0], ip[1], ip[2], ip[3]);
        rows.push_back({cell(r, SlaveId), QString::number(ip[0]), QString::number(ip[1]),
                        QString::number(ip[2]), QString::number(ip[3]), cell(r, SlaveIdTcp),
                        cell(r, ReservedSock), cell(r, ErrorsSock), cell(r, Udp), cell(r, Broadcast),
                        cell(r, Mnemonic)});
    }
    return rows;
}

void RoutingTableModel::save(const QString& path) const {
    project::writeTable(path, project::routingFormat(), rowsToSave());
}

} // namespace editors
