#pragma once

// Where things lie in the two device variants, how they are told apart, and the
// firmware descriptor that variant K keeps beside its firmware.

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

namespace boot {

enum Variant : int { VariantA = 0, VariantK = 1 };
enum RegionKind : int { FirmwareRegion = 0, ProjectRegion = 1 };

struct Region {
    std::uint32_t first; // first byte
    std::uint32_t last;  // last byte
    std::uint64_t size() const { return std::uint64_t(last) - first + 1; }
};

struct VariantMap {
    Region firmware;
    Region project;
    std::uint32_t protectionAddress;
    const char* firmwareFile; // in the MASTER folder
    const char* bankFile;     // in the configuration's bin folder
};

inline constexpr std::array<VariantMap, 2> kVariantMaps = {{
    {{0x04000, 0x23FFF}, {0x24000, 0x3BFFF}, 0x3F000, "sim94863_A.sim", "bank_A.bin"},
    {{0x08000, 0x4FFFF}, {0x68000, 0x77FFF}, 0x78000, "sim94863_K.sim", "bank_K.bin"},
}};

constexpr std::uint32_t kDescriptorAddress = 0x78100; // variant K only
constexpr int kDescriptorSize = 12;
constexpr std::uint32_t kProtectionUnread = 0xFFFFFFFF;

inline const VariantMap& variantMap(int variant) {
    return kVariantMaps[variant == VariantA ? 0 : 1];
}
inline const Region& region(int kind, int variant) {
    return kind == FirmwareRegion ? variantMap(variant).firmware : variantMap(variant).project;
}

// Words accepted at 0x3F000 (variant A) and at 0x78000 (variant K).
bool acceptedForA(std::uint32_t word);
bool acceptedForK(std::uint32_t word);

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
