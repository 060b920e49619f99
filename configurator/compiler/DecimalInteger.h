#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace compiler {

// The compiler's reading of a number in a project file: an optional minus sign and
// decimal digits, nothing else (no blanks, no plus sign), within the signed 32-bit
// range. Anything else is not an integer.
std::optional<std::int32_t> parseDecimalInteger(const QString& text);

// Two's complement bits of a parsed value, for storing into an unsigned field
// (the field writer then keeps its low bits: -1 in an octet is 255).
constexpr std::uint32_t fieldBits(std::int32_t value) {
    return static_cast<std::uint32_t>(value);
}

} // namespace compiler
