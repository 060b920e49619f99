#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <tuple>

namespace gateway {

// Where requests go on the network: a device's address and port (after --redirect), and
// whether the routing row sends the Modbus TCP frame over UDP.
struct Endpoint {
    QHostAddress host;
    quint16 port = 502;
    bool udp = false;

    auto key() const { return std::make_tuple(host.toIPv4Address(), port, udp); }
    QString text() const;
};

// What became of one request.
struct TcpResult {
    enum class Kind { Answer, Timeout, NoConnection };
    Kind kind = Kind::Timeout;
    QByteArray pdu; // Answer: the device's PDU as received (an exception answer included)
    QString reason; // NoConnection: why
};

// The converter's Modbus TCP master: our own, small, over QTcpSocket and QUdpSocket (the
// routing rows marked UDP need the same frames over UDP, which neither Qt's Modbus client
// nor the common C library offers, and a Windows build then needs no further module).
//
// One connection per device; the requests to one device wait in a queue and go one at a
// time, each with its own MBAP transaction id; an answer with another id (a late one) is
// dropped. Each request has its own timer of TIME_OUT from the moment it is handed over,
// covering the wait in the queue, the connection and the answer, so a device that is
// dead or slow never holds requests to another. A connection that cannot be made fails
// the requests waiting for it at once. Without `keepConnections` (TCP_NO_DIS off) a
// connection is closed as soon as no request waits for it. UDP has no connection: a
// device that is not there shows as a time-out.
class ModbusTcpClient : public QObject {
    Q_OBJECT
public:
    struct Settings {
        int timeoutMs = 1000;
        bool keepConnections = false;
    };
    using Callback = std::function<void(const TcpResult&)>;

    explicit ModbusTcpClient(Settings settings, QObject* parent = nullptr);
    ~ModbusTcpClient() override;

    // Sends `pdu` to `unit` at `endpoint`; `done` is called once, later, from the event loop.
    void send(const Endpoint& endpoint, int unit, const QByteArray& pdu, Callback done);

    // Connections open now (for tests of TCP_NO_DIS).
    int openConnections() const;

private:
    class Target;
    Settings m_settings;
    std::map<std::tuple<quint32, quint16, bool>, std::unique_ptr<Target>> m_targets;
};

// The MBAP header and PDU of one request: transaction id, protocol 0, length, unit, PDU.
QByteArray mbapFrame(quint16 transaction, int unit, const QByteArray& pdu);

} // namespace gateway
