#include "tools/lumaro-station/StationOptions.h"

namespace station {

namespace {
// "--name VALUE" or "--name=VALUE".
bool isValueOption(const QString& argument, const char* name) {
    const QLatin1String option(name);
    return argument == option || (argument.startsWith(option) && argument.size() > option.size() &&
                                  argument[option.size()] == QLatin1Char('='));
}

QString valueName(const QString& option) {
    if (option == QLatin1String("--retries"))
        return QStringLiteral("a number");
    if (option == QLatin1String("--batch") || option == QLatin1String("--operator"))
        return QStringLiteral("a text");
    return QStringLiteral("a file");
}
} // namespace

const char* stationUsage() {
    return "usage: lumaro-station [--log FILE] [--watch] [--quiet] [--slots FILE] [--retries N]\n"
           "                      [--batch TEXT] [--operator TEXT] FW FR PW PR MASTER_DIR BIN_DIR/ "
           "[PORT...]\n"
           "       lumaro-station --list\n"
           "       lumaro-station report LOG.jsonl... [--csv FILE] [--html FILE]\n"
           "  FW FR PW PR       the updater's option words (anything else, e.g. NO, switches one off)\n"
           "  MASTER_DIR        the folder that holds the firmware files\n"
           "  BIN_DIR/          the configuration's bin folder, with its closing /\n"
           "  PORT...           serial devices to update, e.g. /dev/ttyUSB0 /dev/ttyUSB1\n"
           "  --log FILE        append one JSON line per finished device to FILE\n"
           "  --watch           also update every serial device that appears while the station runs\n"
           "  --quiet           print only one line per finished device\n"
           "  --slots FILE      the bench's slots, one 'LABEL LOCATION' a line (by-path or by-id name):\n"
           "                    the slots present are updated, and with --watch only slots\n"
           "  --retries N       update a device again, up to N more times, when its failure was\n"
           "                    the link, a device that did not answer or a read-back mismatch\n"
           "  --batch TEXT      a work order or batch, written into every record line\n"
           "  --operator TEXT   who runs the bench, written into every record line\n"
           "  --list            print every serial port with its by-path and by-id names and driver\n"
           "  report            summarise records: yield, failures, slots, files, durations\n"
           "  --help, --version show this text or the version and exit\n"
           "Exit: 0 every device OK, 1 any device failed, 2 unusable command line.\n"
           "Ctrl-C: no new updates, the running ones finish; a second Ctrl-C ends them.\n";
}

QString recordTextProblem(const QString& text) {
    if (text.isEmpty())
        return QStringLiteral("is empty");
    if (text.size() > kMaxRecordText)
        return QStringLiteral("is longer than %1 characters").arg(kMaxRecordText);
    for (const QChar c : text) {
        switch (c.category()) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return QStringLiteral("holds the control character U+%1")
                .arg(c.unicode(), 4, 16, QLatin1Char('0'));
        default:
            break;
        }
        if (c == QChar::ReplacementCharacter)
            return QStringLiteral("is not valid text in the system's encoding");
    }
    return {};
}

std::optional<StationOptions> parseStationArguments(const QStringList& arguments, QString& error,
                                                    bool& help) {
    StationOptions o;
    help = false;
    QStringList positional;
    bool optionsDone = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (!optionsDone && a == QLatin1String("--")) {
            optionsDone = true;
        } else if (!optionsDone && (a == QLatin1String("--help") || a == QLatin1String("-h"))) {
            help = true;
            return std::nullopt;
        } else if (!optionsDone && a == QLatin1String("--watch")) {
            o.watch = true;
        } else if (!optionsDone && a == QLatin1String("--quiet")) {
            o.quiet = true;
        } else if (!optionsDone && a == QLatin1String("--list")) {
            o.list = true;
        } else if (!optionsDone &&
                   (isValueOption(a, "--log") || isValueOption(a, "--slots") || isValueOption(a, "--batch") ||
                    isValueOption(a, "--operator") || isValueOption(a, "--retries"))) {
            const QString name = a.section(QLatin1Char('='), 0, 0);
            QString value;
            if (a == name) {
                if (i + 1 >= arguments.size()) {
                    error = QStringLiteral("%1 needs %2").arg(name, valueName(name));
                    return std::nullopt;
                }
                value = arguments[++i];
            } else {
                value = a.mid(name.size() + 1);
            }
            if (value.isEmpty()) {
                error = QStringLiteral("%1 needs %2").arg(name, valueName(name));
                return std::nullopt;
            }
            if (name == QLatin1String("--log")) {
                o.logFile = value;
            } else if (name == QLatin1String("--slots")) {
                o.slotsFile = value;
            } else if (name == QLatin1String("--retries")) {
                bool number = false;
                o.retries = value.toInt(&number);
                if (!number || o.retries < 0 || o.retries > kMaxRetries) {
                    error = QStringLiteral("--retries takes a number from 0 to %1, not %2")
                                .arg(kMaxRetries)
                                .arg(value);
                    return std::nullopt;
                }
            } else {
                if (const QString problem = recordTextProblem(value); !problem.isEmpty()) {
                    error = QStringLiteral("the text of %1 %2").arg(name, problem);
                    return std::nullopt;
                }
                (name == QLatin1String("--batch") ? o.batch : o.operatorName) = value;
            }
        } else if (!optionsDone && a.startsWith(QLatin1String("--"))) {
            error = QStringLiteral("unknown option %1").arg(a);
            return std::nullopt;
        } else {
            // The option words come first; once six words are in, options may still follow.
            positional.append(a);
        }
    }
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
        if (!o.ports.contains(port))
            o.ports.append(port);
    }
    if (o.ports.isEmpty() && !o.watch && o.slotsFile.isEmpty()) {
        error = QStringLiteral("no port given, no --slots and no --watch");
        return std::nullopt;
    }
    return o;
}

} // namespace station
