#include "tools/lumaro-station/StationLog.h"

#include <QFile>
#include <QJsonDocument>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace station {

namespace {
QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

ssize_t writeAll(int fd, const char* data, std::size_t size) {
    ssize_t written;
    do {
        written = ::write(fd, data, size);
    } while (written < 0 && errno == EINTR);
    return written;
}
} // namespace

StationLog::~StationLog() {
    if (m_fd >= 0)
        ::close(m_fd);
}

StationLog::Opened StationLog::open(const QString& path, QString& error) {
    const QByteArray name = QFile::encodeName(path);
    const auto notRegular = [&] {
        error = QStringLiteral("%1 is not a regular file: the record is kept only in a regular file "
                               "(or a new one)")
                    .arg(path);
        return Opened::NotRegular;
    };
    // Without blocking: opening a FIFO would otherwise wait for a reader, deaf to Ctrl-C.
    // Read as well, to see how the file ends; a file that may only be written is still used.
    const int flags = O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    m_fd = ::open(name.constData(), O_RDWR | flags, 0644);
    if (m_fd < 0 && errno == EACCES)
        m_fd = ::open(name.constData(), O_WRONLY | flags, 0644);
    if (m_fd < 0) {
        const int cause = errno;
        // ENXIO: a FIFO without a reader, or a socket; EISDIR: a folder.
        if (cause == ENXIO || cause == EISDIR)
            return notRegular();
        error = QStringLiteral("%1: %2").arg(path, systemError(cause));
        return Opened::Failed;
    }
    struct stat info {};
    if (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(m_fd);
        m_fd = -1;
        return notRegular();
    }
    ::fcntl(m_fd, F_SETFL, O_APPEND);
    // A piece of a line left by an earlier run (its disk was full): the next record must
    // not be glued onto it.
    char last = '\n';
    if (info.st_size > 0 && ::pread(m_fd, &last, 1, info.st_size - 1) == 1)
        m_needLineEnd = last != '\n';
    return Opened::Yes;
}

bool StationLog::append(const QJsonObject& record, QString& error) {
    QByteArray line = QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n';
    if (m_needLineEnd)
        line.prepend('\n');
    const ssize_t written = writeAll(m_fd, line.constData(), static_cast<std::size_t>(line.size()));
    if (written == line.size()) {
        m_needLineEnd = false;
        return true;
    }
    if (written < 0) {
        error = systemError(errno);
        return false;
    }
    error = QStringLiteral("only %1 of %2 bytes written").arg(written).arg(line.size());
    if (written == 0)
        return false;
    // A short write (full disk) left a piece of a line at the end. Our bytes end where the
    // write left the offset; when nobody appended after them, they are taken back.
    const off_t end = ::lseek(m_fd, 0, SEEK_CUR);
    struct stat info {};
    if (end >= written && ::fstat(m_fd, &info) == 0 && info.st_size == end &&
        ::ftruncate(m_fd, end - written) == 0) {
        error += QStringLiteral("; the piece was taken back");
        return false;
    }
    // Otherwise the piece gets its line end, now or before the next record.
    m_needLineEnd = writeAll(m_fd, "\n", 1) != 1;
    return false;
}

} // namespace station
