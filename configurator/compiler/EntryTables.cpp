#include "configurator/compiler/CompileError.h"
#include "configurator/compiler/ConfigurationCompiler.h"
#include "configurator/compiler/DecimalInteger.h"
#include "configurator/project/ElementNames.h"

#include <QDir>

namespace compiler {

namespace {

// How one attribute of a row fills one field of an entry: an absent attribute
// leaves the field as cleared (0), a text that is no integer stores the default.
struct AttributeField {
    const char* attribute;
    Field field;
    std::uint32_t defaultValue;
};

namespace vartable = project::vartable;
namespace routingtable = project::routingtable;

constexpr AttributeField kTranslateFields[] = {
    {vartable::kDataType, translate::DataType, 3},
    {vartable::kRtuAddress, translate::RtuAddress, 0},
    {vartable::kDeviceIp[0], ipOctet(translate::IpAddress, 0), 192},
    {vartable::kDeviceIp[1], ipOctet(translate::IpAddress, 1), 168},
    {vartable::kDeviceIp[2], ipOctet(translate::IpAddress, 2), 0},
    {vartable::kDeviceIp[3], ipOctet(translate::IpAddress, 3), 5},
    {vartable::kTcpAddress, translate::TcpAddress, 0},
    {vartable::kPoints, translate::Points, 1},
};

// The fields a routing row and a broadcast routing row share.
constexpr AttributeField kRoutingFields[] = {
    {routingtable::kIp[0], ipOctet(routing::IpAddress, 0), 192},
    {routingtable::kIp[1], ipOctet(routing::IpAddress, 1), 168},
    {routingtable::kIp[2], ipOctet(routing::IpAddress, 2), 0},
    {routingtable::kIp[3], ipOctet(routing::IpAddress, 3), 5},
    {routingtable::kSlaveIdTcp, routing::TcpSa, 1},
};

const std::optional<QString>& attribute(const project::TableRow& row, const project::TableFormat& format,
                                        const char* name) {
    return row.at(static_cast<std::size_t>(format.column(QString::fromLatin1(name))));
}

void fillFields(Entry& entry, const project::TableRow& row, const project::TableFormat& format,
                std::span<const AttributeField> fields) {
    for (const AttributeField& f : fields) {
        const auto& text = attribute(row, format, f.attribute);
        if (!text)
            continue;
        const auto value = project::parseDecimalInteger(*text);
        putField(entry, f.field, value ? fieldBits(*value) : f.defaultValue);
    }
}

bool isY(const std::optional<QString>& text) {
    return text == QLatin1String("Y");
}

std::uint32_t routingFlags(const project::TableRow& row) {
    const auto& format = project::routingFormat();
    std::uint32_t flags = 0;
    if (isY(attribute(row, format, routingtable::kUdp)))
        flags |= routing::FlagUdp;
    if (isY(attribute(row, format, routingtable::kBroadcast)))
        flags |= routing::FlagBroadcast;
    return flags;
}

// The slave ID is read without the defaults of the other attributes: its absence is an
// error, a text that is no integer counts as 1. Low 8 bits.
std::uint32_t slaveAddress(const project::TableRow& row, std::size_t index, const QString& path) {
    const auto& text = attribute(row, project::routingFormat(), routingtable::kSlaveId);
    if (!text) {
        throw CompileError(QStringLiteral("\"%1\": row %2 has no %3 attribute.")
                               .arg(QDir::toNativeSeparators(path))
                               .arg(index + 1)
                               .arg(QLatin1String(routingtable::kSlaveId)));
    }
    return fieldBits(project::parseDecimalInteger(*text).value_or(1)) & 0xFF;
}

} // namespace

void ConfigurationCompiler::Load_Tables(bool Esp32) {
    const std::uint32_t base = Esp32 ? kEsp32TableAddress : kStandardTableAddress;

    m_n = 0;
    putField(m_kHeader, kheader::TranslateAddress, kKTableAddress);
    putField(m_parameters, param::TranslateAddress, base);
    const TableSource& var = m_sources.var();
    for (const project::TableRow& row : var.rows) {
        fillFields(m_translate[m_n], row, project::varFormat(), kTranslateFields);
        ++m_n;
    }
    putBoth(param::TranslateCount, kheader::TranslateCount, static_cast<std::uint32_t>(m_n));
    const auto translateBytes = static_cast<std::uint32_t>(kEntrySize * m_n);
    putField(m_kHeader, kheader::RoutingAddress, kKTableAddress + translateBytes);
    putField(m_parameters, param::RoutingAddress, base + translateBytes);

    m_r = 0;
    std::uint32_t reservedSockets = 0;
    const TableSource& routingTable = m_sources.routing();
    const QString& routingPath = m_sources.paths().routing;
    if (routingTable.exists) {
        putField(m_parameters, param::RoutingRowsRead, static_cast<std::uint32_t>(routingTable.rows.size()));
        for (std::size_t i = 0; i < routingTable.rows.size(); ++i) {
            const project::TableRow& row = routingTable.rows[i];
            const std::uint32_t rtuSa = slaveAddress(row, i, routingPath);
            if (rtuSa == 0)
                continue;
            Entry& entry = m_routing[m_r];
            putField(entry, routing::RtuSa, rtuSa);
            fillFields(entry, row, project::routingFormat(), kRoutingFields);
            std::uint32_t socket = 0;
            if (isY(attribute(row, project::routingFormat(), routingtable::kReservedSocket)))
                socket = ++reservedSockets;
            putField(entry, routing::SocketNumber, socket);
            std::uint32_t socketErrors = 0;
            if (socket != 0) {
                if (const auto& text = attribute(row, project::routingFormat(), routingtable::kSocketErrors))
                    socketErrors = fieldBits(project::parseDecimalInteger(*text).value_or(0));
            }
            putField(entry, routing::SocketErrors, socketErrors);
            putField(entry, routing::Flags, routingFlags(row));
            ++m_r;
        }
    }
    putBoth(param::RoutingCount, kheader::RoutingCount, static_cast<std::uint32_t>(m_r));
    const auto routingBytes = static_cast<std::uint32_t>(kEntrySize * m_r);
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
            const project::TableRow& row = routingTable.rows[i];
            if (slaveAddress(row, i, routingPath) != 0)
                continue;
            Entry& entry = m_routing[m_r + m_b];
            putField(entry, routing::RtuSa, 0);
            fillFields(entry, row, project::routingFormat(), kRoutingFields);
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
