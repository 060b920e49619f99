// The table editors' models without a window: cell parsing, the row checks of
// both tables, the rows they save, and the row shifting of Insert/Delete.
#include "configurator/lang/MessageIds.h"
#include "configurator/lang/MessageTable.h"
#include "configurator/project/DecimalInteger.h"
#include "configurator/tables/RoutingTableModel.h"
#include "configurator/tables/TableCells.h"
#include "configurator/tables/TranslateTableModel.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <ostream>
#include <vector>

using namespace tables;

// GoogleTest finds a PrintTo through the namespace of the argument's type, so this one stays in
// the global namespace beside QString. Moved into the unnamed namespace below, it would no longer
// be found, and a failed comparison would print the string as a container of characters instead of
// quoted text.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Callers pass the result to check() as a temporary and read the returned error afterwards, so the
// error must hold its own copy of the text rather than refer to the table.
MessageTable englishMessages() {
    MessageTable messages;
    messages.setDefaultMessages();
    return messages;
}

// The tester listens to the model's signals for as long as it lives and aborts the run on the
// first broken model rule. Keep the returned pointer in a local declared after the model: dropping
// the result would end the watching at once, and this order destroys the tester before the model.
std::unique_ptr<QAbstractItemModelTester> attachTester(QAbstractItemModel* model) {
    return std::make_unique<QAbstractItemModelTester>(model,
                                                      QAbstractItemModelTester::FailureReportingMode::Fatal);
}

// ---- cells -----------------------------------------------------------------

