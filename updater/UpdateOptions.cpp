/*
 * Turns the updater's command line into settings in two steps. parseUpdaterCommandLine() separates
 * the options from the positional parameters and reports a mistake or a bad mix of options in the
 * error member. parseUpdateArguments() then reads such a parameter list purely by position. Both
 * the parsing and updaterHelp() build an UpdaterParser, so the help describes the same options
 * that the parser accepts. Nothing here prints or ends the program; that is left to the caller.
 */
#include "updater/UpdateOptions.h"

#include "program/CommandLineHelp.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace updater {

namespace {
// value() gives an empty string past the end of the list, so a missing parameter matches no
// keyword. "fw" counts as "FW", but "FW1" does not.
bool isKeyword(const QStringList& parameters, int index, const char* keyword) {
    return parameters.value(index).toUpper() == QLatin1String(keyword);
}

// Keeps the parser together with its option objects, so that callers ask isSet() and value() with
// the very objects that were added and no option name is spelled twice. The members are
// initialised before the constructor's body adds them.
struct UpdaterParser {
    QCommandLineParser parser;
    const QCommandLineOption language{
        QStringLiteral("language"),
        QStringLiteral("the window's texts from this language file (English without it)"),
        QStringLiteral("FILE")};
    const QCommandLineOption headless{
        QStringLiteral("headless"),
        QStringLiteral("no window: status lines INIT:/FIRMWARE:/PROJECT: on stdout, "
                       "reasons and progress on stderr; exit 0 all OK, 1 a stage "
                       "failed, 2 usage")};
    const QCommandLineOption quiet{QStringLiteral("quiet"),
                                   QStringLiteral("with --headless: no progress, only failures on stderr")};
    const QCommandLineOption statusFd{
        QStringLiteral("status-fd"),
        QStringLiteral("with --headless: JSON lines for a program that runs many "
                       "updaters (lumaro-station)"),
        QStringLiteral("FD")};
    const QCommandLineOption readProject{
        QStringLiteral("read-project"), QStringLiteral("with --headless, followed by PORT OUT_FILE: read the "
                                                       "device's configuration into OUT_FILE")};
    const QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("show this text and exit")};
    const QCommandLineOption version{QStringLiteral("version"), QStringLiteral("show the version and exit")};

    UpdaterParser() {
        parser.setApplicationDescription(QStringLiteral(
            "       Ser_94863_Update --headless [--quiet] [--status-fd FD] PORT FW FR PW PR MASTER_DIR "
            "BIN_DIR/\n"
            "       Ser_94863_Update --headless [--quiet] --read-project PORT OUT_FILE\n"
            "\n"
            "Writes the firmware and the configuration's bank file into a DI94863 converter through\n"
            "its boot loader, reads them back and compares when asked. The configurator starts it."));
        // The parameters are used as they stand, whatever they begin with.
        parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
        parser.addOptions({language, headless, quiet, statusFd, readProject, help, version});
        // The positional entries only feed the help text: QCommandLineParser does not check how
        // many parameters are given or what they say. Their order here must therefore follow the
        // indexes used in parseUpdateArguments().
        parser.addPositionalArgument(
            QStringLiteral("PORT"),
            QStringLiteral("the serial device, e.g. /dev/ttyUSB0 (the user must be allowed "
                           "to use it: usually a member of the \"dialout\" group)"));
        parser.addPositionalArgument(
            QStringLiteral("FW FR PW PR"),
            QStringLiteral("write firmware, read it back, write the bank file, read it "
                           "back; any other word (NO) switches a step off"),
            QStringLiteral("FW FR PW PR"));
        parser.addPositionalArgument(QStringLiteral("MASTER_DIR"),
                                     QStringLiteral("the folder of the firmware files sim94863_A.sim and "
                                                    "sim94863_K.sim"));
        parser.addPositionalArgument(
            QStringLiteral("BIN_DIR/"),
            QStringLiteral("the configuration's bin folder (bank_A.bin, bank_k.bin), "
                           "with its /"));
    }
};

} // namespace

UpdaterCommandLine parseUpdaterCommandLine(const QStringList& arguments) {
    UpdaterCommandLine line;
    UpdaterParser p;
    // parse() returns false on a mistake, where process() would print a message and end the
    // program. It skips the first argument as the program's name. Given "--headless /dev/ttyUSB0
    // FW --quiet", the last word becomes a parameter in the place of "FR", and quiet stays false.
    const bool parsed = p.parser.parse(arguments);
    // What was asked for counts even on a line with a mistake: --help still helps, and a
    // headless run tells its usage error in its own way.
    line.help = p.parser.isSet(p.help);
    line.version = p.parser.isSet(p.version);
    line.headless = p.parser.isSet(p.headless);
    if (!parsed) {
        line.error = program::parseProblem(p.parser, arguments, [](const QString& option) {
            if (option == QLatin1String("--language"))
                return QStringLiteral("a file");
            if (option == QLatin1String("--status-fd"))
                return QStringLiteral("a descriptor");
            return QString();
        });
        // On this path quiet, readProject, statusFd, languageFile and parameters keep their
        // defaults, so a caller has to look at error before using them.
        return line;
    }
    line.quiet = p.parser.isSet(p.quiet);
    line.readProject = p.parser.isSet(p.readProject);
    line.statusFd = p.parser.value(p.statusFd);
    line.languageFile = p.parser.value(p.language);
    line.parameters = p.parser.positionalArguments();
    // Help and version skip the checks of the mix below, so "--help --quiet" without --headless is
    // no error.
    if (line.help || line.version)
        return line;
    // The first rule that applies gives the message. An explicitly empty value, as in --language
    // "", gets through the parser, so isSet() is needed to tell it from an option that was not
    // given. The same goes for --status-fd, whose text is passed on without checking that it is a
    // number.
    if (p.parser.isSet(p.language) && line.languageFile.isEmpty())
        line.error = QStringLiteral("--language needs a file");
    else if (line.headless && p.parser.isSet(p.language))
        line.error = QStringLiteral("--language is for the window, not with --headless");
    else if (!line.headless && (line.quiet || line.readProject || p.parser.isSet(p.statusFd)))
        line.error = QStringLiteral("--quiet, --status-fd and --read-project go with --headless");
    return line;
}

QString updaterHelp() {
    UpdaterParser p;
    return program::helpText(p.parser, QStringLiteral("Ser_94863_Update"));
}

UpdateOptions parseUpdateArguments(const QStringList& parameters) {
    UpdateOptions options;
    // A single parameter is enough to set this, even when no step is switched on; the window then
    // shows its status panel and starts no run.
    options.hasParameters = !parameters.isEmpty();
    options.portPath = parameters.value(0);
    options.writeFirmware = isKeyword(parameters, 1, "FW");
    // Reading back depends on writing. For "/dev/ttyUSB0 NO FR PW PR" both firmware flags are
    // false in spite of "FR", while both configuration flags are true.
    options.readFirmware = options.writeFirmware && isKeyword(parameters, 2, "FR");
    options.writeConfiguration = isKeyword(parameters, 3, "PW");
    options.readConfiguration = options.writeConfiguration && isKeyword(parameters, 4, "PR");
    options.masterFolder = parameters.value(5);
    options.binFolder = parameters.value(6);
    return options;
}

} // namespace updater
