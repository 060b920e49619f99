#include "configurator/compiler/ConfigurationCompiler.h"
#include "configurator/project/DeviceVariants.h"

#include <algorithm>
#include <stdexcept>

namespace compiler {

std::size_t Image::put(std::size_t position, std::span<const std::uint8_t> bytes) {
    if (position > m_bytes.size() || bytes.size() > m_bytes.size() - position)
        throw std::logic_error("image buffer overflow");
    std::copy(bytes.begin(), bytes.end(), m_bytes.begin() + static_cast<std::ptrdiff_t>(position));
    return position + bytes.size();
}

QByteArray Image::bytes() const {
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

void ConfigurationCompiler::Default_Parameters() {
    applyLayout(m_parameters, parameterBlockLayout());
}

void ConfigurationCompiler::Default_K_Header() {
    applyLayout(m_kHeader, kHeaderLayout());
}

void ConfigurationCompiler::Clear_Tables() {
    for (Entry& entry : m_translate)
        entry.fill(0);
    for (Entry& entry : m_routing)
        entry.fill(0);
}

std::size_t ConfigurationCompiler::Seal_Parameter_Block(std::size_t position, Image& image) {
    sealBlock(m_parameters);
    return image.put(position, m_parameters);
}

std::size_t ConfigurationCompiler::Write_K_Header(std::size_t position, Image& image) const {
    std::array<std::uint8_t, kBlockSize> block{};
    std::copy(m_kHeader.begin(), m_kHeader.end(), block.begin());
    sealBlock(block);
    return image.put(position, block);
}

std::size_t ConfigurationCompiler::Write_Table_Entries(std::size_t position, Image& image) const {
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

void ConfigurationCompiler::Compile_Configuration() {
    // A compile that stops half-way leaves a mix of old and new images: never save those.
    m_compiled = false;
    m_sources.reset();
    Build_Bank_A();

    // Standard layout: bank1.bin, bank2.bin and the K image.
    Default_K_Header();
    Default_Parameters();
    Clear_Tables();
    Load_General_Parameters();
    Load_Tables(false);
    Image& k = buffer(BankImage::K);
    k.length = Write_K_Header(0, k);
    Image& parameters = buffer(BankImage::Parameters);
    parameters.length = Seal_Parameter_Block(0, parameters);
    k.length = Write_Table_Entries(k.length, k);
    Image& tables = buffer(BankImage::Tables);
    tables.length = Write_Table_Entries(0, tables);

    // ESP32 layout: the same records with the tables at another device address.
    Default_K_Header();
    Default_Parameters();
    Clear_Tables();
    Load_General_Parameters();
    Load_Tables(true);
    Image& esp32Parameters = buffer(BankImage::Esp32Parameters);
    esp32Parameters.length = Seal_Parameter_Block(0, esp32Parameters);
    Image& esp32Tables = buffer(BankImage::Esp32Tables);
    esp32Tables.length = Write_Table_Entries(0, esp32Tables);
    m_compiled = true;
}

} // namespace compiler