TEST(TableCells, CellIntegerAcceptsPlainDecimalOnly) {
    // -1 stands for "not a plain decimal integer", yet other negative numbers come through, as
    // "-5" does, so range checks are left to the caller. Leading zeros do not mean octal ("007" is
    // 7), blanks are not trimmed, and 99999999999 does not fit a 32-bit int and so counts as no
    // number.
    const struct {
        const char* text;
        int value;
    } cases[] = {{"0", 0},    {"65535", 65535}, {"-5", -5},         {"007", 7}, {"", -1},
                 {"-", -1},   {" 5", -1},       {"5 ", -1},         {"+5", -1}, {"0x10", -1},
                 {"1.5", -1}, {"abc", -1},      {"99999999999", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(project::integerOrMinusOne(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(TableCells, ParseTableIpAddress) {
    const struct {
        const char* text;
        bool ok;
        std::array<int, 4> bytes;
    } cases[] = {
        {"192.168.1.125", true, {192, 168, 1, 125}},
        {"010.000.000.001", true, {10, 0, 0, 1}},
        {"192.168.001.005", true, {192, 168, 1, 5}},
        {"0.0.0.0", true, {0, 0, 0, 0}},
        {"255.255.255.255", true, {255, 255, 255, 255}},
        {"10.0.0.256", false, {10, 0, 0, 0}},
        {"1.2.3", false, {1, 2, 0, 3}},     // the third part is empty
        {"1.2.3.4.5", false, {1, 2, 3, 0}}, // the fourth part is "4.5"
        {"a.2.3.4", false, {0, 2, 3, 4}},   // every part is processed
        {"-1.2.3.4", false, {0, 2, 3, 4}},
        // What stored tables may hold and the grid always took: long zero-padded parts, "-0".
        {"10.0.0.0001", true, {10, 0, 0, 1}},
        {"-0.1.2.3", true, {0, 1, 2, 3}},
        {" ", false, {0, 0, 0, 0}},
        {"1.2.3.4 ", false, {1, 2, 3, 0}},
    };
    for (const auto& c : cases) {
        // 99 occurs in no expected result, so an output the parser failed to write shows up as a
        // mismatch.
        quint8 ip[4] = {99, 99, 99, 99};
        EXPECT_EQ(parseTableIpAddress(QString::fromUtf8(c.text), ip[0], ip[1], ip[2], ip[3]), c.ok) << c.text;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(ip[i], c.bytes[static_cast<std::size_t>(i)]) << c.text << " byte " << i;
    }

    // An empty text differs from a blank one: " " in the cases above sets all four bytes to 0,
    // while here the earlier values must survive.
    quint8 ip[4] = {7, 8, 9, 10};
    EXPECT_FALSE(parseTableIpAddress(QString(), ip[0], ip[1], ip[2], ip[3]));
    EXPECT_EQ(ip[0], 7); // an empty text leaves the outputs alone
    EXPECT_EQ(ip[3], 10);
}

// ---- translate table check ---------------------------------------------------

using TranslateRow = std::array<const char*, TranslateTableModel::ColumnCount>;
// A row that passes every check. Each case changes only the cells it is about, so an expected
// error can come from nothing else. The cells follow the column order: data type, address, IP
// address, TCP address, point count, mnemonic.
const TranslateRow kCoil = {"Coil Status", "0", "192.168.1.10", "0", "1", ""};

// Takes the row by value, so kCoil stays as it is and calls can be nested to change several cells
// of one row.
TranslateRow with(TranslateRow row, int column, const char* text) {
    row[static_cast<std::size_t>(column)] = text;
    return row;
}

// Writes from row 0 down and touches only the cells it is given. A short row such as {"1"} leaves
// its other columns as they were, which in a new model means empty.
void fill(TextTableModel& model, const std::vector<std::vector<const char*>>& rows) {
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            model.setCell(static_cast<int>(r), static_cast<int>(c), QString::fromUtf8(rows[r][c]));
}

// fill() serves both tables, whose rows differ in width, so the fixed-size arrays are turned into
// vectors first. Only pointers are copied; the texts are string literals and outlive every test.
std::vector<std::vector<const char*>> toRows(const std::vector<TranslateRow>& rows) {
    std::vector<std::vector<const char*>> out;
    for (const auto& r : rows)
        out.emplace_back(r.begin(), r.end());
    return out;
}

struct TranslateCase {
    // Becomes part of the test name once other characters are replaced by underscores, so names
    // must still differ after that.
    const char* name;
    std::vector<TranslateRow> rows;
    int message; // 0: the check passes
    // 1-based number of the first failing row, as shown to the user; not looked at when the check
    // passes.
    int row;
};

using T = TranslateTableModel;

// The limits are tried from both sides: addresses run from 0 to 65535, point counts from 1 to 255
// for coils and input status but only to 127 for the register types. Data types match in any
// letter case and with blanks around them. A blank address ends the table, so the bad data type in
// the row below it goes unreported. This array is filled at start-up with copies of kCoil and must
// stay below it.
const TranslateCase kTranslateCases[] = {
    {"empty table", {}, 0, 0},
    {"one good row", {kCoil}, 0, 0},
    {"lower-case holding register",
     {with(with(kCoil, T::DataType, "holding register"), T::NPoint, "127")},
     0,
     0},
    {"padded mixed-case input register", {with(kCoil, T::DataType, "  iNPUT rEGISTER ")}, 0, 0},
    {"empty data type", {kCoil, with(kCoil, T::DataType, "")}, MessageId::TranslateErrorDataType, 2},
    {"unknown data type", {with(kCoil, T::DataType, "Coil")}, MessageId::TranslateErrorDataType, 1},
    {"address 65535 and 0", {with(kCoil, T::Address, "65535"), kCoil}, 0, 0},
    {"address 65536", {with(kCoil, T::Address, "65536")}, MessageId::TranslateErrorAddress, 1},
    {"address -1", {with(kCoil, T::Address, "-1")}, MessageId::TranslateErrorAddress, 1},
    {"address not a number", {with(kCoil, T::Address, "12a")}, MessageId::TranslateErrorAddress, 1},
    {"blank address ends the table",
     {kCoil, with(kCoil, T::Address, "   "), with(kCoil, T::DataType, "bad")},
     0,
     0},
    {"ip 10.0.0.256", {with(kCoil, T::IpAddressTcp, "10.0.0.256")}, MessageId::TranslateErrorIpAddressTcp, 1},
    {"ip with leading zeros", {with(kCoil, T::IpAddressTcp, "010.000.000.001")}, 0, 0},
    {"ip with three parts",
     {with(kCoil, T::IpAddressTcp, "1.2.3")},
     MessageId::TranslateErrorIpAddressTcp,
     1},
    {"ip with five parts",
     {with(kCoil, T::IpAddressTcp, "1.2.3.4.5")},
     MessageId::TranslateErrorIpAddressTcp,
     1},
    {"empty ip", {with(kCoil, T::IpAddressTcp, "")}, MessageId::TranslateErrorIpAddressTcp, 1},
    {"address tcp 70000 on row 3",
     {kCoil, kCoil, with(kCoil, T::AddressTcp, "70000")},
     MessageId::TranslateErrorAddressTcp,
     3},
    {"address tcp 65535", {with(kCoil, T::AddressTcp, "65535")}, 0, 0},
    {"coil npoint 0", {with(kCoil, T::NPoint, "0")}, MessageId::TranslateErrorBitPoints, 1},
    {"coil npoint 255", {with(kCoil, T::NPoint, "255")}, 0, 0},
    {"coil npoint 256", {with(kCoil, T::NPoint, "256")}, MessageId::TranslateErrorBitPoints, 1},
    {"input status npoint 256",
     {with(with(kCoil, T::DataType, "Input Status"), T::NPoint, "256")},
     MessageId::TranslateErrorBitPoints,
     1},
    {"input status npoint 128", {with(with(kCoil, T::DataType, "Input Status"), T::NPoint, "128")}, 0, 0},
    {"holding npoint 127", {with(with(kCoil, T::DataType, "Holding Register"), T::NPoint, "127")}, 0, 0},
    {"holding npoint 128",
     {with(with(kCoil, T::DataType, "Holding Register"), T::NPoint, "128")},
     MessageId::TranslateErrorRegisterPoints,
     1},
    {"input register npoint 128",
     {with(with(kCoil, T::DataType, "Input Register"), T::NPoint, "128")},
     MessageId::TranslateErrorRegisterPoints,
     1},
    {"input register npoint 0",
     {with(with(kCoil, T::DataType, "Input Register"), T::NPoint, "0")},
     MessageId::TranslateErrorRegisterPoints,
     1},
    {"empty npoint", {with(kCoil, T::NPoint, "")}, MessageId::TranslateErrorBitPoints, 1},
    // Steps run in order within a row, and the first failing row wins.
    {"address checked before ip",
     {with(with(kCoil, T::Address, "x"), T::IpAddressTcp, "x")},
     MessageId::TranslateErrorAddress,
     1},
    {"data type checked before npoint",
     {with(with(kCoil, T::DataType, ""), T::NPoint, "0")},
     MessageId::TranslateErrorDataType,
     1},
    {"earlier row first",
     {kCoil, with(kCoil, T::NPoint, "0"), with(kCoil, T::DataType, "")},
     MessageId::TranslateErrorBitPoints,
     2},
};

class TranslateCheck : public ::testing::TestWithParam<TranslateCase> {};

TEST_P(TranslateCheck, FirstError) {
    const TranslateCase& c = GetParam();
    TranslateTableModel model;
    fill(model, toRows(c.rows));
    const auto error = model.check(englishMessages());
    // A passing case has to leave here, since the lines below read an error that does not exist.
    if (c.message == 0) {
        // The streamed text is evaluated only when the expectation fails, which is exactly when
        // there is an error to read.
        EXPECT_FALSE(error.has_value()) << error->text.toStdString();
        return;
    }
    // ASSERT rather than EXPECT, because reading an empty optional below would be undefined.
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->message, c.message);
    EXPECT_EQ(error->row, c.row);
    // Only the duplicate check of the routing table names a second row, so this stays 0 here.
    EXPECT_EQ(error->earlierRow, 0);
    // The default text brings its own "!! " separator, so nothing is put between the row number
    // and it.
    EXPECT_EQ(error->text, "Error in Row " + QString::number(c.row) + MessageTable::defaultText(c.message));
}

INSTANTIATE_TEST_SUITE_P(Cases, TranslateCheck, ::testing::ValuesIn(kTranslateCases), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
});

// Spells out the whole message. The cases above build their expected text from defaultText() and
// would not notice a change in the wording itself.
TEST(TranslateTable, ExampleMessageIsOneLine) {
    TranslateTableModel model;
    fill(model, toRows({kCoil, kCoil, with(kCoil, T::AddressTcp, "70000")}));
    EXPECT_EQ(model.check(englishMessages())->text,
              "Error in Row 3!! Address TCP must be between 0 and 65535");
}

TEST(TranslateTable, RowsToSaveStopAtFirstBlankAddressAndEncodeCells) {
    TranslateTableModel model;
    fill(model, toRows({with(kCoil, T::Mnemonic, "first"),
                        {"holding register", "10", "192.168.001.005", "20", "5", ""},
                        {"INPUT register", "11", "010.000.000.001", "21", "6", "x y"},
                        {"Input Status", "", "1.1.1.1", "0", "1", "blank key"},
                        {"Coil Status", "12", "1.1.1.1", "0", "1", "after the gap"}}));
    // The fourth row has a blank address, so the table ends after three rows even though the fifth
    // is filled in.
    EXPECT_EQ(model.extent(), 3);
    using R = project::TableRow;
    const std::vector<R> expected = {
        R{"1", "0", "192", "168", "1", "10", "0", "1", "first"},
        R{"3", "10", "192", "168", "1", "5", "20", "5", ""},
        R{"4", "11", "10", "0", "0", "1", "21", "6", "x y"},
    };
    EXPECT_EQ(model.rowsToSave(), expected);
}

// ---- routing table check -------------------------------------------------------

using RoutingRow = std::array<const char*, RoutingTableModel::ColumnCount>;
// A valid row with no reserved socket, which is why its empty error count is accepted.
const RoutingRow kRoute = {"1", "192.168.1.10", "1", "N", "", "N", "N", ""};
using Rt = RoutingTableModel;

// Starts from kRoute and then replaces the listed cells in order. For example, route("2",
// {{Rt::ErrorsSock, "1"}}) differs from it only in the slave ID and the error count.
RoutingRow route(const char* slaveId, std::initializer_list<std::pair<int, const char*>> cells = {}) {
    RoutingRow row = kRoute;
    row[Rt::SlaveId] = slaveId;
    for (const auto& [column, text] : cells)
        row[static_cast<std::size_t>(column)] = text;
    return row;
}

struct RoutingCase {
    const char* name;
    bool broadcast;
    std::vector<RoutingRow> rows;
    int message;
    // 1-based, but 0 for the reserved socket limit, which concerns the table as a whole.
    int row;
    // First row that holds the same slave ID; 0 for every other error.
    int earlierRow;
};

// Only the slave ID is blank. That alone makes the check skip the row, although its other cells
// are filled.
const RoutingRow kBlank = route("");

// Slave IDs run from 1 to 247; broadcast also admits 0, on several rows, but not with a reserved
// socket. Other IDs must be unique by value, so "010" repeats "10". Unlike the translate table, a
// blank row does not end the check. The duplicate test comes before the IP address, and the limit
// of three sockets after all rows. Only "Y" reserves a socket and requires an error count from 0
// to 10000; a lower-case "y" is ignored, except on slave 0, where it is refused too.
const RoutingCase kRoutingCases[] = {
    {"empty table", false, {}, 0, 0, 0},
    {"slave 0 without broadcast", false, {route("0")}, MessageId::RoutingErrorSlaveId, 1, 0},
    {"slave 248 without broadcast", false, {route("248")}, MessageId::RoutingErrorSlaveId, 1, 0},
    {"slave 1 and 247", false, {route("1"), route("247")}, 0, 0, 0},
    {"slave not a number", false, {route("x1")}, MessageId::RoutingErrorSlaveId, 1, 0},
    {"slave 0 with broadcast", true, {route("0")}, 0, 0, 0},
    {"two slave 0 rows with broadcast", true, {route("0"), route("0")}, 0, 0, 0},
    {"slave 248 with broadcast", true, {route("248")}, MessageId::RoutingErrorSlaveIdZeroAllowed, 1, 0},
    {"slave -1 with broadcast", true, {route("-1")}, MessageId::RoutingErrorSlaveIdZeroAllowed, 1, 0},
    {"slave 0 reserved",
     true,
     {route("0", {{Rt::ReservedSock, "Y"}, {Rt::ErrorsSock, "1"}})},
     MessageId::RoutingErrorReservedSlaveZero,
     1,
     0},
    {"slave 0 reserved lower case",
     true,
     {route("0", {{Rt::ReservedSock, "y"}})},
     MessageId::RoutingErrorReservedSlaveZero,
     1,
     0},
    {"duplicate 10 on rows 2 and 5",
     false,
     {route("1"), route("10"), route("3"), route("4"), route("10")},
     MessageId::RoutingErrorSlaveIdUsed,
     5,
     2},
    {"duplicate after broadcast row",
     true,
     {route("0"), route("7"), route("7")},
     MessageId::RoutingErrorSlaveIdUsed,
     3,
     2},
    {"duplicate by value", false, {route("10"), route("010")}, MessageId::RoutingErrorSlaveIdUsed, 2, 1},
    {"earlier row is the first holder",
     false,
     {route("9"), route("8"), route("9"), route("9")},
     MessageId::RoutingErrorSlaveIdUsed,
     3,
     1},
    {"bad ip", false, {route("1", {{Rt::IpAddressTcp, "1.2.3"}})}, MessageId::RoutingErrorIpAddressTcp, 1, 0},
    {"slave id tcp 0 and 255",
     false,
     {route("1", {{Rt::SlaveIdTcp, "0"}}), route("2", {{Rt::SlaveIdTcp, "255"}})},
     0,
     0,
     0},
    {"slave id tcp 256",
     false,
     {route("1", {{Rt::SlaveIdTcp, "256"}})},
     MessageId::RoutingErrorSlaveIdTcp,
     1,
     0},
    {"slave id tcp empty",
     false,
     {route("1", {{Rt::SlaveIdTcp, ""}})},
     MessageId::RoutingErrorSlaveIdTcp,
     1,
     0},
    {"reserved with empty errors",
     false,
     {route("1", {{Rt::ReservedSock, "Y"}})},
     MessageId::RoutingErrorSocketErrors,
     1,
     0},
    {"reserved with errors 10001",
     false,
     {route("1", {{Rt::ReservedSock, "Y"}, {Rt::ErrorsSock, "10001"}})},
     MessageId::RoutingErrorSocketErrors,
     1,
     0},
    {"reserved with errors 0 and 10000",
     false,
     {route("1", {{Rt::ReservedSock, "Y"}, {Rt::ErrorsSock, "0"}}),
      route("2", {{Rt::ReservedSock, "Y"}, {Rt::ErrorsSock, "10000"}})},
     0,
     0,
     0},
    {"errors ignored when not reserved", false, {route("1", {{Rt::ErrorsSock, "abc"}})}, 0, 0, 0},
    {"lower-case y reserves nothing",
     false,
     {route("1", {{Rt::ReservedSock, "y"}, {Rt::ErrorsSock, "abc"}})},
     0,
     0,
     0},
    {"three reserved sockets",
     false,
     {route("1", {{Rt::ReservedSock, "Y"}, {Rt::ErrorsSock, "1"}}),
      route("2", {{Rt::ReservedSock, "Y"}, {Rt::ErrorsSock, "1"}}),
      route("3", {{Rt::ReservedSock, "Y"}, {Rt::ErrorsSock, "1"}}), route("4", {{Rt::ReservedSock, "y"}})},
     0,
     0,
     0},
    {"four reserved sockets",
     false,
     {route("1", {{Rt::ReservedSock, "Y"}, {Rt::ErrorsSock, "1"}}),
      route("2", {{Rt::ReservedSock, "Y"}, {Rt::ErrorsSock, "1"}}),
      route("3", {{Rt::ReservedSock, "Y"}, {Rt::ErrorsSock, "1"}}),
      route("4", {{Rt::ReservedSock, "Y"}, {Rt::ErrorsSock, "1"}})},
     MessageId::RoutingTooManyReserved,
     0,
     0},
    {"row errors come before the socket limit",
     false,
     {route("1", {{Rt::ReservedSock, "Y"}, {Rt::ErrorsSock, "1"}}),
      route("2", {{Rt::ReservedSock, "Y"}, {Rt::ErrorsSock, "1"}}),
      route("3", {{Rt::ReservedSock, "Y"}, {Rt::ErrorsSock, "1"}}),
      route("4", {{Rt::ReservedSock, "Y"}, {Rt::ErrorsSock, "1"}}), route("5", {{Rt::IpAddressTcp, ""}})},
     MessageId::RoutingErrorIpAddressTcp,
     5,
     0},
    {"filled row below a blank one is checked",
     false,
     {route("1"), kBlank, route("2", {{Rt::IpAddressTcp, "x"}})},
     MessageId::RoutingErrorIpAddressTcp,
     3,
     0},
    {"slave id checked before duplicates",
     false,
     {route("5"), route("5", {{Rt::IpAddressTcp, "x"}})},
     MessageId::RoutingErrorSlaveIdUsed,
     2,
     1},
};

class RoutingCheck : public ::testing::TestWithParam<RoutingCase> {};

TEST_P(RoutingCheck, FirstError) {
    const RoutingCase& c = GetParam();
    RoutingTableModel model;
    // Must be set before check(), as it decides both the allowed range and which message a bad
    // slave ID gets.
    model.setBroadcastEnable(c.broadcast);
    std::vector<std::vector<const char*>> rows;
    for (const auto& r : c.rows)
        rows.emplace_back(r.begin(), r.end());
    fill(model, rows);
    const auto error = model.check(englishMessages());
    if (c.message == 0) {
        EXPECT_FALSE(error.has_value()) << error->text.toStdString();
        return;
    }
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->message, c.message);
    EXPECT_EQ(error->row, c.row);
    EXPECT_EQ(error->earlierRow, c.earlierRow);
    // These two texts are built differently: the duplicate one also names the slave ID and the
    // earlier row, and the limit one has no row. DuplicateAndLimitTexts compares them in full.
    if (c.message != MessageId::RoutingErrorSlaveIdUsed && c.message != MessageId::RoutingTooManyReserved) {
        EXPECT_EQ(error->text,
                  "Error in Row " + QString::number(c.row) + MessageTable::defaultText(c.message));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RoutingCheck, ::testing::ValuesIn(kRoutingCases), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
});

TEST(RoutingTable, DuplicateAndLimitTexts) {
    RoutingTableModel model;
    fill(model, {{"1"}, {"10", "1.1.1.1", "1"}, {"3"}, {"4"}, {"10"}});
    // Gives the remaining rows a valid address and TCP slave ID. Without them the check would stop
    // at row 1 and never reach the repeated 10 in row 5.
    for (int r : {0, 2, 3, 4}) {
        model.setCell(r, Rt::IpAddressTcp, "1.1.1.1");
        model.setCell(r, Rt::SlaveIdTcp, "1");
    }
    EXPECT_EQ(model.check(englishMessages())->text, "Error in Row 5!! Slave ID 10 already used in row 2");

    RoutingTableModel limit;
    for (int r = 0; r < 4; ++r) {
        const RoutingRow row = route("1", {{Rt::ReservedSock, "Y"}, {Rt::ErrorsSock, "5"}});
        for (int c = 0; c < Rt::ColumnCount; ++c)
            limit.setCell(r, c, QString::fromUtf8(row[static_cast<std::size_t>(c)]));
        // route() gave all four rows slave ID 1. They need the distinct IDs 1 to 4, because a
        // duplicate would be reported before the socket limit.
        limit.setCell(r, Rt::SlaveId, QString::number(r + 1));
    }
    EXPECT_EQ(limit.check(englishMessages())->text,
              "Error!! Too many Reserved Sockets selected (Max 3 sockets)");
}

TEST(RoutingTable, RowsToSaveStopAtFirstBlankSlaveIdAndKeepCheckTexts) {
    RoutingTableModel model;
    fill(model, {{"1", "010.001.002.003", "1", "Y", "100", "N", "", "pump"},
                 {"0", "192.168.0.255", "0", "y", "", "Y", "Y", ""},
                 {" ", "1.1.1.1", "1", "N", "", "N", "N", ""},
                 {"4", "1.1.1.1", "1", "N", "", "N", "N", "below the gap"}});
    // A slave ID of only blanks ends the saved part, so the filled row below the gap is left out,
    // although check() would still look at it.
    EXPECT_EQ(model.extent(), 2);
    using R = project::TableRow;
    // Eight cells become eleven values, since the address is split into four. The check columns
    // are saved exactly as stored, so "y" and an empty text are not turned into "Y" or "N". Slave
    // 0 is saved although broadcast was not switched on: saving does not repeat the checks.
    const std::vector<R> expected = {
        R{"1", "10", "1", "2", "3", "1", "Y", "100", "N", "", "pump"},
        R{"0", "192", "168", "0", "255", "0", "y", "", "Y", "Y", ""},
    };
    EXPECT_EQ(model.rowsToSave(), expected);
}

TEST(RoutingTable, CheckColumnsShowYAsCheckedAndWriteYOrN) {
    RoutingTableModel model;
    auto tester = attachTester(&model);
    const QModelIndex reserved = model.index(0, Rt::ReservedSock);
    // Only an exact "Y" counts as checked; neither "y" nor "yes" does.
    for (const char* text : {"", "N", "y", "yes"}) {
        model.setCell(0, Rt::ReservedSock, text);
        EXPECT_EQ(reserved.data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked) << text;
    }
    model.setCell(0, Rt::ReservedSock, "Y");
    EXPECT_EQ(reserved.data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    // Ticking goes through setData() and always leaves "Y" or "N" in the cell, whatever text was
    // there before.
    EXPECT_TRUE(model.setData(reserved, Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(model.cell(0, Rt::ReservedSock), "N");
    EXPECT_TRUE(model.setData(reserved, Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(model.cell(0, Rt::ReservedSock), "Y");
    EXPECT_TRUE(model.flags(reserved) & Qt::ItemIsUserCheckable);
    // A check column must not open a text editor, or the user could type values other than the two
    // that ticking writes.
    EXPECT_FALSE(model.flags(reserved) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.flags(model.index(0, Rt::SlaveId)) & Qt::ItemIsEditable);
    // An invalid value tells a Qt view to draw no check box, so text columns must not answer this
    // role.
    EXPECT_FALSE(model.index(0, Rt::SlaveId).data(Qt::CheckStateRole).isValid());
}

// ---- insertion and deletion ------------------------------------------------------

struct ShiftCase {
    const char* name;
    // True picks the translate table, false the routing table.
    bool translate;
    // True inserts an empty row at the given place, false deletes that row.
    bool insert;
    int row; // 1-based
};

// Gives every cell a text of its own, such as "r5c2", so a cell in the wrong place shows where it
// came from.
QString mark(int row, int column) {
    return QStringLiteral("r%1c%2").arg(row).arg(column);
}

// Fills the table to its very last row, so that content pushed off the end, or a last row left
// unemptied, can be seen. The marks are not valid table entries, which setCell() does not mind.
std::unique_ptr<TextTableModel> filledModel(bool translate) {
    std::unique_ptr<TextTableModel> model;
    if (translate)
        model = std::make_unique<TranslateTableModel>();
    else
        model = std::make_unique<RoutingTableModel>();
    for (int r = 0; r < model->rowCount(); ++r)
        for (int c = 0; c < model->columnCount(); ++c)
            model->setCell(r, c, mark(r + 1, c));
    return model;
}

class Shift : public ::testing::TestWithParam<ShiftCase> {};

TEST_P(Shift, MovesRowsAndKeepsNumbering) {
    const ShiftCase& c = GetParam();
    auto model = filledModel(c.translate);
    // Attached after the filling, so it watches just the one insertion or deletion.
    auto tester = attachTester(model.get());
    const int rows = model->rowCount();
    // The last-row cases have 1400 and 247 written in them, so a change of table size must stop
    // the test here.
    ASSERT_EQ(rows, c.translate ? 1400 : 247);
    if (c.insert)
        model->insertEmptyRow(c.row - 1);
    else
        model->removeRowShifting(c.row - 1);

    for (int r = 1; r <= rows; ++r) {
        // Inserting at row 5 leaves row 5 empty, moves old row 5 to row 6 and drops the old last
        // row. Deleting row 7 brings old row 8 up to row 7 and leaves the last row empty.
        int from; // which original row the content of row r comes from; 0 = empty
        if (r < c.row)
            from = r;
        else if (c.insert)
            from = r == c.row ? 0 : r - 1;
        else
            from = r == rows ? 0 : r + 1;
        for (int col = 0; col < model->columnCount(); ++col)
            ASSERT_EQ(model->cell(r - 1, col), from ? mark(from, col) : QString())
                << "row " << r << " column " << col;
        // Row numbers belong to the position and must not travel with the shifted content.
        ASSERT_EQ(model->headerData(r - 1, Qt::Vertical).toString(), QString::number(r));
    }
    // The table has a fixed size: both operations shift content and never add or remove rows.
    EXPECT_EQ(model->rowCount(), rows);
}

// The last row is the edge case: nothing lies below it to move, so inserting and deleting there
// both just empty it. Deleting row 1 moves every other row.
const ShiftCase kShiftCases[] = {
    {"TranslateInsertRow5", true, true, 5},      {"TranslateInsertLastRow", true, true, 1400},
    {"TranslateDeleteRow7", true, false, 7},     {"TranslateDeleteLastRow", true, false, 1400},
    {"TranslateDeleteRow1", true, false, 1},     {"RoutingInsertRow5", false, true, 5},
    {"RoutingInsertLastRow", false, true, 247},  {"RoutingDeleteRow7", false, false, 7},
    {"RoutingDeleteLastRow", false, false, 247},
};

// The names are used unchanged, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Shift, ::testing::ValuesIn(kShiftCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextTableModel, OutOfRangeAccessIsHarmless) {
    TranslateTableModel model;
    auto tester = attachTester(&model);
    // Valid rows are 0 to 1399 and valid columns 0 to 5, so these calls miss by one on either
    // side. The attached tester would abort if any of the calls here announced a change that
    // breaks the model's rules.
    model.setCell(-1, 0, "x");
    model.setCell(1400, 0, "x");
    model.setCell(0, 6, "x");
    EXPECT_EQ(model.cell(1400, 0), QString());
    model.insertEmptyRow(1400);
    model.removeRowShifting(-1);
    EXPECT_EQ(model.extent(), 0);
    // A role the model does not handle must be refused with false, even for a valid cell.
    EXPECT_FALSE(model.setData(model.index(0, 0), "x", Qt::DisplayRole + 1000));
}

} // namespace
