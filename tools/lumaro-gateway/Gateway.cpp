/*
 * Turns bytes from the serial line into RTU frames, routes each request and sends back what the
 * device or the converter itself answers. Bytes go from readLine() through the framer to take()
 * and serve(), which picks a path by route kind: no answer, an exception at once, one device, or a
 * broadcast. Device results come back through callbacks from the TCP client, and a shared
 * Transaction carries the state between the two. The paths end in finish(), which writes the trace
 * record once. m_current ties the newest request to its answer; when another frame takes that
 * place, the old transaction must be marked superseded first.
 */
#include "tools/lumaro-gateway/Gateway.h"

#include "configurator/routing/RouteText.h"
#include "tools/lumaro-gateway/ModbusCrc.h"
#include "tools/lumaro-gateway/SerialSide.h"
#include "tools/lumaro-gateway/TraceLog.h"

#include <QDateTime>
#include <QJsonArray>

#include <algorithm>
#include <climits>
#include <cmath>

namespace gateway {

namespace {

QString now() {
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

ModbusTcpClient::Settings clientSettings(const routing::ConverterConfiguration& c) {
    // TIME_OUT is 32 bits in the device; a timer holds a little less (24 days).
    return {static_cast<int>(std::min<std::uint32_t>(c.timeoutMs, INT_MAX)), c.keepConnections};
}

char parityLetter(project::Parity p) {
    return p == project::Parity::Odd ? 'O' : p == project::Parity::Even ? 'E' : 'N';
}

} // namespace

// A character is a start bit, eight data bits, an optional parity bit and the stop bits. At 1200
// baud with 'E' and one stop bit that is 11 bits, so the gap is 32.08 ms, rounded up to 33. At
// 9600 baud the same character gives 5 ms and the floor of 20 wins. baud divides, so it must be
// above zero.
int silenceIntervalMs(int baud, char parity, int stopBits) {
    const int bits = 1 + 8 + (parity == 'N' ? 0 : 1) + stopBits;
    const double frameGap = baud > 19200 ? 1.75 : 3.5 * bits * 1000.0 / baud;
    return std::max(kSilenceFloorMs, static_cast<int>(std::ceil(frameGap)));
}

// Held by m_current and by the callbacks of pending sends, so it lives on after a newer request
// has taken over.
struct Gateway::Transaction {
    QElapsedTimer clock; // from the request's last byte
    int slave = 0;
    routing::ModbusRequest request;
    routing::Route route;
    // The trace entry in the making: the steps add their keys and finish() writes it.
    QJsonObject record;
    QByteArray pdu;
    int waiting = 0;         // broadcast: devices not done yet
    bool superseded = false; // the master went on: no answer is sent any more
    bool finished = false;
};

// config is moved into m_router, so everything after that reads the configuration back from there.
// m_router must therefore stay declared before m_client, as members are initialised in the order
// of their declaration.
Gateway::Gateway(routing::ConverterConfiguration config, routing::RouterOptions options,
                 std::vector<Redirect> redirects, SerialSide& serial, TraceLog& trace, QObject* parent)
    : QObject(parent), m_router(std::move(config), options), m_redirects(std::move(redirects)),
      m_serial(serial), m_trace(trace), m_client(clientSettings(m_router.configuration())),
      m_notifier(serial.descriptor(), QSocketNotifier::Read) {
    const routing::ConverterConfiguration& c = m_router.configuration();
    m_silence.setSingleShot(true);
    m_silence.setTimerType(Qt::PreciseTimer);
    m_silence.setInterval(silenceIntervalMs(c.baud, parityLetter(c.parity), c.stopBits));
    connect(&m_silence, &QTimer::timeout, this, &Gateway::silence);
    connect(&m_notifier, &QSocketNotifier::activated, this, &Gateway::readLine);
}

Gateway::~Gateway() = default;

Endpoint Gateway::endpointOf(const routing::RouteTarget& target, QString* redirectedTo) const {
    const Redirect* best = nullptr;
    for (const Redirect& r : m_redirects) {
        if (r.ip != target.ip || (r.port && *r.port != target.port))
            continue;
        if (!best || (r.port && !best->port))
            best = &r; // a redirect of this port comes before one of the whole address
    }
    if (!best)
        return Endpoint{QHostAddress(target.ip), static_cast<quint16>(target.port), target.udp};
    if (redirectedTo)
        *redirectedTo = QStringLiteral("%1:%2").arg(best->hostText).arg(best->hostPort);
    return Endpoint{best->host, best->hostPort, target.udp};
}

void Gateway::readLine() {
    char buffer[4096];
    for (;;) {
        const long n = m_serial.read(buffer, sizeof buffer);
        if (n < 0) {
            // A failed descriptor can keep the notifier firing, so it is switched off before the
            // failure is reported.
            m_notifier.setEnabled(false);
            Q_EMIT lineFailed(QStringLiteral("the serial line %1 failed").arg(m_serial.name()));
            return;
        }
        if (n == 0)
            break;
        take(m_framer.feed(buffer, static_cast<std::size_t>(n)));
    }
    // Starting a running timer restarts it, so the silence counts from the last bytes read. When
    // the framer holds no partial frame, there is nothing for a timeout to end.
    if (m_framer.waiting())
        m_silence.start();
    else
        m_silence.stop();
}

void Gateway::silence() {
    take(m_framer.silence());
}

void Gateway::take(const std::vector<RtuFrame>& frames) {
    for (const RtuFrame& f : frames) {
        switch (f.kind) {
        case RtuFrame::Kind::Dropped:
            m_trace.dropped(now(), static_cast<int>(f.bytes.size()));
            break;
        case RtuFrame::Kind::Response:
            // Another slave answered: its master has moved on from our request too.
            if (m_current)
                m_current->superseded = true;
            m_current.reset();
            m_trace.answerSeen();
            break;
        case RtuFrame::Kind::Request:
        case RtuFrame::Kind::Unknown:
            serve(f);
            break;
        }
    }
}

// The previous transaction is marked before m_current lets go of it, because its callback still
// holds it and will look at that mark.
void Gateway::serve(const RtuFrame& frame) {
    if (m_current)
        m_current->superseded = true;
    m_current.reset();

    auto t = std::make_shared<Transaction>();
    t->clock.start();
    t->slave = static_cast<quint8>(frame.bytes[0]);
    // Cuts off the address byte in front and the two CRC bytes at the end: an 8-byte frame leaves
    // a 5-byte PDU.
    t->pdu = frame.bytes.mid(1, frame.bytes.size() - 3);
    t->request = routing::requestFromPdu(t->slave, t->pdu);
    // The shape is checked only for functions that functionInfo() knows; others are passed on as
    // well formed, so they are not taken for malformed requests.
    const bool served = routing::functionInfo(t->request.function) != nullptr;
    t->route = m_router.route(t->request, !served || routing::isWellFormedPdu(t->pdu));
    t->record = routing::routeToJson(t->request, t->route, m_router.configuration());
    t->record[QStringLiteral("kind")] = QStringLiteral("request");
    t->record[QStringLiteral("time")] = now();

    switch (t->route.kind) {
    case routing::RouteKind::Ignore:
        finish(t, QStringLiteral("no answer"));
        return;
    case routing::RouteKind::Exception: {
        m_current = t;
        const char reply[] = {static_cast<char>(t->request.function | 0x80),
                              static_cast<char>(t->route.exception)};
        answer(t, QByteArray(reply, 2), "converter");
        return;
    }
    case routing::RouteKind::Forward:
        m_current = t;
        forward(t);
        return;
    case routing::RouteKind::Broadcast:
        // m_current stays empty here, so a later frame does not supersede a broadcast and its
        // devices' results are still recorded.
        broadcast(t);
        return;
    }
}

void Gateway::forward(const TransactionPtr& t) {
    const routing::RouteTarget& target = t->route.targets.front();
    QString redirectedTo;
    const Endpoint endpoint = endpointOf(target, &redirectedTo);
    if (!redirectedTo.isEmpty()) {
        QJsonObject o = t->record.value("target").toObject();
        o[QStringLiteral("redirected_to")] = redirectedTo;
        t->record[QStringLiteral("target")] = o;
    }
    // Changed in a copy, so the transaction keeps what the master sent. Bytes 1 and 2 are the
    // start address, high byte first: 300 becomes 0x01 0x2C.
    QByteArray pdu = t->pdu;
    if (t->route.reason == routing::RouteReason::TranslateRow) {
        // Mode 0 moves the address by the row's offset; modes 1 and 2 pass the PDU as it came.
        pdu[1] = static_cast<char>(target.address >> 8);
        pdu[2] = static_cast<char>(target.address & 0xFF);
    }
    m_client.send(endpoint, target.unit, pdu, [this, t](const TcpResult& result) {
        if (result.kind == TcpResult::Kind::Answer) {
            answer(t, result.pdu, "device");
            return;
        }
        t->record[QStringLiteral("failure")] = result.kind == TcpResult::Kind::Timeout
                                                   ? QStringLiteral("timeout")
                                                   : QStringLiteral("no connection: ") + result.reason;
        if (m_router.configuration().noException) {
            finish(t, QStringLiteral("no answer")); // ENABLE_NOEXCEPTION: the master hears nothing
            return;
        }
        // An exception reply is the function code with its high bit set, then the exception code:
        // function 3 comes back as 0x83.
        const char reply[] = {static_cast<char>(t->request.function | 0x80),
                              static_cast<char>(routing::exception::kTargetFailedToRespond)};
        answer(t, QByteArray(reply, 2), "converter");
    });
}

// The master gets no reply to a broadcast. The transaction only collects one result per target,
// and the last one to arrive finishes it.
void Gateway::broadcast(const TransactionPtr& t) {
    QJsonArray targets = t->record.value("targets").toArray();
    t->waiting = static_cast<int>(t->route.targets.size());
    if (t->waiting == 0) {
        finish(t, QStringLiteral("no answer"));
        return;
    }
    for (std::size_t i = 0; i < t->route.targets.size(); ++i) {
        const routing::RouteTarget& target = t->route.targets[i];
        QString redirectedTo;
        const Endpoint endpoint = endpointOf(target, &redirectedTo);
        if (!redirectedTo.isEmpty()) {
            QJsonObject o = targets[static_cast<qsizetype>(i)].toObject();
            o[QStringLiteral("redirected_to")] = redirectedTo;
            targets[static_cast<qsizetype>(i)] = o;
        }
        // The index i links a result to its entry in the record, so the targets array must keep
        // the order of route.targets.
        m_client.send(endpoint, target.unit, t->pdu, [this, t, i](const TcpResult& result) {
            QJsonArray done = t->record.value("targets").toArray();
            QJsonObject o = done[static_cast<qsizetype>(i)].toObject();
            o[QStringLiteral("result")] = result.kind == TcpResult::Kind::Answer ? QStringLiteral("answered")
                                          : result.kind == TcpResult::Kind::Timeout
                                              ? QStringLiteral("timeout")
                                              : QStringLiteral("no connection");
            done[static_cast<qsizetype>(i)] = o;
            t->record[QStringLiteral("targets")] = done;
            if (--t->waiting == 0)
                finish(t, QStringLiteral("no answer"));
        });
    }
    // Stores the redirect notes. The callbacks read and rewrite this same array, so it has to be
    // in the record before the first of them runs.
    t->record[QStringLiteral("targets")] = targets;
}

void Gateway::answer(const TransactionPtr& t, const QByteArray& pdu, const char* from) {
    if (t->superseded) {
        finish(t, QStringLiteral("abandoned"));
        return;
    }
    // The reply carries the slave address the master used, not the unit address sent to the
    // device.
    const QByteArray frame = withCrc(QByteArray(1, static_cast<char>(t->slave)) + pdu);
    t->record[QStringLiteral("ms")] = static_cast<double>(t->clock.nsecsElapsed()) / 1e6;
    const bool sent = m_serial.write(frame);
    if (m_current == t)
        m_current.reset();
    if (!sent) {
        t->record[QStringLiteral("failure")] =
            QStringLiteral("the answer could not be written to the serial line");
        finish(t, QStringLiteral("no answer"));
        return;
    }
    t->record[QStringLiteral("data")] = QString::fromLatin1(pdu.toHex());
    // A device can answer with an exception too, so the PDU's high bit decides, not the sender;
    // `from` only tells the trace who raised it.
    const bool exception = !pdu.isEmpty() && (static_cast<quint8>(pdu[0]) & 0x80);
    if (exception) {
        t->record[QStringLiteral("exception")] = pdu.size() > 1 ? static_cast<quint8>(pdu[1]) : 0;
        t->record[QStringLiteral("exception_from")] = QLatin1String(from);
    }
    finish(t, exception ? QStringLiteral("exception") : QStringLiteral("data"));
}

void Gateway::finish(const TransactionPtr& t, const QString& result) {
    if (t->finished)
        return;
    t->finished = true;
    if (m_current == t)
        m_current.reset();
    // answer() has already set the time before writing to the line; the paths that send nothing
    // get theirs here.
    if (!t->record.contains("ms"))
        t->record[QStringLiteral("ms")] = static_cast<double>(t->clock.nsecsElapsed()) / 1e6;
    t->record[QStringLiteral("result")] = result;
    m_trace.request(t->record);
}

} // namespace gateway
