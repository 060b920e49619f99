#include "configurator/compiler/ConfigurationCompiler.h"
#include "configurator/compiler/DecimalInteger.h"
#include "configurator/project/ElementNames.h"
#include "configurator/project/FileError.h"

namespace compiler {

namespace {

// Where a byte field of the A image takes its value from.
enum class Source { Value, Reserved, TranslateCount, RoutingCount, GatewaySwitch };

// One field of an A image record, in the order the builder reads and appends them.
struct CompactField {
    std::size_t width;
    const char* name; // attribute or element the value comes from
    Source source = Source::Value;
};

namespace pargen = project::pargen;
namespace vartable = project::vartable;
namespace routingtable = project::routingtable;

constexpr CompactField kTranslateRecord[] = {
    {1, vartable::kDataType},    {2, vartable::kRtuAddress},  {1, vartable::kDeviceIp[0]},
    {1, vartable::kDeviceIp[1]}, {1, vartable::kDeviceIp[2]}, {1, vartable::kDeviceIp[3]},
    {2, vartable::kTcpAddress},  {1, vartable::kPoints},
};

constexpr CompactField kRoutingRecord[] = {
    {1, routingtable::kSlaveId}, {1, routingtable::kIp[0]}, {1, routingtable::kIp[1]},
    {1, routingtable::kIp[2]},   {1, routingtable::kIp[3]}, {1, routingtable::kSlaveIdTcp},
};

constexpr CompactField kGeneralSection[] = {
    {1, pargen::kIp[0]},
    {1, pargen::kIp[1]},
    {1, pargen::kIp[2]},
    {1, pargen::kIp[3]},
    {1, pargen::kSubnet[0]},
    {1, pargen::kSubnet[1]},
    {1, pargen::kSubnet[2]},
    {1, pargen::kSubnet[3]},
    {1, pargen::kGateway[0]},
    {1, pargen::kGateway[1]},
    {1, pargen::kGateway[2]},
    {1, pargen::kGateway[3]},
    {2, pargen::kPort},
    {1, pargen::kNoDisconnect},
    {1, pargen::kMode},
    {1, pargen::kFixedIp[0]},
    {1, pargen::kFixedIp[1]},
    {1, pargen::kFixedIp[2]},
    {1, pargen::kFixedIp[3]},
    {3, nullptr, Source::Reserved},
    {1, pargen::kSlaveAddress},
    {1, pargen::kBaud},
    {1, pargen::kParity},
    {2, pargen::kTimeOut},
    {2, nullptr, Source::TranslateCount},
    {1, pargen::kSerial},
    {1, nullptr, Source::RoutingCount},
    {1, nullptr, Source::Reserved},
    {1, pargen::kGatewayEnable, Source::GatewaySwitch},
};

constexpr std::size_t kHeaderSize = 16;
constexpr Field kTranslateOffset{0, 4};
constexpr Field kRoutingOffset{4, 4};
constexpr Field kAddressListOffset{8, 4};
constexpr Field kGeneralOffset{12, 4};

// Thrown when a value cannot be read: the image ends where the builder stands.
struct Unreadable {};

class CompactWriter {
public:
    explicit CompactWriter(Image& image) : m_image(image) {}

    std::size_t position = kHeaderSize;

    void append(std::size_t width, std::uint32_t value) {
        putField(m_image.span(), Field{position, width}, value);
        position += width;
    }
    void setHeader(Field field, std::uint32_t value) { putField(m_image.span(), field, value); }

    // Appends a record field by field; a missing or non-numeric value stops the image.
    template <typename Lookup> void appendRecord(std::span<const CompactField> fields, Lookup lookup) {
        for (const CompactField& f : fields)
            append(f.width, number(lookup(f.name)));
    }

    static std::uint32_t number(const std::optional<QString>& text) {
        if (!text)
            throw Unreadable{};
        const auto value = project::parseDecimalInteger(*text);
        if (!value)
            throw Unreadable{};
        return fieldBits(*value);
    }

private:
    Image& m_image;
};

} // namespace

void ConfigurationCompiler::Build_Bank_A() {
    Image& image = buffer(BankImage::A);
    CompactWriter out(image);
    // Offsets of sections the builder never reaches stay 0.
    for (Field f : {kTranslateOffset, kRoutingOffset, kAddressListOffset, kGeneralOffset})
        out.setHeader(f, 0);
    out.setHeader(kTranslateOffset, kHeaderSize);
    try {
        const TableSource& var = m_sources.var();
        const project::TableFormat& varFormat = project::varFormat();
        for (const project::TableRow& row : var.rows) {
            out.appendRecord(kTranslateRecord, [&](const char* name) -> const std::optional<QString>& {
                return row.at(static_cast<std::size_t>(varFormat.column(QString::fromLatin1(name))));
            });
        }
        out.setHeader(kRoutingOffset, static_cast<std::uint32_t>(out.position));

        const TableSource& routingTable = m_sources.routing();
        const project::TableFormat& routingFormat = project::routingFormat();
        auto routingValue = [&](const project::TableRow& row,
                                const char* name) -> const std::optional<QString>& {
            return row.at(static_cast<std::size_t>(routingFormat.column(QString::fromLatin1(name))));
        };
        for (const project::TableRow& row : routingTable.rows)
            out.appendRecord(
                kRoutingRecord, [&](const char* name) -> const auto& { return routingValue(row, name); });
        out.setHeader(kAddressListOffset, static_cast<std::uint32_t>(out.position));

        for (const project::TableRow& row : routingTable.rows)
            out.append(1, CompactWriter::number(routingValue(row, routingtable::kSlaveId)));
        out.setHeader(kGeneralOffset, static_cast<std::uint32_t>(out.position));

        const ParGenSource& parGen = m_sources.parGen();
        if (!parGen.exists)
            throw Unreadable{};
        for (const CompactField& f : kGeneralSection) {
            switch (f.source) {
            case Source::Value:
                out.append(f.width, CompactWriter::number(parGen.values.value(QString::fromLatin1(f.name))));
                break;
            case Source::Reserved:
                out.append(f.width, 0);
                break;
            case Source::TranslateCount:
                out.append(f.width, static_cast<std::uint32_t>(var.rows.size()));
                break;
            case Source::RoutingCount:
                out.append(f.width, static_cast<std::uint32_t>(routingTable.rows.size()));
                break;
            case Source::GatewaySwitch: {
                const auto text = parGen.values.value(QString::fromLatin1(f.name));
                const auto value = text ? project::parseDecimalInteger(*text) : std::nullopt;
                out.append(f.width, value ? fieldBits(*value) : 0);
                break;
            }
            }
        }
    } catch (const Unreadable&) {
        // The image ends at the value that could not be read; the other images
        // report what is wrong with the files.
    } catch (const FileError&) {
        // Same for a file that is not well-formed XML: the next step reports it.
    }
    image.length = out.position;
}

} // namespace compiler
