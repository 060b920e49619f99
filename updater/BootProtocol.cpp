/*
 * Builds the frames sent to the boot loader and judges the answers that come back. Both encoders
 * start from the same 14-digit header; a request closes it with a carriage return, while a data
 * frame first adds the bytes and their XOR. For the replies, one function looks for the
 * acknowledgement text and the other fills the caller's BlockBuffer and compares the check byte.
 */
#include "updater/BootProtocol.h"

#include <cstring>

namespace boot {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

void appendHex(QByteArray& out, std::uint32_t value, int digits) {
    // Highest digit first, padded with zeros: 0x80 in 4 digits takes the shifts 12, 8, 4 and 0 and
    // gives "0080". Bits above the asked digits are dropped.
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out.append(kHexDigits[(value >> shift) & 0xF]);
}

// Data digits of a block reply: upper case only.
int upperHexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The check byte may be written in either case.
int anyHexValue(char c) {
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return upperHexValue(c);
}

QByteArray header(std::uint8_t memType, std::uint32_t address, std::uint8_t command, std::uint16_t length) {
    QByteArray out;
    out.reserve(kLongestFrame);
    appendHex(out, memType, 2);
    appendHex(out, address, 6);
    appendHex(out, command, 2);
    appendHex(out, length, 4);
    return out;
}

} // namespace

QByteArray encodeRequestFrame(std::uint8_t memType, std::uint32_t address, std::uint8_t command,
                              std::uint16_t length) {
    QByteArray out = header(memType, address, command, length);
    out.append('\r');
    return out;
}

std::uint8_t xorOf(const std::uint8_t* data, int n) {
    std::uint8_t x = 0;
    for (int i = 0; i < n; ++i)
        x ^= data[i];
    return x;
}

QByteArray encodeDataFrame(std::uint8_t memType, std::uint32_t address, std::uint8_t command,
                           const std::uint8_t* data, int n) {
    QByteArray out = header(memType, address, command, static_cast<std::uint16_t>(n));
    for (int i = 0; i < n; ++i)
        appendHex(out, data[i], 2);
    // The check covers the data bytes alone, not the header: 01 and 02 give 03.
    appendHex(out, xorOf(data, n), 2);
    out.append('\r');
    return out;
}

bool isAcknowledged(const char* answer, std::size_t length, int ackOffset) {
    const std::size_t offset = static_cast<std::size_t>(ackOffset);
    const std::size_t textLength = std::strlen(kAckText);
    // The length is tested first, so memcmp stays inside the answer: at offset 2 at least 6
    // characters are needed.
    return length >= offset + textLength && std::memcmp(answer + offset, kAckText, textLength) == 0;
}

bool decodeBlockReply(const char* reply, std::size_t length, BlockBuffer& block) {
    block.clear();
    if (length < 2)
        return false;
    std::uint8_t runningXor = 0;
    // -1 means that the next digit opens a new pair. Skipped characters leave it alone, so a pair
    // may be split by them.
    int high = -1;
    bool overflow = false;
    // Written as i + 2 to keep the check digits out of the data: of 258 characters, 0 to 255 are
    // scanned, which makes 128 bytes.
    for (std::size_t i = 0; i + 2 < length; ++i) {
        const int digit = upperHexValue(reply[i]);
        if (digit < 0)
            continue;
        if (high < 0) {
            high = digit;
            continue;
        }
        const auto byte = static_cast<std::uint8_t>((high << 4) | digit);
        high = -1;
        if (block.count < kBlockSize) {
            block.bytes[static_cast<std::size_t>(block.count++)] = byte;
            runningXor ^= byte;
        } else {
            // The surplus byte is neither stored nor summed; the flag alone makes the reply bad.
            overflow = true;
        }
    }
    const int checkHigh = anyHexValue(reply[length - 2]);
    const int checkLow = anyHexValue(reply[length - 1]);
    if (checkHigh < 0 || checkLow < 0 || overflow)
        return false;
    return static_cast<std::uint8_t>((checkHigh << 4) | checkLow) == runningXor;
}

} // namespace boot
