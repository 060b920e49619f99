#pragma once

// The boot loader's frames: ASCII upper-case hexadecimal, carriage return at the end of
// every frame the updater sends. Pure functions, so each rule is testable on its own.

#include <QByteArray>

#include <array>
#include <cstddef>
#include <cstdint>

namespace boot {

constexpr int kBlockSize = 128;

// Commands (the command field of a frame).
constexpr std::uint8_t kCmdWriteBlock = 0x02;
constexpr std::uint8_t kCmdReadBlock = 0x03;
constexpr std::uint8_t kCmdWriteDescriptor = 0x0B;

// Request frame: type(2) address(6) command(2) length(4) CR.
constexpr int kRequestFrameLength = 15;
constexpr int kHeaderLength = 14; // a request frame without its carriage return
constexpr int dataFrameLength(int n) {
    return 2 * n + 17;
}
constexpr int kLongestFrame = dataFrameLength(kBlockSize); // 273

// Acknowledgement: "O.K." at the variant's offset (its row's ackOffset); no more than
// this is read.
constexpr int kAckMaxRead = 256;
inline constexpr char kAckText[] = "O.K.";

// Block reply: 256 data digits and 2 check digits, no terminator; at most 321 read.
constexpr int kBlockReplyLength = 258;
constexpr int kBlockReplyMaxRead = 321;

// The 128 bytes of one block and how many of them the last reply carried.
struct BlockBuffer {
    std::array<std::uint8_t, kBlockSize> bytes{};
    int count = 0;
    void clear() {
        bytes.fill(0);
        count = 0;
    }
};

QByteArray encodeRequestFrame(std::uint8_t memType, std::uint32_t address, std::uint8_t command,
                              std::uint16_t length);

// Data frame for data[0..n): header with length n, the bytes, their XOR, CR.
QByteArray encodeDataFrame(std::uint8_t memType, std::uint32_t address, std::uint8_t command,
                           const std::uint8_t* data, int n);

std::uint8_t xorOf(const std::uint8_t* data, int n);

// True when "O.K." stands at `ackOffset` of the answer (other characters ignored).
bool isAcknowledged(const char* answer, std::size_t length, int ackOffset);

// Decodes a block reply into `block` (cleared first). Every character but the last two is
// scanned: '0'-'9' and 'A'-'F' are digits (pairs give bytes), anything else is skipped. The
// last two characters are the check byte (either case). Returns true when the check byte
// equals the XOR of the decoded bytes. A reply carrying more than 128 bytes of digits is
// judged bad: it cannot be the answer to a 128-byte request.
bool decodeBlockReply(const char* reply, std::size_t length, BlockBuffer& block);

} // namespace boot
