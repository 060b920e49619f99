// lumaro-config COMMAND [ARGS...]
// Works on configuration folders and bank images from the command line, with the
// configurator's own readers, checks and compiler. Each subcommand is one file of
// this folder; this file only dispatches.

#include "tools/lumaro-config/Command.h"
#include "program/CommandLineHelp.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <cstring>
#include <iterator>

namespace lumaro_config {

// The subcommands, in the order the usage text lists them.
extern const Command kDecode;
extern const Command kCompare;
extern const Command kExport;
extern const Command kImport;
extern const Command kCheck;

namespace {

const Command* const kCommands[] = {
    &kDecode, &kCompare, &kExport, &kImport, &kCheck,
};

void printUsage(std::FILE* to) {
    std::fputs("Usage: lumaro-config COMMAND [ARGS...]\n"
               "       lumaro-config --help | --version\n\nCommands:\n",
               to);
    for (const Command* command : kCommands)
        std::fprintf(to, "  %-10s %s\n", command->name, command->summary);
    std::fputs("\nSynopsis:\n", to);
    for (const Command* command : kCommands)
        std::fprintf(to, "  lumaro-config %s\n", command->synopsis);
    std::fputs("\nExit status: 0 done or no difference, 1 refused input or a difference, 2 usage.\n", to);
}

} // namespace

void printError(const QString& text) {
    std::fprintf(stderr, "lumaro-config: %s\n", text.toLocal8Bit().constData());
}

int usageError(const Command& command, const QString& text) {
    if (!text.isEmpty())
        printError(text);
    std::fprintf(stderr, "Usage: lumaro-config %s\n", command.synopsis);
    return 2;
}

} // namespace lumaro_config

int main(int argc, char* argv[]) {
    using namespace lumaro_config;
    if (argc < 2) {
        printUsage(stderr);
        return 2;
    }
    const char* first = argv[1];
    if (std::strcmp(first, "-h") == 0 || std::strcmp(first, "--help") == 0 ||
        std::strcmp(first, "help") == 0) {
        printUsage(stdout);
        return 0;
    }
    if (std::strcmp(first, "--version") == 0) {
        program::printVersion("lumaro-config");
        return 0;
    }
    // No window and no display: a core application is all the subcommands need.
    QCoreApplication app(argc, argv);
    QStringList args;
    for (int i = 2; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    for (const Command* command : kCommands) {
        if (std::strcmp(first, command->name) != 0)
            continue;
        if (args.size() == 1 && (args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h"))) {
            std::printf("Usage: lumaro-config %s\n%s\n", command->synopsis, command->summary);
            return 0;
        }
        return command->run(args);
    }
    printError(QStringLiteral("unknown command \"%1\"").arg(QString::fromLocal8Bit(first)));
    printUsage(stderr);
    return 2;
}
