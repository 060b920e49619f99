// The updater behind a USB adapter that holds short answers (bootsim --adapter-latency):
// every stage still ends OK when low latency is refused, the port's driver and latency
// timer come from a fixture sysfs, and the hint comes exactly when the answers are late.
#include "EndToEndFixture.h"
#include "tests/support/SerialDevTree.h"
#include "updater/LinkReport.h"

#include <QProcessEnvironment>

#include <ostream>

namespace {

const QStringList kAll = {"FW", "FR", "PW", "PR"};

struct HoldCase {
    int holdMs;
    const char* lineEnd;
    char variant;
};

void PrintTo(const HoldCase& c, std::ostream* os) {
    *os << c.holdMs << " ms, " << c.lineEnd << ", variant " << c.variant;
}

class HeldRests : public EndToEnd, public ::testing::WithParamInterface<HoldCase> {};

// Low latency refused (a pseudo-terminal's driver refuses it): the learned line end, the
// quiet spells, the 100 ms protection sample and the reply limits all wait for the rest.
TEST_P(HeldRests, EveryStageEndsOk) {
    const HoldCase c = GetParam();
    const QByteArray firmware = imageBytes(128 * 8 + 17, 5);
    const QByteArray bank = imageBytes(300, 6);
    writeBytes(master() + (c.variant == 'A' ? "/sim94863_A.sim" : "/sim94863_K.sim"), firmware);
    writeBytes(bin() + (c.variant == 'A' ? "bank_A.bin" : "bank_K.bin"), bank);

    Bootsim device;
    ASSERT_TRUE(device.start(c.variant, {"--baud", "115200", "--line-end", c.lineEnd, "--adapter-latency",
                                         QString::number(c.holdMs)}));
    const UpdaterRun run = runHeadless(args(device.slave(), kAll));
    const QJsonObject summary = device.finish();

    EXPECT_EQ(run.exitCode, 0) << run.lines.join('\n').toStdString() << run.errors.toStdString();
    EXPECT_EQ(run.last("INIT"), "OK");
    EXPECT_EQ(run.last("FIRMWARE"), "OK");
    EXPECT_EQ(run.last("PROJECT"), "OK");
    EXPECT_EQ(device.firmware(), padded(firmware));
    EXPECT_EQ(device.project(), padded(bank));
    EXPECT_EQ(summary["resent_blocks"].toInteger(-1), 0) << "a held acknowledgement was taken for none";
    const QJsonObject adapter = summary["adapter"].toObject();
    EXPECT_GT(adapter["held_answers"].toInteger(), 20) << "the simulator held nothing";
    EXPECT_EQ(adapter["timer_ms"].toInteger(), c.holdMs);
    // Late by about the hold: the hint, once.
    EXPECT_TRUE(run.errors.contains("Port: driver unknown, no latency timer; low latency refused ("))
        << run.errors.toStdString();
    EXPECT_EQ(run.errors.count("Hint: "), 1) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains("FIRMWARE answers: ")) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains("PROJECT answers: ")) << run.errors.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Adapters, HeldRests,
                         ::testing::Values(HoldCase{16, "CRLF", 'A'}, HoldCase{16, "CR", 'K'},
                                           HoldCase{16, "LF", 'A'}, HoldCase{16, "none", 'K'},
                                           HoldCase{40, "CRLF", 'K'}, HoldCase{40, "CR", 'A'},
                                           HoldCase{40, "LF", 'K'}, HoldCase{40, "none", 'A'}));

const SerialDevTree::Usb kFtdi{"FTDI", "FT232R USB UART", "A50285BI", "0403", "6001"};

struct HintCase {
    const char* title;
    int holdMs;           // 0: no adapter in the simulator
    bool driverTakesFlag; // the preloaded driver double answers the two ioctls
    const char* portLine;
    bool hint;           // the hint blames the adapter's timer and gives the udev rule
    int timerAfterClose; // what the fixture's latency_timer shows once the updater has ended
};

void PrintTo(const HintCase& c, std::ostream* os) {
    *os << c.title;
}

class Hints : public EndToEnd, public ::testing::WithParamInterface<HintCase> {};

