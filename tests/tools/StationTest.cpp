// lumaro-station against simulated devices on pseudo-terminals: several at once, a folder
// standing in for /dev where devices appear, and Ctrl-C while writes run.
#include "tests/support/SerialDevTree.h"
#include "tests/tools/StationHarness.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString sha256(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

class Station : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QFile::exists(builtProgram("lumaro-station"))) << "lumaro-station not built";
        QDir(root.path()).mkpath("MASTER");
        QDir(root.path()).mkpath("bin");
        firmwareA = imageBytes(16 * 128, 11);
        firmwareK = imageBytes(16 * 128 - 5, 12);
        bankA = imageBytes(300, 13);
        bankK = imageBytes(200, 14);
        writeBytes(master() + "/sim94863_A.sim", firmwareA);
        writeBytes(master() + "/sim94863_K.sim", firmwareK);
        writeBytes(bin() + "bank_A.bin", bankA);
        writeBytes(bin() + "bank_k.bin", bankK); // as the compiler names it
    }
    QString master() const { return root.filePath("MASTER"); }
    QString bin() const { return root.filePath("bin") + "/"; }
    QString log() const { return root.filePath("station.jsonl"); }
    QStringList words(const QStringList& options) const { return options + QStringList{master(), bin()}; }

    // The record's lines, each checked to be one whole JSON object.
    QList<QJsonObject> records() const { return station_test::readRecords(log()); }
    static QJsonObject byPort(const QList<QJsonObject>& records, const QString& port) {
        for (const QJsonObject& r : records)
            if (r["port"].toString() == port)
                return r;
        return {};
    }
    // stage -> {path, size, sha256}
    static QMap<QString, QJsonObject> files(const QJsonObject& record) {
        QMap<QString, QJsonObject> out;
        for (const QJsonValue& v : record["files"].toArray())
            out[v.toObject()["stage"].toString()] = v.toObject();
        return out;
    }

    QTemporaryDir root;
    QByteArray firmwareA, firmwareK, bankA, bankK;
};

using station_test::runStation;
using station_test::StationRun;
using station_test::waitFor;

TEST_F(Station, FourDevicesAtOnceTheGoodOnesOkTheBadOnesWithTheirReason) {
    Bootsim goodA, goodK, silent, corrupt;
    ASSERT_TRUE(goodA.start('A'));
    ASSERT_TRUE(goodK.start('K'));
    // Answers the protection read and the 16 write blocks, then nothing: the read-back fails.
    ASSERT_TRUE(silent.start('A', {"--silent-after", "17"}));
    ASSERT_TRUE(corrupt.start('K', {"--corrupt", "fw+3"}));

    const StationRun run =
        runStation(QStringList{"--log", log()} + words({"FW", "FR", "PW", "PR"}) +
                   QStringList{goodA.slave(), goodK.slave(), silent.slave(), corrupt.slave()});
    EXPECT_EQ(run.exitCode, 1) << run.out.toStdString() << run.err.toStdString();
    EXPECT_EQ(goodA.firmware(), padded(firmwareA));
    EXPECT_EQ(goodA.project(), padded(bankA));
    EXPECT_EQ(goodK.firmware(), padded(firmwareK));
    EXPECT_EQ(goodK.project(), padded(bankK));
    EXPECT_TRUE(run.out.contains(goodA.slave() + ": OK ("));
    EXPECT_TRUE(run.out.contains(silent.slave() + ": failed ("));
    EXPECT_TRUE(run.out.contains("4 device(s): 2 OK, 2 failed"));

    const QList<QJsonObject> lines = records();
    ASSERT_EQ(lines.size(), 4);
    struct Expect {
        QString port;
        bool ok;
        QByteArray firmware;
        QString firmwareName;
        QByteArray bank; // empty: never written
        QString bankName;
        QString reason;
    } const expected[] = {
        {goodA.slave(), true, firmwareA, "sim94863_A.sim", bankA, "bank_A.bin", ""},
        {goodK.slave(), true, firmwareK, "sim94863_K.sim", bankK, "bank_k.bin", ""},
        {silent.slave(), false, firmwareA, "sim94863_A.sim", {}, {}, "did not answer the read-back"},
        {corrupt.slave(), false, firmwareK, "sim94863_K.sim", {}, {}, "FIRMWARE: Error After Read"},
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.port.toStdString());
        const QJsonObject r = byPort(lines, e.port);
        ASSERT_FALSE(r.isEmpty());
        EXPECT_EQ(r["result"].toString(), e.ok ? "OK" : "failed");
        EXPECT_EQ(r["exit_code"].toInt(-1), e.ok ? 0 : 1);
        EXPECT_TRUE(r["reason"].toString().contains(e.reason)) << r["reason"].toString().toStdString();
        EXPECT_EQ(r["reason"].toString().isEmpty(), e.ok);
        EXPECT_EQ(r["stages"].toObject()["INIT"].toString(), "OK");
        EXPECT_EQ(r["stages"].toObject()["FIRMWARE"].toString(), e.ok ? "OK"
                                                                 : e.reason.contains("After")
                                                                     ? "Error After Read"
                                                                     : "Error");
        EXPECT_GT(r["duration_s"].toDouble(), 0.0);
        EXPECT_FALSE(r["time"].toString().isEmpty());
        const auto written = files(r);
        EXPECT_EQ(written["FIRMWARE"]["path"].toString(), master() + "/" + e.firmwareName);
        EXPECT_EQ(written["FIRMWARE"]["size"].toInteger(), e.firmware.size());
        EXPECT_EQ(written["FIRMWARE"]["sha256"].toString(), sha256(e.firmware));
        EXPECT_EQ(written.contains("PROJECT"), !e.bank.isEmpty());
        if (!e.bank.isEmpty()) {
            EXPECT_EQ(written["PROJECT"]["path"].toString(), bin() + e.bankName);
            EXPECT_EQ(written["PROJECT"]["sha256"].toString(), sha256(e.bank));
        }
    }
}

