#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace project {

// A number as our project files and dialogs read it: an optional minus sign and
// decimal digits, nothing else (no blanks, no plus sign), within the signed
// 32-bit range. Anything else is not an integer.
std::optional<std::int32_t> parseDecimalInteger(const QString& text);

// The same, with a text that is no integer counting as -1, so it fails every
// range check that expects a non-negative value.
inline int integerOrMinusOne(const QString& text) { return parseDecimalInteger(text).value_or(-1); }

} // namespace project
