// lumaro-station on a production bench: slots tied to the connector whatever the kernel
// names the port, a batch and an operator on every record line, retries of failures that
// a retry may cure, and the port list a slot file is written from.
#include "tests/support/SerialDevTree.h"
#include "tests/tools/StationHarness.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using station_test::readRecords;
using station_test::runStation;
using station_test::StationRun;
using station_test::waitFor;

const QString kLeftPath = "pci-0000:00:14.0-usb-0:1.1:1.0-port0";
const QString kRightPath = "pci-0000:00:14.0-usb-0:1.2:1.0-port0";
const QString kThirdPath = "pci-0000:00:14.0-usb-0:1.3:1.0-port0";
const QString kOtherPath = "pci-0000:00:14.0-usb-0:4:1.0-port0";

class Bench : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QFile::exists(builtProgram("lumaro-station"))) << "lumaro-station not built";
        QDir(root.path()).mkpath("MASTER");
        QDir(root.path()).mkpath("bin");
        QDir(root.path()).mkpath("dev/serial/by-path");
        QDir(root.path()).mkpath("dev/serial/by-id");
        firmwareA = imageBytes(8 * 128, 31);
        firmwareK = imageBytes(8 * 128 - 7, 32);
        writeBytes(master() + "/sim94863_A.sim", firmwareA);
        writeBytes(master() + "/sim94863_K.sim", firmwareK);
        writeBytes(bin() + "bank_A.bin", imageBytes(300, 33));
        writeBytes(bin() + "bank_k.bin", imageBytes(200, 34));
    }
    QString master() const { return root.filePath("MASTER"); }
    QString bin() const { return root.filePath("bin") + "/"; }
    QString log() const { return root.filePath("bench.jsonl"); }
    QString dev() const { return root.filePath("dev"); }
    QMap<QString, QString> env() const { return {{"LUMARO_STATION_DEV_DIR", dev()}}; }
    QStringList words(const QStringList& options) const { return options + QStringList{master(), bin()}; }

    QString slotFile(const QByteArray& text) {
        const QString path = root.filePath("slots.txt");
        writeBytes(path, text);
        return path;
    }
    // A device plugged in as dev/NAME (a link to a simulated device's pseudo-terminal),
    // with the connector's by-path link made first, as udev has it ready when the
    // station looks.
    void plug(const QString& name, const QString& slave, const QString& byPathName) {
        if (!byPathName.isEmpty()) {
            ASSERT_EQ(::symlink(QFile::encodeName("../../" + name).constData(),
                                QFile::encodeName(dev() + "/serial/by-path/" + byPathName).constData()),
                      0);
        }
        ASSERT_TRUE(QFile::link(slave, dev() + "/" + name));
    }
    void unplug(const QString& name, const QString& byPathName) {
        ASSERT_TRUE(QFile::remove(dev() + "/" + name));
        ASSERT_TRUE(QFile::remove(dev() + "/serial/by-path/" + byPathName));
    }

    QTemporaryDir root;
    QByteArray firmwareA, firmwareK;
};

TEST_F(Bench, ASlotFileWithABadLineIsRefusedWithItsLineNumber) {
    struct Case {
        QByteArray text;
        QString where; // ":LINE:" or "" for the file as a whole
        QString why;
    } const cases[] = {
        {"1 " + kLeftPath.toUtf8() + "\n2\n", ":2:", "not 'LABEL LOCATION'"},
        {"# left to right\n1 " + kLeftPath.toUtf8() + " ttyUSB0\n", ":2:", "not 'LABEL LOCATION'"},
        {"1 " + kLeftPath.toUtf8() + "\n2 " + kRightPath.toUtf8() + "\n3 /dev/serial/by-path/" +
             kLeftPath.toUtf8() + "\n",
         ":3:", "given on line 1 already"},
        {"A " + kLeftPath.toUtf8() + "\n\nA " + kRightPath.toUtf8() + "\n",
         ":3:", "label A is given on line 1"},
        {"1 ../../ttyUSB0\n", ":1:", "no name in /dev/serial/by-path or /dev/serial/by-id"},
        {"1 /dev/ttyUSB0\n", ":1:", "no name in /dev/serial/by-path or /dev/serial/by-id"},
        {"\x01"
         "1 " +
             kLeftPath.toUtf8() + "\n",
         ":1:", "control character"},
        {"# nothing yet\n\n", "", "no slot in it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QString file = slotFile(c.text);
        const StationRun run =
            runStation(QStringList{"--slots", file} + words({"FW", "NO", "NO", "NO"}), env());
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains(file + c.where)) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.why)) << run.err.toStdString();
    }
    const StationRun missing =
        runStation(QStringList{"--slots", root.filePath("none.txt")} + words({"FW", "NO", "NO", "NO"}));
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(missing.err.contains(root.filePath("none.txt"))) << missing.err.toStdString();
}