// Each record tells the port's driver and latency timer and the answer times per stage, as
// the updater sent them over its channel; its text about them is no reason for a failure.
TEST_F(Station, RecordTellsTheAdapterAndTheAnswerTimes) {
    SerialDevTree tree;
    tree.usbSerial("ttyUSB0", {"FTDI", "FT232R USB UART", "A50285BI", "0403", "6001"});
    tree.driver("ttyUSB0", "usb-serial", "ftdi_sio");
    const QString timer = tree.latencyTimer("ttyUSB0", "16\n");
    Bootsim held, heldSilent, plain;
    ASSERT_TRUE(
        held.start('A', {"--baud", "115200", "--adapter-latency", "16", "--latency-timer-file", timer}));
    // Answers the protection read and the 16 write blocks, then nothing: the read-back fails.
    ASSERT_TRUE(
        heldSilent.start('A', {"--baud", "115200", "--adapter-latency", "16", "--silent-after", "17"}));
    ASSERT_TRUE(plain.start('K'));
    const QString adapter = tree.dev() + "/ttyUSB0";
    QFile::remove(adapter);
    ASSERT_TRUE(QFile::link(held.slave(), adapter));

    // The updaters' sysfs is the fixture's.
    const StationRun run = runStation(QStringList{"--log", log()} + words({"FW", "FR", "NO", "NO"}) +
                                          QStringList{adapter, heldSilent.slave(), plain.slave()},
                                      {{"LUMARO_SERIAL_TEST_ROOT", tree.root.path()}}, 90000);
    EXPECT_EQ(run.exitCode, 1) << run.out.toStdString() << run.err.toStdString();

    const QList<QJsonObject> lines = records();
    ASSERT_EQ(lines.size(), 3);
    const QJsonObject ftdi = byPort(lines, adapter);
    EXPECT_EQ(ftdi["result"].toString(), "OK") << ftdi["reason"].toString().toStdString();
    EXPECT_EQ(ftdi["driver"].toString(), "ftdi_sio");
    EXPECT_EQ(ftdi["latency_timer_before"].toInt(-1), 16);
    EXPECT_EQ(ftdi["latency_timer_after"].toInt(-1), 16);
    EXPECT_EQ(ftdi["low_latency"], QJsonValue(false)); // a pseudo-terminal refuses it
    const QJsonObject firmware = ftdi["timing"].toObject()["FIRMWARE"].toObject();
    EXPECT_EQ(firmware["exchanges"].toInt(), 32);    // 16 blocks written, 16 read back
    EXPECT_GT(firmware["mean_ms"].toDouble(), 16.0); // every answer's rest held 16 ms
    EXPECT_GE(firmware["worst_ms"].toDouble(), firmware["mean_ms"].toDouble());
    // The rate is the line's characters over the exchanges' time, whatever that time was
    // on a busy machine: 16 write frames of 273 characters with acknowledgements of 9, and
    // 16 read requests of 15 with replies of 258.
    EXPECT_NEAR(firmware["chars_per_s"].toDouble() * firmware["mean_ms"].toDouble() *
                    firmware["exchanges"].toDouble() / 1000.0,
                16 * (273 + 9) + 16 * (15 + 258), 0.5);
    EXPECT_LT(firmware["chars_per_s"].toDouble(), 11520.0);
    EXPECT_FALSE(ftdi["timing"].toObject().contains("PROJECT")); // not asked for

    const QJsonObject failed = byPort(lines, heldSilent.slave());
    EXPECT_EQ(failed["result"].toString(), "failed");
    const QString reason = failed["reason"].toString();
    EXPECT_TRUE(reason.contains("did not answer the read-back")) << reason.toStdString();
    for (const char* text : {"Port:", "answers:", "Hint", "udev"})
        EXPECT_FALSE(reason.contains(text)) << reason.toStdString();
    EXPECT_EQ(failed["driver"].toString("x"), ""); // a pseudo-terminal: no driver the kernel names
    EXPECT_TRUE(failed["latency_timer_before"].isNull());
    EXPECT_GT(failed["timing"].toObject()["FIRMWARE"].toObject()["exchanges"].toInt(), 15);

    const QJsonObject k = byPort(lines, plain.slave());
    EXPECT_EQ(k["result"].toString(), "OK");
    EXPECT_EQ(k["low_latency"], QJsonValue(false));
    EXPECT_LT(k["timing"].toObject()["FIRMWARE"].toObject()["mean_ms"].toDouble(), 1000.0);
}

