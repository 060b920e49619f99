/*
 * Reads a whole file into memory under a size limit and reports a failure as an UpdateFile with
 * its Problem set. The checks run on the open descriptor and not on the path, so they describe the
 * very file that is read. Each return after a successful open closes the descriptor first.
 */
#include "updater/UpdateFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace updater {

namespace {
UpdateFile failed(UpdateFile::Problem problem, int error, std::uint64_t size = 0) {
    UpdateFile file;
    file.problem = problem;
    file.size = size;
    if (error != 0)
        file.error = QString::fromLocal8Bit(std::strerror(error));
    return file;
}
} // namespace

UpdateFile loadUpdateFile(const QString& path, std::uint64_t limit) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return failed(errno == ENOENT || errno == ENOTDIR ? UpdateFile::Problem::Missing
                                                          : UpdateFile::Problem::Unreadable,
                      errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        // Saved first, because close() may change errno.
        const int error = errno;
        ::close(fd);
        return failed(UpdateFile::Problem::Unreadable, error);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return failed(UpdateFile::Problem::NotRegular, 0);
    }
    if (static_cast<std::uint64_t>(info.st_size) > limit) {
        ::close(fd);
        return failed(UpdateFile::Problem::TooLarge, 0, static_cast<std::uint64_t>(info.st_size));
    }
    // One byte more than the limit tells a file that grew since fstat.
    UpdateFile file;
    file.bytes.resize(static_cast<qsizetype>(limit) + 1);
    qsizetype got = 0;
    // read() may return less than asked, hence the loop. With a limit of 4096 the buffer holds
    // 4097 bytes: a file of 4096 ends on a read of 0 with got at 4096, while one that grew to 4097
    // fills the buffer and is refused below.
    while (got < file.bytes.size()) {
        const ssize_t n = ::read(fd, file.bytes.data() + got, static_cast<size_t>(file.bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return failed(UpdateFile::Problem::Unreadable, error);
        }
        if (n == 0)
            break;
        got += n;
    }
    ::close(fd);
    file.size = static_cast<std::uint64_t>(got);
    if (file.size > limit)
        return failed(UpdateFile::Problem::TooLarge, 0, file.size);
    file.bytes.resize(got);
    return file;
}

} // namespace updater
