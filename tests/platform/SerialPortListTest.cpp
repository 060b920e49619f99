#include "platform/SerialPortList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void touch(const QString& path, const QByteArray& content = {}) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(content);
}

// A /dev and /sys/class/tty as the kernel lays them out.
class FakeDevTree : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(root.isValid()); }
    QString dev() const { return root.path() + "/dev"; }
    QString sys() const { return root.path() + "/sys"; }
    void device(const QString& name) { touch(dev() + "/" + name); }
    void uartType(const QString& name, const char* type) { touch(sys() + "/" + name + "/type", type); }
    QStringList list() { return platform::DevSerialPortLister(dev(), sys()).EnumPorts(); }

    QTemporaryDir root;
};

} // namespace

TEST_F(FakeDevTree, ListsSerialDevicesByKindThenNumber) {
    for (const char* name : {"ttyUSB10", "ttyUSB2", "ttyUSB0", "ttyACM0", "rfcomm0", "ttyAMA0", "tty0",
                             "tty63", "ttyprintk", "console", "ptmx", "ttyUSB", "null"})
        device(name);
    EXPECT_EQ(list(), (QStringList{"rfcomm0", "ttyACM0", "ttyAMA0", "ttyUSB0", "ttyUSB2", "ttyUSB10"}));
}

TEST_F(FakeDevTree, OnBoardPortsOnlyWithAUartBehind) {
    // The kernel makes ttyS0..ttyS31 whether or not a UART exists; type 0 means none.
    device("ttyS0");
    uartType("ttyS0", "4\n");
    device("ttyS1");
    uartType("ttyS1", "0\n");
    device("ttyS4");
    uartType("ttyS4", "garbage");
    device("ttyS12");
    uartType("ttyS12", "4\n");
    // No sysfs entry: the driver is asked, and a plain file is no UART.
    device("ttyS7");
    EXPECT_EQ(list(), (QStringList{"ttyS0", "ttyS12"}));
}

TEST_F(FakeDevTree, APortNobodyMayOpenIsStillListed) {
    // Listing opens nothing the kernel already describes, so a port held by another
    // program (or closed to us) is there.
    device("ttyUSB0");
    device("ttyS0");
    uartType("ttyS0", "4");
    for (const char* name : {"ttyUSB0", "ttyS0"})
        QFile::setPermissions(dev() + "/" + name, QFileDevice::Permissions());
    EXPECT_EQ(list(), (QStringList{"ttyS0", "ttyUSB0"}));
}

TEST_F(FakeDevTree, NoDevicesNoPorts) {
    QDir().mkpath(dev());
    EXPECT_TRUE(list().isEmpty());
    EXPECT_TRUE(platform::DevSerialPortLister(root.path() + "/missing", sys()).EnumPorts().isEmpty());
}

TEST(DevSerialPortLister, TheMachinesPortsExistUnderDev) {
    const QStringList ports = platform::DevSerialPortLister().EnumPorts();
    const QRegularExpression serial(QStringLiteral("^(tty[A-Za-z]+|rfcomm)[0-9]+$"));
    for (const QString& name : ports) {
        EXPECT_TRUE(serial.match(name).hasMatch()) << name.toStdString();
        EXPECT_TRUE(QFileInfo::exists("/dev/" + name)) << name.toStdString();
    }
}