// A slot file that is a FIFO, a folder or a device is refused at once, never waited on.
TEST_F(Bench, ASlotFileThatIsNoRegularFileIsRefusedAtOnce) {
    const QString fifo = root.filePath("slots.fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    struct Case {
        QString path, why;
    } const cases[] = {
        {fifo, "is a FIFO (named pipe), not a file"},
        {root.path(), "is a folder, not a file"},
        {"/dev/zero", "is a device, not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QElapsedTimer clock;
        clock.start();
        const StationRun run =
            runStation(QStringList{"--slots", c.path} + words({"FW", "NO", "NO", "NO"}), env(), 15000);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains(c.path)) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.why)) << run.err.toStdString();
        EXPECT_LT(clock.elapsed(), 10000);
    }
}

// The words of a slot file's line and the names of a port's links reach the terminal as
// text: an escape sequence in them is shown as its codes.
TEST_F(Bench, ControlCharactersInASlotFileOrAnAdaptersNameAreShownAsCodes) {
    const QString file = slotFile("1 " + kLeftPath.toUtf8() + " \x1b]0;title\x07\n");
    const StationRun refused =
        runStation(QStringList{"--slots", file} + words({"FW", "NO", "NO", "NO"}), env());
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_FALSE(refused.err.contains(QChar(0x1b))) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains("\\x1b]0;title\\x07")) << refused.err.toStdString();

    SerialDevTree tree;
    tree.usbSerial("ttyUSB0", {"FTDI", "FT232R USB UART", "A1", "0403", "6001"});
    tree.driver("ttyUSB0", "ftdi_sio");
    tree.byId("usb-FTDI_\x1b[2J_\x1b]0;owned\x07\r-if00-port0", "ttyUSB0");
    const StationRun list = runStation(
        {"--list"}, {{"LUMARO_STATION_DEV_DIR", tree.dev()}, {"LUMARO_STATION_SYS_DIR", tree.sys()}});
    ASSERT_EQ(list.exitCode, 0) << list.err.toStdString();
    for (const QChar c : {QChar(0x1b), QChar(0x07), QChar('\r')})
        EXPECT_FALSE(list.out.contains(c)) << int(c.unicode()) << "\n" << list.out.toStdString();
    EXPECT_TRUE(list.out.contains("\\x1b[2J")) << list.out.toStdString();
    EXPECT_TRUE(list.out.contains("\\x1b]0;owned\\x07")) << list.out.toStdString();
}

TEST_F(Bench, BatchOperatorAndRetriesThatCannotBeStoredAreRefused) {
    struct Case {
        QStringList options;
        QString why;
    } const cases[] = {
        {{"--batch", "WO-1\x1b[2J"}, "control character U+001b"},
        {{"--batch", "line\nbreak"}, "control character U+000a"},
        {{"--operator", QString("Ana") + QChar(0x202E) + "xet"}, "control character U+202e"},
        {{"--batch", QString(81, 'x')}, "longer than 80 characters"},
        {{"--operator", ""}, "--operator needs a text"},
        {{"--retries", "-1"}, "from 0 to 10"},
        {{"--retries", "11"}, "from 0 to 10"},
        {{"--retries=two"}, "from 0 to 10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        const StationRun run =
            runStation(c.options + words({"FW", "NO", "NO", "NO"}) + QStringList{"/dev/null"});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains(c.why)) << run.err.toStdString();
    }
}

