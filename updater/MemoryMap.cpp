/*
 * Converts between integers and the device's byte orders, most significant byte first for the
 * protection word and least significant first for the descriptor, using shifts so the host's own
 * order never matters.
 */
#include "updater/MemoryMap.h"

namespace boot {

std::uint32_t protectionWordOf(const std::uint8_t* firstFour) {
    return (std::uint32_t(firstFour[0]) << 24) | (std::uint32_t(firstFour[1]) << 16) |
           (std::uint32_t(firstFour[2]) << 8) | std::uint32_t(firstFour[3]);
}

namespace {
void putLittleEndian32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}
} // namespace

std::array<std::uint8_t, kDescriptorSize> encodeDescriptor(std::uint32_t start, std::uint32_t end,
                                                           std::uint32_t sum) {
    // offset, value: the layout of the descriptor
    std::array<std::uint8_t, kDescriptorSize> out{};
    putLittleEndian32(out.data() + 0, start);
    putLittleEndian32(out.data() + 4, end);
    putLittleEndian32(out.data() + 8, sum);
    return out;
}

std::uint32_t byteSum(const QByteArray& bytes) {
    std::uint32_t sum = 0;
    // Where char is signed, the cast makes 0xFF add 255 instead of -1; the sum wraps modulo 2^32.
    for (const char c : bytes)
        sum += static_cast<std::uint8_t>(c);
    return sum;
}

} // namespace boot
