#include "configurator/compiler/ConfigurationCompiler.h"
#include "configurator/project/FileError.h"

#include <QDir>
#include <QSaveFile>

#include <memory>
#include <stdexcept>

namespace compiler {

namespace {

[[noreturn]] void cannotWrite(const QString& path, const QString& why) {
    throw FileError(
        QStringLiteral("Cannot write the bank file \"%1\": %2").arg(QDir::toNativeSeparators(path), why));
}

} // namespace

void ConfigurationCompiler::Save_Bank_Files(const QString& binDir) const {
    if (!m_compiled)
        throw std::logic_error("bank files saved without a successful compile");
    // Every file goes to a temporary file first; only when all six are written are
    // they renamed into place, so a failed write leaves every old bank file as it was.
    std::array<std::unique_ptr<QSaveFile>, kBankImageCount> files;
    for (std::size_t i = 0; i < kBankImageCount; ++i) {
        const QString path =
            QDir(binDir).filePath(QString::fromLatin1(bankFileName(static_cast<BankImage>(i))));
        files[i] = std::make_unique<QSaveFile>(path);
        QSaveFile& file = *files[i];
        const QByteArray bytes = m_images[i].bytes();
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            const QString why = file.errorString();
            for (auto& f : files) {
                if (f)
                    f->cancelWriting();
            }
            cannotWrite(path, why);
        }
    }
    for (auto& file : files) {
        if (!file->commit())
            cannotWrite(file->fileName(), file->errorString());
    }
}

} // namespace compiler
