// lumaro-config decode IMAGE_FILE CONFIG_DIR [--force]
// Decode a bank image into the project files that compile to it.

#include "configurator/routing/BankImageFile.h"
#include "tools/lumaro-config/Command.h"

#include "configurator/compiler/ImageDecoder.h"
#include "configurator/project/FileKind.h"

#include <QDir>

#include <cstdio>

namespace lumaro_config {

// Turns a bank image back into project files in a folder. run decodes the whole image in memory
// first, then looks for project files already in the folder, and only then writes, so an image
// that cannot be decoded leaves the folder untouched. Afterwards it reports the files written,
// those removed and the values the image does not hold.
extern const Command kDecode;

namespace {

int run(const CommandLine& line) {
    const QStringList& paths = line.positional;
    const bool force = line.optionSet;
    if (paths.size() != 2)
        return usageError(kDecode, QStringLiteral("an image file and a configuration folder are needed"));
    const QString& imagePath = paths[0];
    const QString& configDir = paths[1];

    compiler::DecodedConfiguration decoded;
    try {
        decoded = routing::decodeBankImageFile(imagePath);
    } catch (const compiler::ImageError& e) {
        // An image the decoder refuses gives 1, while the FileError below gives 2. Passing both
        // texts to one arg call keeps a "%2" inside the path from being taken for a placeholder.
        printError(QStringLiteral("\"%1\": %2").arg(imagePath, e.text()));
        return 1;
    } catch (const FileError& e) {
        printError(e.text());
        return 2;
    }

    // Nothing is written over a configuration that is already there, unless asked.
    const QDir dir(configDir);
    // Collected before the write and with --force too, since the list of removed files below is
    // worked out from it.
    QStringList existing;
    for (const QString& name : compiler::decodedFileNames()) {
        // Anything but Missing counts as present, not just a regular file.
        if (project::fileKind(dir.filePath(name)) != project::FileKind::Missing)
            existing << name;
    }
    if (!force) {
        if (!existing.isEmpty()) {
            printError(QStringLiteral("\"%1\" already holds %2; nothing written (--force replaces them).")
                           .arg(configDir, existing.join(QStringLiteral(", "))));
            return 1;
        }
    }
    // The whole set, with the bin folder a configuration folder has, or nothing.
    QStringList written;
    try {
        written = compiler::writeDecodedConfiguration(decoded, configDir);
    } catch (const FileError& e) {
        printError(e.text());
        printError(QStringLiteral("nothing written; \"%1\" is as it was").arg(configDir));
        return 2;
    }
    std::printf("Decoded the %s into %s: %s\n", compiler::imageKindName(decoded.kind),
                QDir::toNativeSeparators(configDir).toLocal8Bit().constData(),
                written.join(QStringLiteral(", ")).toLocal8Bit().constData());
    QStringList removed;
    // Without --force existing is empty by now. With it, if var.xml and Routing.xml were there and
    // written names only var.xml, Routing.xml is reported as removed.
    for (const QString& name : existing) {
        if (!written.contains(name))
            removed << name;
    }
    if (!removed.isEmpty())
        std::printf("Removed, as the image has no such table: %s\n",
                    removed.join(QStringLiteral(", ")).toLocal8Bit().constData());
    std::printf("Not in the image (the editors' defaults were written):\n");
    for (const QString& line : decoded.notInImage)
        std::printf("  %s\n", line.toLocal8Bit().constData());
    return 0;
}

} // namespace

const Command kDecode = {
    "decode",
    "decode IMAGE_FILE CONFIG_DIR [--force]",
    "Decode a bank image into the project files that compile to it",
    "force",
    "replace the project files the folder already holds",
    {{"IMAGE_FILE", "the bank image to decode"}, {"CONFIG_DIR", "the folder the project files go into"}},
    run,
};

} // namespace lumaro_config
