// The serial port, the link protocol's rules and the link worker on a pseudo-terminal;
// the test plays the device by writing scripted answers into the master side.
#include "platform/SerialPort.h"
#include "updater/LinkProtocol.h"
#include "updater/LinkWorker.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>

using platform::SerialPort;

namespace {

class Pty {
public:
    Pty() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0)
            slave = QString::fromLocal8Bit(::ptsname(master));
        if (master >= 0) { // raw, so that the device side sees the bytes as sent
            termios t{};
            ::tcgetattr(master, &t);
            ::cfmakeraw(&t);
            ::tcsetattr(master, TCSANOW, &t);
        }
    }
    ~Pty() { closeMaster(); }
    void send(const std::string& text) const {
        ASSERT_EQ(::write(master, text.data(), text.size()), ssize_t(text.size()));
    }
    // Waits for `count` characters, generously: it returns as soon as they are there.
    std::string receive(std::size_t count, int timeoutMs = 10000) const {
        std::string got;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        ::fcntl(master, F_SETFL, O_NONBLOCK);
        while (got.size() < count && std::chrono::steady_clock::now() < end) {
            char buffer[512];
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0)
                got.append(buffer, static_cast<std::size_t>(n));
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return got;
    }
    void closeMaster() {
        if (master >= 0)
            ::close(master);
        master = -1;
    }
    int master = -1;
    QString slave;
};

// Waits until `done` holds, ten seconds at most (the machine may be busy); whether it holds.
template <class Done> bool waitUntil(Done done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return done();
}

TEST(SerialPort, OpensAPseudoTerminalRawAt115200) {
    Pty pty;
    ASSERT_FALSE(pty.slave.isEmpty());
    SerialPort port;
    ASSERT_TRUE(port.open(pty.slave)) << port.errorString().toStdString();
    port.setDtr(true); // no modem lines on a pty: may fail, must not matter
    const int other = ::open(pty.slave.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (other < 0) {
        EXPECT_EQ(errno, EBUSY); // exclusive mode keeps everyone else out
    } else {                     // privileged users pass the exclusive mode: look at the settings instead
        termios t{};
        ASSERT_EQ(::tcgetattr(other, &t), 0);
        EXPECT_EQ(::cfgetospeed(&t), speed_t(B115200));
        EXPECT_EQ(::cfgetispeed(&t), speed_t(B115200));
        EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
        EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
        EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL), 0u);
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);
        ::close(other);
    }
}

TEST(SerialPort, SecondOpenIsBusy) {
    Pty pty;
    SerialPort first, second;
    ASSERT_TRUE(first.open(pty.slave));
    EXPECT_FALSE(second.open(pty.slave));
    EXPECT_EQ(second.openError(), SerialPort::OpenError::Busy);
    EXPECT_TRUE(second.errorString().contains("busy"));
    first.close();
    EXPECT_TRUE(second.open(pty.slave));
}

