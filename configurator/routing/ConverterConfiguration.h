#pragma once

#include "configurator/project/CommunicationTypes.h"
#include "configurator/project/FileError.h"
#include "configurator/project/ParGenFile.h"
#include "configurator/project/TableFile.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace routing {

// One row of the translate table as the converter holds it after a compile.
struct TranslateRow {
    int row = 0;          // 1-based, as the translate table editor numbers it
    int dataType = 0;     // DATA_TYPE as compiled; a code other than 1..4 matches no request
    int rtuAddress = 0;   // first address on the serial side
    std::uint32_t ip = 0; // the device's IPv4 address, first octet in the high byte
    int tcpAddress = 0;   // first address on the device
    int points = 0;       // as compiled (one byte): 0 matches no request
    QString description;  // MNEMONIC; empty when the configuration came from an image
};

// One entry of the routing table (a row with its Slave ID 0 only while broadcast is on).
struct RoutingRow {
    int row = 0;   // 1-based, as the routing editor numbers it
    int rtuSa = 0; // slave address on the serial side; 0 for a broadcast row
    std::uint32_t ip = 0;
    int tcpSa = 0; // unit address on the TCP side
    bool udp = false;
    bool broadcast = false; // receives the broadcasts (slave 0)
    QString description;
};

// A configuration as the converter runs it: exactly what a compile puts into its image,
// with the rows numbered as the editors show them.
struct ConverterConfiguration {
    project::OperationMode mode = project::OperationMode::Normal;
    int slaveAddress = 1;           // ADDRESS_RTU
    int tcpPort = 502;              // TCP_PORT
    std::uint32_t timeoutMs = 1000; // TIME_OUT
    bool keepConnections = false;   // TCP_NO_DIS
    bool broadcastEnabled = false;  // ENABLE_BROADCAST
    bool noException = false;       // ENABLE_NOEXCEPTION
    std::uint32_t fixedIp = 0;      // TCP_FIX1_1..4
    int baud = 9600;
    project::Parity parity = project::Parity::None;
    int stopBits = 1;
    std::vector<TranslateRow> translate;
    std::vector<RoutingRow> routing;
    // What an image could not tell (its descriptions, for the A image its switches);
    // empty for a configuration folder.
    QStringList notInImage;
};

// A configuration folder compiled in memory (no bank file is touched) and read back from
// its K image, which holds every setting and column the converter uses; or a bank image
// decoded as `lumaro-config decode` does. Throws FileError with the compile's or the
// decoder's text, or when the operation mode is none the converter has.
ConverterConfiguration loadConverterConfiguration(const QString& folderOrImage);

// The same for the values an editor holds and has not saved yet (the translate editor's
// "Where does a request go?" box): they are compiled exactly as the files they would be.
ConverterConfiguration loadConverterConfiguration(const project::ParGen& parGen,
                                                  const std::vector<project::TableRow>& var,
                                                  const std::vector<project::TableRow>& routing);

// "192.168.1.5"
QString ipText(std::uint32_t ip);
std::uint32_t ipValue(int a, int b, int c, int d);

} // namespace routing