TEST_F(Station, UnusableCommandLinesExitWithTwo) {
    const QStringList cases[] = {
        {},
        {"FW", "FR", "PW", "PR", master()},                         // a folder missing
        words({"FW", "FR", "PW", "PR"}),                            // no port and no --watch
        words({"NO", "FR", "NO", "PR"}) + QStringList{"/dev/null"}, // nothing to write
        QStringList{"--speed"} + words({"FW", "FR", "PW", "PR"}) + QStringList{"/dev/null"},
        QStringList{"--log"},
    };
    for (const QStringList& args : cases) {
        const StationRun run = runStation(args);
        EXPECT_EQ(run.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains("usage: lumaro-station")) << args.join(' ').toStdString();
    }
    EXPECT_EQ(runStation({"--help"}).exitCode, 0);
}

// A bin folder whose name carries a line of its own ("PROJECT file: ... (7 bytes)") names
// another file, a regular one or a FIFO. The record holds the bank file that was written,
// hashed from the bytes the updater wrote; the named file is never opened, so a FIFO
// cannot hang the station.
TEST_F(Station, AFolderNameForgesNoRecord) {
    const QString secret = root.filePath("secret.txt");
    writeBytes(secret, "secret!");
    const QString fifo = root.filePath("secret.fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& named : {secret, fifo}) {
        SCOPED_TRACE(named.toStdString());
        const QString evilBin =
            root.filePath(QStringLiteral("x\nPROJECT file: %1 (7 bytes)\nx").arg(named)) + "/";
        ASSERT_TRUE(QDir().mkpath(evilBin));
        writeBytes(evilBin + "bank_A.bin", bankA);
        Bootsim device;
        ASSERT_TRUE(device.start('A'));
        QFile::remove(log());
        const StationRun run = runStation(
            QStringList{"--log", log(), "FW", "NO", "PW", "NO", master(), evilBin, device.slave()}, 30000);
        ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
        const QList<QJsonObject> lines = records();
        ASSERT_EQ(lines.size(), 1);
        const auto written = files(lines[0]);
        EXPECT_EQ(written.size(), 2);
        EXPECT_EQ(written["PROJECT"]["path"].toString(), evilBin + "bank_A.bin");
        EXPECT_EQ(written["PROJECT"]["size"].toInteger(), bankA.size());
        EXPECT_EQ(written["PROJECT"]["sha256"].toString(), sha256(bankA));
        EXPECT_EQ(written["FIRMWARE"]["sha256"].toString(), sha256(firmwareA));
        for (const QJsonValue& f : lines[0]["files"].toArray())
            EXPECT_NE(f.toObject()["path"].toString(), named);
        // The device writes its memory out once it has seen the line closed, which may be
        // a moment after the station is done: wait for that before reading it.
        device.finish();
        EXPECT_EQ(device.project(), padded(bankA));
    }
}

