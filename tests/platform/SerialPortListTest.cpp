/*
 * Builds small imitations of /dev and sysfs in a folder and checks what the port lister makes of
 * them: which nodes count as serial ports, their order, description, stable path, driver and
 * latency timer. A test first adds nodes and their sysfs entries to the tree, then asks a lister
 * made for that tree. The table tests compare whole port entries or the driver fields, the fixture
 * tests just the names. One test reads the real /dev and therefore checks only rules that hold on
 * any machine.
 */
#include "platform/SerialPortList.h"
#include "tests/support/SerialDevTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

// Inherits the tree as well, so a test body calls device() or uartType() directly and gets a fresh
// tree of its own.
class FakeDevTree : public ::testing::Test, public SerialDevTree {
protected:
    QStringList list() { return lister().EnumPorts(); }
};

} // namespace

namespace platform {
// Has to be in the namespace of SerialPortInfo, as does the operator below: GoogleTest finds both
// through the argument's type.
void PrintTo(const SerialPortInfo& p, std::ostream* os) {
    *os << "{" << p.name.toStdString() << ", " << p.devicePath.toStdString() << ", "
        << p.stablePath.toStdString() << ", \"" << p.description.toStdString() << "\""
        << (p.console ? ", console" : "") << "}";
}
// Driver and latency timer are left out of the comparison; AdapterCases checks them separately.
bool operator==(const SerialPortInfo& a, const SerialPortInfo& b) {
    return a.name == b.name && a.devicePath == b.devicePath && a.stablePath == b.stablePath &&
           a.description == b.description && a.console == b.console;
}
} // namespace platform

