// The whole compile: the input is cut into ParGen.xml, var.xml and Routing.xml at
// each record separator (0x1E); the configuration is compiled and its bank files written.
#include "configurator/compiler/Compiler.h"
#include "configurator/project/FileError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

void writeOrRemove(const QString& path, const QByteArray* bytes) {
    QFile::remove(path);
    if (!bytes)
        return;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(*bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // In memory where the system has it: saving the bank files syncs them to disk.
    static QTemporaryDir dir(QDir("/dev/shm").exists()
                                 ? QStringLiteral("/dev/shm/fuzz_compile-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/fuzz_compile-XXXXXX"));
    static const QString bin = [] {
        QDir().mkpath(dir.filePath("bin"));
        return dir.filePath("bin");
    }();
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QList<QByteArray> parts = input.split('\x1e');
    const QString files[] = {dir.filePath("ParGen.xml"), dir.filePath("var.xml"),
                             dir.filePath("Routing.xml")};
    for (int i = 0; i < 3; ++i)
        writeOrRemove(files[i], i < parts.size() ? &parts[i] : nullptr);
    try {
        compiler::compileAndSave(files[0], files[1], files[2], bin);
    } catch (const FileError&) {
    }
    return 0;
}
