#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace platform {

// An echo the client cannot send: an address it cannot use, no ICMP socket.
class EchoError : public std::runtime_error {
public:
    enum class Kind {
        Address,  // the text is no IPv4 address
        NoSocket, // the system lets this user open no ICMP socket
        Send,     // the system refused to send (no route, network down ...)
    };
    explicit EchoError(const QString& text, Kind kind = Kind::Send)
        : std::runtime_error(text.toStdString()), m_text(text), m_kind(kind) {}
    const QString& text() const { return m_text; }
    Kind kind() const { return m_kind; }

private:
    QString m_text;
    Kind m_kind;
};

// One ICMP echo at a time: send a request, then ask (without blocking) whether
// its reply has come. The caller decides how long to wait.
class EchoClient {
public:
    virtual ~EchoClient() = default;
    // Sends an echo request carrying `data` to `host` (a dotted IPv4 address).
    // Forgets any earlier request. Throws EchoError when it cannot be sent.
    virtual void sendEcho(const QString& host, const QByteArray& data) = 0;
    // Bytes of the reply to the last request; 0 while none has arrived. Never blocks.
    virtual int replyBytes() = 0;
};

// How long one echo may wait for its reply, and the size of the ICMP message sent.
inline constexpr int EchoTimeoutMs = 400;
inline constexpr int EchoPacketSize = 28;

// Reads a dotted IPv4 address: four decimal parts 0..255, blanks around each part
// allowed. Leading zeros are decimal (no octal surprises). Host byte order.
bool parseIPv4(const QString& text, quint32* address);

// The real client over a Linux ICMP socket: the unprivileged datagram socket when
// the system allows it (net.ipv4.ping_group_range), else a raw socket (needs
// CAP_NET_RAW). The socket is opened at the first echo and kept.
class IcmpEchoClient : public EchoClient {
public:
    IcmpEchoClient();
    ~IcmpEchoClient() override;
    IcmpEchoClient(const IcmpEchoClient&) = delete;
    IcmpEchoClient& operator=(const IcmpEchoClient&) = delete;

    void sendEcho(const QString& host, const QByteArray& data) override;
    int replyBytes() override;

private:
    void openSocket();

    int m_fd = -1;
    bool m_raw = false;
    quint16 m_id = 0;
    quint16 m_sequence = 0;
    quint32 m_host = 0; // address of the last request, host byte order
    bool m_waiting = false;
    int m_replyBytes = 0;
};

} // namespace platform
