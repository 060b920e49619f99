#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace project {

// The parity of the slave's serial line. The values are the device's own codes
// and the order of the dialog's list; ParGen.xml stores other codes (see below).
enum class Parity { None = 0, Odd = 1, Even = 2 };

// PARITY in ParGen.xml: 2 even, 3 odd; any other code, and none at all, is no parity.
Parity parityFromFileCode(std::optional<int> code);
int parityFileCode(Parity parity);
// The device's code (0, 1, 2); nullopt for a code the device never writes.
std::optional<Parity> parityFromDeviceCode(std::uint32_t code);
std::uint32_t parityDeviceCode(Parity parity);
// "NONE", "ODD", "EVEN": the dialog's list before a language names them.
QString parityName(Parity parity);

// What the converter does with the Modbus TCP side. The values are TCP_MODE's
// codes in ParGen.xml and the order of the dialog's list.
enum class OperationMode { Normal = 0, FixedIp = 1, Routing = 2 };

// TCP_MODE's code; nullopt for a code outside 0..2.
std::optional<OperationMode> operationModeFromCode(std::optional<int> code);
int operationModeCode(OperationMode mode);

} // namespace project
