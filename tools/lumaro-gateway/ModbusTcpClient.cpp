/*
 * Sends Modbus requests to devices over TCP or UDP and reports an answer, a time-out or a failed
 * connection through each request's callback. A request joins its device's queue with its timer
 * already running, and is written once the socket is ready and nothing else is in flight. Received
 * bytes are cut into frames, checked, and matched to the request in flight by transaction id. A
 * request that ends leaves the queue or the in-flight slot before its callback runs, because the
 * callback may send again and so re-enter the same target.
 */
#include "tools/lumaro-gateway/ModbusTcpClient.h"

#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

#include <deque>

namespace gateway {

namespace {

// A Modbus TCP length field counts the unit and the PDU: at least a function code, at
// most the 253 bytes of PDU an RTU frame can carry back.
constexpr int kMinLength = 2;
constexpr int kMaxLength = 254;
// Two bytes each of transaction, protocol and length, then the unit. The length field counts from
// the unit on, so a whole frame takes 6 + length bytes, not kHeader + length.
constexpr int kHeader = 7;

// Big-endian; the caller must know that `at + 1` lies inside `b`. The casts keep a signed char
// from spreading its sign: 0x01 0x2C gives 300, and 0x00 0xFF gives 255, not -1.
int word(const QByteArray& b, int at) {
    return (static_cast<quint8>(b[at]) << 8) | static_cast<quint8>(b[at + 1]);
}

} // namespace

QString Endpoint::text() const {
    return QStringLiteral("%1:%2%3")
        .arg(host.toString())
        .arg(port)
        .arg(udp ? QStringLiteral(" (UDP)") : QString());
}

// The length is the PDU plus one for the unit. A 5-byte PDU for unit 17 in transaction 258 becomes
// 01 02 00 00 00 06 11 and then the PDU, 12 bytes in all.
QByteArray mbapFrame(quint16 transaction, int unit, const QByteArray& pdu) {
    QByteArray frame;
    frame.reserve(kHeader + pdu.size());
    const int length = static_cast<int>(pdu.size()) + 1;
    const char header[kHeader] = {static_cast<char>(transaction >> 8),
                                  static_cast<char>(transaction & 0xFF),
                                  0,
                                  0,
                                  static_cast<char>(length >> 8),
                                  static_cast<char>(length & 0xFF),
                                  static_cast<char>(unit)};
    frame.append(header, kHeader);
    frame.append(pdu);
    return frame;
}

// One device: its socket, its queue, the request in flight.
class ModbusTcpClient::Target : public QObject {
public:
    Target(const Endpoint& endpoint, const Settings& settings) : m_endpoint(endpoint), m_settings(settings) {
        if (endpoint.udp) {
            auto* udp = new QUdpSocket(this);
            // Port 0 lets the system pick a free local port, to which the device then answers.
            udp->bind(QHostAddress(QHostAddress::AnyIPv4), 0);
            connect(udp, &QUdpSocket::readyRead, this, &Target::readDatagrams);
            m_socket = udp;
        } else {
            auto* tcp = new QTcpSocket(this);
            // Requests handed over while the connection was being made are still queued; the first
            // of them goes out from here.
            connect(tcp, &QTcpSocket::connected, this, [this] {
                m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
                sendNext();
            });
            connect(tcp, &QTcpSocket::readyRead, this, &Target::readStream);
            connect(tcp, &QTcpSocket::disconnected, this, &Target::lost);
            m_socket = tcp;
        }
        connect(m_socket, &QAbstractSocket::errorOccurred, this, &Target::failed);
    }

    void send(int unit, const QByteArray& pdu, Callback done) {
        auto request = std::make_shared<Request>();
        // The first id is 1, and after 65535 the 16-bit counter wraps to 0.
        request->frame = mbapFrame(++m_transaction, unit, pdu);
        request->transaction = m_transaction;
        request->done = std::move(done);
        request->timer.setSingleShot(true);
        request->timer.setTimerType(Qt::PreciseTimer);
        // The lambda holds a plain pointer: a shared one, stored in the request's own timer, would
        // keep the request alive for good.
        QObject::connect(&request->timer, &QTimer::timeout, this, [this, r = request.get()] { timedOut(r); });
        request->timer.start(m_settings.timeoutMs);
        m_queue.push_back(std::move(request));
        sendNext();
    }

