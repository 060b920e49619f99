// The variant rows: the facts of each device as its boot loader has them, and the rules
// every row must keep, so that a row added later cannot quietly break the others.
#include "configurator/project/DeviceVariants.h"

#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using device::Region;
using device::Variant;
using device::variantRow;

namespace {

TEST(DeviceVariants, RowsHoldEachVariantsMap) {
    // The expected numbers are written out here and not taken from the table, so a changed address
    // in a row fails the test. Both ends of a range belong to it: the firmware of A covers 0x04000
    // to 0x23FFF, which is 0x20000 bytes, and its project starts at the very next address,
    // 0x24000.
    struct Expected {
        Variant variant;
        char letter;
        std::uint32_t firmwareFirst, firmwareLast, projectFirst, projectLast, protection;
        std::vector<std::uint32_t> words;
        int ackOffset;
        // Stays empty for a variant without a descriptor, as with A.
        std::optional<std::uint32_t> descriptor;
        // These are compared exactly, upper and lower case included. For K the two bank names
        // differ in just that, bank_K.bin and bank_k.bin.
        const char *firmwareFile, *bankFile, *compiledBankFile;
    } const expected[] = {
        {Variant::A,
         'A',
         0x04000,
         0x23FFF,
         0x24000,
         0x3BFFF,
         0x3F000,
         {0, 15, 86},
         3,
         std::nullopt,
         "sim94863_A.sim",
         "bank_A.bin",
         "bank_A.bin"},
        {Variant::K,
         'K',
         0x08000,
         0x4FFFF,
         0x68000,
         0x77FFF,
         0x78000,
         {161},
         0,
         0x78100,
         "sim94863_K.sim",
         "bank_K.bin",
         "bank_k.bin"},
    };
    for (const Expected& e : expected) {
        const device::VariantRow& row = variantRow(e.variant);
        SCOPED_TRACE(row.letter);
        EXPECT_EQ(row.variant, e.variant);
        EXPECT_EQ(row.letter, e.letter);
        EXPECT_EQ(row.range(Region::Firmware).first, e.firmwareFirst);
        EXPECT_EQ(row.range(Region::Firmware).last, e.firmwareLast);
        EXPECT_EQ(row.range(Region::Project).first, e.projectFirst);
        EXPECT_EQ(row.range(Region::Project).last, e.projectLast);
        EXPECT_EQ(row.protectionAddress, e.protection);
        // Copying the words into a vector lets one check cover their number, order and values.
        EXPECT_EQ(std::vector<std::uint32_t>(row.protectionWords.begin(), row.protectionWords.end()),
                  e.words);
        EXPECT_EQ(row.ackOffset, e.ackOffset);
        EXPECT_EQ(row.descriptorAddress, e.descriptor);
        EXPECT_STREQ(row.firmwareFile, e.firmwareFile);
        EXPECT_STREQ(row.bankFile, e.bankFile);
        EXPECT_STREQ(row.compiledBankFile, e.compiledBankFile);
    }
}

// Both ranges include their last address, so sharing a single address counts as an overlap. For
// the firmware and project of A, 0x04000 <= 0x3BFFF holds but 0x24000 <= 0x23FFF does not, so they
// are apart. Each range must have its first address no higher than its last.
bool overlaps(std::uint32_t first, std::uint32_t last, std::uint32_t otherFirst, std::uint32_t otherLast) {
    return first <= otherLast && otherFirst <= last;
}

// What any row must keep: its regions apart, its protection word and descriptor outside
// both, files of its own that the updater finds (names are compared without regard to
// case) and addresses that fit a frame's six hex digits.
TEST(DeviceVariants, EveryRowKeepsTheRules) {
    const auto rows = device::variantRows();
    // With fewer than two rows the comparison of rows with each other would pass without checking
    // anything.
    ASSERT_GE(rows.size(), 2u);
    for (const device::VariantRow& row : rows) {
        SCOPED_TRACE(row.letter);
        const auto& fw = row.firmware;
        const auto& pr = row.project;
        // The order of the ends is checked first because overlaps relies on it.
        EXPECT_LE(fw.first, fw.last);
        EXPECT_LE(pr.first, pr.last);
        EXPECT_FALSE(overlaps(fw.first, fw.last, pr.first, pr.last));
        // For each address the 128 bytes starting there must be clear of both regions. A row
        // without a descriptor is given the address just after its project instead, which cannot
        // touch the project. For A that is 0x3C000, and 0x3C000 to 0x3C07F is clear of the
        // firmware too.
        for (const std::uint32_t address :
             {row.protectionAddress, row.descriptorAddress.value_or(pr.last + 1)}) {
            EXPECT_FALSE(overlaps(address, address + 127, fw.first, fw.last)) << std::hex << address;
            EXPECT_FALSE(overlaps(address, address + 127, pr.first, pr.last)) << std::hex << address;
        }
        // 0xFFFFFF is the largest number that six hex digits can show.
        EXPECT_LE(std::max({fw.last, pr.last, row.protectionAddress + 127}), 0xFFFFFFu);
        EXPECT_FALSE(row.protectionWords.empty());
        // The highest offset allowed is 251, so four bytes starting at it end at 254.
        EXPECT_TRUE(row.ackOffset >= 0 && row.ackOffset < 256 - 4);
        // Here the two names may differ in case, but in nothing else.
        EXPECT_EQ(QString::fromLatin1(row.bankFile)
                      .compare(QLatin1String(row.compiledBankFile), Qt::CaseInsensitive),
                  0);
        // Both loops run over the same storage, so comparing addresses is enough to leave out the
        // row itself. Each pair is met twice, once from either side.
        for (const device::VariantRow& other : rows) {
            if (&other == &row)
                continue;
            EXPECT_NE(other.letter, row.letter);
            EXPECT_NE(QString::fromLatin1(other.firmwareFile)
                          .compare(QLatin1String(row.firmwareFile), Qt::CaseInsensitive),
                      0);
            EXPECT_NE(
                QString::fromLatin1(other.bankFile).compare(QLatin1String(row.bankFile), Qt::CaseInsensitive),
                0);
        }
    }
}

} // namespace
