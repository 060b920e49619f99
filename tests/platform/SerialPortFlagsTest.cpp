// Low latency on open: asked of every port, the original flags put back on close, and a
// refusal is no error. A pseudo-terminal refuses for real; a driver double takes the flag.
#include "platform/SerialPort.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace {

class PseudoTerminal {
public:
    PseudoTerminal() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0)
            slave = QString::fromLocal8Bit(::ptsname(master));
    }
    ~PseudoTerminal() {
        if (master >= 0)
            ::close(master);
    }
    int master = -1;
    QString slave;
};

TEST(SerialPortFlags, PseudoTerminalRefusesAndThePortOpensAsBefore) {
    PseudoTerminal pty;
    ASSERT_FALSE(pty.slave.isEmpty());
    platform::SerialPort port;
    ASSERT_TRUE(port.open(pty.slave)) << port.errorString().toStdString();
    EXPECT_EQ(port.lowLatency(), platform::SerialPort::LowLatency::Refused);
    EXPECT_EQ(port.lowLatencyError(), ENOTTY);
    EXPECT_FALSE(port.lowLatencyText().isEmpty());
    EXPECT_TRUE(port.write("x", 1)); // still a working port
    port.close();
    EXPECT_EQ(port.lowLatency(), platform::SerialPort::LowLatency::Refused); // as it was open
}

