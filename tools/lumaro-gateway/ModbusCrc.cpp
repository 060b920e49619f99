/*
 * Computes the checksum that ends an RTU frame, appends it to outgoing frames and checks it on
 * received ones, one table lookup per byte.
 */
#include "tools/lumaro-gateway/ModbusCrc.h"

#include <array>

namespace gateway {

namespace {

// Entry i is the CRC of the single byte i from a zero start, worked out bit by bit, lowest bit
// first; being constexpr, the table costs nothing at start-up.
constexpr std::array<std::uint16_t, 256> makeTable() {
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        std::uint16_t crc = static_cast<std::uint16_t>(i);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001)
                            : static_cast<std::uint16_t>(crc >> 1);
        table[i] = crc;
    }
    return table;
}

constexpr std::array<std::uint16_t, 256> kTable = makeTable();

} // namespace

std::uint16_t modbusCrc(const char* data, std::size_t size) {
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < size; ++i)
        crc = static_cast<std::uint16_t>((crc >> 8) ^
                                         kTable[(crc ^ static_cast<std::uint8_t>(data[i])) & 0xFF]);
    return crc;
}

// The low byte goes first: a CRC of 0xCDC5 is appended as C5 CD.
QByteArray withCrc(const QByteArray& frame) {
    const std::uint16_t crc = modbusCrc(frame.constData(), static_cast<std::size_t>(frame.size()));
    QByteArray out = frame;
    out.append(static_cast<char>(crc & 0xFF));
    out.append(static_cast<char>(crc >> 8));
    return out;
}

bool hasValidCrc(const char* frame, std::size_t size) {
    // Two CRC bytes need at least one byte before them; this also keeps size - 2 from wrapping
    // around.
    if (size < 3)
        return false;
    const std::uint16_t crc = modbusCrc(frame, size - 2);
    return static_cast<std::uint8_t>(frame[size - 2]) == (crc & 0xFF) &&
           static_cast<std::uint8_t>(frame[size - 1]) == (crc >> 8);
}

} // namespace gateway
