#pragma once

#include <QString>
#include <QStringList>

namespace updater {

// The seven parameters the configurator passes, after the option rules.
struct UpdateOptions {
    bool hasParameters = false;      // false: started without any parameter at all
    QString portPath;                // 1: serial device path, used unchanged
    bool writeFirmware = false;      // 2: "FW"
    bool readFirmware = false;       // 3: "FR", only together with "FW"
    bool writeConfiguration = false; // 4: "PW"
    bool readConfiguration = false;  // 5: "PR", only together with "PW"
    QString masterFolder;            // 6: MASTER folder, no trailing "/"
    QString binFolder;               // 7: the configuration's bin folder, ending with "/"

    bool anyWrite() const { return writeFirmware || writeConfiguration; }
};

// `parameters` are the program's arguments without its own name, already split.
// Missing parameters count as empty; option words are compared whole, in upper case.
UpdateOptions parseUpdateArguments(const QStringList& parameters);

// The whole command line: the options, which stand before the seven parameters, and the
// parameters as they stand (anything after the first parameter is one, as is all after "--").
struct UpdaterCommandLine {
    bool help = false;
    bool version = false;
    bool headless = false;
    bool quiet = false;       // headless: no progress on the error output
    bool readProject = false; // headless: read the device's configuration out
    QString statusFd;         // headless: the machine channel's descriptor, as given
    QString languageFile;     // the window's texts
    QStringList parameters;
    QString error; // not empty: unusable (exit code 2)
};

// `arguments` with the program's name first.
UpdaterCommandLine parseUpdaterCommandLine(const QStringList& arguments);

// The help of every option and parameter (a QCoreApplication must exist).
QString updaterHelp();

} // namespace updater