// A port held by another open of it is busy, and the message names who holds it (here this
// very test program). Closing leaves no exclusive mode behind on a device that outlives the
// close, which a pseudo-terminal with its other side still open does.
TEST(SerialPortBusy, NamesTheHolderAndLeavesNoExclusiveModeBehind) {
    PseudoTerminal pty;
    ASSERT_FALSE(pty.slave.isEmpty());
    platform::SerialPort holder;
    ASSERT_TRUE(holder.open(pty.slave)) << holder.errorString().toStdString();
    platform::SerialPort second;
    EXPECT_FALSE(second.open(pty.slave));
    EXPECT_EQ(second.openError(), platform::SerialPort::OpenError::Busy);
    const QString expected = QStringLiteral("serial_port_flags_tests (process %1) holds it").arg(::getpid());
    EXPECT_TRUE(second.errorString().contains(expected)) << second.errorString().toStdString();
    EXPECT_FALSE(second.errorString().contains("modem manager")) << second.errorString().toStdString();

    holder.close();
    // TIOCEXCL set and not cleared would make this open fail for anyone but root.
    const int fd = ::open(pty.slave.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    int exclusive = -1;
    ASSERT_EQ(::ioctl(fd, TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 0) << "exclusive mode left on the port";
    ::close(fd);
}

// A driver double: flags and one other field, the calls it saw, and how it answers.
struct Driver {
    int flags = 0;
    int closeDelay = 0;
    int getError = 0;
    int setError = 0;
    bool dropsFlag = false;    // takes the call, keeps the flag cleared
    std::vector<int> setCalls; // the flags of every set, in order
    std::vector<int> closeDelaysSet;
};
Driver gDriver;

Driver driver(int flags, int getError = 0, int setError = 0, bool dropsFlag = false) {
    Driver d;
    d.flags = flags;
    d.getError = getError;
    d.setError = setError;
    d.dropsFlag = dropsFlag;
    return d;
}

int fakeGet(int, serial_struct* info) {
    if (gDriver.getError)
        return gDriver.getError;
    *info = serial_struct{};
    info->flags = gDriver.flags;
    info->close_delay = static_cast<unsigned short>(gDriver.closeDelay);
    return 0;
}

int fakeSet(int, const serial_struct* info) {
    gDriver.setCalls.push_back(info->flags);
    gDriver.closeDelaysSet.push_back(info->close_delay);
    if (gDriver.setError)
        return gDriver.setError;
    gDriver.flags = gDriver.dropsFlag ? info->flags & ~ASYNC_LOW_LATENCY : info->flags;
    return 0;
}

const platform::SerialPort::SerialFlagsAccess kFake{fakeGet, fakeSet};

struct FlagCase {
    const char* title;
    Driver driver;
    platform::SerialPort::LowLatency expected;
    int expectedError;
    int flagsWhileOpen;
    std::vector<int> setCalls; // over open and close
};

void PrintTo(const FlagCase& c, std::ostream* os) {
    *os << c.title;
}

class DriverCases : public ::testing::TestWithParam<FlagCase> {
protected:
    void SetUp() override { platform::SerialPort::setSerialFlagsAccess(&kFake); }
    void TearDown() override { platform::SerialPort::setSerialFlagsAccess(nullptr); }
};

constexpr int kOther = ASYNC_SKIP_TEST | ASYNC_SPD_HI; // flags the port had before

TEST_P(DriverCases, FlagSetKeptAndPutBack) {
    const FlagCase& c = GetParam();
    gDriver = c.driver;
    gDriver.closeDelay = 50;
    PseudoTerminal pty;
    ASSERT_FALSE(pty.slave.isEmpty());
    {
        platform::SerialPort port;
        ASSERT_TRUE(port.open(pty.slave)) << port.errorString().toStdString();
        EXPECT_EQ(port.lowLatency(), c.expected);
        EXPECT_EQ(port.lowLatencyError(), c.expectedError);
        EXPECT_EQ(port.lowLatencyText().isEmpty(), c.expected == platform::SerialPort::LowLatency::Taken);
        EXPECT_EQ(gDriver.flags, c.flagsWhileOpen);
    } // closed by the destructor
    EXPECT_EQ(gDriver.setCalls, c.setCalls);
    for (const int delay : gDriver.closeDelaysSet)
        EXPECT_EQ(delay, 50) << "a field other than the flags was changed";
    if (!c.driver.setError && !c.driver.getError) {
        EXPECT_EQ(gDriver.flags, c.driver.flags) << "flags not as they were before the open";
    }
}

using LL = platform::SerialPort::LowLatency;
INSTANTIATE_TEST_SUITE_P(
    Drivers, DriverCases,
    ::testing::Values(FlagCase{"takes it",
                               driver(kOther),
                               LL::Taken,
                               0,
                               kOther | ASYNC_LOW_LATENCY,
                               {kOther | ASYNC_LOW_LATENCY, kOther}},
                      FlagCase{"already set by someone else",
                               driver(kOther | ASYNC_LOW_LATENCY),
                               LL::Taken,
                               0,
                               kOther | ASYNC_LOW_LATENCY,
                               {}},
                      FlagCase{"refuses the change",
                               driver(kOther, 0, EPERM),
                               LL::Refused,
                               EPERM,
                               kOther,
                               {kOther | ASYNC_LOW_LATENCY}},
                      FlagCase{
                          "cannot tell its flags", driver(kOther, EINVAL), LL::Refused, EINVAL, kOther, {}},
                      FlagCase{"takes the call, drops the flag",
                               driver(kOther, 0, 0, true),
                               LL::Refused,
                               0,
                               kOther,
                               {kOther | ASYNC_LOW_LATENCY, kOther}}),
    [](const auto& info) {
        std::string name;
        for (const char ch : std::string(info.param.title))
            name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

} // namespace

// The converter emulator opens the port with the configuration's line settings: what the
// terminal then holds, for each, and a rate the interface has no setting for, refused. A
// pseudo-terminal drops the parity enable bit (the kernel keeps its lines 8 bits, no parity)
// but keeps which parity: odd or not.
TEST(SerialPortLine, OpensWithTheLineSettingsAsked) {
    using Line = platform::SerialPort::LineSettings;
    using Parity = platform::SerialPort::Parity;
    struct Case {
        Line line;
        speed_t speed;
        bool odd;
        bool twoStopBits;
    };
    const Case cases[] = {
        {Line{}, B115200, false, false},
        {Line{19200, Parity::Even, 1}, B19200, false, false},
        {Line{9600, Parity::Odd, 2}, B9600, true, true},
        {Line{1200, Parity::None, 2}, B1200, false, true},
    };
    for (const Case& c : cases) {
        PseudoTerminal pty;
        ASSERT_FALSE(pty.slave.isEmpty());
        platform::SerialPort port;
        ASSERT_TRUE(port.open(pty.slave, c.line)) << port.errorString().toStdString();
        termios t{};
        ASSERT_EQ(::tcgetattr(port.descriptor(), &t), 0);
        EXPECT_EQ(::cfgetospeed(&t), c.speed) << c.line.baud;
        EXPECT_EQ((t.c_cflag & PARODD) != 0, c.odd) << c.line.baud;
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.twoStopBits) << c.line.baud;
        EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    }
    PseudoTerminal pty;
    platform::SerialPort port;
    EXPECT_FALSE(port.open(pty.slave, Line{6000000, Parity::None, 1}));
    EXPECT_EQ(port.openError(), platform::SerialPort::OpenError::Other);
    EXPECT_TRUE(port.errorString().contains("6000000 baud")) << port.errorString().toStdString();
}
