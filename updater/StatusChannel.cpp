#include "updater/StatusChannel.h"

#include <QJsonDocument>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace status {

namespace {
std::mutex g_mutex;
int g_fd = -1;
} // namespace

bool open(int fd) {
    if (fd < 0 || ::fcntl(fd, F_GETFD) < 0)
        return false;
    // A reader that vanished must not end the update through SIGPIPE; the write
    // then fails with EPIPE, which closes the channel.
    std::signal(SIGPIPE, SIG_IGN);
    std::lock_guard lock(g_mutex);
    g_fd = fd;
    return true;
}

bool isOpen() {
    std::lock_guard lock(g_mutex);
    return g_fd >= 0;
}

void close() {
    std::lock_guard lock(g_mutex);
    if (g_fd >= 0)
        ::close(g_fd);
    g_fd = -1;
}

void send(const QJsonObject& event) {
    std::lock_guard lock(g_mutex);
    if (g_fd < 0)
        return;
    QByteArray line = QJsonDocument(event).toJson(QJsonDocument::Compact);
    line.append('\n');
    const char* data = line.constData();
    qsizetype left = line.size();
    while (left > 0) {
        const ssize_t n = ::write(g_fd, data, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // The reader is gone: the device is still finished, only nobody hears of it.
            ::close(g_fd);
            g_fd = -1;
            return;
        }
        data += n;
        left -= n;
    }
}

} // namespace status
