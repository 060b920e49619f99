#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace routing {

// The four kinds of Modbus data a translate row maps; the values are DATA_TYPE's codes.
enum class DataType : std::uint8_t {
    Coils = 1,
    DiscreteInputs = 2,
    HoldingRegisters = 3,
    InputRegisters = 4
};

// What the converter knows of a function code. It serves the eight data functions;
// every other function addressed to it is answered with exception 1.
struct FunctionInfo {
    std::uint8_t code;
    DataType dataType;  // the table a request of this function reads or writes
    bool write;         // a write (may be broadcast)
    bool quantityField; // the PDU carries a quantity after the address (else the count is 1)
    int maxQuantity;    // the most points one request may name (Modbus's own limits)
    const char* name;   // "read holding registers"
};

// nullptr for a function the converter does not serve.
const FunctionInfo* functionInfo(int code);

// The Modbus exception codes the converter sends or passes on, and their names.
namespace exception {
inline constexpr int kIllegalFunction = 1;
inline constexpr int kIllegalDataAddress = 2;
inline constexpr int kIllegalDataValue = 3;
inline constexpr int kTargetFailedToRespond = 0x0B;
} // namespace exception
QString exceptionName(int code);

// The editor's name of a data type ("Holding Register").
QString dataTypeName(int code);

// One request as the serial master sent it. `address` and `count` are -1 where the
// function does not name them (a function the converter does not serve).
struct ModbusRequest {
    int slave = 0;
    int function = 0;
    int address = -1;
    int count = -1;
};

// The request a PDU (function code first) holds. A PDU too short for its function's
// fields gives address and count -1; routing then answers it as malformed (exception 3).
ModbusRequest requestFromPdu(int slave, const QByteArray& pdu);

// A served function's PDU is well formed when it is as long as its function says, its
// byte count agrees with its quantity and a single coil is written as 0x0000 or 0xFF00.
bool isWellFormedPdu(const QByteArray& pdu);

// A number as the command lines take slave addresses, function codes and register
// addresses: decimal digits, or hexadecimal after "0x" ("0x10"). nullopt otherwise.
std::optional<int> parseModbusNumber(const QString& text);

} // namespace routing
