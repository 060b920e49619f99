// lumaro-station [--log FILE] [--watch] [--quiet] FW FR PW PR MASTER_DIR BIN_DIR/ [PORT...]
// Updates many converters at once, each through its own headless serial updater.
#include "tools/lumaro-station/Station.h"
#include "tools/lumaro-station/StationOptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString error;
    bool help = false;
    const auto options = station::parseStationArguments(app.arguments().mid(1), error, help);
    if (help) {
        std::fputs(station::stationUsage(), stdout);
        return 0;
    }
    if (!options) {
        std::fprintf(stderr, "lumaro-station: %s\n%s", qPrintable(error), station::stationUsage());
        return 2;
    }

    station::StationSetup setup;
    setup.updater = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Ser_94863_Update"));
    // For tests only: a folder that stands in for /dev.
    setup.devDir = qEnvironmentVariable("LUMARO_STATION_DEV_DIR", QStringLiteral("/dev"));
    setup.sysTtyDir = QStringLiteral("/sys/class/tty");
    setup.terminal = ::isatty(STDOUT_FILENO) == 1;
    if (!QFileInfo(setup.updater).isExecutable()) {
        std::fprintf(stderr, "lumaro-station: the updater %s is missing\n", qPrintable(setup.updater));
        return 1;
    }

    station::SignalPipe signals;
    station::Station station(*options, setup);
    QObject::connect(&signals, &station::SignalPipe::signalled, &station, [&](int) { station.interrupt(); });
    QObject::connect(&station, &station::Station::done, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    if (!station.start(error)) {
        std::fprintf(stderr, "lumaro-station: %s\n", qPrintable(error));
        return station.exitCode();
    }
    app.exec();
    return station.exitCode();
}
