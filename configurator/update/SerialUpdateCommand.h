#pragma once

#include <QString>
#include <QStringList>

// The serial updater's seven parameters: the port device, the four option words
// (a keyword or "NO"), the MASTER folder and the configuration's bin folder with
// its trailing "/".
struct SerialUpdateRequest {
    QString portName; // as listed, e.g. "ttyUSB0" or "pts/3"
    bool firmware = true;
    bool readFirmware = true;
    bool configuration = true;
    bool readConfiguration = true;
    QString dirMaster;
    QString dirConf;
};

inline QStringList serialUpdaterArguments(const SerialUpdateRequest& r) {
    return {QStringLiteral("/dev/") + r.portName,
            r.firmware ? QStringLiteral("FW") : QStringLiteral("NO"),
            r.readFirmware ? QStringLiteral("FR") : QStringLiteral("NO"),
            r.configuration ? QStringLiteral("PW") : QStringLiteral("NO"),
            r.readConfiguration ? QStringLiteral("PR") : QStringLiteral("NO"),
            r.dirMaster,
            r.dirConf + QStringLiteral("/bin/")};
}
