#pragma once

#include "configurator/state/AppState.h"

#include <QByteArray>
#include <QString>

// The settings file "Lumaro.xml" in the workspace folder: active configuration,
// last IP address of an Ethernet update, language, the two internet options,
// the port of the last serial update and the folder of the last table export or import.
namespace settings {

inline constexpr const char* kFileName = "Lumaro.xml";

// Outcome of reading the settings file.
struct ReadResult {
    bool found = false;     // the file existed
    bool malformed = false; // it could not be read or is not well-formed XML; defaults were used
    QString problem;        // for `malformed`: what went wrong, naming the file
};

// Sets activeConfiguration, lastIpAddress, currentLanguage, internetEnabled, updateCheckEnabled,
// lastSerialPort and lastCsvFolder from the file at `path`, each value falling back to its
// default when its group or element is missing. A missing file gives the
// defaults and clears configurationDir. A file that cannot be read or parsed gives the
// defaults too: the program must start; the caller decides whether to tell the user.
ReadResult readSettings(const QString& path, AppState& state);

// Puts every value back to its default (no active configuration).
void setDefaults(AppState& state);

// The file's bytes for the current state: no XML declaration, the groups
// lastproj, lastipadd, lastlang, lastinternet, lastport in this order (then lastcsv,
// once there is such a folder), flags as "1"/"0".
QByteArray serialiseSettings(const AppState& state);

// Replaces the file atomically; throws FileError naming it when that fails.
void writeSettings(const QString& path, const AppState& state);

} // namespace settings
