#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace gateway {

// The CRC of a Modbus RTU frame (polynomial 0xA001 reflected, start 0xFFFF), sent low
// byte first after the frame.
std::uint16_t modbusCrc(const char* data, std::size_t size);

// `frame` (slave address and PDU) with its CRC appended.
QByteArray withCrc(const QByteArray& frame);

// The last two bytes of `frame` are the CRC of the bytes before them.
bool hasValidCrc(const char* frame, std::size_t size);

} // namespace gateway
