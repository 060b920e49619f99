#include "configurator/compiler/ConfigurationCompiler.h"
#include "configurator/project/FileError.h"

#include <QDir>
#include <QFile>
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
    // Where file names differ only in case, an old bank file of another case (an
    // updater asks for "bank_K.bin") would still be found before the new one:
    // replacing a bank file replaces it whatever the case of its name.
    const QDir dir(binDir);
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        for (std::size_t i = 0; i < kBankImageCount; ++i) {
            const QString name = QString::fromLatin1(bankFileName(static_cast<BankImage>(i)));
            if (entry == name || entry.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            if (!QFile::remove(dir.filePath(entry)))
                cannotWrite(dir.filePath(name),
                            QStringLiteral("the old file \"%1\" cannot be removed").arg(entry));
        }
    }
}

} // namespace compiler
