#pragma once

#include <QByteArray>

#include <atomic>
#include <mutex>
#include <thread>

// A tiny HTTP server on 127.0.0.1 (any free port) for the client's tests: it
// answers every connection with one canned reply and closes, or, when silent,
// accepts and never answers. Runs on its own thread, so the client under test
// may block.
class LoopbackHttpServer {
public:
    enum class Mode { Reply, Silent };

    explicit LoopbackHttpServer(QByteArray reply, Mode mode = Mode::Reply);
    ~LoopbackHttpServer();

    unsigned short port() const { return m_port; }
    // The last request received (request line and headers).
    QByteArray request() const;

    // A full reply with status line, Content-Type and body.
    static QByteArray reply(int status, const QByteArray& body, bool withLength = true);

private:
    void run();
    void serve(int client);

    QByteArray m_reply;
    Mode m_mode;
    int m_listen = -1;
    unsigned short m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    QByteArray m_request;
    std::thread m_thread;
};
