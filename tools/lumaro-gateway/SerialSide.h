#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <memory>

namespace gateway {

// The converter's serial side: a serial port, or the master end of a pseudo-terminal.
// Reads never wait; the event loop watches descriptor().
class SerialSide {
public:
    virtual ~SerialSide() = default;
    virtual int descriptor() const = 0;
    // What is waiting, up to `max` bytes: the count, 0 for nothing, -1 when the line failed.
    virtual long read(char* buffer, std::size_t max) = 0;
    // Every byte or false (the line failed, or took nothing for a second).
    virtual bool write(const QByteArray& bytes) = 0;
    // "/dev/ttyUSB0 at 19200 8E1", "LINK -> /dev/pts/4"
    virtual QString name() const = 0;
};

// A serial port opened with the configuration's line settings; nullptr with `error` set
// when it cannot be opened.
struct LineSettings {
    int baud = 9600;
    char parity = 'N'; // 'N', 'O', 'E'
    int stopBits = 1;
};
std::unique_ptr<SerialSide> openSerialPort(const QString& path, const LineSettings& line, QString* error);

// Writes every byte to a non-blocking descriptor, waiting at most `timeoutMs` in all.
bool writeAll(int fd, const QByteArray& bytes, int timeoutMs);

} // namespace gateway
