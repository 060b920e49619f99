/*
 * Makes a pseudo-terminal that a serial master opens through a symbolic link, and moves bytes over
 * the master end. The order of opening matters: the link comes last, so that whoever follows it
 * finds a terminal whose other end is already open. Each step stores what it made in a member, and
 * the destructor releases just that, so a failure half way needs no clean-up of its own.
 */
#include "tools/lumaro-gateway/PtyLink.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace gateway {

namespace {

QString systemText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

class PtySide : public SerialSide {
public:
    ~PtySide() override {
        // The link goes only while it still leads to our terminal: a later emulator may own it.
        if (!m_link.isEmpty()) {
            char target[256] = {};
            // readlink() writes no closing zero, so the count sets the length of the compared
            // text.
            const ssize_t n = ::readlink(m_link.constData(), target, sizeof target - 1);
            if (n > 0 && QByteArray(target, static_cast<qsizetype>(n)) == m_slavePath)
                ::unlink(m_link.constData());
        }
        if (m_slave >= 0)
            ::close(m_slave);
        if (m_master >= 0)
            ::close(m_master);
    }

    bool open(const QString& link, QString* error) {
        // O_NONBLOCK lets read() return at once when nothing waits and lets writeAll() keep its
        // deadline. O_NOCTTY keeps the terminal from becoming the process's controlling one.
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
            *error = QStringLiteral("No pseudo-terminal can be made: %1.").arg(systemText(errno));
            return false;
        }
        char name[128] = {};
        if (::ptsname_r(m_master, name, sizeof name) != 0) {
            *error = QStringLiteral("No pseudo-terminal can be made: %1.").arg(systemText(errno));
            return false;
        }
        m_slavePath = QByteArray(name);
        // The emulator holds the other end open itself: a master that closes and opens the
        // port again (mbpoll does for every run) then never leaves the line hung up, and the
        // line's settings stay raw between them.
        m_slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        // Raw mode matters for binary frames: with a terminal's usual settings an answer byte 0x0D
        // could reach the reader as 0x0A, and answers could be echoed back to the master end.
        termios raw{};
        if (m_slave < 0 || ::tcgetattr(m_slave, &raw) != 0) {
            *error = QStringLiteral("The pseudo-terminal %1 cannot be opened: %2.")
                         .arg(QString::fromLocal8Bit(name), systemText(errno));
            return false;
        }
        ::cfmakeraw(&raw);
        ::tcsetattr(m_slave, TCSANOW, &raw);

        const QByteArray path = QFile::encodeName(link);
        struct stat there {};
        // lstat() looks at the link itself, not at what it leads to, so a link whose terminal is
        // gone is still found and replaced.
        if (::lstat(path.constData(), &there) == 0) {
            if (!S_ISLNK(there.st_mode)) {
                *error = QStringLiteral("%1 exists and is no symbolic link: it is left alone.").arg(link);
                return false;
            }
            ::unlink(path.constData());
        }
        if (::symlink(name, path.constData()) != 0) {
            *error = QStringLiteral("The link %1 cannot be made: %2.").arg(link, systemText(errno));
            return false;
        }
        // Set only once the link is made: the destructor takes an empty m_link to mean that there
        // is none to remove.
        m_link = path;
        m_linkName = link;
        return true;
    }

    int descriptor() const override { return m_master; }

    // An interrupted read is tried again, and an empty line gives 0 rather than an error.
    long read(char* buffer, std::size_t max) override {
        for (;;) {
            const ssize_t got = ::read(m_master, buffer, max);
            if (got >= 0)
                return static_cast<long>(got);
            if (errno == EINTR)
                continue;
            return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
        }
    }

    bool write(const QByteArray& bytes) override { return writeAll(m_master, bytes, 1000); }

    QString name() const override {
        return QStringLiteral("%1 -> %2").arg(m_linkName, QString::fromLocal8Bit(m_slavePath));
    }

private:
    // -1 means not opened, and the destructor then closes nothing.
    int m_master = -1;
    int m_slave = -1;
    QByteArray m_slavePath;
    QByteArray m_link;
    QString m_linkName;
};

} // namespace

// On failure the half-opened side is destroyed here, which closes its descriptors.
std::unique_ptr<SerialSide> openPtyLink(const QString& link, QString* error) {
    auto side = std::make_unique<PtySide>();
    if (!side->open(link, error))
        return nullptr;
    return side;
}

} // namespace gateway
