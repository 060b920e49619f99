/*
 * Checks byte for byte how request and data frames are built, how acknowledgements and block
 * replies are read, and how descriptors, sums, protection words and block counts are worked out.
 * Expected text comes from literals or from hexOf, the tests' own hex writer. For replies, pattern
 * supplies the data and goodReply adds the check byte; the failure cases then change one thing in
 * a reply that would otherwise pass. The tests share no state and need no port, so they can run in
 * any order.
 */
#include "updater/BootProtocol.h"
#include "updater/MemoryMap.h"

#include <gtest/gtest.h>

#include <string>

using namespace boot;

namespace {

// Writes two upper-case digits per byte, high half first: 0x0B becomes "0B". The upper case
// matters, since the decoder skips lower-case digits in the data part.
std::string hexOf(const std::uint8_t* data, int n) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (int i = 0; i < n; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 0xF];
    }
    return out;
}

// Steps of 37, cut to a byte: seed 5 gives 5, 42, 79 and so on. As 37 is odd, the 128 values all
// differ, so a lost or swapped byte shows up.
std::array<std::uint8_t, 128> pattern(int seed) {
    std::array<std::uint8_t, 128> bytes{};
    for (int i = 0; i < 128; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 37 + seed);
    return bytes;
}

// Two digits, six for the address, two for the command, four for the length and a carriage return:
// 2 + 6 + 2 + 4 + 1 = 15.
TEST(BootFrames, RequestFrameIsFifteenCharacters) {
    EXPECT_EQ(encodeRequestFrame(0, 0x3F000, kCmdReadBlock, 128), QByteArray("0003F000030080\r"));
    EXPECT_EQ(encodeRequestFrame(0, 0x78000, kCmdReadBlock, 128), QByteArray("00078000030080\r"));
    // Each field has a different value here, so two fields in the wrong order cannot go unnoticed.
    EXPECT_EQ(encodeRequestFrame(0xAB, 0xFEDCBA, 0x0B, 0x1234), QByteArray("ABFEDCBA0B1234\r"));
    EXPECT_EQ(encodeRequestFrame(0, 0, 0, 0).size(), kRequestFrameLength);
}

// The head has the request frame's 14 digits, followed by the data, its XOR and the carriage
// return. For the twelve bytes, 80 ^ E8 ^ 83 ^ 12 ^ 34 ^ 56 ^ 78 = E3, and the count is written in
// hex as 000C.
TEST(BootFrames, DataFrameCarriesBytesAndTheirXor) {
    const std::uint8_t twelve[12] = {0x00, 0x80, 0, 0, 0xE8, 0x83, 0, 0, 0x12, 0x34, 0x56, 0x78};
    EXPECT_EQ(encodeDataFrame(0, 0x78100, kCmdWriteDescriptor, twelve, 12),
              QByteArray("000781000B000C"
                         "00800000E883000012345678"
                         "E3"
                         "\r"));
    const auto block = pattern(5);
    const QByteArray frame = encodeDataFrame(0, 0x04080, kCmdWriteBlock, block.data(), 128);
    // A full block gives the longest frame: 14 + 256 + 2 + 1 = 273 characters, which puts the
    // check digits at 14 + 256 = 270.
    ASSERT_EQ(frame.size(), kLongestFrame);
    EXPECT_EQ(frame.left(14), QByteArray("00004080020080"));
    EXPECT_EQ(frame.mid(14, 256).toStdString(), hexOf(block.data(), 128));
    const std::uint8_t x = xorOf(block.data(), 128);
    EXPECT_EQ(frame.mid(270, 2).toStdString(), hexOf(&x, 1));
    EXPECT_EQ(frame.back(), '\r');
}

constexpr auto kA = device::Variant::A;
constexpr auto kK = device::Variant::K;

struct AckCase {
    const char* answer;
    device::Variant variant;
    bool acknowledged;
};

class AckTest : public ::testing::TestWithParam<AckCase> {};

// The text must stand exactly at the variant's offset; it is not searched for. The cases fix that
// offset at 3 for A and at 0 for K, so "xyzO.K." passes for A and fails for K.
TEST_P(AckTest, LooksOnlyAtTheVariantsOffset) {
    const AckCase& c = GetParam();
    EXPECT_EQ(isAcknowledged(c.answer, std::strlen(c.answer), device::variantRow(c.variant).ackOffset),
              c.acknowledged)
        << c.answer;
}

