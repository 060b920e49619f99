#pragma once

#include <QByteArray>
#include <QString>

// Reads the configuration image out of the device on a serial port, through the
// serial updater's --read-project mode, which writes nothing into the device.
struct DeviceReadout {
    enum class Outcome {
        Read,            // `image` holds what the device holds
        NoConfiguration, // the project region is erased
        Failed,          // `detail` says why (no device, protection, no answer, ...)
    };
    Outcome outcome = Outcome::Failed;
    QByteArray image;
    QString detail;
};

class DeviceReader {
public:
    virtual ~DeviceReader() = default;
    // Blocks until the read has ended, boundedly; the caller keeps the windows painted.
    virtual DeviceReadout readProject(const QString& updaterPath, const QString& portPath) = 0;
};

// The real one: runs the updater as a child process and waits for it, at most
// kReadLimitMs, keeping the event loop turning.
class UpdaterDeviceReader : public DeviceReader {
public:
    // Far above a read of the largest image at 115200 baud (a few seconds).
    static constexpr int kReadLimitMs = 150000;
    DeviceReadout readProject(const QString& updaterPath, const QString& portPath) override;
};
