#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace platform {

// How the list describes a port of the board itself (a UART behind ttyS*) and a
// Bluetooth link, which have no maker's name to show.
inline constexpr char kOnBoardDescription[] = "on-board serial port";
inline constexpr char kBluetoothDescription[] = "Bluetooth serial port";

// One serial device as a user picks it.
struct SerialPortInfo {
    QString name;         // the name under /dev: "ttyUSB0"
    QString devicePath;   // "/dev/ttyUSB0"
    QString stablePath;   // what to open: the /dev/serial/by-id link to the device when one
                          // exists (it survives a re-plug that renumbers ttyUSB0 and ttyUSB1),
                          // else devicePath
    QString description;  // what the kernel knows of it, e.g. "FTDI FT232R USB UART, serial
                          // A50285BI, USB 0403:6001" or "on-board serial port"; may be empty
    bool console = false; // the kernel writes its console to it
    QString driver;       // the kernel driver behind it: "ftdi_sio", "cp210x", "cdc_acm",
                          // "serial8250", ...; empty when sysfs does not say
    int latencyTimerMs = -1; // the adapter's latency timer (ftdi_sio has one); -1: none
};

// The serial ports of the machine.
class SerialPortLister {
public:
    virtual ~SerialPortLister() = default;
    // Every port, console ports last.
    virtual std::vector<SerialPortInfo> list() = 0;
    // Folders whose changes may change the list: watch them to notice a plug-in.
    virtual QStringList watchFolders() const { return {}; }

    // The names alone, in the order of list().
    QStringList EnumPorts();
};

// The serial devices under devDir, described from sysfs: ttyS* only with a UART
// behind it (the kernel creates placeholders for absent ones), every ttyUSB*,
// ttyACM*, ttyAMA*, rfcomm* and the like. Nothing is opened, so a port held by
// another program or closed to the user is listed too. Sorted by kind, then by
// number, console ports last.
class DevSerialPortLister : public SerialPortLister {
public:
    explicit DevSerialPortLister(QString devDir = QStringLiteral("/dev"),
                                 QString sysTtyDir = QStringLiteral("/sys/class/tty"));
    std::vector<SerialPortInfo> list() override;
    // devDir, and the by-id folder or, while that does not exist yet, its nearest parent.
    QStringList watchFolders() const override;

    QString byIdDir() const { return m_devDir + QStringLiteral("/serial/by-id"); }
    QString consoleFile() const { return m_sysTtyDir + QStringLiteral("/console/active"); }
    // The serial number of the USB adapter behind the tty `name`; empty when it has none.
    QString adapterSerial(const QString& name) const;
    // The driver of the tty `name`, from its device's `driver` link; empty when unknown.
    QString driver(const QString& name) const;
    // The latency timer of the tty `name` in ms, read now; -1 when its driver has none.
    int latencyTimer(const QString& name) const;
    // The port that `path` (a device, a by-id link, any link to one) leads to.
    std::optional<SerialPortInfo> find(const QString& path);

private:
    bool hasUart(const QString& name) const;
    // The sysfs folder of the USB device behind the tty `name`; empty for other ports.
    QString usbDevice(const QString& name) const;
    QString describe(const QString& name, const QString& kind) const;

    QString m_devDir;
    QString m_sysTtyDir;
};

// A fixed list: the entries of `ports`, then a bare entry ("/dev/" + name, no
// description) for each of `names`.
class FixedSerialPortLister : public SerialPortLister {
public:
    explicit FixedSerialPortLister(QStringList names = {}) : names(std::move(names)) {}
    std::vector<SerialPortInfo> list() override;

    std::vector<SerialPortInfo> ports;
    QStringList names;
};

} // namespace platform