// --log must name a regular file or a new one: a FIFO is refused at once (it used to
// hang the station in open(), deaf to Ctrl-C), and so is anything else that is no file.
TEST_F(Station, LogThatIsNoRegularFileIsRefusedAtOnce) {
    const QString fifo = root.filePath("record.fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& target : {fifo, root.path(), QStringLiteral("/dev/null")}) {
        QElapsedTimer clock;
        clock.start();
        const StationRun run = runStation(
            QStringList{"--log", target} + words({"FW", "NO", "NO", "NO"}) + QStringList{"/dev/null"}, 10000);
        EXPECT_EQ(run.exitCode, 2) << target.toStdString();
        EXPECT_TRUE(run.err.contains(target + " is not a regular file")) << run.err.toStdString();
        EXPECT_LT(clock.elapsed(), 5000) << target.toStdString();
    }
}

// The quiet station says only the results, also of devices it never started because it
// was stopped first: no warning of Qt's leaks into its output.
TEST_F(Station, QuietPrintsOnlyResults) {
    // Started 150 ms apart: the later ones never start. (Ports that do not exist: the
    // updaters that do start end on their own at once.)
    QStringList ports;
    for (int i = 1; i <= 10; ++i)
        ports << root.filePath(QStringLiteral("ttyGONE%1").arg(i));
    QProcess station;
    station.start(builtProgram("lumaro-station"),
                  QStringList{"--quiet"} + words({"FW", "NO", "PW", "NO"}) + ports);
    ASSERT_TRUE(station.waitForStarted(5000));
    QThread::msleep(400);
    ::kill(static_cast<pid_t>(station.processId()), SIGINT);
    ASSERT_TRUE(station.waitForFinished(60000));
    const QString out = QString::fromUtf8(station.readAllStandardOutput());
    const QString err = QString::fromUtf8(station.readAllStandardError());
    EXPECT_EQ(station.exitCode(), 1);
    EXPECT_EQ(err, "");
    const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), ports.size() + 1) << out.toStdString();
    for (const QString& port : ports)
        EXPECT_EQ(lines.filter(port + ": failed (").size(), 1) << port.toStdString();
    EXPECT_TRUE(out.contains(ports.last() + ": failed (0.0 s): not started: the station was stopped first"))
        << out.toStdString();
    EXPECT_EQ(lines.last(), "10 device(s): 0 OK, 10 failed");
}

