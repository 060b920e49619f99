/*
 * Serves one connection at a time from a background thread. The constructor binds and listens
 * before it starts that thread, so port() is valid and clients can connect as soon as it returns.
 * Owner and thread share the stop flag and, under the mutex, the last request. The accept and read
 * loops poll in steps of 20 ms, so that they notice the flag the destructor sets.
 */
#include "tests/state/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

LoopbackHttpServer::LoopbackHttpServer(QByteArray reply, Mode mode)
    : m_reply(std::move(reply)), m_mode(mode) {
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listen < 0)
        throw std::runtime_error("socket");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free one; getsockname() below reads back which it was.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(m_listen, 4) != 0 || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        throw std::runtime_error("bind/listen on 127.0.0.1");
    m_port = ntohs(addr.sin_port);
    m_thread = std::thread([this] { run(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    m_stop = true;
    // Joined before the socket is closed, because run() still polls it until then.
    m_thread.join();
    ::close(m_listen);
}

QByteArray LoopbackHttpServer::request() const {
    std::lock_guard lock(m_mutex);
    return m_request;
}

QByteArray LoopbackHttpServer::reply(int status, const QByteArray& body, bool withLength) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Error") + "\r\n";
    out += "Content-Type: text/html\r\n";
    // Without a length the client knows the body's end only by the connection closing.
    if (withLength)
        out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    return out + body;
}

void LoopbackHttpServer::run() {
    while (!m_stop) {
        pollfd p{m_listen, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        serve(client);
        ::close(client);
    }
}

void LoopbackHttpServer::serve(int client) {
    QByteArray request;
    // Read the request head (bounded: the client sends a few hundred bytes).
    while (!m_stop && !request.contains("\r\n\r\n") && request.size() < 65536) {
        pollfd p{client, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        char buf[4096];
        // One read may bring only part of the head, so the pieces are collected until the blank
        // line.
        const ssize_t n = ::recv(client, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        request.append(buf, n);
    }
    {
        std::lock_guard lock(m_mutex);
        m_request = request;
    }
    if (m_mode == Mode::Silent) {
        while (!m_stop)
            ::usleep(20000);
        return;
    }
    qsizetype sent = 0;
    while (!m_stop && sent < m_reply.size()) {
        // MSG_NOSIGNAL turns a closed connection into an error return; a SIGPIPE would end the
        // whole test program.
        const ssize_t n = ::send(client, m_reply.constData() + sent, m_reply.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break; // the client gave up (a reply too large for it)
        sent += n;
    }
    ::shutdown(client, SHUT_WR);
}
