/*
 * Turns the command line into a StationOptions, or into an error text, and produces the usage and
 * help texts. A single table of options serves both parsing and the long help, so an option added
 * there reaches both, while the short synopsis is written by hand. Parsing goes in stages: syntax,
 * then --help, then --version, then the option values, then --list, and last the positional words
 * and ports. Each stage may return early, so what a later stage would reject goes unnoticed when
 * an earlier one has already answered.
 */
#include "tools/lumaro-station/StationOptions.h"

#include "program/CommandLineHelp.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace station {

namespace {
// The key carries its leading dashes, so callers must pass "--log" and not "log". The phrase has
// to read well after "needs", as in "--retries needs a number"; an option without a value gives an
// empty string.
QString valueName(const QString& option) {
    if (option == QLatin1String("--retries"))
        return QStringLiteral("a number");
    if (option == QLatin1String("--batch") || option == QLatin1String("--operator"))
        return QStringLiteral("a text");
    if (option == QLatin1String("--log") || option == QLatin1String("--slots"))
        return QStringLiteral("a file");
    return {};
}

// The options are members so that parseStationArguments can ask for them by object instead of
// repeating their names. They are initialised before the constructor's body runs, which is what
// lets the body register them.
struct StationParser {
    QCommandLineParser parser;
    const QCommandLineOption log{QStringLiteral("log"), QStringLiteral("append one JSON line per finished device to FILE"),
                                 QStringLiteral("FILE")};
    const QCommandLineOption watch{QStringLiteral("watch"),
                                   QStringLiteral("also update every serial device that appears while the station runs")};
    const QCommandLineOption quiet{QStringLiteral("quiet"), QStringLiteral("print only one line per finished device")};
    // A member of this name compiles only with Qt's keyword macros switched off, because `slots`
    // is otherwise a macro that expands to nothing.
    const QCommandLineOption slots{QStringLiteral("slots"),
                                   QStringLiteral("the bench's slots, one 'LABEL LOCATION' a line (by-path or by-id "
                                                  "name): the slots present are updated, and with --watch only slots"),
                                   QStringLiteral("FILE")};
    const QCommandLineOption retries{QStringLiteral("retries"),
                                     QStringLiteral("update a device again, up to N more times, when its failure was "
                                                    "the link, a device that did not answer or a read-back mismatch"),
                                     QStringLiteral("N")};
    const QCommandLineOption batch{QStringLiteral("batch"),
                                   QStringLiteral("a work order or batch, written into every record line"),
                                   QStringLiteral("TEXT")};
    const QCommandLineOption operatorName{QStringLiteral("operator"),
                                          QStringLiteral("who runs the bench, written into every record line"),
                                          QStringLiteral("TEXT")};
    const QCommandLineOption list{QStringLiteral("list"),
                                  QStringLiteral("print every serial port with its by-path and by-id names and driver")};
    const QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("show this text and exit")};
    const QCommandLineOption version{QStringLiteral("version"), QStringLiteral("show the version and exit")};

    StationParser() {
        parser.setApplicationDescription(
            QStringLiteral("       lumaro-station --list\n"
                           "       lumaro-station report LOG.jsonl... [--csv FILE] [--html FILE]\n"
                           "Updates many converters at once, each through its own headless serial updater.\n"
                           "  report: summarise records: yield, failures, slots, files, durations"));
        // An option left out of this list would be refused as unknown, even though its member
        // exists.
        parser.addOptions({log, watch, quiet, slots, retries, batch, operatorName, list, help, version});
        // Positional entries only describe the arguments for the help; the parser does not enforce
        // them. This one entry stands for four words, and their number is checked in
        // parseStationArguments.
        parser.addPositionalArgument(QStringLiteral("FW FR PW PR"),
                                     QStringLiteral("the updater's option words (anything else, e.g. NO, switches one off)"),
                                     QStringLiteral("FW FR PW PR"));
        parser.addPositionalArgument(QStringLiteral("MASTER_DIR"), QStringLiteral("the folder that holds the firmware files"));
        parser.addPositionalArgument(QStringLiteral("BIN_DIR/"), QStringLiteral("the configuration's bin folder, with its closing /"));
        parser.addPositionalArgument(QStringLiteral("PORT..."),
                                     QStringLiteral("serial devices to update, e.g. /dev/ttyUSB0 /dev/ttyUSB1"),
                                     QStringLiteral("[PORT...]"));
    }
};

const char kEpilogue[] = "Exit: 0 every device OK, 1 any device failed, 2 unusable command line.\n"
                         "Ctrl-C: no new updates, the running ones finish; a second Ctrl-C ends them.\n";
} // namespace

// Plain text that needs no parser. A change to the options or arguments has to be repeated here by
// hand.
const char* stationSynopsis() {
    return "usage: lumaro-station [--log FILE] [--watch] [--quiet] [--slots FILE] [--retries N]\n"
           "                      [--batch TEXT] [--operator TEXT] FW FR PW PR MASTER_DIR BIN_DIR/ "
           "[PORT...]\n"
           "       lumaro-station --list\n"
           "       lumaro-station report LOG.jsonl... [--csv FILE] [--html FILE]\n"
           "Run lumaro-station --help for every option.\n";
}

QString stationHelp() {
    StationParser p;
    return program::helpText(p.parser, QStringLiteral("lumaro-station"), QLatin1String(kEpilogue));
}