// Devices appear in a folder that stands in for /dev: each is updated once, again only
// after it has gone and come back; one that was there before the station is left alone.
TEST_F(Station, WatchUpdatesEachDeviceThatAppearsOnce) {
    QTemporaryDir dev;
    // `lookedA` and `lookedB` are plugged in only to show when the station has looked at
    // the folder again: each is started in the first look after it came, which follows
    // every change made before it.
    Bootsim before, first, second, lookedA, lookedB;
    ASSERT_TRUE(before.start('A'));
    ASSERT_TRUE(first.start('A'));
    ASSERT_TRUE(second.start('K'));
    ASSERT_TRUE(lookedA.start('A'));
    ASSERT_TRUE(lookedB.start('K'));
    ASSERT_TRUE(QFile::link(before.slave(), dev.filePath("ttyUSB0")));

    QProcess station;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LUMARO_STATION_DEV_DIR", dev.path());
    station.setProcessEnvironment(env);
    station.start(builtProgram("lumaro-station"),
                  QStringList{"--watch", "--log", log()} + words({"FW", "NO", "PW", "NO"}));
    ASSERT_TRUE(station.waitForStarted(5000));
    QString output;
    const auto read = [&] {
        station.waitForReadyRead(10);
        output += QString::fromUtf8(station.readAllStandardOutput());
        return output;
    };
    ASSERT_TRUE(waitFor([&] { return read().contains("watching"); }, 10000));

    const QString port = dev.filePath("ttyUSB1");
    const auto recordsOfPort = [&] {
        QList<QJsonObject> of;
        for (const QJsonObject& r : records())
            if (r["port"].toString() == port)
                of.append(r);
        return of;
    };
    // The stable name, as udev makes it: a relative link to the device.
    ASSERT_TRUE(QDir(dev.path()).mkpath("serial/by-id"));
    const QString byId = dev.filePath("serial/by-id/usb-Test_Adapter_A1B2-if00-port0");
    ASSERT_EQ(::symlink("../../ttyUSB1", QFile::encodeName(byId).constData()), 0);
    ASSERT_TRUE(QFile::link(first.slave(), port));
    ASSERT_TRUE(waitFor([&] { return recordsOfPort().size() == 1; }, 30000)) << read().toStdString();
    // Another change in the folder makes the station look again; the device stays done.
    // Had that look started it again, it would have said so before the device plugged in
    // after the change had ended.
    writeBytes(dev.filePath("not-a-port"), "x");
    ASSERT_TRUE(QFile::link(lookedA.slave(), dev.filePath("ttyUSB7")));
    ASSERT_TRUE(waitFor([&] { return read().contains(dev.filePath("ttyUSB7") + ": OK ("); }, 30000))
        << output.toStdString();
    EXPECT_EQ(output.count(port + ": started"), 1) << output.toStdString();
    EXPECT_EQ(recordsOfPort().size(), 1);

    // Unplugged and plugged in again (now another device behind the same name), once the
    // station has seen it gone.
    ASSERT_TRUE(QFile::remove(port));
    ASSERT_TRUE(QFile::link(lookedB.slave(), dev.filePath("ttyUSB8")));
    ASSERT_TRUE(waitFor([&] { return read().contains(dev.filePath("ttyUSB8") + ": started"); }, 30000))
        << output.toStdString();
    ASSERT_TRUE(QFile::link(second.slave(), port));
    ASSERT_TRUE(waitFor([&] { return recordsOfPort().size() == 2; }, 30000)) << read().toStdString();

    ::kill(static_cast<pid_t>(station.processId()), SIGINT);
    ASSERT_TRUE(station.waitForFinished(10000));
    EXPECT_EQ(station.exitCode(), 0) << read().toStdString();

    const QList<QJsonObject> lines = recordsOfPort();
    ASSERT_EQ(lines.size(), 2);
    for (const QJsonObject& r : lines) {
        EXPECT_EQ(r["port"].toString(), port);
        EXPECT_EQ(r["by_id"].toString(), byId);
        EXPECT_EQ(r["result"].toString(), "OK");
    }
    EXPECT_EQ(files(lines[0])["FIRMWARE"]["sha256"].toString(), sha256(firmwareA));
    EXPECT_EQ(files(lines[1])["FIRMWARE"]["sha256"].toString(), sha256(firmwareK));
    // The simulated devices write their memory out as they end.
    first.finish();
    second.finish();
    EXPECT_EQ(first.firmware(), padded(firmwareA));
    EXPECT_EQ(second.firmware(), padded(firmwareK));
    EXPECT_EQ(before.finish()["frames"].toObject()["total"].toInt(-1), 0);
}

