/*
 * Sends ICMP echo requests over a non-blocking socket and finds the matching reply by polling.
 * sendEcho opens the socket on first use, empties it, sends the request and remembers target and
 * sequence number. replyBytes is then called repeatedly and returns 0 until the reply has come,
 * then its size. Only one request is awaited at a time, as a new one replaces the last.
 */
#include "platform/EchoClient.h"

#include "platform/Ipv4Address.h"

#include <QStringList>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int IcmpHeaderSize = 8;

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// The Internet checksum: adds big-endian 16-bit words, folds the carries back in and inverts. The
// words 0800, 0000, 1234 and 0001 add up to 1A35, which gives E5CA.
quint16 checksum(const unsigned char* data, int size) {
    quint32 sum = 0;
    for (int i = 0; i + 1 < size; i += 2)
        sum += static_cast<quint32>(data[i] << 8 | data[i + 1]);
    if (size % 2)
        sum += static_cast<quint32>(data[size - 1] << 8);
    // Folding can carry again, hence a loop: 1FFFF becomes 10000, then 1.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<quint16>(~sum);
}

void putBigEndian16(unsigned char* at, quint16 value) {
    at[0] = static_cast<unsigned char>(value >> 8);
    at[1] = static_cast<unsigned char>(value);
}

quint16 getBigEndian16(const unsigned char* at) {
    return static_cast<quint16>(at[0] << 8 | at[1]);
}

} // namespace

// `address` may be null when only the check is wanted; it gets the value in host byte order and is
// left alone on failure.
bool parseIPv4(const QString& text, quint32* address) {
    const auto parsed = Ipv4Address::parse(Ipv4Address::withoutBlanksAroundDots(text));
    if (!parsed)
        return false;
    if (address)
        *address = parsed->toUInt32();
    return true;
}

// Keeps the low 16 bits, the width of the ICMP identifier: process 70000 gives 4464.
IcmpEchoClient::IcmpEchoClient() : m_id(static_cast<quint16>(::getpid())) {}

IcmpEchoClient::~IcmpEchoClient() {
    if (m_fd >= 0)
        ::close(m_fd);
}

void IcmpEchoClient::openSocket() {
    if (m_fd >= 0)
        return;
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (m_fd >= 0) {
        m_raw = false;
        return;
    }
    // Saved at once, because the second socket call may overwrite errno.
    const int datagramError = errno;
    m_fd = ::socket(AF_INET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (m_fd >= 0) {
        m_raw = true;
        return;
    }
    const int rawError = errno;
    throw EchoError(QStringLiteral("Cannot open an ICMP socket (%1; raw socket: %2). Allow it with "
                                   "net.ipv4.ping_group_range or the CAP_NET_RAW capability.")
                        .arg(systemError(datagramError), systemError(rawError)),
                    EchoError::Kind::NoSocket);
}

void IcmpEchoClient::sendEcho(const QString& host, const QByteArray& data) {
    // Cleared before anything can throw, so that after a failure replyBytes returns 0 and not an
    // older result.
    m_waiting = false;
    m_replyBytes = 0;
    quint32 address = 0;
    if (!parseIPv4(host, &address))
        throw EchoError(QStringLiteral("\"%1\" is not an IPv4 address").arg(host), EchoError::Kind::Address);
    openSocket();
    // Drop whatever arrived since the last request; its replies are no longer wanted.
    unsigned char scratch[1500];
    // Ends because the socket is non-blocking: recv fails once the queue is empty.
    while (::recv(m_fd, scratch, sizeof scratch, 0) > 0) {
    }

    // The message is EchoPacketSize bytes: header, then the caller's data padded with zeros.
    const int size = std::max<int>(EchoPacketSize, IcmpHeaderSize + static_cast<int>(data.size()));
    // The zeros also fill the checksum field, which has to count as 0 while the sum is taken.
    QByteArray packet(size, '\0');
    auto* bytes = reinterpret_cast<unsigned char*>(packet.data());
    ++m_sequence;
    bytes[0] = ICMP_ECHO;
    bytes[1] = 0;
    putBigEndian16(bytes + 4, m_id); // the datagram socket puts its own identifier here
    putBigEndian16(bytes + 6, m_sequence);
    std::memcpy(bytes + IcmpHeaderSize, data.constData(), static_cast<size_t>(data.size()));
    // Must come last, since it covers every other byte of the message.
    putBigEndian16(bytes + 2, checksum(bytes, size));

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(address);
    if (::sendto(m_fd, bytes, static_cast<size_t>(size), 0, reinterpret_cast<const sockaddr*>(&to),
                 sizeof to) < 0)
        throw EchoError(QStringLiteral("Cannot send an echo to %1: %2").arg(host, systemError(errno)));
    m_host = address;
    m_waiting = true;
}

int IcmpEchoClient::replyBytes() {
    if (!m_waiting || m_fd < 0)
        return m_replyBytes;
    unsigned char buffer[1500];
    for (;;) {
        sockaddr_in from{};
        socklen_t fromSize = sizeof from;
        const ssize_t got =
            ::recvfrom(m_fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
        if (got <= 0)
            break; // nothing more waiting (or an ICMP error report): keep waiting
        if (ntohl(from.sin_addr.s_addr) != m_host)
            continue;
        const unsigned char* icmp = buffer;
        int icmpSize = static_cast<int>(got);
        if (m_raw) {
            // A raw socket sees every ICMP message of the machine, IP header first.
            const int headerSize = (buffer[0] & 0x0F) * 4;
            // The low four bits of the first byte count 32-bit words: 0x45 gives 5 * 4 = 20 bytes,
            // the smallest IP header.
            if (headerSize < 20 || icmpSize < headerSize + IcmpHeaderSize)
                continue;
            icmp += headerSize;
            icmpSize -= headerSize;
            // Compared for raw sockets only: on a datagram socket the kernel replaces the
            // identifier and delivers just the replies that belong to it.
            if (getBigEndian16(icmp + 4) != m_id)
                continue;
        } else if (icmpSize < IcmpHeaderSize) {
            continue;
        }
        // The type check also drops our own request, which a raw socket sees when the target is
        // this machine; the sequence number drops late replies to earlier requests.
        if (icmp[0] != ICMP_ECHOREPLY || getBigEndian16(icmp + 6) != m_sequence)
            continue;
        // Counts ICMP header and data without the IP header, so a raw packet of 60 bytes with a
        // 20-byte header gives 40.
        m_replyBytes = icmpSize;
        m_waiting = false;
        break;
    }
    return m_replyBytes;
}

} // namespace platform
