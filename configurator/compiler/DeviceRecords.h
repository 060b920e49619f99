#pragma once

#include "configurator/compiler/ByteField.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace compiler {

// One row of a record layout: `count` fields of `width` bytes from `offset`, each
// starting with `initial`. Reserved rows start (and stay) at 0.
struct LayoutRow {
    std::size_t offset;
    std::size_t width;
    std::size_t count;
    std::uint32_t initial;
};

inline constexpr std::size_t kBlockSize = 2048;
inline constexpr std::size_t kChecksumOffset = 2044;
inline constexpr std::size_t kKHeaderSize = 104;
inline constexpr std::size_t kEntrySize = 16;
inline constexpr std::size_t kTranslateEntries = 1400;
inline constexpr std::size_t kRoutingEntries = 247;

// Where the tables of the K image lie in the device.
inline constexpr std::uint32_t kKTableAddress = 0x68800;
// Where the translate entries lie in the device, per memory layout.
inline constexpr std::uint32_t kStandardTableAddress = 0x80000;
inline constexpr std::uint32_t kEsp32TableAddress = 0x310000;
// Stored at parameter 0x034 / K header 0x34 by every compile; also the updater's application port.
inline constexpr std::uint32_t kApplicationPort = 2007;

// Option bits shared by the parameter block and the K header.
enum OptionBit : std::uint32_t {
    OptionRs232 = 1,
    OptionNoDisconnect = 2,
    OptionBroadcast = 4,
    OptionNoException = 8,
};

// The 2048-byte parameter memory image of the converter.
namespace param {
inline constexpr Field SlaveAddress{0x018, 4};
inline constexpr Field TimeOut{0x020, 4};
inline constexpr Field IpAddress{0x028, 4};
inline constexpr Field SubnetMask{0x02C, 4};
inline constexpr Field Gateway{0x030, 4};
inline constexpr Field ApplicationPort{0x034, 2};
inline constexpr Field TcpPort{0x036, 2};
inline constexpr Field TcpPortAgain{0x038, 2};
inline constexpr Field TranslateCount{0x048, 4};
inline constexpr Field TranslateAddress{0x04C, 4};
inline constexpr Field Baud{0x19C, 4};
inline constexpr Field BaudAgain{0x1A0, 4};
inline constexpr Field Parity{0x1AB, 1};
inline constexpr Field ParityAgain{0x1AC, 1};
inline constexpr Field StopBits{0x1B1, 1};
inline constexpr Field StopBitsAgain{0x1B2, 1};
inline constexpr Field Rs232{0x5F0, 4};
inline constexpr Field RoutingCount{0x678, 4};
inline constexpr Field RoutingAddress{0x67C, 4};
inline constexpr Field FixedIp{0x680, 4};
inline constexpr Field OperationMode{0x684, 4};
inline constexpr Field BroadcastCount{0x688, 4};
inline constexpr Field BroadcastAddress{0x68C, 4};
inline constexpr Field RoutingRowsRead{0x690, 4};
inline constexpr Field Options{0x694, 4};
inline constexpr Field Checksum{0x7FC, 4};
} // namespace param

// The 104 bytes that open the K image.
namespace kheader {
inline constexpr Field Baud{0x0C, 4};
inline constexpr Field Parity{0x12, 2};
inline constexpr Field StopBits{0x14, 4};
inline constexpr Field SlaveAddress{0x18, 4};
inline constexpr Field TimeOut{0x20, 4};
inline constexpr Field IpAddress{0x28, 4};
inline constexpr Field SubnetMask{0x2C, 4};
inline constexpr Field Gateway{0x30, 4};
inline constexpr Field ApplicationPort{0x34, 2};
inline constexpr Field TcpPort{0x36, 2};
inline constexpr Field TcpPortAgain{0x38, 2};
inline constexpr Field Options{0x3A, 2};
inline constexpr Field BaudAgain{0x3C, 4};
inline constexpr Field ParityAgain{0x42, 2};
inline constexpr Field StopBitsAgain{0x44, 4};
inline constexpr Field TranslateCount{0x48, 4};
inline constexpr Field TranslateAddress{0x4C, 4};
inline constexpr Field RoutingCount{0x50, 4};
inline constexpr Field RoutingAddress{0x54, 4};
inline constexpr Field FixedIp{0x58, 4};
inline constexpr Field OperationMode{0x5C, 4};
inline constexpr Field BroadcastCount{0x60, 4};
inline constexpr Field BroadcastAddress{0x64, 4};
} // namespace kheader

// A translate entry (16 bytes): one var.xml row.
namespace translate {
inline constexpr Field RtuAddress{0, 2};
inline constexpr Field DataType{2, 1};
inline constexpr Field IpAddress{4, 4};
inline constexpr Field TcpAddress{8, 2};
inline constexpr Field Points{10, 1};
} // namespace translate

// A routing entry (16 bytes): one Routing.xml row.
namespace routing {
inline constexpr Field RtuSa{0, 1};
inline constexpr Field SocketNumber{1, 1};
inline constexpr Field SocketErrors{2, 2};
inline constexpr Field IpAddress{4, 4};
inline constexpr Field TcpSa{8, 1};
inline constexpr Field Flags{9, 1};
inline constexpr std::uint32_t FlagUdp = 1;
inline constexpr std::uint32_t FlagBroadcast = 2;
} // namespace routing

// Every field of the parameter block and of the K header, in offset order.
std::span<const LayoutRow> parameterBlockLayout();
std::span<const LayoutRow> kHeaderLayout();

using ParameterBlock = std::array<std::uint8_t, kBlockSize>;
using KHeader = std::array<std::uint8_t, kKHeaderSize>;
using Entry = std::array<std::uint8_t, kEntrySize>;

// Sets every field of a record to its initial value from its layout.
void applyLayout(std::span<std::uint8_t> record, std::span<const LayoutRow> layout);

// Sum of bytes 0..2043 of a 2048-byte block, each as an unsigned byte.
std::uint32_t blockChecksum(std::span<const std::uint8_t, kBlockSize> block);

// Stores the checksum into bytes 2044..2047 of the block.
void sealBlock(std::span<std::uint8_t, kBlockSize> block);

} // namespace compiler
