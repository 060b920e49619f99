// The emulator's Modbus TCP master against devices of the test's own on 127.0.0.1: answers
// passed on unchanged, one request at a time per device, late answers dropped, a dead or
// silent device holding no other, TCP_NO_DIS, UDP.
#include "tools/lumaro-gateway/ModbusTcpClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <vector>

using gateway::Endpoint;
using gateway::ModbusTcpClient;
using gateway::TcpResult;

namespace {

const QHostAddress kLoopback(QStringLiteral("127.0.0.1"));

// Client, devices and timers all live on this thread, so nothing they do can happen unless events
// are run here. The condition is checked before the clock, so one that already holds returns true
// at once; otherwise false comes back once `ms` has passed.
template <class F> bool waitFor(F condition, int ms = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

// A device: answers a read of holding registers with the address as the value, after
// `delayMs` (never when `silent`). Records what it saw.
class FakeDevice : public QObject {
public:
    // Read when a request arrives, not when its answer is due: changing it leaves answers already
    // scheduled as they were.
    int delayMs = 0;
    bool silent = false;
    int connections = 0;     // accepted so far
    int open = 0;            // open now
    int mostOutstanding = 0; // requests seen but not yet answered, at most
    std::vector<int> units;

    FakeDevice() {
        // Port 0 lets the system pick a free port, so several devices can run side by side; port()
        // tells which one it was.
        m_server.listen(kLoopback, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                ++connections;
                ++open;
                QObject::connect(s, &QTcpSocket::disconnected, this, [this, s] {
                    --open;
                    // The socket is still emitting its own signal here, so it is deleted later
                    // from the event loop instead of on the spot.
                    s->deleteLater();
                });
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { take(s); });
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    // TCP keeps no message borders: a read may bring part of a request or several together. Bytes
    // gather in m_buffer, whole 12-byte requests are cut off the front, and a remainder waits for
    // the next call.
    void take(QTcpSocket* s) {
        m_buffer += s->readAll();
        while (m_buffer.size() >= 12) {
            const QByteArray frame = m_buffer.left(12); // a read request: MBAP 7 + PDU 5
            m_buffer.remove(0, 12);
            // The unit is the last byte of the MBAP header; the cast keeps units above 127 from
            // turning negative where char is signed.
            units.push_back(static_cast<quint8>(frame[6]));
            // Counted up before the comparison, so a second request arriving ahead of the first
            // one's answer raises the maximum to 2. A silent device never counts down again.
            mostOutstanding = std::max(mostOutstanding, ++m_outstanding);
            if (silent)
                continue;
            QTimer::singleShot(delayMs, this, [this, s, frame] {
                --m_outstanding;
                // The transaction and protocol ids are echoed, then length 5 covers the unit,
                // function 03, byte count 02 and two value bytes. The value is the request's own
                // address field: address 100 gives the PDU 03 02 00 64.
                QByteArray answer = frame.left(4) + QByteArray::fromHex("0005") + frame.mid(6, 1) +
                                    QByteArray::fromHex("0302") + frame.mid(8, 2);
                s->write(answer);
            });
        }
    }

    QTcpServer m_server;
    QByteArray m_buffer;
    int m_outstanding = 0;
};

// The PDU alone, without header: function 03, address high byte first, quantity 1. Address 100
// becomes 03 00 64 00 01, the five bytes FakeDevice counts on.
QByteArray readRequest(int address) {
    return QByteArray::fromHex("03") + QByteArray(1, static_cast<char>(address >> 8)) +
           QByteArray(1, static_cast<char>(address & 0xFF)) + QByteArray::fromHex("0001");
}

struct Outcome {
    bool done = false;
    TcpResult result;
    int order = 0;
};

// The callback keeps references to both arguments, so they must outlive the request. The shared
// counter numbers completions from 1, which lets a test compare who finished first; order 0 means
// not finished.
ModbusTcpClient::Callback record(Outcome& o, int& counter) {
    return [&o, &counter](const TcpResult& r) {
        o.done = true;
        o.result = r;
        o.order = ++counter;
    };
}

Endpoint tcp(quint16 port) {
    return Endpoint{kLoopback, port, false};
}

TEST(ModbusTcpClient, AnswersComeBackAsTheDeviceSentThemOneRequestAtATime) {
    FakeDevice device;
    ModbusTcpClient client({2000, true});
    int counter = 0;
    Outcome outcomes[3];
    // Three units behind one endpoint, sent without waiting between them, so the client has to
    // queue them itself.
    for (int i = 0; i < 3; ++i)
        client.send(tcp(device.port()), 7 + i, readRequest(100 + i), record(outcomes[i], counter));
    ASSERT_TRUE(waitFor([&] { return outcomes[2].done; }));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(outcomes[i].result.kind, TcpResult::Kind::Answer);
        // The value is the address in four hex digits, so the first answer is 03020064.
        EXPECT_EQ(outcomes[i].result.pdu.toHex(),
                  QByteArray("0302") + QByteArray::number(100 + i, 16).rightJustified(4, '0'));
        EXPECT_EQ(outcomes[i].order, i + 1);
    }
    EXPECT_EQ(device.units, (std::vector<int>{7, 8, 9}));
    EXPECT_EQ(device.mostOutstanding, 1);
    EXPECT_EQ(device.connections, 1);
    EXPECT_EQ(client.openConnections(), 1);
}

TEST(ModbusTcpClient, WithoutKeepingConnectionsEachRequestHasItsOwn) {
    FakeDevice device;
    ModbusTcpClient client({2000, false});
    int counter = 0;
    for (int i = 0; i < 2; ++i) {
        Outcome o;
        client.send(tcp(device.port()), 1, readRequest(1), record(o, counter));
        ASSERT_TRUE(waitFor([&] { return o.done; }));
        EXPECT_EQ(o.result.kind, TcpResult::Kind::Answer);
        // The device learns of the close only through its own event, after the answer. Waiting for
        // it keeps the two connections from overlapping.
        ASSERT_TRUE(waitFor([&] { return device.open == 0; }));
    }
    EXPECT_EQ(device.connections, 2);
    EXPECT_EQ(client.openConnections(), 0);
}

TEST(ModbusTcpClient, ADeadDeviceFailsAtOnceAndHoldsNoOther) {
    quint16 deadPort = 0;
    {
        // The probe closes at the end of this block, leaving a port where nothing listens, so
        // connecting to it is refused.
        QTcpServer probe;
        probe.listen(kLoopback, 0);
        deadPort = probe.serverPort();
    }
    FakeDevice alive;
    ModbusTcpClient client({60000, true});
    int counter = 0;
    Outcome dead;
    Outcome good;
    client.send(tcp(deadPort), 1, readRequest(1), record(dead, counter));
    client.send(tcp(alive.port()), 1, readRequest(2), record(good, counter));
    // The 20 s limit is below the client's 60 s, so a dead device that ended only by time-out
    // would fail here.
    ASSERT_TRUE(waitFor([&] { return dead.done && good.done; }, 20000));
    EXPECT_EQ(dead.result.kind, TcpResult::Kind::NoConnection); // long before the 60 s time-out
    EXPECT_FALSE(dead.result.reason.isEmpty());
    EXPECT_EQ(good.result.kind, TcpResult::Kind::Answer);
}

TEST(ModbusTcpClient, ASilentDeviceTimesOutAfterTheOthersAnswered) {
    FakeDevice silent;
    silent.silent = true;
    FakeDevice alive;
    ModbusTcpClient client({300, true});
    int counter = 0;
    Outcome quiet;
    Outcome good;
    // The silent device is asked first: if requests to different devices shared one queue, the
    // good answer would come second.
    client.send(tcp(silent.port()), 1, readRequest(1), record(quiet, counter));
    client.send(tcp(alive.port()), 1, readRequest(2), record(good, counter));
    ASSERT_TRUE(waitFor([&] { return quiet.done && good.done; }));
    EXPECT_EQ(quiet.result.kind, TcpResult::Kind::Timeout);
    EXPECT_EQ(good.result.kind, TcpResult::Kind::Answer);
    EXPECT_LT(good.order, quiet.order);
}

TEST(ModbusTcpClient, ALateAnswerIsDroppedAndTheNextRequestGetsItsOwn) {
    FakeDevice slow;
    slow.delayMs = 400;
    ModbusTcpClient client({150, true});
    int counter = 0;
    Outcome first;
    client.send(tcp(slow.port()), 1, readRequest(1), record(first, counter));
    ASSERT_TRUE(waitFor([&] { return first.done; }));
    EXPECT_EQ(first.result.kind, TcpResult::Kind::Timeout);
    // Applies to the second request only; the first one's answer stays scheduled for 400 ms after
    // its arrival, well past the 150 ms time-out.
    slow.delayMs = 0;
    Outcome second;
    client.send(tcp(slow.port()), 1, readRequest(2), record(second, counter));
    ASSERT_TRUE(waitFor([&] { return second.done; }));
    ASSERT_EQ(second.result.kind, TcpResult::Kind::Answer);
    EXPECT_EQ(second.result.pdu.toHex(), "03020002"); // not the first request's 0001
}

TEST(ModbusTcpClient, UdpFramesAndAStrayDatagramIgnored) {
    QUdpSocket device;
    ASSERT_TRUE(device.bind(kLoopback, 0));
    QUdpSocket stranger;
    QObject::connect(&device, &QUdpSocket::readyRead, [&] {
        while (device.hasPendingDatagrams()) {
            QHostAddress from;
            quint16 port = 0;
            QByteArray d(static_cast<qsizetype>(device.pendingDatagramSize()), Qt::Uninitialized);
            device.readDatagram(d.data(), d.size(), &from, &port);
            // Length 5 and unit 6, matching the request sent below. The first nine bytes are the
            // header plus 03 02, so the stranger's copy differs only in its value, 0099, and its
            // sending port; the id alone cannot tell them apart.
            const QByteArray answer =
                d.left(4) + QByteArray::fromHex("000506") + QByteArray::fromHex("03020042");
            // Someone else answers first, from another port: not the device.
            stranger.writeDatagram(answer.left(9) + QByteArray::fromHex("0099"), from, port);
            device.writeDatagram(answer, from, port);
        }
    });
    ModbusTcpClient client({2000, true});
    int counter = 0;
    Outcome o;
    client.send(Endpoint{kLoopback, device.localPort(), true}, 6, readRequest(3), record(o, counter));
    ASSERT_TRUE(waitFor([&] { return o.done; }));
    ASSERT_EQ(o.result.kind, TcpResult::Kind::Answer);
    EXPECT_EQ(o.result.pdu.toHex(), "03020042");
}

TEST(ModbusTcpClient, MbapFrame) {
    // The length field counts the unit and the PDU: 1 + 5 = 6.
    EXPECT_EQ(gateway::mbapFrame(0x1234, 7, QByteArray::fromHex("0300100002")).toHex(), "12340000000607"
                                                                                        "0300100002");
}

} // namespace

int main(int argc, char** argv) {
    // Qt needs the application object before events can be processed, so it is created first and
    // lives until all tests have run.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
