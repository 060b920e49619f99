#pragma once

#include "configurator/project/TableFile.h"
#include "configurator/tables/TableCells.h"
#include "configurator/tables/TextTableModel.h"

#include <optional>
#include <vector>

class MessageTable;

namespace tables {

// The routing slave address table (Routing.xml) as the editor's grid holds it:
// 247 rows of eight text columns, three of them check boxes ("Y"/"N").
class RoutingTableModel : public TextTableModel {
    Q_OBJECT
public:
    enum Column {
        SlaveId,
        IpAddressTcp,
        SlaveIdTcp,
        ReservedSock,
        ErrorsSock,
        Udp,
        Broadcast,
        Mnemonic,
        ColumnCount
    };
    static constexpr int RowCount = 247;
    // How many rows may reserve a socket.
    static constexpr int MaxReservedSockets = 3;

    explicit RoutingTableModel(QObject* parent = nullptr);

    // Empties the table, reads broadcastEnabled from ParGen.xml and loads
    // Routing.xml (no file: empty table). Returns the errors to show, each
    // naming its file: not XML, a row lacking a required attribute (the rows
    // before it stay loaded), more rows than the table holds.
    QStringList load(const QString& parGenPath, const QString& routingPath);

    // Set when ParGen.xml has ENABLE_BROADCAST holding an integer equal to 1: slave ID 0 is allowed.
    bool broadcastEnabled() const { return m_broadcastEnable; }
    void setBroadcastEnable(bool enable) { m_broadcastEnable = enable; }

    // Rows 1..extent() are saved: those before the first blank Slave ID.
    int extent() const;

    // The first failing check over every row with a Slave ID (blank ones are
    // skipped, filled rows below them are checked too), then the limit on
    // reserved sockets; nullopt when all pass.
    std::optional<CheckError> check(const MessageTable& messages) const;
    // Every failing check, row by row in the order of the checks, then the limit
    // on reserved sockets; the first is the one check() gives. A Slave ID out of
    // range is not compared with the others.
    std::vector<CheckError> checkAll(const MessageTable& messages) const;

    // broadcastEnabled as ParGen.xml at `path` sets it; no file leaves it clear.
    // Throws FileError when the file is there but cannot be read.
    static bool readBroadcastEnable(const QString& parGenPath);

    // The rows 1..extent() as Routing.xml rows; meant for a table that passed check().
    std::vector<project::TableRow> rowsToSave() const;

    // rowsToSave() written over `path`; throws FileError.
    void save(const QString& path) const;

private:
    bool m_broadcastEnable = false;
};

} // namespace tables
