#pragma once

#include "configurator/project/DecimalInteger.h"

#include <cstdint>

namespace compiler {

// Two's complement bits of a parsed value, for storing into an unsigned field
// (the field writer then keeps its low bits: -1 in an octet is 255).
constexpr std::uint32_t fieldBits(std::int32_t value) {
    return static_cast<std::uint32_t>(value);
}

} // namespace compiler
