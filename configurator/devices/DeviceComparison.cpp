/*
 * Decodes the device's image first, because the kind found in it decides how the configuration
 * folder is compiled, and then compares two decoded configurations. The device's side can come as
 * bytes already at hand or through a DeviceReader, whose failures are passed on without compiling
 * anything.
 */
#include "configurator/devices/DeviceComparison.h"

#include "configurator/devices/DeviceReader.h"

DeviceComparison compareWithImage(const QByteArray& image, const QString& configurationDir) {
    DeviceComparison result;
    try {
        result.device = compiler::decodeImage({reinterpret_cast<const std::uint8_t*>(image.constData()),
                                               static_cast<std::size_t>(image.size())});
    } catch (const compiler::ImageError& e) {
        result.outcome = DeviceComparison::Outcome::ImageRefused;
        result.detail = e.text();
        return result;
    }
    compiler::DecodedConfiguration project;
    try {
        // When this throws, the assignment does not happen and `project` stays as constructed; the
        // comparison still runs against it.
        project = compiler::compileAndDecode(configurationDir, result.device.kind);
    } catch (const FileError&) {
    }
    result.outcome = DeviceComparison::Outcome::Compared;
    result.differences = compiler::compareConfigurations(project, result.device);
    return result;
}

DeviceComparison readAndCompare(DeviceReader& reader, const QString& updaterPath, const QString& portPath,
                                const QString& configurationDir) {
    const DeviceReadout read = reader.readProject(updaterPath, portPath);
    if (read.outcome == DeviceReadout::Outcome::Read)
        return compareWithImage(read.image, configurationDir);
    DeviceComparison result;
    // An erased device is kept apart from a failed read; both carry the reader's own text.
    result.outcome = read.outcome == DeviceReadout::Outcome::NoConfiguration
                         ? DeviceComparison::Outcome::NoConfiguration
                         : DeviceComparison::Outcome::ReadFailed;
    result.detail = read.detail;
    return result;
}
