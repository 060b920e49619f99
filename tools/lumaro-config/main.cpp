// lumaro-config COMMAND [ARGS...]
// Works on configuration folders and bank images from the command line, with the
// configurator's own readers, checks and compiler. Each subcommand is one file of
// this folder; this file parses the command line (the subcommand's name first, then
// the subcommand's own options and arguments) and dispatches.

#include "tools/lumaro-config/Command.h"
#include "program/CommandLineHelp.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <optional>

namespace lumaro_config {

// The subcommands, in the order the usage text lists them.
extern const Command kDecode;
extern const Command kCompare;
extern const Command kExport;
extern const Command kImport;
extern const Command kCheck;
extern const Command kExplain;

namespace {

constexpr char kProgram[] = "lumaro-config";

const Command* const kCommands[] = {
    &kDecode, &kCompare, &kExport, &kImport, &kCheck, &kExplain,
};

QString text(const char* latin1) {
    return QString::fromLatin1(latin1);
}

const QCommandLineOption& helpOption() {
    static const QCommandLineOption option({QStringLiteral("h"), QStringLiteral("help")},
                                           QStringLiteral("show this text and exit"));
    return option;
}

// The program's own options, before the subcommand; everything from the subcommand's
// name on is left to the subcommand's parser.
struct TopParser {
    QCommandLineParser parser;
    const QCommandLineOption version{QStringLiteral("version"), QStringLiteral("show the version and exit")};

    TopParser() {
        parser.setApplicationDescription(QStringLiteral("       lumaro-config --help | --version"));
        parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
        parser.addOption(helpOption());
        parser.addOption(version);
        parser.addPositionalArgument(QStringLiteral("COMMAND"), QStringLiteral("the subcommand, see below"));
        parser.addPositionalArgument(QStringLiteral("ARGS"), QStringLiteral("the subcommand's arguments"),
                                     QStringLiteral("[ARGS...]"));
    }
};

QString topHelp() {
    QString epilogue = QStringLiteral("Commands:\n");
    for (const Command* command : kCommands)
        epilogue += QStringLiteral("  %1 %2\n").arg(text(command->name), -10).arg(text(command->summary));
    epilogue += QStringLiteral("\nSynopsis:\n");
    for (const Command* command : kCommands)
        epilogue += QStringLiteral("  lumaro-config %1\n").arg(text(command->synopsis));
    epilogue += QStringLiteral("\nExit status: 0 done or no difference, 1 refused input or a difference, 2 usage.\n");
    TopParser p;
    return program::helpText(p.parser, QLatin1String(kProgram), epilogue);
}

void printTopHelp(std::FILE* to) {
    std::fputs(topHelp().toLocal8Bit().constData(), to);
}

// One parser per subcommand: its help, its one option and its positional arguments.
struct CommandParser {
    QCommandLineParser parser;
    std::optional<QCommandLineOption> option;
    std::vector<QCommandLineOption> valueOptions;

    explicit CommandParser(const Command& command) {
        parser.setApplicationDescription(text(command.summary));
        parser.addOption(helpOption());
        if (command.option) {
            option.emplace(text(command.option), text(command.optionDescription));
            parser.addOption(*option);
        }
        for (const CommandValueOption& v : command.valueOptions) {
            valueOptions.emplace_back(text(v.name), text(v.description), text(v.valueName));
            parser.addOption(valueOptions.back());
        }
        for (const CommandArgument& argument : command.arguments)
            parser.addPositionalArgument(text(argument.name), text(argument.description),
                                         text(argument.syntax ? argument.syntax : argument.name));
    }

    QString help(const Command& command) const {
        return program::helpText(parser, QStringLiteral("lumaro-config %1").arg(text(command.name)));
    }
};

int runCommand(const Command& command, const QStringList& arguments) {
    CommandParser p(command);
    const QStringList line = QStringList{QStringLiteral("lumaro-config")} + arguments;
    if (!p.parser.parse(line)) {
        const QStringList unknown = p.parser.unknownOptionNames();
        if (unknown.isEmpty())
            return usageError(command, p.parser.errorText());
        const QString& name = unknown.first();
        return usageError(command, QStringLiteral("unknown option \"%1%2\"")
                                       .arg(name.size() > 1 ? QStringLiteral("--") : QStringLiteral("-"), name));
    }
    if (p.parser.isSet(helpOption())) {
        std::fputs(p.help(command).toLocal8Bit().constData(), stdout);
        return 0;
    }
    CommandLine given;
    given.positional = p.parser.positionalArguments();
    given.optionSet = p.option && p.parser.isSet(*p.option);
    for (const QCommandLineOption& v : p.valueOptions) {
        if (p.parser.isSet(v))
            given.values.insert(v.names().constFirst(), p.parser.value(v));
    }
    return command.run(given);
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
    // No window and no display: a core application is all the subcommands need.
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    TopParser top;
    if (!top.parser.parse(arguments)) {
        printError(program::parseProblem(top.parser, arguments, [](const QString&) { return QString(); }));
        printTopHelp(stderr);
        return 2;
    }
    const QStringList positional = top.parser.positionalArguments();
    // "help" as a command name has always asked for the same text as --help.
    if (top.parser.isSet(helpOption()) || positional.value(0) == QLatin1String("help")) {
        printTopHelp(stdout);
        return 0;
    }
    if (top.parser.isSet(top.version)) {
        program::printVersion(kProgram);
        return 0;
    }
    if (positional.isEmpty()) {
        printTopHelp(stderr);
        return 2;
    }
    for (const Command* command : kCommands)
        if (positional.first() == QLatin1String(command->name))
            return runCommand(*command, positional.mid(1));
    printError(QStringLiteral("unknown command \"%1\"").arg(positional.first()));
    printTopHelp(stderr);
    return 2;
}
