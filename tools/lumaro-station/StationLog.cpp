#include "tools/lumaro-station/StationLog.h"

#include <QFile>
#include <QJsonDocument>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace station {

StationLog::~StationLog() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool StationLog::open(const QString& path, QString& error) {
    const QByteArray name = QFile::encodeName(path);
    m_fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (m_fd < 0) {
        error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

bool StationLog::append(const QJsonObject& record, QString& error) {
    const QByteArray line = QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n';
    ssize_t written;
    do {
        written = ::write(m_fd, line.constData(), static_cast<size_t>(line.size()));
    } while (written < 0 && errno == EINTR);
    if (written == line.size())
        return true;
    // A short write (full disk) leaves a piece of a line; it gets its line end, so that
    // the next record, when there is room again, stands on a line of its own.
    if (written > 0) {
        [[maybe_unused]] const ssize_t ended = ::write(m_fd, "\n", 1);
    }
    error = written < 0 ? QString::fromLocal8Bit(std::strerror(errno))
                        : QStringLiteral("only %1 of %2 bytes written").arg(written).arg(line.size());
    return false;
}

} // namespace station