TEST_F(Bench, ListShowsEachPortsByPathAndByIdNamesAndDriver) {
    SerialDevTree tree;
    tree.usbSerial("ttyUSB0", {"FTDI", "FT232R USB UART", "A50285BI", "0403", "6001"});
    tree.byId("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", "ttyUSB0");
    tree.byPath(kLeftPath, "ttyUSB0");
    tree.driver("ttyUSB0", "ftdi_sio");
    tree.cdcAcm("ttyACM0", {"Lumaro", "Bench Probe", {}, "1d50", "6018"});
    tree.byPath("pci-0000:00:14.0-usb-0:2:1.0", "ttyACM0");
    tree.driver("ttyACM0", "cdc_acm");
    tree.onBoard("ttyS0", "4");

    const StationRun run = runStation(
        {"--list"}, {{"LUMARO_STATION_DEV_DIR", tree.dev()}, {"LUMARO_STATION_SYS_DIR", tree.sys()}});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString expected = tree.dev() +
                             "/ttyACM0  Lumaro Bench Probe, USB 1d50:6018\n"
                             "  driver   cdc_acm\n"
                             "  by-path  pci-0000:00:14.0-usb-0:2:1.0\n"
                             "  by-id    -\n" +
                             tree.dev() +
                             "/ttyS0  on-board serial port\n"
                             "  driver   -\n"
                             "  by-path  -\n"
                             "  by-id    -\n" +
                             tree.dev() +
                             "/ttyUSB0  FTDI FT232R USB UART, serial A50285BI, USB 0403:6001\n"
                             "  driver   ftdi_sio\n"
                             "  by-path  " +
                             kLeftPath +
                             "\n"
                             "  by-id    usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0\n";
    EXPECT_EQ(run.out.toStdString(), expected.toStdString());
}

// Without --watch, the slots that hold a device are updated, each named by its slot; a
// device at no slot's location is left alone.
TEST_F(Bench, TheSlotsPresentAreUpdatedAndEveryRecordCarriesSlotBatchAndOperator) {
    Bootsim left, right, elsewhere;
    ASSERT_TRUE(left.start('A'));
    ASSERT_TRUE(right.start('K'));
    ASSERT_TRUE(elsewhere.start('A'));
    plug("ttyUSB0", right.slave(), kRightPath);
    plug("ttyUSB1", left.slave(), kLeftPath);
    plug("ttyUSB2", elsewhere.slave(), kOtherPath);
    // The right slot by its adapter's by-id name, the empty one by a location nobody uses.
    ASSERT_EQ(
        ::symlink("../../ttyUSB0", QFile::encodeName(dev() + "/serial/by-id/usb-Bench_Right_R1-if00-port0")),
        0);
    const QString slotsFile =
        slotFile("# bench 7, left to right\n"
                 "left   /dev/serial/by-path/" +
                 kLeftPath.toUtf8() +
                 "\n"
                 "right  usb-Bench_Right_R1-if00-port0   # the adapter stays in this socket\n"
                 "empty  " +
                 kThirdPath.toUtf8() + "\n");

    const StationRun run = runStation(
        QStringList{"--slots", slotsFile, "--batch", "WO 4711/2", "--operator", "Ana Ruiz", "--log", log()} +
            words({"FW", "FR", "PW", "PR"}),
        env());
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("slot left (" + dev() + "/ttyUSB1): OK (")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("2 device(s): 2 OK, 0 failed")) << run.out.toStdString();
    // The slot that holds nothing is said, in one line.
    EXPECT_EQ(run.out.count("no device at slot"), 1) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("\nno device at slot empty: not updated\n")) << run.out.toStdString();

    const QList<QJsonObject> lines = readRecords(log());
    ASSERT_EQ(lines.size(), 2);
    QMap<QString, QString> portOfSlot;
    for (const QJsonObject& r : lines) {
        EXPECT_EQ(r["result"].toString(), "OK") << r["reason"].toString().toStdString();
        EXPECT_EQ(r["batch"].toString(), "WO 4711/2");
        EXPECT_EQ(r["operator"].toString(), "Ana Ruiz");
        EXPECT_EQ(r["attempt"].toInt(), 1);
        portOfSlot[r["slot"].toString()] = r["port"].toString();
    }
    EXPECT_EQ(portOfSlot,
              (QMap<QString, QString>{{"left", dev() + "/ttyUSB1"}, {"right", dev() + "/ttyUSB0"}}));
    // Each device writes its memory out once it has seen its line closed, which may be a
    // moment after the station is done.
    left.finish();
    right.finish();
    EXPECT_EQ(left.firmware(), padded(firmwareA));
    EXPECT_EQ(right.firmware(), padded(firmwareK));
    EXPECT_EQ(elsewhere.finish()["frames"].toObject()["total"].toInt(-1), 0);
}

