// What the headless updater says about the link: answer times against the line, the port
// in use, and the hint that comes exactly when the answers are late.
#include "updater/LinkReport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

// `n` exchanges of 288 characters (25.0 ms on the line), each `lateMs` later than that.
boot::ExchangeTiming exchanges(int n, double lateMs) {
    // Each exchange takes the same time, so the mean lateness equals `lateMs` whatever `n` is:
    // with 17.0, each lasts 42.0 ms against 25.0 on the line.
    boot::ExchangeTiming t;
    for (int i = 0; i < n; ++i)
        t.add(25.0 + lateMs, 288);
    return t;
}

TEST(LinkReport, TimingAgainstTheLine) {
    boot::ExchangeTiming t;
    // At 11520 characters per second, 288 characters take 25.0 ms. The four times add up to 108
    // ms, so the mean is 27.0 and the lateness 2.0; 1152 characters in 0.108 s give 10667 per
    // second, 93% of the line.
    for (const double ms : {26.0, 26.0, 26.0, 30.0})
        t.add(ms, 288);
    EXPECT_DOUBLE_EQ(t.meanLineMs(), 25.0);
    EXPECT_DOUBLE_EQ(t.meanLateMs(), 2.0);
    EXPECT_EQ(updater::timingText("FIRMWARE", t).toStdString(),
              "FIRMWARE answers: 4, mean 27.0 ms (2.0 ms above the line), worst 30.0 ms; "
              "10667 chars/s, 93% of the line's 11520\n");
    // With no exchanges there is nothing to divide by; both figures must come out as 0, not NaN,
    // which would fail the comparison.
    EXPECT_EQ(boot::ExchangeTiming{}.charsPerSecond(), 0.0);
    EXPECT_EQ(boot::ExchangeTiming{}.meanLateMs(), 0.0);
}

// An adapter whose timer stood at 16 ms before the open. `timerAfter` is what it reads afterwards,
// and the refusal text is filled only when low latency was not taken.
updater::AdapterFacts ftdi(int timerAfter, bool taken) {
    return {"ttyUSB0",
            "FTDI FT232R USB UART, serial A5, USB 0403:6001",
            "ftdi_sio",
            16,
            timerAfter,
            taken,
            taken ? QString() : QStringLiteral("Inappropriate ioctl for device")};
}

struct HintCase {
    const char* title;
    updater::AdapterFacts port;
    double lateMs;
    std::vector<const char*> says; // empty: no hint at all
    bool rule;                     // the udev rule line for the port's driver
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// `HintCase`; without it a failure would print the case as raw bytes.
void PrintTo(const HintCase& c, std::ostream* os) {
    *os << c.title;
}

class Hints : public ::testing::TestWithParam<HintCase> {};

TEST_P(Hints, ExactlyWhenLate) {
    const HintCase& c = GetParam();
    const QString hint = updater::latencyHint(c.port, exchanges(50, c.lateMs));
    // Rows that expect silence end here, so their `rule` value is never compared.
    if (c.says.empty()) {
        EXPECT_TRUE(hint.isEmpty()) << hint.toStdString();
        return;
    }
    ASSERT_TRUE(hint.startsWith("Hint: the device's answers came ")) << hint.toStdString();
    EXPECT_TRUE(hint.endsWith('\n'));
    for (const char* text : c.says)
        EXPECT_TRUE(hint.contains(QString::fromUtf8(text))) << text << "\n" << hint.toStdString();
    // Compared with `c.rule` rather than just expected, so a rule offered where it would not help
    // fails too, as with a timer already at 1 ms.
    EXPECT_EQ(hint.contains(updater::udevRuleLine(c.port.driver)), c.rule) << hint.toStdString();
    EXPECT_EQ(hint.contains(updater::udevExamplePath()), c.rule) << hint.toStdString();
}

// The limit itself still counts as on time, while 0.5 ms more brings the hint. The titles become
// test names, so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Ports, Hints,
    ::testing::Values(
        HintCase{"OnTime", ftdi(16, false), 1.0, {}, false},
        HintCase{"JustAtTheLimit", ftdi(16, false), updater::kLateAnswerMs, {}, false},
        HintCase{"LateBehindRefusedTimer",
                 ftdi(16, false),
                 17.0,
                 {"17.0 ms later", "ttyUSB0 (FTDI FT232R USB UART", "driven by ftdi_sio",
                  "latency timer of 16 ms", "could not lower the timer itself",
                  "refused low latency (Inappropriate ioctl for device)"},
                 true},
        HintCase{"JustAboveTheLimit", ftdi(16, false), updater::kLateAnswerMs + 0.5, {"5.5 ms later"}, true},
        HintCase{"TakenButTimerKept", ftdi(16, true), 17.0, {"took low latency but kept the timer"}, true},
        HintCase{"TimerAlreadyLow", ftdi(1, true), 9.0, {"latency timer is at 1 ms", "not the cause"}, false},
        HintCase{"DriverWithoutTimer",
                 updater::AdapterFacts{"ttyUSB1", "", "cp210x", -1, -1, true, {}},
                 12.0,
                 {"ttyUSB1 is driven by cp210x, which has no latency timer"},
                 false},
        HintCase{"UnknownPort", updater::AdapterFacts{}, 12.0, {"driver is not known"}, false}),
    [](const auto& info) { return std::string(info.param.title); });

TEST(LinkReport, PortLine) {
    EXPECT_EQ(updater::portText(ftdi(1, true)).toStdString(),
              "Port: ttyUSB0 (FTDI FT232R USB UART, serial A5, USB 0403:6001), driver ftdi_sio, latency "
              "timer 16 ms before the open, 1 ms after; low latency taken\n");
    // An empty description drops the parentheses, and -1 for both timer values reads as no timer.
    EXPECT_EQ(
        updater::portText(updater::AdapterFacts{"ttyACM0", "", "cdc_acm", -1, -1, false, "Invalid argument"})
            .toStdString(),
        "Port: ttyACM0, driver cdc_acm, no latency timer; low latency refused (Invalid argument)\n");
}

} // namespace
