#pragma once

// The station's command line:
//   lumaro-station [--log FILE] [--watch] [--quiet] [--slots FILE] [--retries N]
//                  [--batch TEXT] [--operator TEXT] FW FR PW PR MASTER_DIR BIN_DIR/ [PORT...]
//   lumaro-station --list
//   lumaro-station report LOG.jsonl... [--csv FILE] [--html FILE]
// The four option words and the two folders go to every updater unchanged.

#include <QString>
#include <QStringList>

#include <optional>

namespace station {

struct StationOptions {
    QString logFile; // empty: no record
    bool watch = false;
    bool quiet = false;
    bool version = false;     // --version: print the version, nothing else
    bool list = false;        // --list: print the serial ports and their names, nothing else
    QString slotsFile;        // empty: devices are named by port
    int retries = 0;          // further attempts at a device whose failure a retry may cure
    QString batch;            // goes into every record line
    QString operatorName;     // goes into every record line
    QStringList updaterWords; // FW FR PW PR MASTER_DIR BIN_DIR/, as given
    QStringList ports;        // as given, without repeats
};

// The most attempts one device may get after its first.
constexpr int kMaxRetries = 10;
// The longest batch or operator text, in characters.
constexpr int kMaxRecordText = 80;

// `arguments` without the program's name. std::nullopt with `error` set when the line
// cannot be used (exit code 2); `help` set for --help.
std::optional<StationOptions> parseStationArguments(const QStringList& arguments, QString& error, bool& help);

// Empty when `text` may go into the record as it stands; else why not. Control and
// format characters would break a terminal, a spreadsheet or the report's page, and
// a text cut short would no longer say what it said.
QString recordTextProblem(const QString& text);

// The forms of the command line, for a usage error.
const char* stationSynopsis();
// The whole help: every option and argument.
QString stationHelp();

} // namespace station
