// lumaro-station [--log FILE] [--watch] [--quiet] FW FR PW PR MASTER_DIR BIN_DIR/ [PORT...]
// Updates many converters at once, each through its own headless serial updater.
#include "tools/lumaro-station/PortList.h"
#include "tools/lumaro-station/ReportCommand.h"
#include "tools/lumaro-station/Slots.h"
#include "tools/lumaro-station/Station.h"
#include "tools/lumaro-station/StationOptions.h"
#include "tools/lumaro-station/TerminalText.h"
#include "program/CommandLineHelp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <cstring>
#include <unistd.h>

// Requests that need no updater (report, help, version, list) return before it is looked for, so
// they work where it is absent. An exit code of 2 stands for unusable arguments or an unreadable
// slot file and 1 for a missing updater; from then on the station supplies the code.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // value(1) yields an empty string when no argument was given, so no count has to be checked
    // first.
    if (app.arguments().value(1) == QLatin1String("report"))
        return station::runReport(app.arguments().mid(2), stdout, stderr);
    QString error;
    bool help = false;
    const auto options = station::parseStationArguments(app.arguments().mid(1), error, help);
    // Tested before the missing options, so that a request for help ends with 0 on stdout even
    // when the parser returned no options with it.
    if (help) {
        std::fputs(station::stationHelp().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (!options) {
        std::fprintf(stderr, "lumaro-station: %s\n%s", qPrintable(station::terminalText(error)),
                     station::stationSynopsis());
        return 2;
    }
    if (options->version) {
        program::printVersion("lumaro-station");
        return 0;
    }

    // For tests only: folders that stand in for /dev and /sys/class/tty.
    const QString devDir = qEnvironmentVariable("LUMARO_STATION_DEV_DIR", QStringLiteral("/dev"));
    const QString sysTtyDir =
        qEnvironmentVariable("LUMARO_STATION_SYS_DIR", QStringLiteral("/sys/class/tty"));
    if (options->list) {
        station::printPortList(devDir, sysTtyDir, stdout);
        return 0;
    }
    QList<station::Slot> bench;
    if (!options->slotsFile.isEmpty()) {
        const auto read = station::readSlotFile(options->slotsFile, error);
        if (!read) {
            std::fprintf(stderr, "lumaro-station: %s\n", qPrintable(station::terminalText(error)));
            return 2;
        }
        bench = *read;
    }

    station::StationSetup setup;
    // Looked for beside this program, neither in PATH nor in the working directory.
    setup.updater = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Ser_94863_Update"));
    setup.devDir = devDir;
    setup.bench = bench;
    setup.sysTtyDir = sysTtyDir;
    setup.terminal = ::isatty(STDOUT_FILENO) == 1;
    if (!QFileInfo(setup.updater).isExecutable()) {
        std::fprintf(stderr, "lumaro-station: the updater %s is missing\n",
                     qPrintable(station::terminalText(setup.updater)));
        return 1;
    }

    station::SignalPipe signals;
    station::Station station(*options, setup);
    QObject::connect(&signals, &station::SignalPipe::signalled, &station, [&](int) { station.interrupt(); });
    // Queued, because quit() has no effect before exec() runs: a done() emitted inside start()
    // would otherwise be lost and the loop would never end.
    QObject::connect(&station, &station::Station::done, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    if (!station.start(error)) {
        std::fprintf(stderr, "lumaro-station: %s\n", qPrintable(station::terminalText(error)));
        return station.exitCode();
    }
    app.exec();
    // Not the result of exec(), which is 0 after quit() however the updates went.
    return station.exitCode();
}
