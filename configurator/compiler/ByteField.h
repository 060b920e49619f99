#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace compiler {

// A field of a device record: where it lies and how many bytes it takes (1 to 4).
struct Field {
    std::size_t offset;
    std::size_t width;
};

// The one writer of device fields: the low `width` bytes of `value`, least
// significant first. Narrow fields keep the low bits of what they are given.
void putField(std::span<std::uint8_t> bytes, Field field, std::uint32_t value);

// Reads a field back (tests and derived fields).
std::uint32_t getField(std::span<const std::uint8_t> bytes, Field field);

// An IPv4 address as a 32-bit field value: written little-endian, its octets land
// in dotted order (first octet at the lowest offset).
constexpr std::uint32_t ipValue(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    return std::uint32_t(a) | std::uint32_t(b) << 8 | std::uint32_t(c) << 16 | std::uint32_t(d) << 24;
}

// Octet i (0 = first of the dotted form) of a 4-byte address field.
constexpr Field ipOctet(Field address, std::size_t i) {
    return Field{address.offset + i, 1};
}

} // namespace compiler
