/*
 * Builds the A image from the project's settings, variable table and routing table: a header of
 * four offsets, one record per variable row, one per routing row, a list of slave ids and the
 * general section. Constant tables give the order and width of the fields, and CompactWriter
 * appends them at a running position. Each offset is that position at the moment its part begins,
 * so the parts must be written in this order.
 */
#include "configurator/compiler/ConfigurationCompiler.h"
#include "configurator/compiler/ProjectValues.h"
#include "configurator/project/ElementNames.h"

namespace compiler {

namespace {

// Where a byte field of the A image takes its value from.
enum class Source { Value, Reserved, TranslateCount, RoutingCount, GatewaySwitch };

// One field of an A image record, in the order the builder reads and appends them.
struct CompactField {
    // In bytes. Fields follow one another without padding, so changing one width moves everything
    // behind it.
    std::size_t width;
    const char* name; // attribute or element the value comes from
    // Only the loop over the general section looks at this. appendRecord reads each field by its
    // name, so the two record tables may hold Value fields only.
    Source source = Source::Value;
};

namespace pargen = project::pargen;
namespace vartable = project::vartable;
namespace routingtable = project::routingtable;

// The widths add up to 10 bytes a row, so the third row starts at 16 + 2 * 10 = 36.
constexpr CompactField kTranslateRecord[] = {
    {1, vartable::kDataType},    {2, vartable::kRtuAddress},  {1, vartable::kDeviceIp[0]},
    {1, vartable::kDeviceIp[1]}, {1, vartable::kDeviceIp[2]}, {1, vartable::kDeviceIp[3]},
    {2, vartable::kTcpAddress},  {1, vartable::kPoints},
};

constexpr CompactField kRoutingRecord[] = {
    {1, routingtable::kSlaveId}, {1, routingtable::kIp[0]}, {1, routingtable::kIp[1]},
    {1, routingtable::kIp[2]},   {1, routingtable::kIp[3]}, {1, routingtable::kSlaveIdTcp},
};

// Always 34 bytes. Entries without a name take nothing from the settings: they are zero filler or
// the row count of a table.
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

// Room for the four 4-byte offsets below; the first record starts right behind them.
constexpr std::size_t kHeaderSize = 16;
constexpr Field kTranslateOffset{0, 4};
constexpr Field kRoutingOffset{4, 4};
constexpr Field kAddressListOffset{8, 4};
constexpr Field kGeneralOffset{12, 4};

class CompactWriter {
public:
    explicit CompactWriter(Image& image) : m_image(image) {}

    // The next free byte. It is kept apart from the image's length, which stays 0 while the parts
    // are being appended.
    std::size_t position = kHeaderSize;

    void append(std::size_t width, std::uint32_t value) {
        putField(m_image.span(), Field{position, width}, value);
        position += width;
    }
    // Writes at a fixed place and leaves `position` alone, so an offset can be filled in between
    // two parts.
    void setHeader(Field field, std::uint32_t value) { putField(m_image.span(), field, value); }

    // Appends a record field by field.
    void appendRecord(std::span<const CompactField> fields, const RowValues& row) {
        for (const CompactField& f : fields)
            append(f.width, row.number(f.name));
    }

private:
    Image& m_image;
};

} // namespace

void ConfigurationCompiler::buildBankA() {
    Image& image = buffer(BankImage::A);
    // An image that stops short of a value is corrupt for the device: whatever cannot be
    // read ends the compile with its error, and the image is empty until it is whole.
    image.length = 0;
    CompactWriter out(image);
    out.setHeader(kTranslateOffset, kHeaderSize);
    // A configuration without its settings fails on them first, before its tables.
    const ParGenValues parGen(m_sources.parGen(), m_sources.paths().parGen);

    const TableSource& var = m_sources.var();
    for (std::size_t i = 0; i < var.rows.size(); ++i)
        out.appendRecord(kTranslateRecord,
                         RowValues(var.rows[i], project::varFormat(), i, m_sources.paths().var));
    // With 2 variable rows and 3 routing rows this offset is 16 + 20 = 36, the address list starts
    // at 36 + 18 = 54, the general section at 54 + 3 = 57, and the length ends as 57 + 34 = 91. An
    // empty table takes no bytes, so its offset equals that of the next part.
    out.setHeader(kRoutingOffset, static_cast<std::uint32_t>(out.position));

    const TableSource& routingTable = m_sources.routing();
    auto routingRow = [&](std::size_t i) {
        return RowValues(routingTable.rows[i], project::routingFormat(), i, m_sources.paths().routing);
    };
    for (std::size_t i = 0; i < routingTable.rows.size(); ++i)
        out.appendRecord(kRoutingRecord, routingRow(i));
    out.setHeader(kAddressListOffset, static_cast<std::uint32_t>(out.position));

    // Goes through the rows in the same order as the records above, so entry i of the list belongs
    // to routing record i.
    for (std::size_t i = 0; i < routingTable.rows.size(); ++i)
        out.append(1, routingRow(i).number(routingtable::kSlaveId));
    out.setHeader(kGeneralOffset, static_cast<std::uint32_t>(out.position));

    for (const CompactField& f : kGeneralSection) {
        switch (f.source) {
        case Source::Value:
            out.append(f.width, parGen.number(f.name));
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
        case Source::GatewaySwitch:
            // Unlike the other settings this one may be absent, and the byte is then 0.
            out.append(f.width, parGen.optionalNumber(f.name).value_or(0));
            break;
        }
    }
    image.length = out.position;
}

} // namespace compiler