class StationInterrupted : public Station {
protected:
    // Two devices that take their time over every block, so that their writes take a
    // while (the line itself is not emulated: the test is about the signals, not the
    // line); the station in a process group of its own, as a shell puts a job, so that a
    // signal to the group is what Ctrl-C at a terminal sends. Returns once both updaters
    // are past `stage` 10% (say "FIRMWARE write").
    void startWriting(const QStringList& options = {"FW", "NO", "PW", "NO"},
                      const QString& stage = "FIRMWARE write") {
        // The read-back is as slow; the protection reads before it are answered at once.
        const QStringList slow{"--write-time", "40", "--slow-read", "3+", "--slow-read-time", "40"};
        ASSERT_TRUE(a.start('A', slow));
        ASSERT_TRUE(k.start('K', slow));
        big = imageBytes(160 * 128, 21);
        writeBytes(master() + "/sim94863_A.sim", big);
        writeBytes(master() + "/sim94863_K.sim", big);
        station.setChildProcessModifier([] { ::setpgid(0, 0); });
        station.start(builtProgram("lumaro-station"),
                      QStringList{"--log", log()} + words(options) + QStringList{a.slave(), k.slave()});
        ASSERT_TRUE(station.waitForStarted(5000));
        ASSERT_TRUE(waitFor(
            [&] {
                station.waitForReadyRead(10);
                output += QString::fromUtf8(station.readAllStandardOutput());
                return output.count(stage + " 10%") + output.count(stage + " 20%") >= 2;
            },
            30000))
            << output.toStdString();
    }
    void signalGroup(int signal) { ::kill(-static_cast<pid_t>(station.processId()), signal); }
    void ctrlC() { signalGroup(SIGINT); }
    // Waits until the station has said `text`. A second signal sent before the station
    // took the first would merge with it.
    bool waitForOutput(const QString& text) {
        return waitFor(
            [&] {
                station.waitForReadyRead(10);
                output += QString::fromUtf8(station.readAllStandardOutput());
                return output.contains(text);
            },
            30000);
    }

    Bootsim a, k;
    QByteArray big;
    QProcess station;
    QString output;
};

class StationStopped : public StationInterrupted, public ::testing::WithParamInterface<int> {};

// Ctrl-C, a closed terminal or a dropped connection (SIGHUP) and SIGTERM all stop the
// station the same way: nothing new starts, the running writes end whole, and each
// device gets its record.
TEST_P(StationStopped, LetsTheRunningWritesEnd) {
    startWriting();
    signalGroup(GetParam());
    ASSERT_TRUE(station.waitForFinished(60000));
    output += QString::fromUtf8(station.readAllStandardOutput());
    EXPECT_EQ(station.exitStatus(), QProcess::NormalExit) << strsignal(GetParam());
    EXPECT_EQ(station.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("stopping: waiting for 2 running update(s)")) << output.toStdString();
    const QList<QJsonObject> lines = records();
    ASSERT_EQ(lines.size(), 2);
    for (const QJsonObject& r : lines)
        EXPECT_EQ(r["result"].toString(), "OK") << r["reason"].toString().toStdString();
    // The simulators write their dumps as they exit, which may be a moment after the
    // station has ended: wait for them before reading.
    a.finish();
    k.finish();
    EXPECT_EQ(a.firmware(), padded(big));
    EXPECT_EQ(k.firmware(), padded(big));
}

INSTANTIATE_TEST_SUITE_P(Signals, StationStopped, ::testing::Values(SIGINT, SIGHUP, SIGTERM),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGINT   ? "CtrlC"
                                                : info.param == SIGHUP ? "Hangup"
                                                                       : "Terminate");
                         });

TEST_F(StationInterrupted, SecondCtrlCEndsTheUpdaters) {
    startWriting();
    ctrlC();
    ASSERT_TRUE(waitForOutput("stopping: waiting for 2 running update(s)")) << output.toStdString();
    ctrlC();
    ASSERT_TRUE(station.waitForFinished(20000));
    output += QString::fromUtf8(station.readAllStandardOutput());
    EXPECT_EQ(station.exitCode(), 1) << output.toStdString();
    const QList<QJsonObject> lines = records();
    ASSERT_EQ(lines.size(), 2);
    for (const QJsonObject& r : lines) {
        EXPECT_EQ(r["result"].toString(), "failed");
        EXPECT_EQ(r["reason"].toString(), "ended by the operator");
        EXPECT_TRUE(r["exit_code"].isNull());
    }
    // The updaters closed their ports: the devices end by themselves and hold part only.
    a.finish();
    EXPECT_LT(a.firmware().size(), big.size());
}