// The same connector, unplugged and plugged in again, comes back as another ttyUSB: it
// is the same slot. With --watch only slots are updated.
TEST_F(Bench, AWatchedSlotFollowsItsConnectorUnderAnyPortName) {
    Bootsim first, second, elsewhere;
    ASSERT_TRUE(first.start('A'));
    ASSERT_TRUE(second.start('K'));
    ASSERT_TRUE(elsewhere.start('A'));
    const QString slotsFile = slotFile("1 " + kLeftPath.toUtf8() + "\n3 " + kThirdPath.toUtf8() + "\n");

    QProcess station;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LUMARO_STATION_DEV_DIR", dev());
    station.setProcessEnvironment(environment);
    station.start(builtProgram("lumaro-station"),
                  QStringList{"--watch", "--slots", slotsFile, "--log", log()} +
                      words({"FW", "NO", "PW", "NO"}));
    ASSERT_TRUE(station.waitForStarted(5000));
    QString output;
    const auto read = [&] {
        station.waitForReadyRead(10);
        output += QString::fromUtf8(station.readAllStandardOutput());
        return output;
    };
    ASSERT_TRUE(waitFor([&] { return read().contains("watching"); }, 10000));

    plug("ttyUSB1", first.slave(), kThirdPath);
    plug("ttyUSB4", elsewhere.slave(), kOtherPath);
    ASSERT_TRUE(waitFor([&] { return readRecords(log()).size() == 1; }, 30000)) << read().toStdString();
    // Plugged in again at once: whether or not the station looked in between, the port
    // it finds there is new, and the slot's.
    unplug("ttyUSB1", kThirdPath);
    plug("ttyUSB2", second.slave(), kThirdPath);
    ASSERT_TRUE(waitFor([&] { return readRecords(log()).size() == 2; }, 30000)) << read().toStdString();

    ::kill(static_cast<pid_t>(station.processId()), SIGINT);
    ASSERT_TRUE(station.waitForFinished(10000));
    read();
    EXPECT_EQ(station.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("slot 3 (" + dev() + "/ttyUSB2): OK (")) << output.toStdString();

    const QList<QJsonObject> lines = readRecords(log());
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0]["slot"].toString(), "3");
    EXPECT_EQ(lines[0]["port"].toString(), dev() + "/ttyUSB1");
    EXPECT_EQ(lines[1]["slot"].toString(), "3");
    EXPECT_EQ(lines[1]["port"].toString(), dev() + "/ttyUSB2");
    for (const QJsonObject& r : lines)
        EXPECT_EQ(r["result"].toString(), "OK") << r["reason"].toString().toStdString();
    EXPECT_EQ(first.firmware(), padded(firmwareA));
    EXPECT_EQ(second.firmware(), padded(firmwareK));
    EXPECT_EQ(elsewhere.finish()["frames"].toObject()["total"].toInt(-1), 0);
}

