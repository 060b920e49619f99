// lumaro-compile CONFIG_DIR
// Compiles the configuration in CONFIG_DIR (ParGen.xml, var.xml, Routing.xml) with
// the configurator's own compiler and writes the six bank files into CONFIG_DIR/bin.
// Exit 0 on success, 1 on a compile or write error (text on stderr), 2 on a usage error.

#include "configurator/compiler/Compiler.h"
#include "configurator/project/FileError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstring>
#include <exception>

namespace {

void printUsage(std::FILE* to) {
    std::fputs(
        "Usage: lumaro-compile CONFIG_DIR\n"
        "       lumaro-compile --help | --version\n"
        "Compiles CONFIG_DIR/ParGen.xml, var.xml and Routing.xml into the bank files of CONFIG_DIR/bin.\n",
        to);
}

void printError(const QString& text) {
    std::fprintf(stderr, "lumaro-compile: %s\n", text.toLocal8Bit().constData());
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        printUsage(stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("lumaro-compile %s\n", LUMARO_VERSION);
        return 0;
    }
    if (argc != 2 || argv[1][0] == '\0') {
        printUsage(stderr);
        return 2;
    }
    const QString configDir = QFile::decodeName(argv[1]);
    if (!QFileInfo(configDir).isDir()) {
        printError(QStringLiteral("\"%1\" is not a folder.").arg(QDir::toNativeSeparators(configDir)));
        printUsage(stderr);
        return 2;
    }
    const QDir dir(configDir);
    const QString binDir = dir.filePath(QStringLiteral("bin"));
    try {
        if (!QDir().mkpath(binDir))
            throw FileError(
                QStringLiteral("Cannot create the folder \"%1\".").arg(QDir::toNativeSeparators(binDir)));
        compiler::Compile_And_Save(dir.filePath(QStringLiteral("ParGen.xml")),
                                   dir.filePath(QStringLiteral("var.xml")),
                                   dir.filePath(QStringLiteral("Routing.xml")), binDir);
    } catch (const FileError& e) {
        printError(e.text());
        return 1;
    } catch (const std::exception& e) {
        printError(QString::fromUtf8(e.what()));
        return 1;
    }
    return 0;
}
