/*
 * Builds the six bank images in memory by filling records, sealing them with a checksum and
 * copying them into fixed buffers. A compile makes bank A first, then a pass for the standard
 * layout and one for the ESP32 layout. The passes share the same record members, so each starts by
 * resetting them and must load the parameters and tables before it seals and writes.
 */
#include "configurator/compiler/ConfigurationCompiler.h"
#include "configurator/project/DeviceVariants.h"

#include <algorithm>
#include <stdexcept>

namespace compiler {

// The second test subtracts rather than adds, so it cannot wrap around; the first test guarantees
// that the difference is not negative.
std::size_t Image::put(std::size_t position, std::span<const std::uint8_t> bytes) {
    if (position > m_bytes.size() || bytes.size() > m_bytes.size() - position)
        throw std::logic_error("image buffer overflow");
    std::copy(bytes.begin(), bytes.end(), m_bytes.begin() + static_cast<std::ptrdiff_t>(position));
    return position + bytes.size();
}

QByteArray Image::bytes() const {
    // Only the first `length` bytes are copied out, so a writer must set `length` or its image
    // comes out empty or cut short.
    return QByteArray(reinterpret_cast<const char*>(m_bytes.data()), static_cast<qsizetype>(length));
}

const char* bankFileName(BankImage image) {
    switch (image) {
    case BankImage::A: // the variant images carry their variant's name
        return device::variantRow(device::Variant::A).compiledBankFile;
    case BankImage::Parameters:
        return "bank1.bin";
    case BankImage::Tables:
        return "bank2.bin";
    case BankImage::Esp32Parameters:
        return "bank_ESP32_1.bin";
    case BankImage::Esp32Tables:
        return "bank_ESP32_2.bin";
    case BankImage::K:
        return device::variantRow(device::Variant::K).compiledBankFile;
    }
    return "";
}

void ConfigurationCompiler::setDefaultParameters() {
    applyLayout(m_parameters, parameterBlockLayout());
}

void ConfigurationCompiler::setDefaultKHeader() {
    applyLayout(m_kHeader, kHeaderLayout());
}

// Zeroes the entries only; the counts keep their values.
void ConfigurationCompiler::clearTables() {
    for (Entry& entry : m_translate)
        entry.fill(0);
    for (Entry& entry : m_routing)
        entry.fill(0);
}

// The checksum goes into the member itself, so a field changed after this call would no longer
// match it.
std::size_t ConfigurationCompiler::sealParameterBlock(std::size_t position, Image& image) {
    sealBlock(m_parameters);
    return image.put(position, m_parameters);
}

// Pads the short header with zeros to a whole block and seals that copy, leaving the member
// without a checksum.
std::size_t ConfigurationCompiler::writeKHeader(std::size_t position, Image& image) const {
    std::array<std::uint8_t, kBlockSize> block{};
    std::copy(m_kHeader.begin(), m_kHeader.end(), block.begin());
    sealBlock(block);
    return image.put(position, block);
}

// Entries follow each other without gaps, translate before routing: counts of 3, 2 and 1 write
// three translate entries and then three routing entries, broadcast ones included.
std::size_t ConfigurationCompiler::writeTableEntries(std::size_t position, Image& image) const {
    for (std::size_t i = 0; i < m_n; ++i)
        position = image.put(position, m_translate[i]);
    for (std::size_t i = 0; i < m_r + m_b; ++i)
        position = image.put(position, m_routing[i]);
    return position;
}

void ConfigurationCompiler::putBoth(Field inParameters, Field inKHeader, std::uint32_t value) {
    putField(m_parameters, inParameters, value);
    putField(m_kHeader, inKHeader, value);
}

void ConfigurationCompiler::compileConfiguration() {
    // A compile that stops half-way leaves a mix of old and new images: never save those.
    m_compiled = false;
    m_sources.reset();
    buildBankA();

    // Standard layout: bank1.bin, bank2.bin and the K image.
    setDefaultKHeader();
    // This wipes the whole block before setting initial values, so nothing from the previous pass
    // remains.
    setDefaultParameters();
    clearTables();
    loadGeneralParameters();
    loadTables(false);
    Image& k = buffer(BankImage::K);
    k.length = writeKHeader(0, k);
    Image& parameters = buffer(BankImage::Parameters);
    parameters.length = sealParameterBlock(0, parameters);
    // The K image holds header and tables in one buffer, so the entries start where the header
    // block ended.
    k.length = writeTableEntries(k.length, k);
    Image& tables = buffer(BankImage::Tables);
    tables.length = writeTableEntries(0, tables);

    // ESP32 layout: the same records with the tables at another device address.
    setDefaultKHeader();
    setDefaultParameters();
    clearTables();
    loadGeneralParameters();
    loadTables(true);
    Image& esp32Parameters = buffer(BankImage::Esp32Parameters);
    esp32Parameters.length = sealParameterBlock(0, esp32Parameters);
    Image& esp32Tables = buffer(BankImage::Esp32Tables);
    esp32Tables.length = writeTableEntries(0, esp32Tables);
    // Reached only when no step has thrown.
    m_compiled = true;
}

} // namespace compiler
