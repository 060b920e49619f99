// Echoes go to 127.0.0.1 only: the loopback interface answers them itself.
#include "platform/EchoClient.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

using platform::EchoError;
using platform::IcmpEchoClient;

namespace {

// Waits for the reply like the connection check does: what has come when the bound is
// reached still counts, however late a busy machine let this thread look. The bytes, or 0.
int waitForReply(IcmpEchoClient& client, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        if (const int bytes = client.replyBytes())
            return bytes;
        if (timer.elapsed() > timeoutMs)
            return 0;
        QThread::msleep(5);
    }
}

// Sends to 127.0.0.1; skips the test where this machine allows no ICMP socket at all.
#define SEND_TO_LOOPBACK_OR_SKIP(client)                                                                     \
    try {                                                                                                    \
        (client).sendEcho(QStringLiteral("127.0.0.1"), QByteArrayLiteral("127.0.0.1"));                      \
    } catch (const EchoError& e) {                                                                           \
        if (e.text().startsWith(QLatin1String("Cannot open an ICMP socket")))                                \
            GTEST_SKIP() << e.what();                                                                        \
        throw;                                                                                               \
    }

} // namespace

struct AddressCase {
    const char* text;
    bool valid;
    quint32 value;
};

class ParseIPv4 : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ParseIPv4, AcceptsDottedDecimalOnly) {
    quint32 value = 0xDEADBEEF;
    EXPECT_EQ(platform::parseIPv4(QString::fromLatin1(GetParam().text), &value), GetParam().valid);
    if (GetParam().valid) {
        EXPECT_EQ(value, GetParam().value);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseIPv4,
                         ::testing::Values(AddressCase{"127.0.0.1", true, 0x7F000001},
                                           AddressCase{"192.168.2.205", true, 0xC0A802CD},
                                           AddressCase{" 10 . 0 .0. 9 ", true, 0x0A000009},
                                           AddressCase{"010.000.002.008", true, 0x0A000208}, // decimal
                                           AddressCase{"255.255.255.255", true, 0xFFFFFFFF},
                                           AddressCase{"256.0.0.1", false, 0}, AddressCase{"1.2.3", false, 0},
                                           AddressCase{"1.2.3.4.5", false, 0},
                                           AddressCase{"1..2.3", false, 0}, AddressCase{"a.b.c.d", false, 0},
                                           AddressCase{"-1.2.3.4", false, 0},
                                           AddressCase{"0x7f.0.0.1", false, 0},
                                           AddressCase{"1.2.3.0004", false, 0}, AddressCase{"", false, 0}));

TEST(IcmpEchoClient, LoopbackAnswersEveryEcho) {
    IcmpEchoClient client;
    for (int i = 0; i < 3; ++i) {
        SEND_TO_LOOPBACK_OR_SKIP(client);
        const int bytes = waitForReply(client, platform::EchoTimeoutMs);
        // The reply carries the whole message back: header and data.
        EXPECT_EQ(bytes, platform::EchoPacketSize) << "echo " << i;
    }
}

TEST(IcmpEchoClient, NothingBeforeTheFirstEcho) {
    IcmpEchoClient client;
    EXPECT_EQ(client.replyBytes(), 0);
}

TEST(IcmpEchoClient, ANewEchoForgetsTheLastReply) {
    IcmpEchoClient client;
    SEND_TO_LOOPBACK_OR_SKIP(client);
    ASSERT_GT(waitForReply(client, platform::EchoTimeoutMs), 0);
    // The next request starts without a reply, whatever the last one got.
    EXPECT_THROW(client.sendEcho(QStringLiteral("1.2.3"), QByteArray()), EchoError);
    EXPECT_EQ(client.replyBytes(), 0);
}

TEST(IcmpEchoClient, UnusableAddressesAreRejectedBeforeAnythingIsSent) {
    IcmpEchoClient client;
    for (const char* host : {"", "1.2.3", "300.1.1.1", "device.local", "1.2.3.4 5"}) {
        try {
            client.sendEcho(QString::fromLatin1(host), QByteArrayLiteral("x"));
            ADD_FAILURE() << "accepted " << host;
        } catch (const EchoError& e) {
            EXPECT_TRUE(e.text().contains(QLatin1String("not an IPv4 address"))) << e.what();
        }
    }
}
