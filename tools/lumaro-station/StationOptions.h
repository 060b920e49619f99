#pragma once

// The station's command line:
//   lumaro-station [--log FILE] [--watch] [--quiet] FW FR PW PR MASTER_DIR BIN_DIR/ [PORT...]
// The four option words and the two folders go to every updater unchanged.

#include <QString>
#include <QStringList>

#include <optional>

namespace station {

struct StationOptions {
    QString logFile; // empty: no record
    bool watch = false;
    bool quiet = false;
    QStringList updaterWords; // FW FR PW PR MASTER_DIR BIN_DIR/, as given
    QStringList ports;        // as given, without repeats
};

// std::nullopt with `error` set when the line cannot be used (exit code 2); `help` set
// for --help.
std::optional<StationOptions> parseStationArguments(const QStringList& arguments, QString& error, bool& help);

const char* stationUsage();

} // namespace station