// Updaters ended in the middle of their read-backs leave nothing behind in the folders
// they share: what they read stays in their own memory.
TEST_F(StationInterrupted, SecondCtrlCDuringTheReadBackLeavesNoFiles) {
    startWriting({"FW", "FR", "PW", "PR"}, "FIRMWARE read");
    ctrlC();
    ASSERT_TRUE(waitForOutput("stopping: waiting for 2 running update(s)")) << output.toStdString();
    ctrlC();
    ASSERT_TRUE(station.waitForFinished(20000));
    EXPECT_EQ(station.exitCode(), 1);
    EXPECT_EQ(records().size(), 2);
    for (const QString& folder : {master(), bin()})
        EXPECT_TRUE(QDir(folder).entryList({"*.b79"}, QDir::Files | QDir::Hidden).isEmpty())
            << folder.toStdString();
    EXPECT_EQ(QDir(master()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"sim94863_A.sim", "sim94863_K.sim"}));
}

// A station that vanishes (killed outright, its terminal and pipes gone) leaves its
// updaters writing to nobody: they finish their devices all the same.
TEST_F(StationInterrupted, UpdatersOutliveAVanishedStation) {
    startWriting();
    ::kill(static_cast<pid_t>(station.processId()), SIGKILL);
    ASSERT_TRUE(station.waitForFinished(5000));
    // Each device ends once its updater closed the port.
    EXPECT_TRUE(a.waitClosed(60000));
    EXPECT_TRUE(k.waitClosed(60000));
    EXPECT_EQ(a.firmware(), padded(big));
    EXPECT_EQ(k.firmware(), padded(big));
    EXPECT_EQ(a.project(), padded(bankA));
    EXPECT_EQ(k.project(), padded(bankK));
}

} // namespace

namespace {

// On a terminal 60 columns wide (a pseudo-terminal made by script(1)), the table cuts its
// rows; the reasons of the failed devices follow it whole, one line each.
TEST_F(Station, OnANarrowTerminalEveryFailedDevicesWholeReasonFollowsTheTable) {
    if (QStandardPaths::findExecutable("script").isEmpty())
        GTEST_SKIP() << "script(1) is not installed";
    QFile::remove(master() + "/sim94863_A.sim"); // variant A's firmware is missing
    Bootsim noFirmware, good;
    ASSERT_TRUE(noFirmware.start('A'));
    ASSERT_TRUE(good.start('K'));
    QStringList command{builtProgram("lumaro-station")};
    command += words({"FW", "NO", "PW", "NO"});
    command += {noFirmware.slave(), good.slave()};
    for (QString& part : command)
        part = "'" + part + "'";
    QProcess terminal;
    terminal.start("script", {"-qfec", "stty cols 60 rows 30; exec " + command.join(' '), "/dev/null"});
    ASSERT_TRUE(terminal.waitForFinished(60000));
    const QString out = QString::fromUtf8(terminal.readAllStandardOutput()).remove('\r');
    const QString reason = noFirmware.slave() + ": FIRMWARE: File Firmware not found; " +
                           QFileInfo(master() + "/sim94863_A.sim").absoluteFilePath() + " does not exist.";
    EXPECT_GT(reason.size(), 60);
    EXPECT_TRUE(out.contains(reason + "\n")) << out.toStdString();
    EXPECT_FALSE(out.contains(good.slave() + ": ")) << "only failed devices get a reason line";
    // While a device initialises, its stage is INIT, not the last label announced.
    const qsizetype firstRow = out.indexOf("\n" + good.slave() + " ");
    ASSERT_GE(firstRow, 0) << out.toStdString();
    const QString row = out.mid(firstRow + 1, out.indexOf('\n', firstRow + 1) - firstRow - 1);
    EXPECT_TRUE(row.contains(" INIT ")) << row.toStdString();
    noFirmware.finish();
    good.finish();
}

} // namespace