// Besides the offset, these cover answers that are empty, one character short or in lower case,
// which fail, and extra characters after the text, which do no harm.
INSTANTIATE_TEST_SUITE_P(Answers, AckTest,
                         ::testing::Values(AckCase{"\r\n>O.K.\r", kA, true}, AckCase{"xyzO.K.", kA, true},
                                           AckCase{"O.K.", kA, false}, AckCase{"O.K.\r", kK, true},
                                           AckCase{"xyzO.K.", kK, false}, AckCase{"O.K", kK, false},
                                           AckCase{"xyzO.K", kA, false}, AckCase{"", kK, false},
                                           AckCase{"o.k.", kK, false},
                                           AckCase{"O.K.garbage after", kK, true}));

// 256 data digits and 2 check digits make 258 characters, with no carriage return at the end.
std::string goodReply(const std::array<std::uint8_t, 128>& bytes) {
    const std::uint8_t x = xorOf(bytes.data(), 128);
    return hexOf(bytes.data(), 128) + hexOf(&x, 1);
}

TEST(BlockReply, GoodReplyDecodesAllBytes) {
    const auto bytes = pattern(9);
    const std::string reply = goodReply(bytes);
    ASSERT_EQ(reply.size(), 258u);
    BlockBuffer block;
    EXPECT_TRUE(decodeBlockReply(reply.data(), reply.size(), block));
    EXPECT_EQ(block.count, 128);
    EXPECT_EQ(block.bytes, bytes);
}

// The check digits are read in either case, unlike the data digits. With one byte of 0xAB and the
// rest zero, the XOR is 0xAB itself.
TEST(BlockReply, CheckByteMayBeLowerCase) {
    std::array<std::uint8_t, 128> bytes{};
    bytes[0] = 0xAB; // XOR = 0xAB
    std::string reply = hexOf(bytes.data(), 128) + "ab";
    BlockBuffer block;
    EXPECT_TRUE(decodeBlockReply(reply.data(), reply.size(), block));
}

// The data is decoded before the check byte is judged, so a full buffer does not mean a good
// reply: the return value has to be looked at.
TEST(BlockReply, WrongCheckByteIsBadButKeepsTheBytes) {
    const auto bytes = pattern(3);
    std::string reply = goodReply(bytes);
    // Picks a digit that is sure to differ from the one already there.
    reply[257] = reply[257] == '0' ? '1' : '0';
    BlockBuffer block;
    EXPECT_FALSE(decodeBlockReply(reply.data(), reply.size(), block));
    EXPECT_EQ(block.count, 128);
    EXPECT_EQ(block.bytes, bytes);
}

// A true result does not promise 128 bytes: here 127 are decoded and their XOR still matches, so
// the count matters too.
TEST(BlockReply, LowerCaseDataDigitsAreSkipped) {
    // "ab" in the data part is no digit pair: the bytes after it shift by one.
    std::array<std::uint8_t, 128> bytes{};
    bytes[0] = 0xAB;
    bytes[1] = 0x01;
    std::string reply = hexOf(bytes.data(), 128);
    reply.replace(0, 2, "ab");
    const std::uint8_t x = 0x01;
    reply += hexOf(&x, 1);
    BlockBuffer block;
    EXPECT_TRUE(decodeBlockReply(reply.data(), reply.size(), block)); // XOR of what was decoded
    EXPECT_EQ(block.count, 127);
    EXPECT_EQ(block.bytes[0], 0x01);
}

// Nothing may follow the check digits, so a carriage return has to be taken off before decoding.
TEST(BlockReply, TrailingCharacterMakesItBad) {
    const std::string reply = goodReply(pattern(1)) + "\r";
    BlockBuffer block;
    EXPECT_FALSE(decodeBlockReply(reply.data(), reply.size(), block));
}

// All-zero data has the XOR 00, so a decoder that took a bad digit for 0 would wrongly accept
// these replies.
TEST(BlockReply, CheckDigitsThatAreNoHexAreBad) {
    std::array<std::uint8_t, 128> bytes{};
    for (const char* check : {"0G", "G0", "  ", "0\r"}) {
        const std::string reply = hexOf(bytes.data(), 128) + check;
        BlockBuffer block;
        EXPECT_FALSE(decodeBlockReply(reply.data(), reply.size(), block)) << check;
    }
}

// One zero byte too many leaves the XOR at 00, so the length alone makes this reply bad. The count
// stops at 128, the size of the buffer.
TEST(BlockReply, MoreThan128BytesIsBad) {
    std::array<std::uint8_t, 128> zeros{};
    const std::string reply = hexOf(zeros.data(), 128) + "0000" + "00";
    BlockBuffer block;
    EXPECT_FALSE(decodeBlockReply(reply.data(), reply.size(), block));
    EXPECT_EQ(block.count, 128);
}

