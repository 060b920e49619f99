#include "configurator/routing/BankImageFile.h"

#include "configurator/project/RegularFile.h"

#include <QDir>
#include <QFileInfo>

#include <cstdint>
#include <optional>
#include <span>

namespace routing {

namespace {

// Far above the largest image (28400 bytes): a bigger file is not read at all.
constexpr qint64 kMaxImageFile = 1 << 20;

// Opened without blocking and only when it is a regular file: a FIFO or a device given
// as an image is refused at once instead of waiting for a writer forever.
QByteArray readImage(const QString& path) {
    const QFileInfo info(path);
    if (info.isFile() && info.size() > kMaxImageFile)
        throw compiler::ImageError(QStringLiteral("\"%1\" is %2 bytes long, larger than any bank image.")
                                       .arg(path)
                                       .arg(info.size()));
    const std::optional<QByteArray> image =
        project::readRegularFile(path, kMaxImageFile, QStringLiteral("a bank image"));
    if (!image)
        throw FileError(QStringLiteral("Cannot read \"%1\": it does not exist.").arg(path));
    return *image;
}

std::span<const std::uint8_t> bytes(const QByteArray& b) {
    return {reinterpret_cast<const std::uint8_t*>(b.constData()), static_cast<std::size_t>(b.size())};
}

// The other file of a pass, found without regard to case as the updater finds its bank file.
QString twin(const QString& path, const char* name) {
    const QFileInfo info(path);
    const QDir dir = info.dir();
    const QStringList entries = dir.entryList(QDir::Files);
    for (const QString& entry : entries) {
        if (entry.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return {};
}

struct Pass {
    const char* parameters;
    const char* tables;
};
constexpr Pass kPasses[] = {{"bank1.bin", "bank2.bin"}, {"bank_ESP32_1.bin", "bank_ESP32_2.bin"}};

} // namespace

compiler::DecodedConfiguration decodeBankImageFile(const QString& path) {
    const QByteArray image = readImage(path);
    const QString name = QFileInfo(path).fileName();
    for (const Pass& pass : kPasses) {
        if (name.compare(QLatin1String(pass.tables), Qt::CaseInsensitive) != 0)
            continue;
        const QString parameters = twin(path, pass.parameters);
        if (parameters.isEmpty())
            throw compiler::ImageError(QStringLiteral("\"%1\" is a table image: its entry counts are in its "
                                                      "parameter image %2, which is not beside it.")
                                           .arg(path, QLatin1String(pass.parameters)));
        const QByteArray p = readImage(parameters);
        return compiler::decodeParameterImage(bytes(p), bytes(image));
    }
    if (compiler::identifyImage(bytes(image)) == compiler::ImageKind::Parameters) {
        QString tables;
        for (const Pass& pass : kPasses) {
            if (name.compare(QLatin1String(pass.parameters), Qt::CaseInsensitive) == 0)
                tables = twin(path, pass.tables);
        }
        const QByteArray t = tables.isEmpty() ? QByteArray() : readImage(tables);
        return compiler::decodeParameterImage(bytes(image), bytes(t));
    }
    return compiler::decodeImage(bytes(image));
}

} // namespace routing
