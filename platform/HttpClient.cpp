/*
 * Fetches one page over a fresh TCP connection and folds every failure into an empty array. get
 * finds the address, connects, sends the request and collects bytes until the peer closes, then
 * leaves it to bodyOfReply to judge them. The socket waits run in short slices against a connect
 * deadline and a total one that start together. Only the limits outlive a call.
 */
#include "platform/HttpClient.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QHostInfo>
#include <QList>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace {

// Short slices so that, with an application running, the windows still repaint
// while the request waits; user input stays out until the request ends.
constexpr int kSliceMs = 50;

// Other pending events, timers and queued slots among them, run here too, so code elsewhere in the
// application may run in the middle of a request.
void keepWindowsPainted() {
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// True once the awaited step has happened. False does not tell a timeout from a lost connection,
// so the reading loop in get looks at the socket state afterwards.
bool waitSliced(QTcpSocket& socket, const QDeadlineTimer& deadline, bool forConnection) {
    while (!deadline.hasExpired()) {
        const int slice = static_cast<int>(std::min<qint64>(kSliceMs, deadline.remainingTime()));
        const bool done = forConnection ? socket.waitForConnected(slice) : socket.waitForReadyRead(slice);
        if (done)
            return true;
        if (!forConnection && socket.state() != QAbstractSocket::ConnectedState)
            return false; // closed by the peer or failed
        // While connecting, the socket passes through several states, so only a fall back to
        // UnconnectedState means failure.
        if (forConnection && socket.state() == QAbstractSocket::UnconnectedState)
            return false; // refused or lookup failed
        keepWindowsPainted();
    }
    return false;
}

// The host's first address, or a null address. The socket's own lookup would
// block on the system resolver without a limit; this one ends at the deadline.
QHostAddress resolve(const QString& host, const QDeadlineTimer& deadline) {
    QHostAddress literal;
    if (literal.setAddress(host))
        return literal;
    std::optional<QHostInfo> found;
    if (QCoreApplication::instance()) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(static_cast<int>(std::max<qint64>(0, deadline.remainingTime())));
        const int id = QHostInfo::lookupHost(host, &loop, [&](const QHostInfo& info) {
            found = info;
            loop.quit();
        });
        // Had the answer already come, its quit would be lost on a loop not yet started, and exec
        // would sit until the timer fired.
        if (!found)
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (!found) {
            QHostInfo::abortHostLookup(id);
            return {};
        }
    } else {
        found = QHostInfo::fromName(host); // no event loop to wait in
    }
    if (found->error() != QHostInfo::NoError)
        return {};
    for (const QHostAddress& address : found->addresses())
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            return address;
    return found->addresses().isEmpty() ? QHostAddress() : found->addresses().first();
}

} // namespace

QByteArray TcpHttpClient::bodyOfReply(const QByteArray& reply) {
    // For "HTTP/1.0 200 OK\r\n\r\nhi" the blank line is found at 15 and the body starts at 19.
    // Bare line feeds are accepted only when no CRLF pair is found.
    qsizetype headerEnd = reply.indexOf("\r\n\r\n");
    qsizetype bodyStart = headerEnd + 4;
    if (headerEnd < 0) {
        headerEnd = reply.indexOf("\n\n");
        bodyStart = headerEnd + 2;
    }
    if (headerEnd < 0)
        return {};
    // Splitting at the line feed serves both line endings, as trimming each line removes the
    // carriage return.
    const QList<QByteArray> lines = reply.left(headerEnd).split('\n');
    // Status line: "HTTP/1.x NNN reason".
    const QList<QByteArray> status = lines.first().trimmed().split(' ');
    if (status.size() < 2 || !status.at(0).startsWith("HTTP/1."))
        return {};
    bool ok = false;
    const int code = status.at(1).toInt(&ok);
    if (!ok || code < 200 || code > 299)
        return {};

    QByteArray body = reply.mid(bodyStart);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "transfer-encoding" && value.toLower() != "identity")
            return {}; // not a form an HTTP/1.0 request is answered with
        if (name == "content-length") {
            const qint64 length = value.toLongLong(&ok);
            // With a length of 5, eight received bytes are cut to five and three are refused. A
            // repeated header is checked against the body as already cut.
            if (!ok || length < 0 || length > body.size())
                return {}; // the reply was cut short
            body.truncate(length);
        }
    }
    return body;
}

QByteArray TcpHttpClient::get(const QString& host, quint16 port, const QString& pathAndQuery) {
    const QDeadlineTimer total(m_limits.totalMs);
    const QDeadlineTimer connectDeadline(std::min(m_limits.connectMs, m_limits.totalMs));

    const QHostAddress address = resolve(host, connectDeadline);
    if (address.isNull())
        return {};

    QTcpSocket socket;
    socket.setProxy(QNetworkProxy::NoProxy);
    socket.setReadBufferSize(m_limits.maxReplyBytes + 1); // a hostile server cannot fill memory
    socket.connectToHost(address, port);
    if (!waitSliced(socket, connectDeadline, true))
        return {};

    const QString hostHeader = port == 80 ? host : QStringLiteral("%1:%2").arg(host).arg(port);
    const QByteArray request = "GET " + pathAndQuery.toUtf8() + " HTTP/1.0\r\n" +
                               "Host: " + hostHeader.toUtf8() + "\r\n" +
                               "Accept: text/html, */*\r\n"
                               "Connection: close\r\n"
                               "\r\n";
    socket.write(request);
    // write only queues the request; the waits below push it out.
    while (socket.bytesToWrite() > 0) {
        if (total.hasExpired() || socket.state() != QAbstractSocket::ConnectedState)
            return {};
        socket.waitForBytesWritten(static_cast<int>(std::min<qint64>(kSliceMs, total.remainingTime())));
    }

    // An HTTP/1.0 server ends the reply by closing the connection.
    QByteArray reply;
    for (;;) {
        reply += socket.readAll();
        if (reply.size() > m_limits.maxReplyBytes)
            return {};
        if (socket.state() != QAbstractSocket::ConnectedState)
            break;
        // A failed wait with the connection gone is the normal end: the loop goes round once more,
        // takes the last bytes and leaves.
        if (!waitSliced(socket, total, false)) {
            if (socket.state() == QAbstractSocket::ConnectedState)
                return {}; // out of time
        }
    }
    reply += socket.readAll();
    if (reply.size() > m_limits.maxReplyBytes)
        return {};
    return bodyOfReply(reply);
}
