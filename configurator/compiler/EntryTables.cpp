/*
 * Fills the 16-byte translate and routing entries from the rows of the two project tables and
 * stores their counts and addresses in the parameter block and the K header. The entries form one
 * run: translate, then routing, then broadcast routing, so each group's address is the table base
 * plus 16 bytes for every entry before it. The two records describe the same run from different
 * base addresses. The broadcast pass tests options(), so the option bits have to be in place
 * before loadTables runs.
 */
#include "configurator/compiler/ConfigurationCompiler.h"
#include "configurator/compiler/ProjectValues.h"
#include "configurator/project/ElementNames.h"

namespace compiler {

namespace {

// The attribute that fills each field of an entry.
struct AttributeField {
    const char* attribute;
    Field field;
};

namespace vartable = project::vartable;
namespace routingtable = project::routingtable;

// The order of these rows is free, since no two of the fields share a byte.
constexpr AttributeField kTranslateFields[] = {
    {vartable::kDataType, translate::DataType},
    {vartable::kRtuAddress, translate::RtuAddress},
    {vartable::kDeviceIp[0], ipOctet(translate::IpAddress, 0)},
    {vartable::kDeviceIp[1], ipOctet(translate::IpAddress, 1)},
    {vartable::kDeviceIp[2], ipOctet(translate::IpAddress, 2)},
    {vartable::kDeviceIp[3], ipOctet(translate::IpAddress, 3)},
    {vartable::kTcpAddress, translate::TcpAddress},
    {vartable::kPoints, translate::Points},
};

// The fields a routing row and a broadcast routing row share.
constexpr AttributeField kRoutingFields[] = {
    {routingtable::kIp[0], ipOctet(routing::IpAddress, 0)},
    {routingtable::kIp[1], ipOctet(routing::IpAddress, 1)},
    {routingtable::kIp[2], ipOctet(routing::IpAddress, 2)},
    {routingtable::kIp[3], ipOctet(routing::IpAddress, 3)},
    {routingtable::kSlaveIdTcp, routing::TcpSa},
};

// Writes only the listed fields. The other bytes of the entry keep what they held, and the decoder
// accepts only zeros there.
void fillFields(Entry& entry, const RowValues& row, std::span<const AttributeField> fields) {
    for (const AttributeField& f : fields)
        putField(entry, f.field, row.number(f.attribute));
}

// An absent attribute compares unequal, so it counts as no. The match is exact: a lower-case "y"
// is no as well.
bool isY(const std::optional<QString>& text) {
    return text == QLatin1String("Y");
}

std::uint32_t routingFlags(const RowValues& row) {
    std::uint32_t flags = 0;
    if (isY(row.text(routingtable::kUdp)))
        flags |= routing::FlagUdp;
    if (isY(row.text(routingtable::kBroadcast)))
        flags |= routing::FlagBroadcast;
    return flags;
}

// Low 8 bits: 0 marks a broadcast row.
std::uint32_t slaveAddress(const RowValues& row) {
    // A value of 256 also gives 0 and so makes a broadcast row, while 257 gives 1.
    return row.number(routingtable::kSlaveId) & 0xFF;
}

} // namespace

void ConfigurationCompiler::loadTables(bool esp32) {
    const std::uint32_t base = esp32 ? kEsp32TableAddress : kStandardTableAddress;

    m_n = 0;
    putField(m_kHeader, kheader::TranslateAddress, kKTableAddress);
    putField(m_parameters, param::TranslateAddress, base);
    const TableSource& var = m_sources.var();
    // m_n is the index of the next free entry, the row number handed to RowValues and, after the
    // loop, the count.
    for (const project::TableRow& row : var.rows) {
        fillFields(m_translate[m_n], RowValues(row, project::varFormat(), m_n, m_sources.paths().var),
                   kTranslateFields);
        ++m_n;
    }
    putBoth(param::TranslateCount, kheader::TranslateCount, static_cast<std::uint32_t>(m_n));
    const auto translateBytes = static_cast<std::uint32_t>(kEntrySize * m_n);
    // With 3 translate entries the offset is 48, so routing starts at 0x68830 in the K header and
    // at 0x80030 in a standard parameter block.
    putField(m_kHeader, kheader::RoutingAddress, kKTableAddress + translateBytes);
    putField(m_parameters, param::RoutingAddress, base + translateBytes);

    m_r = 0;
    std::uint32_t reservedSockets = 0;
    const TableSource& routingTable = m_sources.routing();
    const QString& routingPath = m_sources.paths().routing;
    if (routingTable.exists) {
        // This counts the rows of the table, including those with slave address 0 that get no
        // entry while broadcast is off. The K header has no such field.
        putField(m_parameters, param::RoutingRowsRead, static_cast<std::uint32_t>(routingTable.rows.size()));
        for (std::size_t i = 0; i < routingTable.rows.size(); ++i) {
            const RowValues row(routingTable.rows[i], project::routingFormat(), i, routingPath);
            const std::uint32_t rtuSa = slaveAddress(row);
            // A skipped row takes no entry, so m_r can fall behind i. RowValues gets i, the
            // position in the table.
            if (rtuSa == 0)
                continue;
            Entry& entry = m_routing[m_r];
            putField(entry, routing::RtuSa, rtuSa);
            fillFields(entry, row, kRoutingFields);
            // Numbers follow row order and 0 means no reserved socket: rows with Y, N, Y get 1, 0,
            // 2.
            std::uint32_t socket = 0;
            if (isY(row.text(routingtable::kReservedSocket)))
                socket = ++reservedSockets;
            putField(entry, routing::SocketNumber, socket);
            // Read only for a reserved socket: an absent one is 0.
            const std::uint32_t socketErrors =
                socket != 0 ? row.optionalNumber(routingtable::kSocketErrors).value_or(0) : 0;
            putField(entry, routing::SocketErrors, socketErrors);
            putField(entry, routing::Flags, routingFlags(row));
            ++m_r;
        }
    }
    putBoth(param::RoutingCount, kheader::RoutingCount, static_cast<std::uint32_t>(m_r));
    const auto routingBytes = static_cast<std::uint32_t>(kEntrySize * m_r);
    // Built on the routing address just stored, so this has to come after it. Two routing entries
    // move the address on by 32.
    putField(m_kHeader, kheader::BroadcastAddress,
             getField(m_kHeader, kheader::RoutingAddress) + routingBytes);
    putField(m_parameters, param::BroadcastAddress,
             getField(m_parameters, param::RoutingAddress) + routingBytes);

    // Rows with slave address 0 become broadcast routing entries, after the others,
    // only when broadcast is enabled.
    m_b = 0;
    if ((options() & OptionBroadcast) != 0 && routingTable.exists) {
        putField(m_parameters, param::RoutingRowsRead, static_cast<std::uint32_t>(routingTable.rows.size()));
        for (std::size_t i = 0; i < routingTable.rows.size(); ++i) {
            const RowValues row(routingTable.rows[i], project::routingFormat(), i, routingPath);
            if (slaveAddress(row) != 0)
                continue;
            // m_r stays as the first pass left it, which puts the broadcast entries directly
            // behind the ordinary ones in the same array.
            Entry& entry = m_routing[m_r + m_b];
            putField(entry, routing::RtuSa, 0);
            fillFields(entry, row, kRoutingFields);
            // A broadcast entry has no reserved socket, whatever its row says, and so no error
            // setting either.
            putField(entry, routing::SocketNumber, 0);
            putField(entry, routing::SocketErrors, 0);
            putField(entry, routing::Flags, routingFlags(row));
            ++m_b;
        }
    }
    putField(m_parameters, param::RoutingCount, static_cast<std::uint32_t>(m_r));
    putBoth(param::BroadcastCount, kheader::BroadcastCount, static_cast<std::uint32_t>(m_b));
}

} // namespace compiler
