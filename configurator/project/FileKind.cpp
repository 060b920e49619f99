/*
 * Sorts what stands at a path by its stat metadata alone, so nothing is opened, and turns the
 * result into words for an error text. Links are followed first; the link itself is looked at only
 * when following it fails.
 */
#include "configurator/project/FileKind.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>

namespace project {

FileKind fileKind(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat target {};
    if (::stat(native.constData(), &target) == 0) {
        if (S_ISREG(target.st_mode))
            return FileKind::Regular;
        if (S_ISDIR(target.st_mode))
            return FileKind::Directory;
        if (S_ISFIFO(target.st_mode))
            return FileKind::Fifo;
        if (S_ISSOCK(target.st_mode))
            return FileKind::Socket;
        return FileKind::Device;
    }
    // Copied at once, since a later system call may overwrite errno.
    const int error = errno;
    if (error == ELOOP)
        return FileKind::LinkLoop;
    // ENOENT covers both an empty place and a link whose target is gone; lstat, which does not
    // follow the link, tells them apart. The difference matters: readRegularFile returns nullopt
    // for Missing but throws for DanglingLink.
    if (error == ENOENT || error == ENOTDIR) {
        struct stat link {};
        if (::lstat(native.constData(), &link) == 0 && S_ISLNK(link.st_mode))
            return FileKind::DanglingLink;
        return FileKind::Missing;
    }
    return FileKind::Unreachable;
}

QString describeFileKind(FileKind kind) {
    switch (kind) {
    case FileKind::Missing:
        return QStringLiteral("does not exist");
    case FileKind::Regular:
        return QStringLiteral("is a file");
    case FileKind::Directory:
        return QStringLiteral("is a folder, not a file");
    case FileKind::Fifo:
        return QStringLiteral("is a FIFO (named pipe), not a file");
    case FileKind::Socket:
        return QStringLiteral("is a socket, not a file");
    case FileKind::Device:
        return QStringLiteral("is a device, not a file");
    case FileKind::LinkLoop:
        return QStringLiteral("is a symbolic link that leads back to itself");
    case FileKind::DanglingLink:
        return QStringLiteral("is a symbolic link to a file that does not exist");
    case FileKind::Unreachable:
        return QStringLiteral("cannot be looked at");
    }
    // Reached only by a value outside the enumerators.
    return {};
}

} // namespace project
