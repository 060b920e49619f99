#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// The serial ports of the machine, as device names under /dev ("ttyUSB0",
// "ttyS0", ...). The serial updater opens "/dev/" + name.
class SerialPortLister {
public:
    virtual ~SerialPortLister() = default;
    virtual QStringList EnumPorts() = 0;
};

// The serial devices that exist under devDir: ttyS* only with a UART behind it
// (the kernel creates placeholders for absent ones), every ttyUSB*, ttyACM*,
// ttyAMA*, rfcomm* and the like. Nothing is opened for ports the kernel
// describes, so a port held by another program is listed too. Sorted by kind,
// then by number.
class DevSerialPortLister : public SerialPortLister {
public:
    explicit DevSerialPortLister(QString devDir = QStringLiteral("/dev"),
                                 QString sysTtyDir = QStringLiteral("/sys/class/tty"));
    QStringList EnumPorts() override;

private:
    bool hasUart(const QString& name) const;

    QString m_devDir;
    QString m_sysTtyDir;
};

// A fixed list of names, e.g. a pseudo-terminal ("pts/3") for a simulated device.
class FixedSerialPortLister : public SerialPortLister {
public:
    explicit FixedSerialPortLister(QStringList names = {}) : names(std::move(names)) {}
    QStringList EnumPorts() override { return names; }
    QStringList names;
};

// Another listing with a few names added after its own, e.g. the machine's ports
// plus the pseudo-terminal of a simulated device.
class ExtendedSerialPortLister : public SerialPortLister {
public:
    ExtendedSerialPortLister(SerialPortLister& base, QStringList extraNames)
        : m_base(base), m_extraNames(std::move(extraNames)) {}
    QStringList EnumPorts() override { return m_base.EnumPorts() + m_extraNames; }

private:
    SerialPortLister& m_base;
    QStringList m_extraNames;
};

} // namespace platform
