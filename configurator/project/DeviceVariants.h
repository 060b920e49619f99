#pragma once

// The device variants, one row each: where a variant keeps its firmware and its
// configuration, how its boot loader is told apart and answers, and the files meant
// for it. Everything that differs between variants is read from here, so that a new
// variant is a new row. (bootsim keeps a table of its own on purpose: a fault shared
// with this one would otherwise pass every test.)

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>

namespace device {

enum class Variant : std::uint8_t {
    A,
    K,
#ifdef LUMARO_TEST_VARIANT_Z
    Z, // test builds only: a third variant that exists nowhere but in its row
#endif
};

enum class Region : std::uint8_t { Firmware, Project };

// Device addresses of one region; `last` is the region's last byte.
struct AddressRange {
    std::uint32_t first;
    std::uint32_t last;
    constexpr std::uint64_t size() const { return std::uint64_t(last) - first + 1; }
};

struct VariantRow {
    Variant variant;
    char letter; // as users and the dump of a device name it
    AddressRange firmware;
    AddressRange project;
    // The protection word is the first four bytes of the block read here, first byte
    // most significant; the variant is the one whose address holds one of its words.
    std::uint32_t protectionAddress;
    std::span<const std::uint32_t> protectionWords;
    // Where "O.K." stands in the boot loader's acknowledgement.
    int ackOffset;
    // Where the firmware descriptor (start, end, byte sum) is written after the firmware;
    // none for a variant whose boot loader keeps no descriptor.
    std::optional<std::uint32_t> descriptorAddress;
    const char* firmwareFile; // in the MASTER folder
    // In the configuration's bin folder, as the updaters ask for it; file names there are
    // compared without regard to case.
    const char* bankFile;
    // The same file as the compiler writes it: the K image has always been "bank_k.bin".
    const char* compiledBankFile;

    constexpr const AddressRange& range(Region region) const {
        return region == Region::Firmware ? firmware : project;
    }
    constexpr bool accepts(std::uint32_t word) const {
        for (const std::uint32_t accepted : protectionWords)
            if (word == accepted)
                return true;
        return false;
    }
};

namespace rows {
inline constexpr std::uint32_t kWordsA[] = {0, 15, 86};
inline constexpr std::uint32_t kWordsK[] = {161};
#ifdef LUMARO_TEST_VARIANT_Z
inline constexpr std::uint32_t kWordsZ[] = {0x5A};
#endif
} // namespace rows

// In the order the updater reads the protection words. A row's position is its
// variant's value.
inline constexpr VariantRow kVariantRows[] = {
    {.variant = Variant::A,
     .letter = 'A',
     .firmware = {0x04000, 0x23FFF},
     .project = {0x24000, 0x3BFFF},
     .protectionAddress = 0x3F000,
     .protectionWords = rows::kWordsA,
     .ackOffset = 3,
     .descriptorAddress = std::nullopt,
     .firmwareFile = "sim94863_A.sim",
     .bankFile = "bank_A.bin",
     .compiledBankFile = "bank_A.bin"},
    {.variant = Variant::K,
     .letter = 'K',
     .firmware = {0x08000, 0x4FFFF},
     .project = {0x68000, 0x77FFF},
     .protectionAddress = 0x78000,
     .protectionWords = rows::kWordsK,
     .ackOffset = 0,
     .descriptorAddress = 0x78100,
     .firmwareFile = "sim94863_K.sim",
     .bankFile = "bank_K.bin",
     .compiledBankFile = "bank_k.bin"},
#ifdef LUMARO_TEST_VARIANT_Z
    {.variant = Variant::Z,
     .letter = 'Z',
     .firmware = {0x80000, 0x9FFFF},
     .project = {0xA0000, 0xAFFFF},
     .protectionAddress = 0xB0000,
     .protectionWords = rows::kWordsZ,
     .ackOffset = 1,
     .descriptorAddress = 0xB0100,
     .firmwareFile = "sim94863_Z.sim",
     .bankFile = "bank_Z.bin",
     .compiledBankFile = "bank_Z.bin"},
#endif
};

constexpr bool rowsInVariantOrder() {
    for (std::size_t i = 0; i < std::size(kVariantRows); ++i)
        if (static_cast<std::size_t>(kVariantRows[i].variant) != i)
            return false;
    return true;
}
static_assert(rowsInVariantOrder(), "a row's position must be its variant's value");

constexpr std::span<const VariantRow> variantRows() {
    return kVariantRows;
}

constexpr const VariantRow& variantRow(Variant variant) {
    return kVariantRows[static_cast<std::size_t>(variant)];
}

} // namespace device
