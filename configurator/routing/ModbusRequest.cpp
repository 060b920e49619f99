/*
 * Reads the fixed fields of a Modbus request PDU and checks its layout, both steered by one table
 * of function codes. requestFromPdu extracts address and count without judging them,
 * isWellFormedPdu judges the layout alone, and the table's quantity limits are left to the router.
 * A new table row therefore changes decoding, layout checks and routing together. The functions
 * keep no state between calls.
 */
#include "configurator/routing/ModbusRequest.h"

namespace routing {

namespace {

// The data functions, one row each; the quantities are the protocol's limits per request.
constexpr FunctionInfo kFunctions[] = {
    {1, DataType::Coils, false, true, 2000, "read coils"},
    {2, DataType::DiscreteInputs, false, true, 2000, "read discrete inputs"},
    {3, DataType::HoldingRegisters, false, true, 125, "read holding registers"},
    {4, DataType::InputRegisters, false, true, 125, "read input registers"},
    {5, DataType::Coils, true, false, 1, "write single coil"},
    {6, DataType::HoldingRegisters, true, false, 1, "write single register"},
    {15, DataType::Coils, true, true, 1968, "write multiple coils"},
    {16, DataType::HoldingRegisters, true, true, 123, "write multiple registers"},
};

// High byte first: 0x01 0x2C gives 300. Without the unsigned casts a byte of 0x80 or more would be
// sign-extended where char is signed. The caller must have checked that at + 1 lies inside the
// PDU.
int word(const QByteArray& pdu, int at) {
    return (static_cast<std::uint8_t>(pdu[at]) << 8) | static_cast<std::uint8_t>(pdu[at + 1]);
}

} // namespace

const FunctionInfo* functionInfo(int code) {
    for (const FunctionInfo& f : kFunctions) {
        if (f.code == code)
            return &f;
    }
    return nullptr;
}

QString exceptionName(int code) {
    switch (code) {
    case 1:
        return QStringLiteral("illegal function");
    case 2:
        return QStringLiteral("illegal data address");
    case 3:
        return QStringLiteral("illegal data value");
    case 4:
        return QStringLiteral("server device failure");
    case 5:
        return QStringLiteral("acknowledge");
    case 6:
        return QStringLiteral("server device busy");
    case 8:
        return QStringLiteral("memory parity error");
    case 0x0A:
        return QStringLiteral("gateway path unavailable");
    case 0x0B:
        return QStringLiteral("gateway target device failed to respond");
    }
    return QStringLiteral("exception %1").arg(code);
}

QString dataTypeName(int code) {
    switch (code) {
    case 1:
        return QStringLiteral("Coil Status");
    case 2:
        return QStringLiteral("Input Status");
    case 3:
        return QStringLiteral("Holding Register");
    case 4:
        return QStringLiteral("Input Register");
    }
    return QStringLiteral("data type %1").arg(code);
}

ModbusRequest requestFromPdu(int slave, const QByteArray& pdu) {
    ModbusRequest r;
    r.slave = slave;
    r.function = pdu.isEmpty() ? 0 : static_cast<std::uint8_t>(pdu[0]);
    const FunctionInfo* f = functionInfo(r.function);
    // Function, address and the word after it take five bytes; returning here keeps word() from
    // reading past the end.
    if (!f || pdu.size() < 5)
        return r;
    r.address = word(pdu, 1);
    // Functions 5 and 6 carry the value to write in bytes 3 and 4, which must not be taken for a
    // quantity.
    r.count = f->quantityField ? word(pdu, 3) : 1;
    return r;
}

bool isWellFormedPdu(const QByteArray& pdu) {
    const FunctionInfo* f = pdu.isEmpty() ? nullptr : functionInfo(static_cast<std::uint8_t>(pdu[0]));
    if (!f)
        return false;
    if (!f->write)
        return pdu.size() == 5;
    if (!f->quantityField) {
        if (pdu.size() != 5)
            return false;
        // A single coil is written on (0xFF00) or off (0x0000); nothing else.
        return f->dataType != DataType::Coils || word(pdu, 3) == 0xFF00 || word(pdu, 3) == 0;
    }
    if (pdu.size() < 6)
        return false;
    const int quantity = word(pdu, 3);
    const int bytes = static_cast<std::uint8_t>(pdu[5]);
    // Coils are packed eight to a byte, rounded up: 10 coils need (10 + 7) / 8 = 2 bytes, 10
    // registers need 20.
    const int needed = f->dataType == DataType::Coils ? (quantity + 7) / 8 : 2 * quantity;
    return bytes == needed && pdu.size() == 6 + bytes;
}

std::optional<int> parseModbusNumber(const QString& text) {
    const bool hex = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
    const QString digits = hex ? text.mid(2) : text;
    if (digits.isEmpty() || digits.size() > 8)
        return std::nullopt;
    // Signs and spaces, which toInt would accept, fail here. isDigit also accepts the digits of
    // other scripts, hence the limit of 127.
    for (const QChar c : digits) {
        if (!(c.isDigit() || (hex && QStringLiteral("abcdefABCDEF").contains(c))) || c.unicode() > 127)
            return std::nullopt;
    }
    bool ok = false;
    // Eight hexadecimal digits can still exceed an int: 0xFFFFFFFF gets this far and leaves ok
    // false.
    const int value = digits.toInt(&ok, hex ? 16 : 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace routing