    bool connected() const { return !m_endpoint.udp && m_socket->state() == QAbstractSocket::ConnectedState; }

private:
    struct Request {
        QByteArray frame;
        quint16 transaction = 0;
        Callback done;
        QTimer timer;
    };
    using RequestPtr = std::shared_ptr<Request>;

    // Lets one request go at a time. Without a connection it only starts one and leaves the
    // request queued, and the connected signal calls it again; while a connect is under way it
    // does nothing, so calling it too often does no harm.
    void sendNext() {
        if (m_inFlight || m_queue.empty())
            return;
        if (!m_endpoint.udp && m_socket->state() != QAbstractSocket::ConnectedState) {
            if (m_socket->state() == QAbstractSocket::UnconnectedState)
                static_cast<QTcpSocket*>(m_socket)->connectToHost(m_endpoint.host, m_endpoint.port);
            return;
        }
        m_inFlight = m_queue.front();
        m_queue.pop_front();
        if (m_endpoint.udp) {
            static_cast<QUdpSocket*>(m_socket)->writeDatagram(m_inFlight->frame, m_endpoint.host,
                                                              m_endpoint.port);
        } else {
            m_socket->write(m_inFlight->frame);
            m_socket->flush(); // now, not on the next turn of the event loop
        }
    }

    // Ends a request: its callback runs last, when this target is in order again, since
    // it may hand over the next request at once.
    void finish(const RequestPtr& request, TcpResult result) {
        request->timer.stop();
        request->done(result);
    }

    // Runs after the callback, so a follow-up request sent from there keeps the connection open.
    // Otherwise an idle connection is closed here unless the settings keep it.
    void settle() {
        if (!m_inFlight && m_queue.empty() && !m_settings.keepConnections && !m_endpoint.udp &&
            m_socket->state() != QAbstractSocket::UnconnectedState)
            m_socket->abort();
        sendNext();
    }

    void answered(quint16 transaction, const QByteArray& pdu) {
        if (!m_inFlight || transaction != m_inFlight->transaction)
            return; // an answer that came after its request gave up
        RequestPtr request = std::move(m_inFlight);
        m_inFlight.reset();
        finish(request, TcpResult{TcpResult::Kind::Answer, pdu, {}});
        settle();
    }

    // The request may be in flight, or still queued behind another one or behind the connect. One
    // found in neither place has already ended, and nothing happens.
    void timedOut(Request* r) {
        RequestPtr request;
        if (m_inFlight.get() == r) {
            request = std::move(m_inFlight);
            m_inFlight.reset();
        } else {
            for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
                if (it->get() == r) {
                    request = *it;
                    m_queue.erase(it);
                    break;
                }
            }
        }
        if (!request)
            return;
        finish(request, TcpResult{TcpResult::Kind::Timeout, {}, {}});
        settle();
    }

    // Every request waiting on this connection fails now.
    void failAll(const QString& reason) {
        // The requests move to a local list before any callback runs, so that one sent from a
        // callback joins the emptied m_queue and does not fail along with these.
        std::deque<RequestPtr> failing;
        if (m_inFlight)
            failing.push_back(std::move(m_inFlight));
        m_inFlight.reset();
        for (RequestPtr& r : m_queue)
            failing.push_back(std::move(r));
        m_queue.clear();
        for (const RequestPtr& r : failing)
            finish(r, TcpResult{TcpResult::Kind::NoConnection, {}, reason});
    }