TEST(SerialPort, OpenFailuresSayWhy) {
    QTemporaryDir dir;
    const QString plain = dir.filePath("plain.txt");
    {
        QFile f(plain);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    struct Case {
        QString path;
        SerialPort::OpenError error;
        const char* says;
    } cases[] = {
        {dir.filePath("ttyNONE"), SerialPort::OpenError::NotFound, "does not exist"},
        {QString(), SerialPort::OpenError::NotFound, "does not exist"},
        {plain, SerialPort::OpenError::NotASerialPort, "not a serial device"},
        {dir.path(), SerialPort::OpenError::NotASerialPort, "not a serial device"},
        {"/dev/null", SerialPort::OpenError::NotASerialPort, "not a serial device"},
    };
    for (const Case& c : cases) {
        SerialPort port;
        EXPECT_FALSE(port.open(c.path)) << c.path.toStdString();
        EXPECT_EQ(port.openError(), c.error) << c.path.toStdString();
        EXPECT_TRUE(port.errorString().contains(c.says)) << port.errorString().toStdString();
        EXPECT_FALSE(port.isOpen());
    }
    QFile f(plain);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep me"));
}

TEST(SerialPort, ReadsWhatIsQueuedAndWaitsBoundedly) {
    Pty pty;
    SerialPort port;
    ASSERT_TRUE(port.open(pty.slave));
    char buffer[16];
    EXPECT_EQ(port.read(buffer, sizeof buffer), 0); // nothing queued: returns at once
    EXPECT_EQ(port.waitReadable(30), SerialPort::WaitResult::Timeout);
    pty.send("abc");
    EXPECT_EQ(port.waitReadable(10000), SerialPort::WaitResult::Readable);
    EXPECT_TRUE(waitUntil([&] { return port.bytesWaiting() == 3; })) << port.bytesWaiting();
    EXPECT_EQ(port.read(buffer, sizeof buffer), 3);
    EXPECT_EQ(std::string(buffer, 3), "abc");
    pty.send("xyz");
    ASSERT_TRUE(waitUntil([&] { return port.bytesWaiting() == 3; })) << "the queue to clear never filled";
    EXPECT_TRUE(port.clearReceive());
    EXPECT_EQ(port.bytesWaiting(), 0);
    ASSERT_TRUE(port.write("00", 2));
    EXPECT_EQ(pty.receive(2), "00");
    pty.closeMaster();
    EXPECT_EQ(port.waitReadable(10000), SerialPort::WaitResult::Failed);
}

TEST(SerialPort, WriteGivesUpWhenTheLineDoesNotTakeIt) {
    Pty pty;
    SerialPort port;
    ASSERT_TRUE(port.open(pty.slave));
    // Nobody reads the master side: the pty's buffer fills and the write must end.
    const std::string lots(1 << 20, 'A');
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(port.write(lots.data(), lots.size()));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// ---- the link's receive rules --------------------------------------------------------

std::string hexBlock(std::uint8_t value, bool goodCheck = true) {
    static const char digits[] = "0123456789ABCDEF";
    std::string reply;
    std::uint8_t x = 0;
    for (int i = 0; i < 128; ++i) {
        const auto byte = static_cast<std::uint8_t>(value + i);
        reply += digits[byte >> 4];
        reply += digits[byte & 0xF];
        x ^= byte;
    }
    if (!goodCheck)
        x ^= 0x5A;
    reply += digits[x >> 4];
    reply += digits[x & 0xF];
    return reply;
}

int ackOffsetOf(device::Variant variant) {
    return device::variantRow(variant).ackOffset;
}

class LinkOnPty : public ::testing::Test {
protected:
    void SetUp() override {
        boot::LinkTimings t;
        t.ackSilenceMs = 300; // short silences keep the test quick; the rules are the same
        link = std::make_unique<boot::LinkProtocol>(t);
        ASSERT_TRUE(link->openPort(pty.slave));
        EXPECT_TRUE(link->portError().isEmpty());
    }
    // For a device played by a thread of the test that sends an answer in two pieces: the
    // moment of quiet that ends an answer made longer than any wait for a core on a busy
    // machine, so that the gap between the pieces is always shorter than it, as it is on
    // a line. The rules are the same.
    void settleLonger() {
        boot::LinkTimings t;
        t.ackSilenceMs = 300;
        t.ackSettleMs = kPieceSettleMs;
        link = std::make_unique<boot::LinkProtocol>(t);
        ASSERT_TRUE(link->openPort(pty.slave));
    }
    static constexpr int kPieceSettleMs = 1000;
    Pty pty;
    std::unique_ptr<boot::LinkProtocol> link;
};

TEST_F(LinkOnPty, FramesLeaveAsWritten) {
    ASSERT_TRUE(link->sendRequest(0, 0x3F000, 128, boot::kCmdReadBlock));
    EXPECT_EQ(pty.receive(15), "0003F000030080\r");
    link->block().clear();
    link->block().bytes[0] = 0x5A;
    ASSERT_TRUE(link->sendData(0, 0x24080, 128, boot::kCmdWriteBlock));
    const std::string frame = pty.receive(273);
    ASSERT_EQ(frame.size(), 273u);
    EXPECT_EQ(frame.substr(0, 18), "000240800200805A00");
    EXPECT_EQ(frame.substr(270), "5A\r");
}

TEST_F(LinkOnPty, AcknowledgementAtTheVariantsOffset) {
    using device::Variant;
    struct Case {
        Variant variant;
        std::string answer;
        bool acknowledged;
    } cases[] = {
        {Variant::A, "\r\n>O.K.\r\n", true},
        {Variant::A, "O.K.\r\n", false},
        {Variant::K, "O.K.\r\n", true},
        {Variant::K, "\r\n>O.K.\r\n", false},
        {Variant::K, "", false},
        {Variant::K, "ERR.\r\n", false},
    };
    for (const Case& c : cases) {
        link->setAckOffset(ackOffsetOf(c.variant));
        if (!c.answer.empty())
            pty.send(c.answer);
        EXPECT_EQ(link->waitAcknowledge(), c.acknowledged) << c.answer;
        link->sendRequest(0, 0, 0, 0); // clears the queues for the next case
        pty.receive(15);
    }
}

TEST_F(LinkOnPty, AcknowledgementArrivingInPiecesIsWaitedFor) {
    settleLonger();
    link->setAckOffset(ackOffsetOf(device::Variant::K));
    std::thread device([&] {
        pty.send("O.");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        pty.send("K.\r\n");
    });
    EXPECT_TRUE(link->waitAcknowledge());
    device.join();
}

// The device's line end is learned from its first acknowledgement; later ones are
// complete as soon as that line end has come, even when it comes late, so that no part
// of one answer is left in front of the next (a leading line end would move "O.K.").
TEST_F(LinkOnPty, AcknowledgementLineEndIsLearnedAndWaitedFor) {
    settleLonger();
    for (const std::string end : {"\r\n", "\r", "\n", ""}) {
        SCOPED_TRACE(::testing::PrintToString(end));
        ASSERT_TRUE(link->openPort(pty.slave)); // a fresh device: nothing learned yet
        EXPECT_FALSE(link->ackTailLearned());
        link->setAckOffset(ackOffsetOf(device::Variant::K));
        pty.send("O.K." + end);
        EXPECT_TRUE(link->waitAcknowledge());
        EXPECT_TRUE(link->ackTailLearned());
        EXPECT_EQ(link->ackTail(), end);
        for (int i = 0; i < 3; ++i) {
            std::thread device([&] {
                pty.send("O.K.");
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                pty.send(end);
            });
            EXPECT_TRUE(link->waitAcknowledge()) << "answer " << i;
            device.join();
        }
    }
}

// An answer that goes on past the learned line end is taken after a quiet moment, and
// what then followed "O.K." is the line end from there on.
TEST_F(LinkOnPty, AcknowledgementWithAnotherEndIsRelearned) {
    link->setAckOffset(ackOffsetOf(device::Variant::A));
    pty.send("\r\n>O.K.\r");
    EXPECT_TRUE(link->waitAcknowledge());
    EXPECT_EQ(link->ackTail(), "\r");
    pty.send("\r\n>O.K.\r\n");
    EXPECT_TRUE(link->waitAcknowledge());
    EXPECT_EQ(link->ackTail(), "\r\n");
    pty.send("\r\n>ERR.\r\n"); // a refusal teaches nothing
    EXPECT_FALSE(link->waitAcknowledge());
    EXPECT_EQ(link->ackTail(), "\r\n");
}

TEST_F(LinkOnPty, BlockReplyRules) {
    struct Case {
        const char* name;
        std::string reply;
        bool good;
        int count;
    } cases[] = {
        {"good", hexBlock(0x10), true, 128},
        {"wrong check byte keeps the bytes", hexBlock(0x10, false), false, 128},
        {"257 characters are never decoded", hexBlock(0x10).substr(1), false, 0},
        {"a line end read with it", hexBlock(0x10) + "\r", false, 128},
    };
    for (const Case& c : cases) {
        pty.send(c.reply);
        EXPECT_EQ(link->receiveDataBlock(), c.good) << c.name;
        EXPECT_EQ(link->block().count, c.count) << c.name;
        if (c.count == 128) {
            EXPECT_EQ(link->block().bytes[5], 0x15) << c.name;
        }
    }
}

TEST_F(LinkOnPty, BlockReplyInTwoPieces) {
    const std::string reply = hexBlock(0x20);
    std::thread device([&] {
        pty.send(reply.substr(0, 100));
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        pty.send(reply.substr(100));
    });
    EXPECT_TRUE(link->receiveDataBlock());
    EXPECT_EQ(link->block().bytes[127], 0x9F);
    device.join();
}

// Each exchange that got an answer is counted once, with the characters of its frame and
// answer; silence counts none (the retry bounds time it).
TEST_F(LinkOnPty, ExchangesAreTimedOncePerAnswer) {
    link->setAckOffset(ackOffsetOf(device::Variant::K));
    ASSERT_TRUE(link->sendRequest(0, 0x78000, 128, boot::kCmdReadBlock));
    pty.receive(15);
    pty.send(hexBlock(0x30));
    EXPECT_TRUE(link->receiveDataBlock());
    link->block().clear();
    ASSERT_TRUE(link->sendData(0, 0x68000, 12, boot::kCmdWriteDescriptor));
    pty.receive(boot::dataFrameLength(12));
    pty.send("O.K.\r\n");
    EXPECT_TRUE(link->waitAcknowledge());
    ASSERT_TRUE(link->sendRequest(0, 0x78000, 128, boot::kCmdReadBlock));
    pty.receive(15);
    EXPECT_FALSE(link->waitAcknowledge()); // silence

    const boot::ExchangeTiming timing = link->takeTiming();
    EXPECT_EQ(timing.exchanges, 2);
    EXPECT_EQ(timing.lineChars, std::uint64_t(15 + 258 + boot::dataFrameLength(12) + 6));
    EXPECT_GT(timing.worstMs, 0.0);
    EXPECT_EQ(link->takeTiming().exchanges, 0) << "counted again";
}

// interrupt() ends a wait at once, from another thread, and every later wait too: the
// link worker is never kept by a device that stays silent for 11 s.
TEST(LinkProtocol, InterruptEndsTheWaits) {
    Pty pty;
    boot::LinkTimings t;
    t.ackSilenceMs = 60000;
    t.replyLimitMs = 60000;
    boot::LinkProtocol link(t);
    ASSERT_TRUE(link.openPort(pty.slave));
    const auto started = std::chrono::steady_clock::now();
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        link.interrupt();
    });
    EXPECT_FALSE(link.waitAcknowledge());
    stopper.join();
    EXPECT_FALSE(link.receiveDataBlock());
    EXPECT_FALSE(link.pause(60000));
    EXPECT_TRUE(link.interrupted());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
}

