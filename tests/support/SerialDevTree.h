#pragma once

#include "platform/SerialPortList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <utility>

#include <gtest/gtest.h>

namespace serial_fixture {

inline void touch(const QString& path, const QByteArray& content = {}) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(content);
}

inline void link(const QString& target, const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(QFile::link(target, path)) << path.toStdString();
}

// A /dev and /sys as the kernel lays them out, in small: device nodes are plain
// files (listing only reads names), sysfs is folders, attribute files and the
// kernel's relative links.
class SerialDevTree {
public:
    SerialDevTree() { EXPECT_TRUE(root.isValid()); }
    QString dev() const { return root.path() + "/dev"; }
    QString sys() const { return root.path() + "/sys/class/tty"; }
    QString devices() const { return root.path() + "/sys/devices"; }

    void device(const QString& name) { touch(dev() + "/" + name); }
    void uartType(const QString& name, const char* type) { touch(sys() + "/" + name + "/type", type); }

    struct Usb {
        QString maker, product, serial, vendor, productId;
    };
    // A USB-serial adapter: tty -> port device -> USB interface -> USB device.
    void usbSerial(const QString& name, const Usb& usb) {
        const QString usbDir = usbDevice(usb);
        const QString port = usbDir + "/" + interfaceName() + "/" + name;
        classEntry(name, port + "/tty/" + name, "../../../" + name);
    }
    // A CDC-ACM device: the tty's device is the USB interface itself.
    void cdcAcm(const QString& name, const Usb& usb) {
        const QString usbDir = usbDevice(usb);
        const QString interface = usbDir + "/" + interfaceName();
        classEntry(name, interface + "/tty/" + name, "../../../" + interfaceName());
    }
    // A UART of the board, with the kernel's type word.
    void onBoard(const QString& name, const char* type) {
        const QString dir = devices() + "/platform/serial8250/tty/" + name;
        classEntry(name, dir, "../../../serial8250");
        touch(dir + "/type", type);
    }
    void byId(const QString& linkName, const QString& target) {
        link("../../" + target, dev() + "/serial/by-id/" + linkName);
    }
    // The name udev gives the connector the device is plugged into.
    void byPath(const QString& linkName, const QString& target) {
        link("../../" + target, dev() + "/serial/by-path/" + linkName);
    }
    // The kernel driver bound to the tty's device, as sysfs links it.
    void driver(const QString& name, const QString& driverName) {
        const QString target = root.path() + "/sys/bus/usb-serial/drivers/" + driverName;
        QDir().mkpath(target);
        link(target, sys() + "/" + name + "/device/driver");
    }
    void console(const QByteArray& active) { touch(sys() + "/console/active", active); }

    // The sysfs folder of the tty's device (the USB-serial port, the CDC interface, the UART).
    QString deviceDir(const QString& name) const {
        return QFileInfo(sys() + "/" + name + "/device").canonicalFilePath();
    }
    // The device's `driver` link, to the driver's folder on its bus, as the kernel links it.
    void driver(const QString& name, const QString& bus, const QString& driverName) {
        const QString driverDir = root.path() + "/sys/bus/" + bus + "/drivers/" + driverName;
        QDir().mkpath(driverDir);
        link(QDir(deviceDir(name)).relativeFilePath(driverDir), deviceDir(name) + "/driver");
    }
    // The adapter's latency_timer attribute; returns its path.
    QString latencyTimer(const QString& name, const QByteArray& value) {
        const QString path = deviceDir(name) + "/latency_timer";
        touch(path, value);
        return path;
    }

    platform::DevSerialPortLister lister() const { return platform::DevSerialPortLister(dev(), sys()); }

    QTemporaryDir root;

private:
    // The first interface of the USB device made last.
    QString interfaceName() const { return "1-" + QString::number(m_usbPort) + ":1.0"; }
    QString usbDevice(const Usb& usb) {
        const QString dir = devices() + "/pci0000:00/0000:00:14.0/usb1/1-" + QString::number(++m_usbPort);
        const std::pair<const char*, QString> attributes[] = {{"manufacturer", usb.maker},
                                                              {"product", usb.product},
                                                              {"serial", usb.serial},
                                                              {"idVendor", usb.vendor},
                                                              {"idProduct", usb.productId}};
        for (const auto& [file, text] : attributes)
            if (!text.isNull())
                touch(dir + "/" + file, text.toUtf8() + "\n");
        return dir;
    }
    void classEntry(const QString& name, const QString& ttyDir, const QString& deviceLink) {
        device(name);
        QDir().mkpath(ttyDir);
        link(deviceLink, ttyDir + "/device");
        link(QDir(sys()).relativeFilePath(ttyDir), sys() + "/" + name);
    }

    int m_usbPort = 0;
};

} // namespace serial_fixture

using serial_fixture::SerialDevTree;
