#pragma once

#include <array>

// The element and attribute names of a configuration's files, written here once:
// the files on disk, the dialogs, the CSV exchange, the compiler and the reading
// of a device's image all refer to these. A name is part of the file format, so
// changing one makes every existing configuration unreadable.
namespace project {

// The four octets of one address, first to last.
using OctetNames = std::array<const char*, 4>;

// ParGen.xml: the communication settings, text elements under one root.
namespace pargen {
inline constexpr char kRoot[] = "General_Parameter";
inline constexpr char kMode[] = "TCP_MODE";
inline constexpr OctetNames kIp = {"TCP_IP1", "TCP_IP2", "TCP_IP3", "TCP_IP4"};
inline constexpr OctetNames kSubnet = {"TCP_SUB1", "TCP_SUB2", "TCP_SUB3", "TCP_SUB4"};
inline constexpr OctetNames kGateway = {"TCP_GAT1", "TCP_GAT2", "TCP_GAT3", "TCP_GAT4"};
inline constexpr char kPort[] = "TCP_PORT";
inline constexpr char kGatewayEnable[] = "GATEWAY_ENABLE";
inline constexpr char kTimeOut[] = "TIME_OUT";
inline constexpr char kNoDisconnect[] = "TCP_NO_DIS";
inline constexpr OctetNames kFixedIp = {"TCP_FIX1_1", "TCP_FIX1_2", "TCP_FIX1_3", "TCP_FIX1_4"};
inline constexpr char kSerial[] = "SEL_SERIAL";
inline constexpr char kBaud[] = "BAUD";
inline constexpr char kParity[] = "PARITY";
inline constexpr char kStopBits[] = "STOPBITS";
inline constexpr char kSlaveAddress[] = "ADDRESS_RTU";
inline constexpr char kEnableBroadcast[] = "ENABLE_BROADCAST";
inline constexpr char kNoException[] = "ENABLE_NOEXCEPTION";
} // namespace pargen

// var.xml: the translate table, one `row` element per entry with these attributes.
namespace vartable {
inline constexpr char kRoot[] = "TCP_MASTER_TO_RTU_SLAVE";
inline constexpr char kDataType[] = "DATA_TYPE";
inline constexpr char kRtuAddress[] = "RTU_ADDRESS";
inline constexpr OctetNames kDeviceIp = {"TCP_ADD_DEV_1", "TCP_ADD_DEV_2", "TCP_ADD_DEV_3", "TCP_ADD_DEV_4"};
inline constexpr char kTcpAddress[] = "TCP_ADDRESS";
inline constexpr char kPoints[] = "N_POINT";
inline constexpr char kMnemonic[] = "MNEMONIC";
// The CSV column that holds the four device octets as one dotted address.
inline constexpr char kDeviceIpColumn[] = "TCP_ADD_DEV";
} // namespace vartable

// Routing.xml: the routing slave address table, same shape.
namespace routingtable {
inline constexpr char kRoot[] = "Routing_Slave_Address";
inline constexpr char kSlaveId[] = "RTU_SA";
inline constexpr OctetNames kIp = {"IP_ADD_1", "IP_ADD_2", "IP_ADD_3", "IP_ADD_4"};
inline constexpr char kSlaveIdTcp[] = "TCP_SA";
inline constexpr char kReservedSocket[] = "Reserved_Sock";
inline constexpr char kSocketErrors[] = "Errors_Sock";
inline constexpr char kUdp[] = "UDP";
inline constexpr char kBroadcast[] = "Broadcast";
inline constexpr char kMnemonic[] = "MNEMONIC";
// The CSV column that holds the four octets as one dotted address.
inline constexpr char kIpColumn[] = "IP_ADD";
} // namespace routingtable

// The element of one table entry, in both tables.
inline constexpr char kTableRow[] = "row";

} // namespace project
