/*
 * Checks the binary records at the level below a whole compile: the layout tables, the default
 * parameter block and K header, the table entries, and the helpers that store fields and parse
 * integers. The tests of the default records set the defaults and write the block directly,
 * without compileConfiguration(), so no XML content is involved; the test of clearing tables runs
 * a full compile first. The write calls take a start offset and return the offset behind what they
 * wrote. A test puts that end into image.length before it takes image.bytes().
 */
#include "CompilerFixture.h"

#include "configurator/compiler/ByteField.h"
#include "configurator/compiler/DecimalInteger.h"
#include "configurator/compiler/DeviceRecords.h"

#include <gtest/gtest.h>

using namespace compiler;
using namespace compiler_test;

namespace {

// The layout tables cover their record byte for byte, in offset order, with no gap or overlap.
TEST(DeviceRecords, LayoutsTileTheirRecords) {
    // A layout table with the record size in bytes that its rows must add up to.
    struct Case {
        std::span<const LayoutRow> layout;
        std::size_t size;
    };
    for (const Case& c : {Case{parameterBlockLayout(), kBlockSize}, Case{kHeaderLayout(), kKHeaderSize}}) {
        // The first byte not yet described. Each row has to start exactly here and moves it on by
        // width times count, so a row at 8 with width 4 and count 2 moves it to 16. A gap or an
        // overlap therefore fails at the row that causes it.
        std::size_t next = 0;
        for (const LayoutRow& row : c.layout) {
            EXPECT_EQ(row.offset, next) << "row at 0x" << std::hex << row.offset;
            EXPECT_TRUE(row.width == 1 || row.width == 2 || row.width == 4);
            next = row.offset + row.width * row.count;
        }
        // Without this check a table that stops short of the record's end would pass.
        EXPECT_EQ(next, c.size);
    }
}

// Every named field sits on one field of the layout with the same width.
TEST(DeviceRecords, NamedFieldsMatchTheLayout) {
    // Finds the row whose span holds the field's first byte, then asks for equal width and a start
    // on an element boundary. In a row at 8 with width 4 and count 3, a field at 12 fits and one
    // at 14 does not. The first row found decides, which is enough because rows do not overlap. A
    // field outside all rows fails.
    auto onLayout = [](std::span<const LayoutRow> layout, Field f) {
        for (const LayoutRow& row : layout) {
            if (f.offset >= row.offset && f.offset < row.offset + row.width * row.count)
                return row.width == f.width && (f.offset - row.offset) % row.width == 0;
        }
        return false;
    };
    // The fields are listed by hand, so one added to param is checked only once it is added here
    // too.
    for (Field f : {param::SlaveAddress,
                    param::TimeOut,
                    param::IpAddress,
                    param::SubnetMask,
                    param::Gateway,
                    param::ApplicationPort,
                    param::TcpPort,
                    param::TcpPortAgain,
                    param::TranslateCount,
                    param::TranslateAddress,
                    param::Baud,
                    param::BaudAgain,
                    param::Parity,
                    param::ParityAgain,
                    param::StopBits,
                    param::StopBitsAgain,
                    param::Rs232,
                    param::RoutingCount,
                    param::RoutingAddress,
                    param::FixedIp,
                    param::OperationMode,
                    param::BroadcastCount,
                    param::BroadcastAddress,
                    param::RoutingRowsRead,
                    param::Options,
                    param::Checksum})
        EXPECT_TRUE(onLayout(parameterBlockLayout(), f)) << "parameter field 0x" << std::hex << f.offset;
    for (Field f : {kheader::Baud,           kheader::Parity,           kheader::StopBits,
                    kheader::SlaveAddress,   kheader::TimeOut,          kheader::IpAddress,
                    kheader::SubnetMask,     kheader::Gateway,          kheader::ApplicationPort,
                    kheader::TcpPort,        kheader::TcpPortAgain,     kheader::Options,
                    kheader::BaudAgain,      kheader::ParityAgain,      kheader::StopBitsAgain,
                    kheader::TranslateCount, kheader::TranslateAddress, kheader::RoutingCount,
                    kheader::RoutingAddress, kheader::FixedIp,          kheader::OperationMode,
                    kheader::BroadcastCount, kheader::BroadcastAddress})
        EXPECT_TRUE(onLayout(kHeaderLayout(), f)) << "K header field 0x" << std::hex << f.offset;
}

TEST(DeviceRecords, DefaultParameterBlockSealsWithChecksum3366) {
    Configuration config;
    auto c = config.compiler();
    // The defaults exist only in memory until sealParameterBlock() puts the checksum in and writes
    // the block into the image.
    c->setDefaultParameters();
    Image image;
    EXPECT_EQ(c->sealParameterBlock(0, image), 2048u);
    image.length = 2048;
    const QByteArray bytes = image.bytes();
    // The checksum takes the last four bytes of the block, low byte first: 3366 is 0x0D26, hence
    // 26 0d 00 00 in the next check.
    EXPECT_EQ(le32(bytes, 0x7FC), 3366u);
    EXPECT_EQ(bytes.mid(0x7FC), QByteArray::fromHex("260d0000"));
    // Spot checks of initial values, straight from the layout description.
    EXPECT_EQ(le32(bytes, 0x000), 125000u);
    EXPECT_EQ(le32(bytes, 0x00C), 9600u);
    EXPECT_EQ(bytes.mid(0x028, 12), QByteArray::fromHex("c0a802cdffffff00ffffffff"));
    EXPECT_EQ(le16(bytes, 0x034), 10000u);
    EXPECT_EQ(le16(bytes, 0x038), 10001u);
    EXPECT_EQ(bytes.mid(0x1B4, 8), QByteArray(8, '\x08'));

    // Sealing again leaves the same bytes: the old checksum is not summed.
    EXPECT_EQ(c->sealParameterBlock(2048, image), 4096u);
    image.length = 4096;
    // Had the second seal counted the stored checksum bytes, it would have added 0x26 + 0x0D = 51
    // and given 3417.
    EXPECT_EQ(image.bytes().mid(2048), bytes);
}

TEST(DeviceRecords, DefaultKHeaderBlockHasChecksum4388AndZeroPadding) {
    Configuration config;
    auto c = config.compiler();
    c->setDefaultKHeader();
    Image image;
    image.length = c->writeKHeader(0, image);
    ASSERT_EQ(image.length, 2048u);
    const QByteArray bytes = image.bytes();
    // 4388 is 0x1124. The padding adds nothing, so this is the sum of the 104 header bytes alone.
    EXPECT_EQ(bytes.mid(2044), QByteArray::fromHex("24110000"));
    // The header fields end at 104; 1940 zero bytes and the four checksum bytes fill the block up
    // to 2048.
    EXPECT_EQ(bytes.mid(104, 2044 - 104), QByteArray(1940, '\0'));
    EXPECT_EQ(QByteArray::fromHex("48e80100000000000000000080250000"
                                  "08000000000000000100000000000000"
                                  "e803000000000000c0a8000affffff00"
                                  "ffffffff1027f601f601000080250000"
                                  "08000000000000000000000000880600"
                                  "0000000000880600c0a8000b00000000"
                                  "0000000000880600"),
              bytes.left(104));
}

TEST(DeviceRecords, ClearTablesZeroesEveryEntry) {
    Configuration config;
    config.writeParGen(typicalParGen());
    config.writeVar({varRow(3, 100, {10, 0, 0, 1}, 200, 5), varRow(1, 1, {1, 2, 3, 4}, 7, 8)});
    config.writeRouting({routingRow("5", {1, 2, 3, 4}, 9, "Y", "77", "Y", "Y")});
    auto c = config.compile();
    Image image;
    // Two translate entries and one routing entry at 16 bytes each.
    ASSERT_EQ(c->writeTableEntries(0, image), 48u);
    image.length = 48;
    // The entries have to hold something first, or finding zeros at the end would prove nothing.
    EXPECT_NE(image.bytes(), QByteArray(48, '\0'));
    // Clearing zeroes the contents but keeps the counts, so the second write still covers 48 bytes
    // and not none.
    c->clearTables();
    image.length = c->writeTableEntries(0, image);
    EXPECT_EQ(image.bytes(), QByteArray(48, '\0'));
}

TEST(ByteField, WritesLittleEndianKeepingLowBits) {
    std::array<std::uint8_t, 8> bytes{};
    // Two bytes of room keep 0x5678 of the value, stored as 78 56 at offsets 1 and 2; byte 0 stays
    // zero.
    putField(bytes, Field{1, 2}, 0x12345678u);
    // fieldBits() gives the two's complement bits of a signed value: -1 in one byte is ff, -2 in
    // four bytes is fe ff ff ff.
    putField(bytes, Field{3, 1}, fieldBits(-1));
    putField(bytes, Field{4, 4}, fieldBits(-2));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(bytes.data()), 8),
              QByteArray::fromHex("007856fffeffffff"));
    EXPECT_EQ(getField(bytes, Field{1, 2}), 0x5678u);
    // This field would end at 10 in an array of 8 bytes; it must throw and not write past the end.
    EXPECT_THROW(putField(bytes, Field{6, 4}, 0), std::logic_error);
}

TEST(DecimalInteger, AcceptsOnlyPlainDecimalIntegers) {
    struct Case {
        const char* text;
        std::optional<std::int32_t> value;
    };
    // The limits are those of a 32-bit integer, and one step beyond gives nullopt, not a wrapped
    // number. Leading zeros and "-0" are accepted because only the value counts here, unlike the
    // switches in ParGen.xml that are compared as text.
    const Case cases[] = {
        {"0", 0},
        {"7", 7},
        {"007", 7},
        {"-241", -241},
        {"-0", 0},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"+5", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"1e3", std::nullopt},
        {"0x10", std::nullopt},
        {"12a", std::nullopt},
        {"\xd9\xa3", std::nullopt}, // an Arabic-Indic digit is no decimal digit here
    };
    // Decoding as UTF-8 turns the two bytes d9 a3 into a single digit character, which is the case
    // that entry is about.
    for (const Case& c : cases)
        EXPECT_EQ(project::parseDecimalInteger(QString::fromUtf8(c.text)), c.value) << '"' << c.text << '"';
}

} // namespace
