/*
 * Supplies a table of things that are not plain files, each paired with a function that creates
 * one at a given path and reports success. oddFiles() builds the table on its first call and hands
 * out the same one afterwards. The makers create the last path part only, so the folder around it
 * must exist.
 */
#include "OddFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace test_support {

namespace {

bool makeSocket(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un address{};
    // A path as long as sun_path is refused too, since the zero-filled rest must leave a
    // terminating zero: with Linux's 108 bytes, 107 is the longest.
    if (native.size() >= static_cast<qsizetype>(sizeof address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, native.constData(), static_cast<std::size_t>(native.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    // The socket file stays after the socket is closed, which is all a reader meets.
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

} // namespace

const std::vector<OddFile>& oddFiles() {
    static const std::vector<OddFile> files = {
        {"folder", "is a folder", [](const QString& p) { return QDir().mkdir(p); }},
        {"FIFO", "is a FIFO",
         [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; }},
        {"socket", "is a socket", makeSocket},
        {"device", "is a device", [](const QString& p) { return QFile::link("/dev/zero", p); }},
        {"link loop", "leads back to itself",
         [](const QString& p) { return QFile::link(QFileInfo(p).fileName(), p); }},
        {"dangling link", "link to a file that does not exist",
         [](const QString& p) { return QFile::link(p + ".gone", p); }},
    };
    return files;
}

} // namespace test_support