namespace {

struct Expected {
    const char* name;
    const char* description;
    const char* stable = nullptr; // relative to the fixture's /dev; nullptr: the device itself
    bool console = false;
};

struct ListCase {
    const char* title;
    std::function<void(SerialDevTree&)> build;
    std::vector<Expected> expected;
};

// The order is maker, product, serial number, USB vendor id, USB product id.
const SerialDevTree::Usb kFtdi{"FTDI", "FT232R USB UART", "A50285BI", "0403", "6001"};

class ListerCases : public ::testing::TestWithParam<ListCase> {};

TEST_P(ListerCases, EachPortWithWhatTheKernelKnowsOfIt) {
    SerialDevTree tree;
    GetParam().build(tree);
    std::vector<platform::SerialPortInfo> expected;
    for (const Expected& e : GetParam().expected) {
        // The expected paths are built from the tree's own /dev, because its location is not known
        // beforehand.
        const QString device = tree.dev() + "/" + e.name;
        expected.push_back({e.name,
                            device,
                            e.stable ? tree.dev() + "/" + e.stable : device,
                            e.description,
                            e.console,
                            {},
                            -1});
    }
    // Compares the vectors element by element, so the order of the ports counts too.
    EXPECT_EQ(tree.lister().list(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Trees, ListerCases,
    ::testing::Values(
        ListCase{"UsbAdapterWithMakerProductAndSerial",
                 [](SerialDevTree& t) { t.usbSerial("ttyUSB0", kFtdi); },
                 {{"ttyUSB0", "FTDI FT232R USB UART, serial A50285BI, USB 0403:6001"}}},
        ListCase{"CdcAcmDevice",
                 [](SerialDevTree& t) {
                     t.cdcAcm("ttyACM0", {"Arduino (www.arduino.cc)", "Uno", "75430333", "2341", "0043"});
                 },
                 {{"ttyACM0", "Arduino (www.arduino.cc) Uno, serial 75430333, USB 2341:0043"}}},
        ListCase{"ProductThatNamesItsMakerAndNoSerial",
                 [](SerialDevTree& t) {
                     // The product text already begins with the maker, so the maker is not put in
                     // front again. Without a serial number that part of the description is
                     // dropped, comma included.
                     t.cdcAcm(
                         "ttyACM1",
                         {"STMicroelectronics", "STMicroelectronics Virtual COM Port", {}, "0483", "5740"});
                 },
                 {{"ttyACM1", "STMicroelectronics Virtual COM Port, USB 0483:5740"}}},
        ListCase{
            "DeviceTextsAreOneCleanLine",
            [](SerialDevTree& t) {
                // Blanks and control characters inside a text shrink to one blank and vanish at
                // its ends: "Cheap\tCo\x01" becomes "Cheap Co". Of the colour sequence only the
                // escape character goes, so "[31mX" stays as plain text.
                t.usbSerial("ttyUSB3", {"Cheap\tCo\x01", "  Serial\r\nCable ", "\x1b[31mX", "1a86", "7523"});
            },
            {{"ttyUSB3", "Cheap Co Serial Cable, serial [31mX, USB 1a86:7523"}}},
        ListCase{"OnBoardUartAndTtySWithoutHardware",
                 [](SerialDevTree& t) {
                     t.onBoard("ttyS0", "4\n");
                     t.onBoard("ttyS1", "0\n"); // a placeholder the kernel made
                     t.device("ttyS2");         // no sysfs at all
                 },
                 {{"ttyS0", "on-board serial port"}}},
        ListCase{"ConsolePortLastAndMarked",
                 [](SerialDevTree& t) {
                     t.onBoard("ttyS0", "4");
                     t.onBoard("ttyS1", "4");
                     t.usbSerial("ttyUSB0", kFtdi);
                     // By name ttyS0 would come first, but as a console it moves behind the USB
                     // port. tty0 is a console too, yet it is no serial port and adds no entry.
                     t.console("tty0 ttyS0\n");
                 },
                 {{"ttyS1", "on-board serial port"},
                  {"ttyUSB0", "FTDI FT232R USB UART, serial A50285BI, USB 0403:6001"},
                  {"ttyS0", "on-board serial port", nullptr, true}}},
        ListCase{"ByIdLinkIsTheStablePath",
                 [](SerialDevTree& t) {
                     // No link points to this port, so its stable path stays the device path.
                     t.usbSerial("ttyUSB0", kFtdi);
                     t.usbSerial("ttyUSB1", {"Prolific", "USB-Serial Controller", "P1", "067b", "2303"});
                     t.byId("usb-Prolific_USB-Serial_Controller_P1-if00-port0", "ttyUSB1");
                     t.byId("usb-Gone_Adapter-if00-port0", "ttyUSB7"); // dangling: its device left
                     // Begins like ttyUSB1 but does not end in its number, so it must be neither
                     // listed nor mixed up with that port.
                     t.device("ttyUSB1x");
                 },
                 {{"ttyUSB0", "FTDI FT232R USB UART, serial A50285BI, USB 0403:6001"},
                  {"ttyUSB1", "Prolific USB-Serial Controller, serial P1, USB 067b:2303",
                   "serial/by-id/usb-Prolific_USB-Serial_Controller_P1-if00-port0"}}},
        ListCase{"BluetoothAndUndescribedPorts",
                 [](SerialDevTree& t) {
                     t.device("rfcomm0");
                     // The port is listed all the same, with an empty description.
                     t.device("ttyUSB9"); // node without sysfs entry
                 },
                 {{"rfcomm0", "Bluetooth serial port"}, {"ttyUSB9", ""}}}),
    [](const auto& info) { return std::string(info.param.title); });

TEST(DevSerialPortLister, WatchesDevAndTheByIdFolderOrWhereItWillAppear) {
    SerialDevTree tree;
    QDir().mkpath(tree.dev());
    // Neither serial nor by-id exists yet, so /dev is watched to see the first of them appear.
    EXPECT_EQ(tree.lister().watchFolders(), QStringList{tree.dev()});
    QDir().mkpath(tree.dev() + "/serial");
    // Now by-id can appear only inside serial, so that folder is watched as well.
    EXPECT_EQ(tree.lister().watchFolders(), (QStringList{tree.dev(), tree.dev() + "/serial"}));
    QDir().mkpath(tree.dev() + "/serial/by-id");
    // Once by-id exists it takes the place of its parent in the list.
    EXPECT_EQ(tree.lister().watchFolders(), (QStringList{tree.dev(), tree.dev() + "/serial/by-id"}));
}

} // namespace

TEST_F(FakeDevTree, ListsSerialDevicesByKindThenNumber) {
    // Besides real ports the list has virtual consoles (tty0, tty63), names without a number
    // (ttyUSB, ttyprintk) and other devices, all of which must be left out.
    for (const char* name : {"ttyUSB10", "ttyUSB2", "ttyUSB0", "ttyACM0", "rfcomm0", "ttyAMA0", "tty0",
                             "tty63", "ttyprintk", "console", "ptmx", "ttyUSB", "null"})
        device(name);
    // Numbers compare by value: ttyUSB2 comes before ttyUSB10, where a plain text sort would swap
    // them.
    EXPECT_EQ(list(), (QStringList{"rfcomm0", "ttyACM0", "ttyAMA0", "ttyUSB0", "ttyUSB2", "ttyUSB10"}));
}

TEST_F(FakeDevTree, OnBoardPortsOnlyWithAUartBehind) {
    // The kernel makes ttyS0..ttyS31 whether or not a UART exists; type 0 means none.
    device("ttyS0");
    uartType("ttyS0", "4\n");
    device("ttyS1");
    uartType("ttyS1", "0\n");
    device("ttyS4");
    // A type that is no number counts like 0: no UART.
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
    // Takes away every permission, so a lister that had to open the nodes would lose these ports
    // when run as an ordinary user.
    for (const char* name : {"ttyUSB0", "ttyS0"})
        QFile::setPermissions(dev() + "/" + name, QFileDevice::Permissions());
    EXPECT_EQ(list(), (QStringList{"ttyS0", "ttyUSB0"}));
}

TEST_F(FakeDevTree, NoDevicesNoPorts) {
    QDir().mkpath(dev());
    EXPECT_TRUE(list().isEmpty());
    // A /dev that does not exist gives an empty list as well, not an error.
    EXPECT_TRUE(platform::DevSerialPortLister(root.path() + "/missing", sys()).EnumPorts().isEmpty());
}

// Runs against the real system. On a machine without serial ports the loop has nothing to check
// and the test passes.
TEST(DevSerialPortLister, TheMachinesPortsExistUnderDev) {
    const QRegularExpression serial(QStringLiteral("^(tty[A-Za-z]+|rfcomm)[0-9]+$"));
    for (const platform::SerialPortInfo& port : platform::DevSerialPortLister().list()) {
        EXPECT_TRUE(serial.match(port.name).hasMatch()) << port.name.toStdString();
        EXPECT_EQ(port.devicePath, "/dev/" + port.name);
        EXPECT_TRUE(QFileInfo::exists(port.devicePath)) << port.name.toStdString();
        // The stable path may be a link or the device itself; resolved, both must lead to the same
        // node.
        EXPECT_EQ(QFileInfo(port.stablePath).canonicalFilePath(),
                  QFileInfo(port.devicePath).canonicalFilePath());
    }
}

namespace {

struct AdapterCase {
    const char* title;
    std::function<void(SerialDevTree&)> build;
    const char* name;
    const char* driver;
    // -1 stands for no usable timer: either the driver has none or its text is no number.
    int latencyTimerMs;
};

class AdapterCases : public ::testing::TestWithParam<AdapterCase> {};

// Driver and latency timer as sysfs shows them; the timer is read afresh every time.
TEST_P(AdapterCases, DriverAndLatencyTimerFromSysfs) {
    const AdapterCase& c = GetParam();
    SerialDevTree tree;
    c.build(tree);
    const std::vector<platform::SerialPortInfo> ports = tree.lister().list();
    // Ends the test on a wrong count, since the lines below index the first port.
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_EQ(ports[0].name, c.name);
    EXPECT_EQ(ports[0].driver, c.driver);
    EXPECT_EQ(ports[0].latencyTimerMs, c.latencyTimerMs);
    // Asking by port name must give the same answers as the full list.
    EXPECT_EQ(tree.lister().driver(c.name), c.driver);
    EXPECT_EQ(tree.lister().latencyTimer(c.name), c.latencyTimerMs);
}

INSTANTIATE_TEST_SUITE_P(
    Trees, AdapterCases,
    ::testing::Values(AdapterCase{"FtdiWithItsTimer",
                                  [](SerialDevTree& t) {
                                      t.usbSerial("ttyUSB0", kFtdi);
                                      // The arguments are the port, the bus its driver belongs to
                                      // and the driver's name.
                                      t.driver("ttyUSB0", "usb-serial", "ftdi_sio");
                                      t.latencyTimer("ttyUSB0", "16\n");
                                  },
                                  "ttyUSB0", "ftdi_sio", 16},
                      AdapterCase{"FtdiInLowLatency",
                                  [](SerialDevTree& t) {
                                      t.usbSerial("ttyUSB0", kFtdi);
                                      t.driver("ttyUSB0", "usb-serial", "ftdi_sio");
                                      t.latencyTimer("ttyUSB0", "1\n");
                                  },
                                  "ttyUSB0", "ftdi_sio", 1},
                      AdapterCase{
                          "Cp210xHasNoTimer",
                          [](SerialDevTree& t) {
                              t.usbSerial("ttyUSB1", {"Silicon Labs", "CP2102", "0001", "10c4", "ea60"});
                              t.driver("ttyUSB1", "usb-serial", "cp210x");
                          },
                          "ttyUSB1", "cp210x", -1},
                      AdapterCase{"CdcAcmOnTheUsbInterface",
                                  [](SerialDevTree& t) {
                                      t.cdcAcm("ttyACM0", {"Maker", "Board", "9", "2341", "0043"});
                                      // A CDC ACM port has no usb-serial device in between; its
                                      // driver is bound to the USB interface, hence the bus usb.
                                      t.driver("ttyACM0", "usb", "cdc_acm");
                                  },
                                  "ttyACM0", "cdc_acm", -1},
                      AdapterCase{"OnBoardUart",
                                  [](SerialDevTree& t) {
                                      t.onBoard("ttyS0", "4\n");
                                      t.driver("ttyS0", "platform", "serial8250");
                                  },
                                  "ttyS0", "serial8250", -1},
                      AdapterCase{"TimerThatIsNoNumber",
                                  [](SerialDevTree& t) {
                                      t.usbSerial("ttyUSB2", kFtdi);
                                      t.driver("ttyUSB2", "usb-serial", "ftdi_sio");
                                      // An unreadable number costs only the timer value; the
                                      // driver is still reported.
                                      t.latencyTimer("ttyUSB2", "fast\n");
                                  },
                                  "ttyUSB2", "ftdi_sio", -1},
                      AdapterCase{"NoDriverLink", [](SerialDevTree& t) { t.usbSerial("ttyUSB3", kFtdi); },
                                  "ttyUSB3", "", -1}),
    [](const auto& info) { return std::string(info.param.title); });

TEST(DevSerialPortLister, TimerReadAfreshAndPortFoundByAnyPathToIt) {
    SerialDevTree tree;
    tree.usbSerial("ttyUSB0", kFtdi);
    // Both adapters carry the same texts and serial number, so only the path can tell them apart.
    // The timer and the link belong to ttyUSB1 alone, and a mix-up would show as -1.
    tree.usbSerial("ttyUSB1", kFtdi);
    tree.driver("ttyUSB1", "usb-serial", "ftdi_sio");
    // Keeps the path of the timer file, so that the test can change its content later.
    const QString timer = tree.latencyTimer("ttyUSB1", "16\n");
    tree.byId("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", "ttyUSB1");
    // This one lister serves all the calls below; a new one for each call would not show whether
    // values are kept from an earlier read.
    platform::DevSerialPortLister lister = tree.lister();

    const auto byLink =
        lister.find(tree.dev() + "/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    ASSERT_TRUE(byLink.has_value());
    EXPECT_EQ(byLink->name, "ttyUSB1");
    EXPECT_EQ(byLink->latencyTimerMs, 16);

    serial_fixture::touch(timer, "1\n"); // the driver lowered it
    // The lister read 16 before, so 1 here proves that the file was read again.
    EXPECT_EQ(lister.latencyTimer("ttyUSB1"), 1);
    const auto byDevice = lister.find(tree.dev() + "/ttyUSB1");
    ASSERT_TRUE(byDevice.has_value());
    EXPECT_EQ(byDevice->latencyTimerMs, 1);

    // A port that is not there, an empty path and an existing device that is no serial port all
    // give an empty optional.
    EXPECT_FALSE(lister.find(tree.dev() + "/ttyUSB7").has_value());
    EXPECT_FALSE(lister.find(QString()).has_value());
    EXPECT_FALSE(lister.find("/dev/null").has_value());
}

} // namespace
