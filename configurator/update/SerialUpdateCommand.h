#pragma once

#include <QString>
#include <QStringList>

// The serial updater's seven parameters: the port device, the four option words
// (a keyword or "NO"), the MASTER folder and the configuration's bin folder with
// its trailing "/".
struct SerialUpdateRequest {
    QString portPath; // e.g. "/dev/serial/by-id/usb-…-port0", "/dev/ttyUSB0" or "/dev/pts/3"
    bool firmware = true;
    bool readFirmware = true;
    bool configuration = true;
    bool readConfiguration = true;
    QString dirMaster;
    QString dirConf;
};

inline QStringList serialUpdaterArguments(const SerialUpdateRequest& r) {
    return {r.portPath,
            r.firmware ? QStringLiteral("FW") : QStringLiteral("NO"),
            r.readFirmware ? QStringLiteral("FR") : QStringLiteral("NO"),
            r.configuration ? QStringLiteral("PW") : QStringLiteral("NO"),
            r.readConfiguration ? QStringLiteral("PR") : QStringLiteral("NO"),
            r.dirMaster,
            r.dirConf + QStringLiteral("/bin/")};
}
