#include "configurator/project/RegularFile.h"

#include "configurator/project/FileError.h"
#include "configurator/project/FileKind.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace project {

namespace {

QString nativePath(const QString& path) {
    return QDir::toNativeSeparators(path);
}

[[noreturn]] void cannotRead(const QString& path, const QString& why) {
    throw FileError(QStringLiteral("Cannot read \"%1\": %2").arg(nativePath(path), why));
}

QString megabytes(qint64 bytes) {
    return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

// Opens a regular file for reading without ever opening anything else: the path is
// looked at first, opened without blocking (a FIFO put there meanwhile cannot hold
// us up) and the opened file is checked again.
int openRegularDescriptor(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        cannotRead(path, QString::fromLocal8Bit(std::strerror(errno)));
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        cannotRead(path, QStringLiteral("it is no longer a regular file"));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

} // namespace

void openRegularFile(QFile& file, const QString& path) {
    if (const FileKind kind = fileKind(path); kind != FileKind::Regular)
        throw FileError(
            QStringLiteral("Cannot read \"%1\": it %2.").arg(nativePath(path), describeFileKind(kind)));
    if (!file.open(openRegularDescriptor(path), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        cannotRead(path, file.errorString());
}

std::optional<QByteArray> readRegularFile(const QString& path, qint64 limit, const QString& what) {
    if (fileKind(path) == FileKind::Missing)
        return std::nullopt;
    QFile file;
    openRegularFile(file, path);
    auto tooLarge = [&](qint64 size) {
        throw FileError(QStringLiteral("\"%1\" is %2; %3 holds at most %4.")
                            .arg(nativePath(path), megabytes(size), what, megabytes(limit)));
    };
    if (file.size() > limit)
        tooLarge(file.size());
    // The file may grow while it is read: never take more than the limit.
    const QByteArray bytes = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError)
        cannotRead(path, file.errorString());
    if (bytes.size() > limit)
        tooLarge(bytes.size());
    return bytes;
}

} // namespace project
