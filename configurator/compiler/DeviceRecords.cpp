#include "configurator/compiler/DeviceRecords.h"

#include <algorithm>

namespace compiler {

namespace {

constexpr std::uint32_t kDefaultIp = ipValue(192, 168, 2, 205);
constexpr std::uint32_t kMask24 = ipValue(255, 255, 255, 0);
constexpr std::uint32_t kNoGateway = ipValue(255, 255, 255, 255);

// offset, width, count, initial value; rows without a note are reserved.
// clang-format off
constexpr LayoutRow kParameterLayout[] = {
    {0x000, 4,   1, 125000},              // fixed
    {0x004, 4,   1, 125000},              // fixed
    {0x008, 2,   2, 0},
    {0x00C, 4,   1, 9600},                // fixed
    {0x010, 2,   1, 8},                   // fixed
    {0x012, 2,   1, 0},
    {0x014, 4,   1, 0},
    {0x018, 4,   1, 0},                   // converter slave address (ADDRESS_RTU)
    {0x01C, 4,   1, 0},
    {0x020, 4,   1, 0},                   // Modbus TCP time-out in ms (TIME_OUT)
    {0x024, 4,   1, 0},
    {0x028, 4,   1, kDefaultIp},          // converter IP address
    {0x02C, 4,   1, kMask24},             // subnet mask
    {0x030, 4,   1, kNoGateway},          // gateway
    {0x034, 2,   1, 10000},               // set to the application port by every compile
    {0x036, 2,   1, 10001},               // Modbus TCP port
    {0x038, 2,   1, 10001},               // Modbus TCP port again
    {0x03A, 2,   1, 0},
    {0x03C, 1,   4, 0},
    {0x040, 4,   2, 0},
    {0x048, 4,   1, 0},                   // number of translate entries
    {0x04C, 4,   1, 0},                   // device address of the first translate entry
    {0x050, 1,  16, 0},
    {0x060, 1,   4, 0},
    {0x064, 1,   4, 0},
    {0x068, 2,   2, 0},
    {0x06C, 4,   5, 0},
    {0x080, 1,   4, 0},
    {0x084, 4,  31, 0},
    {0x100, 1,   4, 0},
    {0x104, 4,   2, 0},
    {0x10C, 2,   2, 0},
    {0x110, 4,   1, 0},
    {0x114, 4,   6, 0},
    {0x12C, 4,  22, 0},
    {0x184, 1,  12, 0},
    {0x190, 4,   3, 0},
    {0x19C, 4,   1, 0},                   // baud rate
    {0x1A0, 4,   1, 0},                   // baud rate again
    {0x1A4, 4,   1, 0},
    {0x1A8, 1,   3, 0},
    {0x1AB, 1,   1, 0},                   // parity code
    {0x1AC, 1,   1, 0},                   // parity code again
    {0x1AD, 1,   4, 0},
    {0x1B1, 1,   1, 0},                   // stop-bits code
    {0x1B2, 1,   1, 0},                   // stop-bits code again
    {0x1B3, 1,   1, 0},
    {0x1B4, 1,   8, 8},                   // fixed
    {0x1BC, 4,   4, 0},
    {0x1CC, 2,  10, 0},
    {0x1E0, 4,   3, 0},
    {0x1EC, 1,  32, 0},
    {0x20C, 4,   2, 0},
    {0x214, 1, 512, 0},
    {0x414, 4,   8, 0},
    {0x434, 4,   2, 0},
    {0x43C, 1,  12, 0},
    {0x448, 4,  12, 0},
    {0x478, 2,   2, 0},
    {0x47C, 1,  32, 0},
    {0x49C, 1,  64, 0},
    {0x4DC, 4,   3, 0},
    {0x4E8, 2,   1, 0},
    {0x4EA, 1,   2, 0},
    {0x4EC, 4,   3, 0},
    {0x4F8, 1,   4, 0},
    {0x4FC, 1,  24, 0},
    {0x514, 1,  32, 0},
    {0x534, 1,   2, 0},
    {0x536, 2,   1, 0},
    {0x538, 1,   4, 0},
    {0x53C, 1,   4, 0},
    {0x540, 4,   3, 0},
    {0x54C, 1,   2, 0},
    {0x54E, 2,   1, 0},
    {0x550, 1,   2, 0},
    {0x552, 2,   1, 0},
    {0x554, 4,   4, 0},
    {0x564, 4,  10, 0},
    {0x58C, 1,   4, 0},
    {0x590, 4,   1, 0},
    {0x594, 2,   4, 0},
    {0x59C, 4,   5, 0},
    {0x5B0, 1,  20, 0},
    {0x5C4, 1,  16, 0},
    {0x5D4, 1,  16, 0},
    {0x5E4, 4,   3, 0},
    {0x5F0, 4,   1, 0},                   // 1 when RS232 is selected
    {0x5F4, 4,  20, 0},
    {0x644, 1,  16, 0},
    {0x654, 4,   6, 0},
    {0x66C, 1,   8, 0},
    {0x674, 4,   1, 0},
    {0x678, 4,   1, 0},                   // number of routing entries
    {0x67C, 4,   1, 0},                   // device address of the first routing entry
    {0x680, 4,   1, 0},                   // fixed IP address of operation mode 1
    {0x684, 4,   1, 0},                   // operation mode
    {0x688, 4,   1, 0},                   // number of broadcast routing entries
    {0x68C, 4,   1, 0},                   // device address of the first broadcast routing entry
    {0x690, 4,   1, 0},                   // rows read from Routing.xml
    {0x694, 4,   1, 0},                   // option bits
    {0x698, 4,  22, 0},
    {0x6F0, 4,   3, 0},
    {0x6FC, 1,   1, 0},
    {0x6FD, 1,   3, 0},
    {0x700, 4,   4, 0},
    {0x710, 1,  20, 0},
    {0x724, 1,   8, 0},
    {0x72C, 1,   8, 0},
    {0x734, 4,   3, 0},
    {0x740, 1,  16, 0},
    {0x750, 1,  16, 0},
    {0x760, 4,   6, 0},
    {0x778, 1, 128, 0},
    {0x7F8, 4,   1, 0},
    {0x7FC, 4,   1, 0},                   // checksum, set when the block is sealed
};
// clang-format on

// clang-format off
constexpr LayoutRow kKHeaderLayout[] = {
    {0x00, 4, 1, 125000},
    {0x04, 4, 1, 0},
    {0x08, 4, 1, 0},
    {0x0C, 4, 1, 9600},                       // baud rate
    {0x10, 2, 1, 8},
    {0x12, 2, 1, 0},                          // parity code
    {0x14, 4, 1, 0},                          // stop-bits code
    {0x18, 4, 1, 1},                          // converter slave address
    {0x1C, 4, 1, 0},
    {0x20, 4, 1, 1000},                       // Modbus TCP time-out
    {0x24, 4, 1, 0},
    {0x28, 4, 1, ipValue(192, 168, 0, 10)},   // converter IP address
    {0x2C, 4, 1, kMask24},                    // subnet mask
    {0x30, 4, 1, kNoGateway},                 // gateway
    {0x34, 2, 1, 10000},                      // set to the application port by every compile
    {0x36, 2, 1, 502},                        // Modbus TCP port
    {0x38, 2, 1, 502},                        // Modbus TCP port again
    {0x3A, 2, 1, 0},                          // option bits
    {0x3C, 4, 1, 9600},                       // baud rate again
    {0x40, 2, 1, 8},
    {0x42, 2, 1, 0},                          // parity code again
    {0x44, 4, 1, 0},                          // stop-bits code again
    {0x48, 4, 1, 0},                          // number of translate entries
    {0x4C, 4, 1, kKTableAddress},
    {0x50, 4, 1, 0},                          // number of routing entries
    {0x54, 4, 1, kKTableAddress},
    {0x58, 4, 1, ipValue(192, 168, 0, 11)},   // fixed IP address of operation mode 1
    {0x5C, 4, 1, 0},                          // operation mode
    {0x60, 4, 1, 0},                          // number of broadcast routing entries
    {0x64, 4, 1, kKTableAddress},
};
// clang-format on

} // namespace

std::span<const LayoutRow> parameterBlockLayout() {
    return kParameterLayout;
}
std::span<const LayoutRow> kHeaderLayout() {
    return kKHeaderLayout;
}

void applyLayout(std::span<std::uint8_t> record, std::span<const LayoutRow> layout) {
    std::fill(record.begin(), record.end(), std::uint8_t(0));
    for (const LayoutRow& row : layout) {
        for (std::size_t i = 0; i < row.count; ++i)
            putField(record, Field{row.offset + i * row.width, row.width}, row.initial);
    }
}

std::uint32_t blockChecksum(std::span<const std::uint8_t, kBlockSize> block) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < kChecksumOffset; ++i)
        sum += block[i];
    return sum;
}

void sealBlock(std::span<std::uint8_t, kBlockSize> block) {
    putField(block, Field{kChecksumOffset, 4}, blockChecksum(block));
}

} // namespace compiler
