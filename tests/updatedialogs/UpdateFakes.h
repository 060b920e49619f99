#pragma once

#include "configurator/devices/ConnectionCheck.h"
#include "platform/EchoClient.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

#include <gtest/gtest.h>

// Time that moves only when the check pauses.
class FakeCheckClock : public CheckClock {
public:
    qint64 nowMs() override { return now; }
    void pause(int ms) override { now += ms; }
    qint64 now = 0;
};

// An echo client that sends nothing: `answer` says, per echo (numbered from 1)
// and the time it was sent, after how many ms its reply comes (-1: none).
class FakeEchoClient : public platform::EchoClient {
public:
    explicit FakeEchoClient(CheckClock& clock) : m_clock(clock) {}

    void sendEcho(const QString& host, const QByteArray& data) override {
        if (error)
            throw *error;
        if (reject)
            throw platform::EchoError(QStringLiteral("\"%1\" is not an IPv4 address").arg(host),
                                      platform::EchoError::Kind::Address);
        hosts.append(host);
        payloads.append(data);
        m_sentAt = m_clock.nowMs();
        m_delay = answer ? answer(hosts.size(), m_sentAt) : -1;
    }
    int replyBytes() override {
        return m_delay >= 0 && m_clock.nowMs() - m_sentAt >= m_delay ? platform::EchoPacketSize : 0;
    }

    std::function<int(int echo, qint64 sentAt)> answer;
    bool reject = false;
    std::optional<platform::EchoError> error; // thrown by every echo when set
    QStringList hosts;
    QList<QByteArray> payloads;

private:
    CheckClock& m_clock;
    qint64 m_sentAt = 0;
    int m_delay = -1;
};

// The real client, held to the loopback network: any other address fails the test
// before anything is sent.
class LoopbackOnlyEchoClient : public platform::EchoClient {
public:
    void sendEcho(const QString& host, const QByteArray& data) override {
        quint32 address = 0;
        if (!platform::parseIPv4(host, &address) || (address >> 24) != 127) {
            ADD_FAILURE() << "a test tried to echo " << host.toStdString();
            throw platform::EchoError(QStringLiteral("not loopback"));
        }
        m_real.sendEcho(host, data);
    }
    int replyBytes() override { return m_real.replyBytes(); }

    // False where the machine gives no ICMP socket (neither datagram nor raw).
    static bool available() {
        try {
            platform::IcmpEchoClient probe;
            probe.sendEcho(QStringLiteral("127.0.0.1"), QByteArrayLiteral("probe"));
            return true;
        } catch (const platform::EchoError&) {
            return false;
        }
    }

private:
    platform::IcmpEchoClient m_real;
};