TEST(LinkProtocol, PortThatCannotOpenSaysWhy) {
    boot::LinkProtocol link;
    EXPECT_FALSE(link.openPort("/nonexistent/ttyX"));
    EXPECT_TRUE(link.portError().contains("does not exist")) << link.portError().toStdString();
}

// Starts the link worker on `slave` and waits (ten seconds at most) for its port to open.
void startOn(boot::LinkWorker& link, const QString& slave) {
    link.startLink(slave);
    waitUntil([&] { return link.portOpen() != boot::PortState::Opening; });
}

// The request frames of the two variants' protection reads.
const std::string kReadAtA = "0003F000030080\r";
const std::string kReadAtK = "00078000030080\r";

// Whether the link sent no further frame after its last one: it is asked for another read
// and that frame must be the next thing on the line (the pseudo-terminal keeps the order).
void expectNothingMoreSent(boot::LinkWorker& link, const Pty& pty, const char* what) {
    ASSERT_EQ(link.readProtection(device::Variant::K), boot::Answer::Accepted);
    EXPECT_EQ(pty.receive(kReadAtK.size()), kReadAtK) << what;
}

TEST(LinkWorker, PortThatCannotOpenServesNothing) {
    boot::LinkWorker link;
    startOn(link, "/nonexistent/ttyX");
    EXPECT_EQ(link.portOpen(), boot::PortState::Failed);
    EXPECT_TRUE(link.portError().contains("does not exist"));
    EXPECT_EQ(link.readProtection(device::Variant::A), boot::Answer::Accepted);
    EXPECT_FALSE(link.waitIdle(200)); // stays pending, nothing sent
    EXPECT_FALSE(link.protectionRead().answered);
    EXPECT_EQ(link.protectionRead().word, boot::kProtectionUnread);
    EXPECT_EQ(link.readProtection(device::Variant::K), boot::Answer::Busy);
}

