/*
 * Compiles rows of var.xml and Routing.xml and checks the 16-byte entries they become, together
 * with the counts and table addresses stored in the parameter block and the K header. In the
 * Tables image the translate entries come first, then the routing entries, then the broadcast
 * entries, so the offset of an entry depends on how many stand before it. ENABLE_BROADCAST in
 * ParGen.xml decides whether rows with slave address 0 become entries or are skipped. The later
 * tests cover full and overfull tables and files with unusual element names or content before the
 * root.
 */
#include "CompilerFixture.h"

#include "configurator/compiler/CompileError.h"

#include <gtest/gtest.h>

#include <functional>

using namespace compiler;
using namespace compiler_test;

namespace {

// These rows make 48 bytes of translate entries, so the routing entries that follow them start at
// 48. 65535 and 255 fill their fields to the last bit.
const std::vector<project::TableRow> kThreeVarRows = {
    varRow(3, 100, {10, 0, 0, 1}, 200, 10),
    varRow(1, 65535, {10, 0, 0, 2}, 0, 255),
    varRow(4, 7, {192, 168, 1, 5}, 4000, 125),
};

// Routing rows with RTU_SA 5, 0, 7.
const std::vector<project::TableRow> kRouting507 = {
    routingRow("5", {10, 0, 0, 5}, 1, "N", "", "Y", "N"),
    routingRow("0", {10, 0, 0, 99}, 3, "N", "", "N", "Y"),
    routingRow("7", {10, 0, 0, 7}, 2, "N", "", "N", "N"),
};

// Takes text and not a bool because the compiler compares the spelling: "1" switches broadcast on,
// "01" does not.
project::ParGen withBroadcast(const char* text) {
    project::ParGen p = typicalParGen();
    p.set("ENABLE_BROADCAST", QString::fromLatin1(text));
    return p;
}

TEST(EntryTables, RoutingWithoutBroadcastSkipsSlaveAddressZero) {
    Configuration config;
    config.writeParGen(withBroadcast("0"));
    config.writeVar(kThreeVarRows);
    config.writeRouting(kRouting507);
    auto c = config.compile();
    EXPECT_EQ(c->translateCount(), 3u);
    // The row with RTU_SA 0 is dropped while broadcast is off: it counts neither here nor as a
    // broadcast entry.
    EXPECT_EQ(c->routingCount(), 2u);
    EXPECT_EQ(c->broadcastCount(), 0u);
    const QByteArray b = c->image(BankImage::Parameters);
    EXPECT_EQ(le32(b, 0x048), 3u);
    // The three tables follow one another from the base 0x80000: routing starts after 3 * 16 = 48
    // bytes, broadcast after 2 * 16 more, at 80. The broadcast address is filled in even though
    // its count is 0.
    EXPECT_EQ(le32(b, 0x04C), 0x80000u);
    EXPECT_EQ(le32(b, 0x67C), 0x80000u + 48);
    EXPECT_EQ(le32(b, 0x68C), 0x80000u + 80);
    EXPECT_EQ(le32(b, 0x678), 2u);
    EXPECT_EQ(le32(b, 0x688), 0u);
    // This field counts the rows read from Routing.xml, the skipped one included, so it is 3
    // beside a routing count of 2.
    EXPECT_EQ(le32(b, 0x690), 3u);
    const QByteArray table = c->image(BankImage::Tables);
    EXPECT_EQ(table.toHex(), QByteArray("640003000a000001c8000a0000000000"
                                        "ffff01000a0000020000ff0000000000"
                                        "07000400c0a80105a00f7d0000000000"
                                        "050000000a0000050101000000000000"
                                        "070000000a0000070200000000000000"));
    const QByteArray k = c->image(BankImage::K);
    EXPECT_EQ(le32(k, 0x48), 3u);
    // The K header has a base of its own, 0x68800, but the same distances of 48 and 80 between the
    // tables.
    EXPECT_EQ(le32(k, 0x4C), 0x68800u);
    EXPECT_EQ(le32(k, 0x50), 2u);
    EXPECT_EQ(le32(k, 0x54), 0x68800u + 48);
    EXPECT_EQ(le32(k, 0x60), 0u);
    EXPECT_EQ(le32(k, 0x64), 0x68800u + 80);
}

TEST(EntryTables, BroadcastRowsFollowTheRoutingEntries) {
    Configuration config;
    config.writeParGen(withBroadcast("1"));
    config.writeVar(kThreeVarRows);
    config.writeRouting(kRouting507);
    auto c = config.compile();
    EXPECT_EQ(c->broadcastCount(), 1u);
    const QByteArray table = c->image(BankImage::Tables);
    // Three translate, two routing and one broadcast entry: 6 * 16.
    ASSERT_EQ(table.size(), 96);
    // The row stood second in the file yet comes last in the table. 63 is its last octet 99, 03
    // its TCP_SA and 02 the broadcast flag.
    EXPECT_EQ(table.mid(80), QByteArray::fromHex("000000000a0000630302000000000000"));
    EXPECT_EQ(table.mid(48, 16).at(0), 5);
    EXPECT_EQ(table.mid(64, 16).at(0), 7);
    const QByteArray b = c->image(BankImage::Parameters);
    // The broadcast entry has its own count and is not added to the routing count, which stays at
    // 2 as with broadcast off.
    EXPECT_EQ(le32(b, 0x678), 2u);
    EXPECT_EQ(le32(b, 0x688), 1u);
    EXPECT_EQ(le32(b, 0x68C), 0x80000u + 80);
    EXPECT_EQ(le32(b, 0x690), 3u);
    EXPECT_EQ(le32(c->image(BankImage::K), 0x60), 1u);
}

TEST(EntryTables, ReservedSocketsAreNumberedInRowOrder) {
    Configuration config;
    config.writeParGen(typicalParGen());
    // Only an exact "Y" reserves a socket, so the "y" in row 4 does not. Numbers are handed out
    // from 1 to the reserving rows alone: rows 1, 3 and 5 get 1, 2 and 3.
    config.writeRouting({
        routingRow("1", {1, 1, 1, 1}, 1, "Y", "300"),
        routingRow("2", {1, 1, 1, 2}, 1, "N", "400"),
        routingRow("3", {1, 1, 1, 3}, 1, "Y", "70000"),
        routingRow("4", {1, 1, 1, 4}, 1, "y", "5"),
        row({"5", "1", "1", "1", "5", "1", "Y", nullptr, "N", "N", ""}),
    });
    const QByteArray table = config.compile()->image(BankImage::Tables);
    // No var rows are written here, so the first routing entry stands at offset 0 and row i at 16
    // * i.
    ASSERT_EQ(table.size(), 80);
    // Byte 1 of a routing entry, and the 16-bit number in bytes 2 and 3.
    struct Expect {
        std::uint32_t socket;
        std::uint32_t errors;
    };
    // 70000 does not fit 16 bits and keeps 70000 - 65536 = 4464. The "400" in row 2 is ignored as
    // no socket is reserved there, and the absent Errors_Sock in row 5 counts as 0.
    const Expect expect[] = {{1, 300}, {0, 0}, {2, 70000 & 0xFFFF}, {0, 0}, {3, 0}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(byteAt(table, 16 * i + 1), expect[i].socket) << "row " << i + 1;
        EXPECT_EQ(le16(table, 16 * i + 2), expect[i].errors) << "row " << i + 1;
    }
}

// One var.xml row with odd attributes and the translate entry it gives.
struct TranslateCase {
    project::TableRow row;
    const char* entry;
};

class TranslateRows : public testing::TestWithParam<TranslateCase> {};

// The row is the only one in the configuration, so the whole Tables image must equal its 16 bytes.
TEST_P(TranslateRows, FillTheEntry) {
    Configuration config;
    config.writeParGen(typicalParGen());
    config.writeVar({GetParam().row});
    EXPECT_EQ(config.compile()->image(BankImage::Tables).toHex(), QByteArray(GetParam().entry));
}

// In the first row 259 is 0x103 and keeps 03, RTU address -1 becomes ffff, the octets 256, -1, 511
// and 1000 become 00, ff, ff and e8, 65537 keeps 0001 (stored as 01 00) and -2 points become fe.
INSTANTIATE_TEST_SUITE_P(Compiler, TranslateRows,
                         testing::Values(
                             // Low bits, negatives in two's complement; MNEMONIC may be absent.
                             TranslateCase{row({"259", "-1", "256", "-1", "511", "1000", "65537", "-2", "m"}),
                                           "ffff030000ffffe80100fe0000000000"},
                             TranslateCase{row({"3", "1", "1", "2", "3", "4", "5", "6", nullptr}),
                                           "01000300010203040500060000000000"},
                             TranslateCase{row({"1", "0", "0", "0", "0", "0", "0", "0", ""}),
                                           "00000100000000000000000000000000"}));

// One Routing.xml row with odd attributes and the routing entry it gives (ENABLE_BROADCAST "1").
struct RoutingCase {
    project::TableRow row;
    const char* entry; // empty: no entry at all
};

class RoutingRows : public testing::TestWithParam<RoutingCase> {};

TEST_P(RoutingRows, FillTheEntry) {
    Configuration config;
    // Broadcast is on so that a row whose slave address comes out as 0 still gives an entry to
    // compare.
    config.writeParGen(withBroadcast("1"));
    config.writeRouting({GetParam().row});
    EXPECT_EQ(config.compile()->image(BankImage::Tables).toHex(), QByteArray(GetParam().entry));
}

// Byte 9 holds the flags: 2 in the first row, marked "Y" for broadcast, and 1 in the last, marked
// "Y" for UDP, while "y" and "YES" in the second row leave it 0. The low byte of -255 is 1, so
// that row is an ordinary routing entry for slave 1.
INSTANTIATE_TEST_SUITE_P(Compiler, RoutingRows,
                         testing::Values(
                             // RTU_SA 256 keeps its low bits: 0, a broadcast row (no socket even with "Y").
                             RoutingCase{row({"256", "1", "2", "3", "4", "5", "Y", "9", "N", "Y", ""}),
                                         "00000000010203040502000000000000"},
                             RoutingCase{row({"-255", "1", "2", "3", "4", "-1", "N", "9", "y", "YES", ""}),
                                         "0100000001020304ff00000000000000"},
                             // Absent optional attributes: no flags, no socket.
                             RoutingCase{row({"9", "1", "2", "3", "4", "5", nullptr, nullptr, nullptr,
                                              nullptr, nullptr}),
                                         "09000000010203040500000000000000"},
                             // Errors_Sock is read only for a reserved socket: anything there otherwise.
                             RoutingCase{row({"9", "1", "2", "3", "4", "5", "N", "many", "N", "N", ""}),
                                         "09000000010203040500000000000000"},
                             // Reserved socket with an absent Errors_Sock: socket 1, errors 0.
                             RoutingCase{row({"9", "1", "1", "1", "1", "1", "Y", nullptr, "Y", "N", ""}),
                                         "09010000010101010101000000000000"}));

TEST(EntryTables, BroadcastSwitchIsAnExactOne) {
    // "01" is the number one as well, yet it leaves broadcast off: the text is compared, not its
    // value.
    for (const char* text : {"01", "2", "-1", "0"}) {
        Configuration config;
        config.writeParGen(withBroadcast(text));
        config.writeRouting(kRouting507);
        auto c = config.compile();
        EXPECT_EQ(c->broadcastCount(), 0u) << text;
        // Only the routing entries for 5 and 7 are left, 2 * 16 bytes.
        EXPECT_EQ(c->image(BankImage::Tables).size(), 32) << text;
    }
}

TEST(EntryTables, Esp32PassDiffersOnlyInAddressesAndChecksum) {
    Configuration config;
    config.writeParGen(withBroadcast("1"));
    config.writeVar(kThreeVarRows);
    config.writeRouting(kRouting507);
    auto c = config.compile();
    const QByteArray standard = c->image(BankImage::Parameters);
    const QByteArray esp32 = c->image(BankImage::Esp32Parameters);
    ASSERT_EQ(esp32.size(), 2048);
    for (int i = 0; i < 2048; ++i) {
        // The three table addresses and the checksum are the only fields that depend on the table
        // base; any other byte that differs stops the test at its offset.
        const bool expectedToDiffer =
            (i >= 0x04C && i < 0x050) || (i >= 0x67C && i < 0x680) || (i >= 0x68C && i < 0x690) || i >= 0x7FC;
        if (!expectedToDiffer) {
            ASSERT_EQ(standard.at(i), esp32.at(i)) << "offset 0x" << std::hex << i;
        }
    }
    EXPECT_EQ(le32(esp32, 0x04C), 0x310000u);
    EXPECT_EQ(le32(esp32, 0x67C), 0x310000u + 48);
    EXPECT_EQ(le32(esp32, 0x68C), 0x310000u + 80);
    EXPECT_EQ(le32(esp32, 0x7FC), sumOfBytes(esp32, 0, 2044));
    // The base changes one byte in each address from 08 to 31 hex, 41 more, so the three addresses
    // raise the sum by 123.
    EXPECT_NE(le32(esp32, 0x7FC), le32(standard, 0x7FC));
    EXPECT_EQ(c->image(BankImage::Esp32Tables), c->image(BankImage::Tables));
    // The K image is its 2048-byte header block followed by the same table bytes.
    EXPECT_EQ(c->image(BankImage::K).mid(2048), c->image(BankImage::Tables));
}

// Full tables compile; one row more than a table holds stops the compile, naming the
// count and the room, rather than leaving the rest out.
TEST(EntryTables, FullTablesAndRowsBeyondTheLimit) {
    std::vector<project::TableRow> var;
    for (int i = 0; i < 1400; ++i)
        var.push_back(varRow(1 + i % 4, i, {10, 0, i / 256, i % 256}, 2 * i, 1 + i % 100));
    std::vector<project::TableRow> routing;
    // Slave addresses run from 1 to 247, so no row turns into a broadcast entry although the
    // switch is on. The temporary QByteArray lives until push_back() is done, long enough for
    // routingRow() to copy its text.
    for (int i = 0; i < 247; ++i)
        routing.push_back(routingRow(QByteArray::number(1 + i).constData(), {10, 1, 0, i}, i,
                                     i < 20 ? "Y" : "N", "10", "Y", "N"));
    Configuration config;
    config.writeParGen(withBroadcast("1"));
    config.writeVar(var);
    config.writeRouting(routing);
    auto c = config.compile();
    EXPECT_EQ(c->translateCount(), 1400u);
    EXPECT_EQ(c->routingCount(), 247u);
    // The 2048-byte header block and 16 * (1400 + 247) = 26352 bytes of entries, which is also the
    // size of the Tables image.
    EXPECT_EQ(c->image(BankImage::K).size(), 28400);
    EXPECT_EQ(c->image(BankImage::Tables).size(), 26352);
    // Bank A takes 10 bytes for each translate row and 7 for each routing row besides a fixed 50:
    // 14000 + 1729 + 50.
    EXPECT_EQ(c->image(BankImage::A).size(), 15779);
    EXPECT_EQ(le32(c->image(BankImage::Parameters), 0x690), 247u);
    const QByteArray table = c->image(BankImage::Tables);
    // Looks at the last entry of each table, where a count that is off by one would show first.
    EXPECT_EQ(le16(table, 16 * 1399), 1399u);
    EXPECT_EQ(byteAt(table, 16 * 1400 + 16 * 246), 247u);

    // One way to overfill a file: the file name the error must give, the step that writes the
    // rows, and the wording expected.
    struct Extra {
        const char* file;
        std::function<void()> add;
        const char* says;
    };
    const Extra extras[] = {
        {"var.xml",
         [&] {
             // Adds to a copy, because var is written back before each case and must keep its 1400
             // rows.
             auto more = var;
             more.push_back(varRow(1, 1, {1, 1, 1, 1}, 1, 1));
             config.writeVar(more);
         },
         "holds 1401 rows; the table has room for 1400"},
        {"Routing.xml",
         [&] {
             // The limit is on rows in the file: both extras count, giving 247 + 2 = 249, and the
             // error is about the room although the second row has no RTU_SA.
             auto more = routing;
             more.push_back(routingRow("0", {1, 1, 1, 1}, 1));
             more.push_back(row({nullptr, "1", "1", "1", "1", "1", "N", "", "N", "N", ""}));
             config.writeRouting(more);
         },
         "holds 249 rows; the table has room for 247"},
    };
    for (const Extra& extra : extras) {
        // Puts both files back to exactly full, so that only the one add() rewrites is over its
        // limit.
        config.writeVar(var);
        config.writeRouting(routing);
        extra.add();
        try {
            config.compile();
            // Reached only if compile() accepted the surplus rows; without it such a compile would
            // pass unnoticed.
            ADD_FAILURE() << extra.file << " with rows past its room compiled";
        } catch (const CompileError& e) {
            EXPECT_TRUE(e.text().contains(extra.file) && e.text().contains(extra.says))
                << e.text().toStdString();
        }
    }
}

TEST(EntryTables, RowsAreTakenByPositionWhateverTheirName) {
    Configuration config;
    config.writeParGen(typicalParGen());
    // Written as raw text because one child has to be called entry and not row. Both must become
    // entries, in file order, and MNEMONIC is left out of both.
    TempWorkspace::writeFile(
        config.varPath(),
        "<TCP_MASTER_TO_RTU_SLAVE>\n"
        "  <entry DATA_TYPE=\"1\" RTU_ADDRESS=\"2\" TCP_ADD_DEV_1=\"10\" TCP_ADD_DEV_2=\"0\" "
        "TCP_ADD_DEV_3=\"0\" TCP_ADD_DEV_4=\"1\" TCP_ADDRESS=\"5\" N_POINT=\"6\"/>\n"
        "  <row DATA_TYPE=\"4\" RTU_ADDRESS=\"3\" TCP_ADD_DEV_1=\"10\" TCP_ADD_DEV_2=\"0\" "
        "TCP_ADD_DEV_3=\"0\" TCP_ADD_DEV_4=\"2\" TCP_ADDRESS=\"7\" N_POINT=\"8\"/>\n"
        "</TCP_MASTER_TO_RTU_SLAVE>\n");
    const QByteArray table = config.compile()->image(BankImage::Tables);
    EXPECT_EQ(table.toHex(), QByteArray("020001000a0000010500060000000000"
                                        "030004000a0000020700080000000000"));
}

TEST(EntryTables, TableWhoseRootIsNotTheFirstNodeIsEmpty) {
    Configuration config;
    config.writeParGen(withBroadcast("1"));
    // Each of these alone makes something other than the root the first node. The table is then
    // read as having no rows and the compile still succeeds.
    for (const char* prefix :
         {"<?xml version=\"1.0\"?>\n", "<!-- SW_VERSION = 2.500 -->\n", "<!DOCTYPE table>\n"}) {
        // Written anew on each turn, or the prefixes of earlier turns would pile up in front of
        // the root.
        config.writeVar(kThreeVarRows);
        config.writeRouting(kRouting507);
        for (const QString& path : {config.varPath(), config.routingPath()})
            TempWorkspace::writeFile(path, prefix + TempWorkspace::readFile(path));
        auto c = config.compile();
        EXPECT_EQ(c->image(BankImage::Tables).size(), 0) << prefix;
        // The count of rows read is 0 as well, so the rows are not merely skipped, they are never
        // seen.
        EXPECT_EQ(le32(c->image(BankImage::Parameters), 0x690), 0u) << prefix;
        // What is left of bank A without any rows: 16 + 34 bytes.
        EXPECT_EQ(c->image(BankImage::A).size(), 50) << prefix;
    }
}

} // namespace
