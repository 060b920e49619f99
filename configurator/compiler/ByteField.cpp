/*
 * Stores and reads little-endian fields of one to four bytes in a byte span, throwing
 * std::logic_error before touching a byte when a field does not fit.
 */
#include "configurator/compiler/ByteField.h"

#include <stdexcept>

namespace compiler {

namespace {
void checkBounds(std::size_t size, Field field) {
    if (field.width < 1 || field.width > 4 || field.offset + field.width > size)
        throw std::logic_error("device field outside its record");
}
} // namespace

void putField(std::span<std::uint8_t> bytes, Field field, std::uint32_t value) {
    checkBounds(bytes.size(), field);
    // Value 0x1234 in a field of width 2 puts 0x34 at the offset and 0x12 after it.
    for (std::size_t i = 0; i < field.width; ++i)
        bytes[field.offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t getField(std::span<const std::uint8_t> bytes, Field field) {
    checkBounds(bytes.size(), field);
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < field.width; ++i)
        value |= std::uint32_t(bytes[field.offset + i]) << (8 * i);
    return value;
}

} // namespace compiler