// A read that got no reply is no word: it stays unread (never the 0 that variant A
// accepts), and the read ends as failed after half a second without being repeated.
TEST(LinkWorker, ProtectionReadOfASilentDeviceStaysUnread) {
    Pty pty;
    boot::LinkWorker link;
    startOn(link, pty.slave);
    ASSERT_EQ(link.readProtection(device::Variant::A), boot::Answer::Accepted);
    EXPECT_EQ(pty.receive(15), kReadAtA);
    EXPECT_FALSE(link.protectionRead().answered);
    EXPECT_TRUE(link.waitIdle(10000));
    EXPECT_FALSE(link.protectionRead().answered);
    EXPECT_EQ(link.protectionRead().word, boot::kProtectionUnread);
    EXPECT_EQ(link.protectionRead().address, 0x3F000u);
    EXPECT_FALSE(link.protectionRead().lateReply);
    EXPECT_EQ(link.lastResult(), boot::RequestResult::DeviceFailed);
    EXPECT_EQ(link.protectionRead().garbledReplies, 0);
    expectNothingMoreSent(link, pty, "asked again");
}

// A reply that fails its check decodes to zeros, which variant A would accept: it is no
// word, and the block is asked for again, at most three times in all.
TEST(LinkWorker, GarbledProtectionReplyIsAskedAgainNeverTakenForAWord) {
    const std::string garbled(258, 'z');
    std::string erased;
    for (int i = 0; i < 128; ++i)
        erased += "FF";
    erased += "00"; // XOR of 128 bytes 0xFF
    struct Case {
        const char* name;
        int garbledReplies;
        std::uint32_t word;
        boot::RequestResult result;
    } const cases[] = {
        {"one garbled, then good", 1, 0xFFFFFFFFu, boot::RequestResult::Done},
        {"two garbled, then good", 2, 0xFFFFFFFFu, boot::RequestResult::Done},
        {"garbled every time", 3, boot::kProtectionUnread, boot::RequestResult::DeviceFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pty pty;
        boot::LinkWorker link;
        startOn(link, pty.slave);
        ASSERT_EQ(link.readProtection(device::Variant::A), boot::Answer::Accepted);
        for (int attempt = 1; attempt <= std::min(c.garbledReplies + 1, 3); ++attempt) {
            EXPECT_EQ(pty.receive(15), kReadAtA) << "attempt " << attempt;
            EXPECT_FALSE(link.protectionRead().answered);
            pty.send(attempt <= c.garbledReplies ? garbled : erased);
        }
        EXPECT_TRUE(link.waitIdle(10000));
        const boot::ProtectionRead read = link.protectionRead();
        EXPECT_EQ(read.word, c.word);
        EXPECT_EQ(read.answered, c.result == boot::RequestResult::Done);
        EXPECT_NE(read.word, 0u);
        EXPECT_EQ(link.lastResult(), c.result);
        EXPECT_EQ(read.garbledReplies, c.garbledReplies);
        expectNothingMoreSent(link, pty, "asked once more than the bound");
    }
}

TEST(LinkWorker, ProtectionReadOnAFailedPortStaysUnread) {
    // A port that fails under the read must not look like a device answering 0, a word
    // that variant A accepts.
    Pty pty;
    boot::LinkWorker link;
    startOn(link, pty.slave);
    ASSERT_EQ(link.portOpen(), boot::PortState::Open);
    pty.closeMaster();
    ASSERT_EQ(link.readProtection(device::Variant::A), boot::Answer::Accepted);
    EXPECT_TRUE(link.waitIdle(10000));
    EXPECT_FALSE(link.protectionRead().answered);
    EXPECT_EQ(link.protectionRead().word, boot::kProtectionUnread);
    EXPECT_EQ(link.lastResult(), boot::RequestResult::DeviceFailed);
}

// While a write runs, every start answers Busy and changes nothing the window sees; once
// the write is served, the descriptor that follows records its span and byte sum.
TEST(LinkWorker, RequestsWhileOneRunsAreBusyAndTheDescriptorSumsTheWrite) {
    using device::Region;
    using device::Variant;
    Pty pty;
    boot::LinkWorker link;
    startOn(link, pty.slave);
    ASSERT_EQ(link.portOpen(), boot::PortState::Open);
    link.setVariant(Variant::K);
    const QByteArray image(2 * boot::kBlockSize - 3, '\x5a'); // the last block padded
    const std::uint32_t start = device::variantRow(Variant::K).range(Region::Firmware).first;
    const auto size = static_cast<std::uint32_t>(image.size());
    const std::size_t blockFrame = boot::dataFrameLength(boot::kBlockSize);
    ASSERT_EQ(link.startWrite(Region::Firmware, Variant::K, true, image), boot::Answer::Accepted);
    EXPECT_EQ(pty.receive(blockFrame).size(), blockFrame); // the first block, not yet answered

    const std::pair<const char*, std::function<boot::Answer()>> others[] = {
        {"protection", [&] { return link.readProtection(Variant::A); }},
        {"write", [&] { return link.startWrite(Region::Project, Variant::K, false, QByteArray(9, 'x')); }},
        {"read", [&] { return link.startRead(Region::Project, Variant::K, 9); }},
        {"descriptor", [&] { return link.startWriteDescriptor(Variant::K); }},
    };
    for (const auto& [name, request] : others)
        EXPECT_EQ(request(), boot::Answer::Busy) << name;
    EXPECT_FALSE(link.isIdle());
    EXPECT_EQ(link.protectionRead().address, 0u) << "a refused request left its mark";
    const boot::LinkProgress running = link.progress();
    EXPECT_EQ(running.start, start);
    EXPECT_EQ(running.address, start);
    EXPECT_EQ(running.end, start + size - 1);

    pty.send("O.K.\r\n");
    EXPECT_EQ(pty.receive(blockFrame).size(), blockFrame);
    EXPECT_EQ(link.progress().address, start + boot::kBlockSize);
    pty.send("O.K.\r\n");
    ASSERT_TRUE(link.waitIdle(10000));
    EXPECT_EQ(link.lastResult(), boot::RequestResult::Done);
    EXPECT_EQ(link.progress().address, start + 2 * boot::kBlockSize);

    const std::uint32_t at = *device::variantRow(Variant::K).descriptorAddress;
    ASSERT_EQ(link.startWriteDescriptor(Variant::K), boot::Answer::Accepted);
    const auto descriptor = boot::encodeDescriptor(start, start + size, 0x5a * size);
    const QByteArray expected =
        boot::encodeDataFrame(0, at, boot::kCmdWriteDescriptor, descriptor.data(), boot::kDescriptorSize);
    EXPECT_EQ(pty.receive(expected.size()), expected.toStdString());
    pty.send("O.K.\r\n");
    ASSERT_TRUE(link.waitIdle(10000));
    EXPECT_EQ(link.lastResult(), boot::RequestResult::Done);
}

} // namespace