// Start, end and sum are stored as 32-bit words, lowest byte first. The start is 0x8000 and the
// end, one past the last byte, is 0x8000 + 1000 = 0x83E8, stored as E8 83 00 00.
TEST(MemoryMap, DescriptorOfAThousandByteFirmwareOnK) {
    QByteArray file(1000, '\0');
    for (int i = 0; i < file.size(); ++i)
        file[i] = static_cast<char>(0xF0 + i % 16);
    const std::uint32_t sum = byteSum(file);
    // 240000 + 7440 + 28 = 247468.
    EXPECT_EQ(sum, 1000u * 0xF0 + (62 * 120) +
                       (0 + 1 + 2 + 3 + 4 + 5 + 6 + 7)); // 62 whole runs of 0..15, then 0..7
    const std::uint32_t start = device::variantRow(device::Variant::K).firmware.first;
    const auto d = encodeDescriptor(start, start + 1000, sum);
    const std::array<std::uint8_t, 12> expected = {0x00,
                                                   0x80,
                                                   0x00,
                                                   0x00,
                                                   0xE8,
                                                   0x83,
                                                   0x00,
                                                   0x00,
                                                   static_cast<std::uint8_t>(sum),
                                                   static_cast<std::uint8_t>(sum >> 8),
                                                   static_cast<std::uint8_t>(sum >> 16),
                                                   static_cast<std::uint8_t>(sum >> 24)};
    EXPECT_EQ(d, expected);
}

// Bytes count as 0 to 255: taken as signed, three of 0xFF would give -3 and not 765.
TEST(MemoryMap, ByteSumWrapsModulo2To32) {
    // 2^32 / 255 is not whole; a file of 0xFF bytes wraps once it holds more than 16843009.
    EXPECT_EQ(byteSum(QByteArray(3, '\xFF')), 765u);
    EXPECT_EQ(byteSum(QByteArray()), 0u);
}

// Protection words are read highest byte first, the reverse of the descriptor's order: {0, 0, 0,
// 15} is 15, while {15, 0, 0, 0} is 0x0F000000.
TEST(MemoryMap, ProtectionWordsDecideTheVariant) {
    const std::uint8_t a15[4] = {0, 0, 0, 15};
    const std::uint8_t k161[4] = {0, 0, 0, 161};
    const std::uint8_t msb[4] = {15, 0, 0, 0};
    EXPECT_EQ(protectionWordOf(a15), 15u);
    EXPECT_EQ(protectionWordOf(k161), 161u);
    EXPECT_EQ(protectionWordOf(msb), 0x0F000000u);
    const device::VariantRow& a = device::variantRow(device::Variant::A);
    const device::VariantRow& k = device::variantRow(device::Variant::K);
    for (std::uint32_t w : {0u, 15u, 86u})
        EXPECT_TRUE(a.accepts(w));
    // The unread marker is refused by both variants, so a failed read cannot pass for either of
    // them.
    for (std::uint32_t w : {1u, 161u, 0x0F000000u, kProtectionUnread})
        EXPECT_FALSE(a.accepts(w));
    EXPECT_TRUE(k.accepts(161));
    // 0xA1000000 is 161 with its bytes reversed; accepting it would hide a mix-up in the byte
    // order.
    for (std::uint32_t w : {0u, 15u, 86u, 0xA1000000u, kProtectionUnread})
        EXPECT_FALSE(k.accepts(w));
}

TEST(MemoryMap, RegionsAndBlockCounts) {
    using device::Region;
    using device::Variant;
    EXPECT_EQ(device::variantRow(Variant::A).range(Region::Firmware).size(), 128u * 1024);
    EXPECT_EQ(device::variantRow(Variant::A).range(Region::Project).size(), 96u * 1024);
    EXPECT_EQ(device::variantRow(Variant::K).range(Region::Firmware).size(), 288u * 1024);
    EXPECT_EQ(device::variantRow(Variant::K).range(Region::Project).size(), 64u * 1024);
    // Blocks hold 128 bytes and a partial one counts in full: 300 bytes need 3 and 1000 need 8.
    // Even an empty range counts as one block.
    EXPECT_EQ(blockCount(0), 1u);
    EXPECT_EQ(blockCount(1), 1u);
    EXPECT_EQ(blockCount(256), 2u);
    EXPECT_EQ(blockCount(300), 3u);
    EXPECT_EQ(blockCount(1000), 8u);
}

} // namespace
