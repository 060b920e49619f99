#pragma once

#include <QString>
#include <QStringList>

#include <variant>

// What the serial update dialog hands the serial updater: the port, the four
// choices of its second page and the folders of the workspace.
struct SerialUpdateRequest {
    QString portPath; // e.g. "/dev/serial/by-id/usb-…-port0", "/dev/ttyUSB0" or "/dev/pts/3"
    bool firmware = true;
    bool readFirmware = true;
    bool configuration = true;
    bool readConfiguration = true;
    QString dirMaster;
    QString dirConf;
    // The configurator's language and the folder of the language files: the updater's
    // window speaks that language when its file is there (English needs none).
    QString language;
    QString dirLanguage;
};

// The serial updater's seven parameters: the port device, the four option words
// (a keyword or "NO"), the MASTER folder and the configuration's bin folder with
// its trailing "/".
QStringList serialUpdaterArguments(const SerialUpdateRequest& r);

// Why the updater is not started; `argument` is what the message names.
struct SerialUpdaterProblem {
    enum class Kind {
        FirmwareMissing,   // firmware chosen, and `argument` (the MASTER folder) holds no firmware file
        ArgumentWithQuote, // `argument` holds a double quote, which the updater's rules cannot pass
    };
    Kind kind;
    QString argument;
};

struct SerialUpdaterCommand {
    QStringList arguments; // what the updater gets, "--language FILE" first when passed
    QString commandLine;   // the same, joined with the updater's rules for the launcher
};

// The command line for `request`, or why there is none. Checked in this order:
// the firmware, then the double quotes.
std::variant<SerialUpdaterCommand, SerialUpdaterProblem>
serialUpdaterCommand(const SerialUpdateRequest& request);
