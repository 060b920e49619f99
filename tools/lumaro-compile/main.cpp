// lumaro-compile CONFIG_DIR
// Compiles the configuration in CONFIG_DIR (ParGen.xml, var.xml, Routing.xml) with
// the configurator's own compiler and writes the six bank files into CONFIG_DIR/bin.
// Exit 0 on success, 1 on a compile or write error (text on stderr), 2 on a usage error.

#include "configurator/compiler/Compiler.h"
#include "configurator/project/FileError.h"
#include "program/CommandLineHelp.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <exception>

namespace {

constexpr char kProgram[] = "lumaro-compile";
// The usage lines as they always were; the parser's list of options follows them.
constexpr char kUsage[] = "Usage: lumaro-compile CONFIG_DIR\n"
                          "       lumaro-compile --help | --version";

void printError(const QString& text) {
    std::fprintf(stderr, "%s: %s\n", kProgram, text.toLocal8Bit().constData());
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Compiles CONFIG_DIR/ParGen.xml, var.xml and Routing.xml into the bank files of CONFIG_DIR/bin."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("show this text and exit"));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("show the version and exit"));
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(QStringLiteral("CONFIG_DIR"), QStringLiteral("The configuration folder."));
    const auto helpText = [&] {
        return program::withUsage(program::helpText(parser, QLatin1String(kProgram)), QLatin1String(kUsage))
            .toLocal8Bit();
    };
    const auto usage = [&] {
        std::fputs(helpText().constData(), stderr);
        return 2;
    };
    if (!parser.parse(QCoreApplication::arguments())) {
        printError(program::parseProblem(parser, QCoreApplication::arguments(),
                                         [](const QString&) { return QString(); }));
        return usage();
    }
    // --help and --version stand alone; with anything else the line is a usage error.
    if ((parser.isSet(help) || parser.isSet(version)) && QCoreApplication::arguments().size() != 2)
        return usage();
    if (parser.isSet(help)) {
        std::fputs(helpText().constData(), stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        program::printVersion(kProgram);
        return 0;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1 || positional.first().isEmpty())
        return usage();
    const QString configDir = positional.first();
    if (!QFileInfo(configDir).isDir()) {
        printError(QStringLiteral("\"%1\" is not a folder.").arg(QDir::toNativeSeparators(configDir)));
        return usage();
    }
    const QDir dir(configDir);
    const QString binDir = dir.filePath(QStringLiteral("bin"));
    try {
        if (!QDir().mkpath(binDir))
            throw FileError(
                QStringLiteral("Cannot create the folder \"%1\".").arg(QDir::toNativeSeparators(binDir)));
        compiler::compileAndSave(dir.filePath(QStringLiteral("ParGen.xml")),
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