// An FTDI adapter ttyUSB0 in a fixture /dev and /sys whose device node leads to the
// simulator's pseudo-terminal, and whose latency_timer file the simulator follows.
TEST_P(Hints, HintExactlyWhenTheAnswersAreLate) {
    const HintCase c = GetParam();
    writeBytes(master() + "/sim94863_A.sim", imageBytes(128 * 6, 7));
    writeBytes(bin() + "bank_A.bin", imageBytes(200, 8));
    SerialDevTree tree;
    tree.usbSerial("ttyUSB0", kFtdi);
    tree.driver("ttyUSB0", "usb-serial", "ftdi_sio");
    const QString timer = tree.latencyTimer("ttyUSB0", "16\n");

    Bootsim device;
    // Without a hold the device answers as soon as the machine lets it, not at the line's
    // pace: what a busy machine adds to the answers then stays within the line's own time,
    // which the updater allows for, and is not taken for the timer.
    QStringList simulator;
    if (c.holdMs > 0)
        simulator << "--baud"
                  << "115200"
                  << "--adapter-latency" << QString::number(c.holdMs) << "--latency-timer-file" << timer;
    ASSERT_TRUE(device.start('A', simulator));
    const QString port = tree.dev() + "/ttyUSB0";
    QFile::remove(port);
    ASSERT_TRUE(QFile::link(device.slave(), port));

    QProcessEnvironment environment;
    environment.insert("LUMARO_SERIAL_TEST_ROOT", tree.root.path());
    if (c.driverTakesFlag) {
        environment.insert("LD_PRELOAD", FAKE_ADAPTER_DRIVER);
        environment.insert("LUMARO_FAKE_ADAPTER_PORT", port);
        environment.insert("LUMARO_FAKE_ADAPTER_TIMER", timer);
        // A sanitizer build wants its runtime first; the driver double comes before it.
        const QString asan = qEnvironmentVariable("ASAN_OPTIONS");
        environment.insert("ASAN_OPTIONS", (asan.isEmpty() ? "" : asan + ":") + "verify_asan_link_order=0");
    }
    const UpdaterRun run = runHeadless(args(port, kAll), environment);
    const QJsonObject summary = device.finish();

    EXPECT_EQ(run.exitCode, 0) << run.lines.join('\n').toStdString() << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(c.portLine)) << run.errors.toStdString();
    // The adapter's timer is blamed exactly when it holds the answers. (On a busy machine
    // answers held 1 ms may still come late; the hint then names no rule. Where the limit
    // lies is the unit test's business.)
    EXPECT_LE(run.errors.count("Hint: "), 1) << run.errors.toStdString();
    EXPECT_EQ(run.errors.contains("latency timer of 16 ms"), c.hint) << run.errors.toStdString();
    EXPECT_EQ(run.errors.contains("could not lower the timer itself"), c.hint) << run.errors.toStdString();
    EXPECT_EQ(run.errors.contains(updater::udevRuleLine("ftdi_sio")), c.hint) << run.errors.toStdString();
    EXPECT_EQ(run.errors.contains(updater::udevExamplePath()), c.hint) << run.errors.toStdString();
    if (c.hint) {
        EXPECT_EQ(run.errors.count("Hint: "), 1) << run.errors.toStdString();
    }
    QFile shown(timer);
    ASSERT_TRUE(shown.open(QIODevice::ReadOnly));
    EXPECT_EQ(shown.readAll().trimmed().toInt(), c.timerAfterClose) << "the port's flags were not put back";
    if (c.holdMs > 0 && c.driverTakesFlag) {
        EXPECT_EQ(summary["adapter"].toObject()["timer_ms"].toInteger(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Adapters, Hints,
    ::testing::Values(
        HintCase{"RefusedAndLate", 16, false,
                 "Port: ttyUSB0 (FTDI FT232R USB UART, serial A50285BI, USB 0403:6001), driver ftdi_sio, "
                 "latency timer 16 ms before the open, 16 ms after; low latency refused (",
                 true, 16},
        HintCase{"TakenSoOnTime", 16, true,
                 "driver ftdi_sio, latency timer 16 ms before the open, 1 ms after; low latency taken", false,
                 16},
        HintCase{"NoHoldNoHint", 0, false,
                 "driver ftdi_sio, latency timer 16 ms before the open, 16 ms after", false, 16}),
    [](const auto& info) { return std::string(info.param.title); });

} // namespace
