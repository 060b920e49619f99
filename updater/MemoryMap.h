#pragma once

// The boot loader's memory facts that every variant shares: the protection word, the
// firmware descriptor, the block rule. What differs between variants is its row in
// configurator/project/DeviceVariants.h.

#include "configurator/project/DeviceVariants.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

namespace boot {

constexpr int kDescriptorSize = 12;
constexpr std::uint32_t kProtectionUnread = 0xFFFFFFFF;

// The protection word: the first four bytes of the block, first byte most significant.
std::uint32_t protectionWordOf(const std::uint8_t* firstFour);

// start, end and byte sum, each little-endian.
std::array<std::uint8_t, kDescriptorSize> encodeDescriptor(std::uint32_t start, std::uint32_t end,
                                                           std::uint32_t sum);

std::uint32_t byteSum(const QByteArray& bytes);

// Blocks handled for a file of `size` bytes: one even for an empty file.
constexpr std::uint64_t blockCount(std::uint64_t size) {
    return size == 0 ? 1 : (size + 127) / 128;
}

} // namespace boot
