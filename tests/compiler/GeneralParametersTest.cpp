/*
 * Checks where the settings of ParGen.xml end up in the parameter block and the K header, and in
 * what form. The blocks expected for typicalParGen() are put together here with set() and setIp(),
 * independently of the compiler's own field code, and compared as a whole. The Settings cases then
 * change or remove one element at a time and check a fixed group of fields in both images. The
 * remaining tests cover numbers too wide for their field and the freedom in element order. No
 * table rows are written here, so the images hold no entries.
 */
#include "CompilerFixture.h"

#include <gtest/gtest.h>

using namespace compiler;
using namespace compiler_test;

namespace {

// Stores the lowest width bytes of value, low byte first, and drops the rest: 115200 is 0x1C200
// and becomes 00 c2 01 00.
void set(QByteArray& bytes, int offset, int width, std::uint32_t value) {
    for (int i = 0; i < width; ++i)
        bytes[offset + i] = static_cast<char>(value >> (8 * i));
}

void setIp(QByteArray& bytes, int offset, std::initializer_list<int> octets) {
    for (int octet : octets)
        bytes[offset++] = static_cast<char>(octet);
}

// bank1.bin of typicalParGen() without tables, written out field by field.
QByteArray expectedTypicalBank1(std::uint32_t tableBase) {
    // Starting from zeros means that a field not set below is expected to be 0, among them the
    // stop bits and the entry counts.
    QByteArray b(2048, '\0');
    set(b, 0x000, 4, 125000);
    set(b, 0x004, 4, 125000);
    set(b, 0x00C, 4, 9600);
    set(b, 0x010, 2, 8);
    set(b, 0x018, 4, 17);
    set(b, 0x020, 4, 1500);
    setIp(b, 0x028, {10, 1, 2, 3});
    setIp(b, 0x02C, {255, 255, 0, 0});
    // The gateway from the settings appears because GATEWAY_ENABLE is "1"; with "0" all four bytes
    // would be ff.
    setIp(b, 0x030, {192, 168, 0, 1});
    set(b, 0x034, 2, 2007);
    set(b, 0x036, 2, 502);
    set(b, 0x038, 2, 502);
    set(b, 0x04C, 4, tableBase);
    set(b, 0x19C, 4, 115200);
    set(b, 0x1A0, 4, 115200);
    set(b, 0x1AB, 1, 2);
    set(b, 0x1AC, 1, 2);
    // The same eight bytes the default block holds; the settings leave them as they are.
    for (int i = 0; i < 8; ++i)
        set(b, 0x1B4 + i, 1, 8);
    set(b, 0x67C, 4, tableBase);
    // The three table addresses all equal tableBase, since each table starts where the one before
    // ends and all of them are empty.
    setIp(b, 0x680, {172, 16, 5, 9});
    set(b, 0x68C, 4, tableBase);
    set(b, 0x694, 4, 2); // TCP_NO_DIS
    set(b, 0x7FC, 4, sumOfBytes(b, 0, 2044));
    // The checksum above covers the 2044 bytes in front of it, so a new field has to be set before
    // that line, not after it.
    return b;
}

// Only the 104 bytes of fields, without padding and checksum. The serial settings appear twice,
// and some differ from the parameter block: parity takes two bytes here instead of one, and the
// baud rate at 0x0C follows the setting, where the parameter block has a fixed 9600.
QByteArray expectedTypicalKHeader() {
    QByteArray k(104, '\0');
    set(k, 0x00, 4, 125000);
    set(k, 0x0C, 4, 115200);
    set(k, 0x10, 2, 8);
    set(k, 0x12, 2, 2);
    set(k, 0x18, 4, 17);
    set(k, 0x20, 4, 1500);
    setIp(k, 0x28, {10, 1, 2, 3});
    setIp(k, 0x2C, {255, 255, 0, 0});
    setIp(k, 0x30, {192, 168, 0, 1});
    set(k, 0x34, 2, 2007);
    set(k, 0x36, 2, 502);
    set(k, 0x38, 2, 502);
    set(k, 0x3A, 2, 2);
    set(k, 0x3C, 4, 115200);
    set(k, 0x40, 2, 8);
    set(k, 0x42, 2, 2);
    set(k, 0x4C, 4, 0x68800);
    set(k, 0x54, 4, 0x68800);
    setIp(k, 0x58, {172, 16, 5, 9});
    set(k, 0x64, 4, 0x68800);
    return k;
}

TEST(GeneralParameters, TypicalSettingsGiveTheExpectedBlocks) {
    Configuration config;
    config.writeParGen(typicalParGen());
    auto c = config.compile();
    // Both parameter images come from the same settings; the table base, and through it the
    // checksum, is all that sets them apart.
    EXPECT_EQ(c->image(BankImage::Parameters), expectedTypicalBank1(0x80000));
    EXPECT_EQ(c->image(BankImage::Esp32Parameters), expectedTypicalBank1(0x310000));
    const QByteArray k = c->image(BankImage::K);
    // Exactly one header block, as no entries follow it.
    ASSERT_EQ(k.size(), 2048);
    EXPECT_EQ(k.left(104), expectedTypicalKHeader());
    EXPECT_EQ(le32(k, 2044), sumOfBytes(k, 0, 2044));
}

// One element changed from typicalParGen() (nullptr removes it), and what the
// parameter block and the K header then hold.
struct SettingCase {
    const char* element;
    const char* text;
    std::uint32_t baud;
    std::uint32_t parity;
    std::uint32_t stopBits;
    // A sum of bits: 1 for SEL_SERIAL "0", 2 for TCP_NO_DIS "1", 4 for ENABLE_BROADCAST "1" and 8
    // for ENABLE_NOEXCEPTION "1".
    std::uint32_t options;
    // Set by the same SEL_SERIAL "0" that gives option bit 1, but stored in a field of its own as
    // 1 or 0.
    bool rs232;
    std::array<int, 4> gateway;
};

constexpr std::array<int, 4> kGat = {192, 168, 0, 1};
// The gateway field when it is switched off, whatever the TCP_GAT elements hold.
constexpr std::array<int, 4> kNoGat = {255, 255, 255, 255};
constexpr std::uint32_t kOpt = 2; // typicalParGen has TCP_NO_DIS "1"

class Settings : public testing::TestWithParam<SettingCase> {};

// Every case checks all the fields, so an element that wrongly affects another setting fails too.
TEST_P(Settings, ConvertAsTheDeviceExpects) {
    const SettingCase& s = GetParam();
    project::ParGen p = typicalParGen();
    if (s.text)
        p.set(QString::fromLatin1(s.element), QString::fromUtf8(s.text));
    else
        p.values.remove(QString::fromLatin1(s.element));
    Configuration config;
    config.writeParGen(p);
    // The cases with nullptr are about an absent element. Had it stayed in the file with an empty
    // text, the test would be checking something else, so this is confirmed before the compile.
    if (!s.text) {
        ASSERT_FALSE(TempWorkspace::readFile(config.parGenPath()).contains(s.element));
    }
    auto c = config.compile();
    // Baud rate, parity and stop bits are stored twice in each image, and both copies have to
    // agree.
    const QByteArray b = c->image(BankImage::Parameters);
    const QByteArray k = c->image(BankImage::K);
    EXPECT_EQ(le32(b, 0x19C), s.baud);
    EXPECT_EQ(le32(b, 0x1A0), s.baud);
    EXPECT_EQ(le32(b, 0x00C), 9600u); // fixed, whatever the baud rate
    EXPECT_EQ(le32(k, 0x0C), s.baud);
    EXPECT_EQ(le32(k, 0x3C), s.baud);
    EXPECT_EQ(byteAt(b, 0x1AB), s.parity);
    EXPECT_EQ(byteAt(b, 0x1AC), s.parity);
    EXPECT_EQ(le16(k, 0x12), s.parity);
    EXPECT_EQ(le16(k, 0x42), s.parity);
    EXPECT_EQ(byteAt(b, 0x1B1), s.stopBits);
    EXPECT_EQ(byteAt(b, 0x1B2), s.stopBits);
    EXPECT_EQ(le32(k, 0x14), s.stopBits);
    EXPECT_EQ(le32(k, 0x44), s.stopBits);
    EXPECT_EQ(le32(b, 0x694), s.options);
    EXPECT_EQ(le16(k, 0x3A), s.options);
    EXPECT_EQ(le32(b, 0x5F0), s.rs232 ? 1u : 0u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(byteAt(b, 0x030 + i), static_cast<std::uint32_t>(s.gateway[i]));
        EXPECT_EQ(byteAt(k, 0x30 + i), static_cast<std::uint32_t>(s.gateway[i]));
    }
}

// Negative and large numbers are cut to their low byte before use: -241 gives 15 and 263 gives 7,
// both valid baud indexes, while -1 gives 255, which is outside the list, as is 16. For parity,
// 259 gives 3 and -254 gives 2. The gateway and option switches compare text instead, so "-0" and
// "00" do not count as "0".
INSTANTIATE_TEST_SUITE_P(Compiler, Settings,
                         testing::Values(
                             // Baud rate: the low 8 bits index the list; outside it 9600.
                             SettingCase{"BAUD", "3", 9600, 2, 0, kOpt, false, kGat},
                             SettingCase{"BAUD", "16", 9600, 2, 0, kOpt, false, kGat},
                             SettingCase{"BAUD", "7", 115200, 2, 0, kOpt, false, kGat},
                             SettingCase{"BAUD", "0", 1200, 2, 0, kOpt, false, kGat},
                             SettingCase{"BAUD", "15", 12000000, 2, 0, kOpt, false, kGat},
                             SettingCase{"BAUD", "-241", 12000000, 2, 0, kOpt, false, kGat},
                             SettingCase{"BAUD", "263", 115200, 2, 0, kOpt, false, kGat},
                             SettingCase{"BAUD", "-1", 9600, 2, 0, kOpt, false, kGat},
                             // Parity: 0 none, 3 odd (code 1), 2 even; anything else none.
                             SettingCase{"PARITY", "3", 115200, 1, 0, kOpt, false, kGat},
                             SettingCase{"PARITY", "1", 115200, 0, 0, kOpt, false, kGat},
                             SettingCase{"PARITY", "0", 115200, 0, 0, kOpt, false, kGat},
                             SettingCase{"PARITY", "259", 115200, 1, 0, kOpt, false, kGat},
                             SettingCase{"PARITY", "-254", 115200, 2, 0, kOpt, false, kGat},
                             // Stop bits: optional, any non-zero low byte is two.
                             SettingCase{"STOPBITS", "1", 115200, 2, 2, kOpt, false, kGat},
                             SettingCase{"STOPBITS", "5", 115200, 2, 2, kOpt, false, kGat},
                             SettingCase{"STOPBITS", "256", 115200, 2, 0, kOpt, false, kGat},
                             SettingCase{"STOPBITS", "-1", 115200, 2, 2, kOpt, false, kGat},
                             SettingCase{"STOPBITS", nullptr, 115200, 2, 0, kOpt, false, kGat},
                             // Gateway: only the exact text "0" switches it off.
                             SettingCase{"GATEWAY_ENABLE", "-0", 115200, 2, 0, kOpt, false, kGat},
                             SettingCase{"GATEWAY_ENABLE", "0", 115200, 2, 0, kOpt, false, kNoGat},
                             SettingCase{"GATEWAY_ENABLE", "00", 115200, 2, 0, kOpt, false, kGat},
                             SettingCase{"GATEWAY_ENABLE", nullptr, 115200, 2, 0, kOpt, false, kGat},
                             // Option bits from exact texts.
                             SettingCase{"SEL_SERIAL", "0", 115200, 2, 0, kOpt | 1, true, kGat},
                             SettingCase{"SEL_SERIAL", "00", 115200, 2, 0, kOpt, false, kGat},
                             SettingCase{"TCP_NO_DIS", "0", 115200, 2, 0, 0, false, kGat},
                             SettingCase{"TCP_NO_DIS", "01", 115200, 2, 0, 0, false, kGat},
                             SettingCase{"TCP_NO_DIS", "2", 115200, 2, 0, 0, false, kGat},
                             SettingCase{"ENABLE_BROADCAST", "1", 115200, 2, 0, kOpt | 4, false, kGat},
                             SettingCase{"ENABLE_BROADCAST", "001", 115200, 2, 0, kOpt, false, kGat},
                             SettingCase{"ENABLE_BROADCAST", nullptr, 115200, 2, 0, kOpt, false, kGat},
                             SettingCase{"ENABLE_NOEXCEPTION", "1", 115200, 2, 0, kOpt | 8, false, kGat},
                             SettingCase{"ENABLE_NOEXCEPTION", "01", 115200, 2, 0, kOpt, false, kGat},
                             SettingCase{"ENABLE_NOEXCEPTION", nullptr, 115200, 2, 0, kOpt, false, kGat}));

TEST(GeneralParameters, NarrowFieldsKeepTheLowBits) {
    project::ParGen p = typicalParGen();
    // One-byte fields: -1 becomes ff, 300 is 0x12C and keeps 2c, -256 becomes 00 and 511 becomes
    // ff.
    p.set("TCP_IP1", "-1");
    p.set("TCP_IP2", "300");
    p.set("TCP_SUB4", "-256");
    p.set("TCP_GAT4", "511");
    // The port has two bytes and keeps 70000 - 65536 = 4464, whereas the time-out below has four
    // and holds 70000 unchanged.
    p.set("TCP_PORT", "70000");
    p.set("TCP_MODE", "-1");
    p.set("TCP_FIX1_1", "-2");
    p.set("TIME_OUT", "70000");
    // Four bytes wide, so the negative number survives as its two's complement, 0xFFFFFFF9.
    p.set("ADDRESS_RTU", "-7");
    Configuration config;
    config.writeParGen(p);
    auto c = config.compile();
    const QByteArray b = c->image(BankImage::Parameters);
    const QByteArray k = c->image(BankImage::K);
    // The fields checked in this loop lie at the same offsets in both blocks, which is why one
    // loop serves for the two.
    for (const QByteArray& bytes : {b.left(0x3A), k.left(0x3A)}) {
        EXPECT_EQ(bytes.mid(0x28, 12), QByteArray::fromHex("ff2c0203ffff0000c0a800ff"));
        EXPECT_EQ(le16(bytes, 0x36), 4464u);
        EXPECT_EQ(le16(bytes, 0x38), 4464u);
        EXPECT_EQ(le32(bytes, 0x20), 70000u);
        EXPECT_EQ(le32(bytes, 0x18), 0xFFFFFFF9u);
    }
    // TCP_MODE "-1" fills all four bytes; this field and the fixed address below lie at different
    // offsets in the two blocks.
    EXPECT_EQ(le32(b, 0x684), 0xFFFFFFFFu);
    EXPECT_EQ(le32(k, 0x5C), 0xFFFFFFFFu);
    EXPECT_EQ(b.mid(0x680, 4), QByteArray::fromHex("fe100509"));
    EXPECT_EQ(k.mid(0x58, 4), QByteArray::fromHex("fe100509"));
}

TEST(GeneralParameters, ElementOrderAndWhatStandsBeforeTheRootDoNotMatter) {
    Configuration config;
    config.writeParGen(typicalParGen());
    // The image of the file as the writer made it serves as the reference for the edited file.
    const QByteArray expected = config.compile()->image(BankImage::Parameters);
    // The compiler finds General_Parameter by name, whatever precedes it, and its
    // elements by name, in any order.
    QByteArray text = TempWorkspace::readFile(config.parGenPath());
    // Takes the element from its place so that the next line can put it back as the last one. Both
    // replacements rely on the writer's exact text, with two spaces of indent and one element to a
    // line.
    text.replace("  <TCP_MODE>0</TCP_MODE>\n", "");
    text.replace("</General_Parameter>", "  <TCP_MODE>0</TCP_MODE>\n</General_Parameter>");
    // A declaration and a comment before the root are accepted here, while in var.xml or
    // Routing.xml either would make the table read as empty.
    text.prepend("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- edited by hand -->\n");
    TempWorkspace::writeFile(config.parGenPath(), text);
    // compile() builds a new compiler, so the edited file is really read again.
    EXPECT_EQ(config.compile()->image(BankImage::Parameters), expected);
}

} // namespace
