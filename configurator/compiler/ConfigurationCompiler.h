#pragma once

#include "configurator/compiler/DeviceRecords.h"
#include "configurator/compiler/ProjectSources.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace compiler {

inline constexpr std::size_t kImageCapacity = 100000;

// A byte buffer of fixed capacity and the length of the image written into it.
// Writers place bytes at a position and never grow the buffer.
class Image {
public:
    Image() : m_bytes(kImageCapacity, 0) {}

    std::span<std::uint8_t> span() { return m_bytes; }
    // Copies `bytes` to `position`; returns the position after them.
    std::size_t put(std::size_t position, std::span<const std::uint8_t> bytes);

    std::size_t length = 0;
    QByteArray bytes() const;

private:
    std::vector<std::uint8_t> m_bytes;
};

// The six images, in the order their bank files are written.
enum class BankImage { A, Parameters, Tables, Esp32Parameters, Esp32Tables, K };
inline constexpr std::size_t kBankImageCount = 6;

// File name of each image in the configuration's bin folder.
const char* bankFileName(BankImage image);

// Turns the project files of one configuration into the converter's images and
// writes them as bank files. The records are reset before every pass; nothing
// outlives a compile but the image buffers, which the next compile overwrites.
class ConfigurationCompiler {
public:
    explicit ConfigurationCompiler(ProjectPaths paths) : m_sources(std::move(paths)) {}

    // All six images; throws CompileError or FileError on the first error.
    void compileConfiguration();
    // Writes the six bank files into `binDir` (which must exist) as one set: a reader
    // of the folder, or a compile killed at any moment, finds the six files of one
    // compile, old or new, and the other files of the folder stay. Throws FileError
    // naming the file that could not be written, with every old bank file in place.
    // Only after a compile that succeeded.
    void saveBankFiles(const QString& binDir) const;
    bool compiled() const { return m_compiled; }

    QByteArray image(BankImage which) const { return m_images[static_cast<std::size_t>(which)].bytes(); }

    // The steps of a compile.
    void setDefaultParameters();
    void setDefaultKHeader();
    void clearTables();
    std::size_t sealParameterBlock(std::size_t position, Image& image);
    std::size_t writeKHeader(std::size_t position, Image& image) const;
    void loadGeneralParameters();
    void loadTables(bool esp32);
    std::size_t writeTableEntries(std::size_t position, Image& image) const;
    void buildBankA();

    // The records, as the last step left them.
    const ParameterBlock& parameters() const { return m_parameters; }
    const KHeader& kHeader() const { return m_kHeader; }
    std::size_t translateCount() const { return m_n; }
    std::size_t routingCount() const { return m_r; }
    std::size_t broadcastCount() const { return m_b; }

private:
    Image& buffer(BankImage which) { return m_images[static_cast<std::size_t>(which)]; }
    // Both records receive the same value (fields of the same meaning).
    void putBoth(Field inParameters, Field inKHeader, std::uint32_t value);
    std::uint32_t options() const { return getField(m_kHeader, kheader::Options); }

    ProjectSources m_sources;
    ParameterBlock m_parameters{};
    KHeader m_kHeader{};
    std::array<Entry, kTranslateEntries> m_translate{};
    std::array<Entry, kRoutingEntries> m_routing{};
    std::size_t m_n = 0;
    std::size_t m_r = 0;
    std::size_t m_b = 0;
    std::array<Image, kBankImageCount> m_images;
    bool m_compiled = false;
};

} // namespace compiler