    // TCP keeps no frame borders: one read may bring half a frame or several. The header is
    // checked before the wait for the rest, so an impossible length cannot keep the loop waiting
    // for bytes that never come.
    void readStream() {
        m_received += m_socket->readAll();
        while (m_received.size() >= kHeader) {
            const int length = word(m_received, 4);
            if (word(m_received, 2) != 0 || length < kMinLength || length > kMaxLength) {
                // Not Modbus TCP: nothing more on this connection can be trusted.
                m_received.clear();
                m_socket->abort();
                failAll(QStringLiteral("the device's answer is not a Modbus TCP frame"));
                settle();
                return;
            }
            if (m_received.size() < 6 + length)
                return;
            const quint16 transaction = static_cast<quint16>(word(m_received, 0));
            // The length also counts the unit, which the header skip has passed already: length 5
            // means a 4-byte PDU and 11 bytes to remove below.
            const QByteArray pdu = m_received.mid(kHeader, length - 1);
            // The frame leaves the buffer before answered(), which may close the connection and so
            // clear the buffer through lost().
            m_received.remove(0, 6 + length);
            answered(transaction, pdu);
        }
    }

    void readDatagrams() {
        auto* udp = static_cast<QUdpSocket*>(m_socket);
        while (udp->hasPendingDatagrams()) {
            QHostAddress from;
            quint16 port = 0;
            QByteArray datagram(static_cast<qsizetype>(udp->pendingDatagramSize()), Qt::Uninitialized);
            const qint64 n = udp->readDatagram(datagram.data(), datagram.size(), &from, &port);
            // The socket is not tied to one peer, so datagrams from another address or port are
            // skipped. A failed read gives -1 and falls out here too.
            if (n < kHeader || from.toIPv4Address() != m_endpoint.host.toIPv4Address() ||
                port != m_endpoint.port)
                continue;
            datagram.truncate(static_cast<qsizetype>(n));
            // A datagram holds exactly one frame; a shorter or longer one is skipped, and nothing
            // is carried over to the next.
            const int length = word(datagram, 4);
            if (word(datagram, 2) != 0 || length < kMinLength || length > kMaxLength ||
                datagram.size() != 6 + length)
                continue;
            answered(static_cast<quint16>(word(datagram, 0)), datagram.mid(kHeader, length - 1));
        }
    }

    // Part of a frame left in the buffer is useless, since a new connection starts a new stream.
    // Only the request already written fails; the queued ones have not been sent.
    void lost() {
        m_received.clear();
        if (m_inFlight) {
            RequestPtr request = std::move(m_inFlight);
            m_inFlight.reset();
            finish(request, TcpResult{TcpResult::Kind::NoConnection,
                                      {},
                                      QStringLiteral("the device closed the connection")});
        }
        // Requests still queued get a new connection.
        QTimer::singleShot(0, this, [this] { sendNext(); });
    }

    void failed(QAbstractSocket::SocketError error) {
        if (m_endpoint.udp || error == QAbstractSocket::RemoteHostClosedError)
            return; // UDP: the timers tell; a closed connection: lost() tells
        if (m_socket->state() == QAbstractSocket::ConnectedState)
            return;
        // A failed connect ends the waiting requests at once with the socket's own text, instead
        // of leaving each to its timer.
        const QString reason = m_socket->errorString();
        m_socket->abort();
        failAll(reason);
    }

    Endpoint m_endpoint;
    Settings m_settings;
    QAbstractSocket* m_socket = nullptr;
    quint16 m_transaction = 0;
    std::deque<RequestPtr> m_queue;
    // Null when the next request may go; it is filled only by sendNext().
    RequestPtr m_inFlight;
    // TCP bytes that do not make a whole frame yet.
    QByteArray m_received;
};

ModbusTcpClient::ModbusTcpClient(Settings settings, QObject* parent)
    : QObject(parent), m_settings(settings) {}

ModbusTcpClient::~ModbusTcpClient() = default;

void ModbusTcpClient::send(const Endpoint& endpoint, int unit, const QByteArray& pdu, Callback done) {
    // Targets are made at the first request and stay in the map. The key includes the UDP flag, so
    // one device reached both ways has two independent queues.
    std::unique_ptr<Target>& target = m_targets[endpoint.key()];
    if (!target)
        target = std::make_unique<Target>(endpoint, m_settings);
    target->send(unit, pdu, std::move(done));
}

// A connect still under way does not count, and neither does a UDP target.
int ModbusTcpClient::openConnections() const {
    int n = 0;
    for (const auto& [key, target] : m_targets)
        n += target->connected() ? 1 : 0;
    return n;
}

} // namespace gateway