QString recordTextProblem(const QString& text) {
    if (text.isEmpty())
        return QStringLiteral("is empty");
    // The size counts UTF-16 units, so a character outside the basic plane, such as an emoji,
    // counts as two of the 80.
    if (text.size() > kMaxRecordText)
        return QStringLiteral("is longer than %1 characters").arg(kMaxRecordText);
    for (const QChar c : text) {
        switch (c.category()) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            // Padded to four hex digits: a tab is reported as U+0009.
            return QStringLiteral("holds the control character U+%1")
                .arg(c.unicode(), 4, 16, QLatin1Char('0'));
        default:
            break;
        }
        // Decoding bytes that are invalid in the system's encoding leaves this character behind.
        // One typed on purpose is refused too, as the two cannot be told apart here.
        if (c == QChar::ReplacementCharacter)
            return QStringLiteral("is not valid text in the system's encoding");
    }
    return {};
}

// A std::nullopt has two meanings: with `help` true it is a request for the help and `error` is
// left untouched, so the caller must look at `help` first.
std::optional<StationOptions> parseStationArguments(const QStringList& arguments, QString& error,
                                                    bool& help) {
    StationOptions o;
    help = false;
    StationParser p;
    // QCommandLineParser takes the first entry for the program's name and skips it; without this
    // one the first real argument would be lost.
    const QStringList line = QStringList{QStringLiteral("lumaro-station")} + arguments;
    if (!p.parser.parse(line)) {
        error = program::parseProblem(p.parser, line, valueName);
        return std::nullopt;
    }
    if (p.parser.isSet(p.help)) {
        help = true;
        return std::nullopt;
    }
    // Returned before any value is looked at, so --version works beside a bad --retries, and the
    // other fields keep their defaults.
    o.version = p.parser.isSet(p.version);
    if (o.version)
        return o;
    o.watch = p.parser.isSet(p.watch);
    o.quiet = p.parser.isSet(p.quiet);
    o.list = p.parser.isSet(p.list);
    // A value option given twice counts with its last value, as it always did.
    for (const QCommandLineOption* option : {&p.log, &p.slots, &p.retries, &p.batch, &p.operatorName}) {
        if (!p.parser.isSet(*option))
            continue;
        const QString name = QStringLiteral("--") + option->names().first();
        // Only the last value is checked as well: "--retries x --retries 5" gives 5.
        const QString value = p.parser.values(*option).last();
        // Reached by "--log=", which the parser accepts as a value that happens to be empty.
        if (value.isEmpty()) {
            error = QStringLiteral("%1 needs %2").arg(name, valueName(name));
            return std::nullopt;
        }
        if (option == &p.log) {
            o.logFile = value;
        } else if (option == &p.slots) {
            o.slotsFile = value;
        } else if (option == &p.retries) {
            bool number = false;
            o.retries = value.toInt(&number);
            // toInt gives 0 for text that is no number, which would pass the range check, hence
            // the separate flag. "abc" fails by the flag, "11" by the range.
            if (!number || o.retries < 0 || o.retries > kMaxRetries) {
                error = QStringLiteral("--retries takes a number from 0 to %1, not %2").arg(kMaxRetries).arg(value);
                return std::nullopt;
            }
        } else {
            // Batch and operator share this branch, so both obey the same rules for text that goes
            // into the record.
            if (const QString problem = recordTextProblem(value); !problem.isEmpty()) {
                error = QStringLiteral("the text of %1 %2").arg(name, problem);
                return std::nullopt;
            }
            (option == &p.batch ? o.batch : o.operatorName) = value;
        }
    }
    const QStringList positional = p.parser.positionalArguments();
    // Comes before the count of positional words, since a listing needs neither updater words nor
    // ports. Option values were checked above, so a wrong one still fails beside --list.
    if (o.list) {
        if (!positional.isEmpty()) {
            error = QStringLiteral("--list takes no other arguments");
            return std::nullopt;
        }
        return o;
    }
    if (positional.size() < 6) {
        error = QStringLiteral("FW FR PW PR MASTER_DIR BIN_DIR/ are needed");
        return std::nullopt;
    }
    o.updaterWords = positional.mid(0, 6);
    // Only positions 0 and 2 decide, in either case: "fw NO NO NO" is accepted, "NO FR NO PR" is
    // not. The comparison works on a copy; the updater gets the words as typed.
    const bool firmware = o.updaterWords[0].toUpper() == QLatin1String("FW");
    const bool project = o.updaterWords[2].toUpper() == QLatin1String("PW");
    if (!firmware && !project) {
        error = QStringLiteral("nothing to update: neither FW nor PW is given");
        return std::nullopt;
    }
    for (const QString& port : positional.mid(6)) {
        if (port.isEmpty()) {
            error = QStringLiteral("an empty port name");
            return std::nullopt;
        }
        // Names are compared as text and keep the order of their first mention: ttyUSB0 ttyUSB1
        // ttyUSB0 becomes ttyUSB0 ttyUSB1. A link and the device it points to remain two entries.
        if (!o.ports.contains(port))
            o.ports.append(port);
    }
    // Either a slot file or --watch can supply devices later, so an empty port list is an error
    // only without both. The slot file is not opened here.
    if (o.ports.isEmpty() && !o.watch && o.slotsFile.isEmpty()) {
        error = QStringLiteral("no port given, no --slots and no --watch");
        return std::nullopt;
    }
    return o;
}

} // namespace station