// The device refuses the first block five times (the link's bound), so the first updater
// fails; the second, a fresh one, finds it willing.
TEST_F(Bench, ARetryCuresADeviceThatFailedOnce) {
    Bootsim device;
    ASSERT_TRUE(device.start('A', {"--nak", "1-5"}, /*exitOnClose=*/false));
    const StationRun run = runStation(QStringList{"--retries", "2", "--log", log()} +
                                      words({"FW", "FR", "PW", "PR"}) + QStringList{device.slave()});
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(device.slave() + ": started, attempt 2 of 3")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("1 device(s): 1 OK, 0 failed")) << run.out.toStdString();

    const QList<QJsonObject> lines = readRecords(log());
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0]["attempt"].toInt(), 1);
    EXPECT_EQ(lines[0]["result"].toString(), "failed");
    EXPECT_TRUE(lines[0]["reason"].toString().startsWith("FIRMWARE: Error"))
        << lines[0]["reason"].toString().toStdString();
    EXPECT_EQ(lines[1]["attempt"].toInt(), 2);
    EXPECT_EQ(lines[1]["result"].toString(), "OK");
    device.finish(); // it serves on until ended, and writes what it holds then
    EXPECT_EQ(device.firmware(), padded(firmwareA));
}

// A missing firmware file and a device of no accepted variant stay what they are: one
// attempt each, however many retries are allowed.
TEST_F(Bench, FailuresARetryCannotCureAreNotRetried) {
    ASSERT_TRUE(QFile::remove(master() + "/sim94863_K.sim"));
    Bootsim noFirmware, protectedDevice;
    ASSERT_TRUE(noFirmware.start('K', {}, /*exitOnClose=*/false));
    ASSERT_TRUE(protectedDevice.start('A', {"--refuse-protection"}, /*exitOnClose=*/false));
    const StationRun run =
        runStation(QStringList{"--retries", "3", "--log", log()} + words({"FW", "NO", "PW", "NO"}) +
                   QStringList{noFirmware.slave(), protectedDevice.slave()});
    EXPECT_EQ(run.exitCode, 1) << run.out.toStdString() << run.err.toStdString();
    EXPECT_FALSE(run.out.contains("attempt 2")) << run.out.toStdString();

    const QList<QJsonObject> lines = readRecords(log());
    ASSERT_EQ(lines.size(), 2);
    QMap<QString, QString> reasons;
    for (const QJsonObject& r : lines) {
        EXPECT_EQ(r["attempt"].toInt(), 1);
        EXPECT_EQ(r["result"].toString(), "failed");
        reasons[r["port"].toString()] = r["reason"].toString();
    }
    EXPECT_TRUE(reasons[noFirmware.slave()].startsWith("FIRMWARE: File Firmware not found"))
        << reasons[noFirmware.slave()].toStdString();
    EXPECT_TRUE(reasons[protectedDevice.slave()].startsWith("INIT: PROTECTION"))
        << reasons[protectedDevice.slave()].toStdString();
}

// A K device holding firmware at A's address whose reply to K's protection read comes
// only after 150 ms: no answer in time, which another run may cure, and the retry does.
// Its other replies come at once (no line emulation), so that the retry's reads are in
// time however busy the machine.
TEST_F(Bench, ALateProtectionAnswerIsRetried) {
    Bootsim device;
    ASSERT_TRUE(device.start('K', {"--fill", "0x5A", "--slow-read", "2", "--slow-read-time", "150"},
                             /*exitOnClose=*/false));
    const StationRun run = runStation(QStringList{"--retries", "1", "--log", log()} +
                                      words({"FW", "NO", "NO", "NO"}) + QStringList{device.slave()});
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(device.slave() + ": started, attempt 2 of 2")) << run.out.toStdString();

    const QList<QJsonObject> lines = readRecords(log());
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0]["result"].toString(), "failed");
    EXPECT_TRUE(lines[0]["reason"].toString().contains("did not answer the protection read within 100 ms"))
        << lines[0]["reason"].toString().toStdString();
    EXPECT_EQ(lines[1]["result"].toString(), "OK");
    device.finish();
    EXPECT_EQ(device.firmware(), padded(firmwareK));
}

} // namespace
