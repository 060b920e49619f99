#pragma once

#include <QString>

#include <optional>
#include <vector>

class MessageTable;

namespace tables {

class RoutingTableModel;
class TranslateTableModel;

// Something in a table that passes the editor's checks but is dead or
// ambiguous: a row the converter can never use, or cannot use as meant.
// `row` is the editor's 1-based row, `column` the model column of the cell.
struct TableWarning {
    int row = 0;
    int column = -1;
    QString text;
};

// The translate table, rows 1..extent(), each row judged once:
//  - a row whose addresses (of its data type) all lie in one earlier row is
//    never used, since a request finds the earlier row first;
//  - otherwise a row that shares addresses with an earlier row makes requests
//    for them ambiguous;
//  - a row whose range on either side runs past address 65535;
// and, once, a blank Address with filled rows below it (the editor drops them
// at the next OK; the compiler, reading the file, refuses the blank row).
std::vector<TableWarning> translateWarnings(const TranslateTableModel& model, const MessageTable& messages);

// The routing table: a blank Slave ID with filled rows below it (as above); a
// Slave ID 0 row that the editor accepts but the compiler leaves out because
// ENABLE_BROADCAST (`enableBroadcastText`, absent when missing) is an integer
// equal to 1 without being exactly "1"; a check box cell holding a text other
// than "Y", "N" or nothing.
std::vector<TableWarning> routingWarnings(const RoutingTableModel& model,
                                          const std::optional<QString>& enableBroadcastText,
                                          const MessageTable& messages);

} // namespace tables
