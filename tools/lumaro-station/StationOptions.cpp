#include "tools/lumaro-station/StationOptions.h"

namespace station {

const char* stationUsage() {
    return "usage: lumaro-station [--log FILE] [--watch] [--quiet] FW FR PW PR MASTER_DIR BIN_DIR/ "
           "[PORT...]\n"
           "  FW FR PW PR       the updater's option words (anything else, e.g. NO, switches one off)\n"
           "  MASTER_DIR        the folder that holds the firmware files\n"
           "  BIN_DIR/          the configuration's bin folder, with its closing /\n"
           "  PORT...           serial devices to update, e.g. /dev/ttyUSB0 /dev/ttyUSB1\n"
           "  --log FILE        append one JSON line per finished device to FILE\n"
           "  --watch           also update every serial device that appears while the station runs\n"
           "  --quiet           print only one line per finished device\n"
           "  --help, --version show this text or the version and exit\n"
           "Exit: 0 every device OK, 1 any device failed, 2 unusable command line.\n"
           "Ctrl-C: no new updates, the running ones finish; a second Ctrl-C ends them.\n";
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
        } else if (!optionsDone && (a == QLatin1String("--log") || a.startsWith(QLatin1String("--log=")))) {
            if (a == QLatin1String("--log")) {
                if (i + 1 >= arguments.size()) {
                    error = QStringLiteral("--log needs a file");
                    return std::nullopt;
                }
                o.logFile = arguments[++i];
            } else {
                o.logFile = a.mid(6);
            }
            if (o.logFile.isEmpty()) {
                error = QStringLiteral("--log needs a file");
                return std::nullopt;
            }
        } else if (!optionsDone && a.startsWith(QLatin1String("--"))) {
            error = QStringLiteral("unknown option %1").arg(a);
            return std::nullopt;
        } else {
            // The option words come first; once six words are in, options may still follow.
            positional.append(a);
        }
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
    if (o.ports.isEmpty() && !o.watch) {
        error = QStringLiteral("no port given and no --watch");
        return std::nullopt;
    }
    return o;
}

} // namespace station
