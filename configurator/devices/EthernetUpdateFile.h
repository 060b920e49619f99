#pragma once

#include <QByteArray>
#include <QString>

// The parameter file of the Ethernet updater, "Ethernet_Update.xml", and the
// address rule of the Ethernet update dialog. No widgets here.

// Splits a dotted address into its four parts (each trimmed). True when there are
// four parts and each is a decimal number 0..255; the parts are set even when not.
bool parseDialogIpAddress(const QString& address, QString& ip1, QString& ip2, QString& ip3, QString& ip4);

struct EthernetUpdateRequest {
    QString ipAddress; // the four edit texts joined by "."
    QString dirMaster; // MASTER folder, no trailing "/"
    QString dirConf;   // project folder of the active configuration, no trailing "/"
    bool firmware = true;
    bool readFirmware = true;
    bool configuration = true;
    bool readConfiguration = true;
};

// The whole parameter file: no XML declaration, UTF-8, text-only elements in
// their fixed order, two-space indentation.
QByteArray compileForEthernetUpdate(const EthernetUpdateRequest& request);

// Name of the parameter file in the workspace folder.
inline const char* const EthernetParameterFileName = "Ethernet_Update.xml";
