#pragma once

#include <QByteArray>
#include <QString>

// A plain HTTP/1.0 GET: no cookies, no proxy, no authentication, bounded in time
// and in reply size. Any failure (no network, no answer, an error status) gives
// an empty body.
class HttpClient {
public:
    virtual ~HttpClient() = default;
    virtual QByteArray get(const QString& host, quint16 port, const QString& pathAndQuery) = 0;
};

// The real HTTP client: one HTTP/1.0 GET over a plain TCP connection, straight
// to the host (never through a proxy), without cookies or authentication.
// Every wait is bounded and so is the reply; any failure gives an empty body.
class TcpHttpClient : public HttpClient {
public:
    struct Limits {
        int connectMs = 10000;            // name lookup and connection
        int totalMs = 10000;              // the whole exchange, connection included
        qint64 maxReplyBytes = 64 * 1024; // status line, headers and body together
    };

    TcpHttpClient() = default;
    explicit TcpHttpClient(const Limits& limits) : m_limits(limits) {}

    QByteArray get(const QString& host, quint16 port, const QString& pathAndQuery) override;

    // The body of a complete HTTP reply with a 2xx status, or an empty array.
    static QByteArray bodyOfReply(const QByteArray& reply);

private:
    Limits m_limits;
};
