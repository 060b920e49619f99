#include "platform/SerialPort.h"

#include "platform/PortHolder.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace platform {

namespace {

QString systemText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

int kernelGetFlags(int fd, serial_struct* info) {
    return ::ioctl(fd, TIOCGSERIAL, info) == 0 ? 0 : errno;
}

int kernelSetFlags(int fd, const serial_struct* info) {
    return ::ioctl(fd, TIOCSSERIAL, info) == 0 ? 0 : errno;
}

const SerialPort::SerialFlagsAccess kKernelFlags{kernelGetFlags, kernelSetFlags};
const SerialPort::SerialFlagsAccess* gFlagsAccess = &kKernelFlags;

// The rates termios has a constant for, up to the fastest the converter's list reaches.
std::optional<speed_t> speedOf(int baud) {
    static const std::pair<int, speed_t> kSpeeds[] = {
        {1200, B1200},       {2400, B2400},       {4800, B4800},       {9600, B9600},
        {19200, B19200},     {38400, B38400},     {57600, B57600},     {115200, B115200},
        {230400, B230400},   {460800, B460800},   {921600, B921600},   {1000000, B1000000},
        {1500000, B1500000}, {3000000, B3000000},
    };
    for (const auto& [rate, speed] : kSpeeds) {
        if (rate == baud)
            return speed;
    }
    return std::nullopt;
}

// "115200 8N1"
QString lineText(const SerialPort::LineSettings& line) {
    const char parity = line.parity == SerialPort::Parity::None  ? 'N'
                        : line.parity == SerialPort::Parity::Odd ? 'O'
                                                                 : 'E';
    return QStringLiteral("%1 8%2%3").arg(line.baud).arg(QLatin1Char(parity)).arg(line.stopBits);
}

} // namespace

void SerialPort::setSerialFlagsAccess(const SerialFlagsAccess* access) {
    gFlagsAccess = access ? access : &kKernelFlags;
}

QString SerialPort::lowLatencyText() const {
    switch (m_lowLatency) {
    case LowLatency::Taken:
        return {};
    case LowLatency::NotAsked:
        return QStringLiteral("not asked");
    case LowLatency::Refused:
        break;
    }
    return m_lowLatencyError ? systemText(m_lowLatencyError)
                             : QStringLiteral("the driver did not keep the flag");
}

void SerialPort::requestLowLatency() {
    // Asked of every port, whatever its driver: the drivers that have a timer to lower
    // differ between kernels, and asking costs nothing where the flag means nothing.
    m_lowLatency = LowLatency::Refused;
    serial_struct info{};
    if ((m_lowLatencyError = gFlagsAccess->get(m_fd, &info)) != 0)
        return;
    if (info.flags & ASYNC_LOW_LATENCY) {
        m_lowLatency = LowLatency::Taken; // already set by someone else: left as it is
        return;
    }
    m_originalFlags = info.flags;
    serial_struct wanted = info; // every other field as the driver gave it
    wanted.flags |= ASYNC_LOW_LATENCY;
    if ((m_lowLatencyError = gFlagsAccess->set(m_fd, &wanted)) != 0)
        return;
    m_restoreFlags = true;
    // Read back: a driver may take the call and drop the flag.
    serial_struct now{};
    if ((m_lowLatencyError = gFlagsAccess->get(m_fd, &now)) == 0 && (now.flags & ASYNC_LOW_LATENCY))
        m_lowLatency = LowLatency::Taken;
}

void SerialPort::restoreSerialFlags() {
    if (!m_restoreFlags || m_fd < 0)
        return;
    m_restoreFlags = false;
    // Other programs find the port as it was.
    serial_struct info{};
    if (gFlagsAccess->get(m_fd, &info) != 0)
        return;
    info.flags = m_originalFlags;
    gFlagsAccess->set(m_fd, &info);
}

SerialPort::~SerialPort() {
    close();
}

void SerialPort::releaseFd() {
    if (m_fd < 0)
        return;
    // Closing does not end exclusive mode where the device outlives the close (a
    // pseudo-terminal whose other side stays open, some USB drivers): every later open but
    // root's would be refused as busy. The port is left as it was found.
    if (m_exclusive)
        ::ioctl(m_fd, TIOCNXCL);
    m_exclusive = false;
    ::close(m_fd); // also drops the flock
    m_fd = -1;
}

void SerialPort::fail(OpenError error, const QString& text) {
    m_openError = error;
    m_errorString = text;
    releaseFd();
}

QString SerialPort::busyText(const QString& path) const {
    // Named when it can be found; a holder of another user's may not be visible to us.
    const std::optional<PortHolder> holder = findPortHolder(path, m_fd);
    if (!holder)
        return QStringLiteral("Serial port %1 is busy: another program holds it.").arg(path);
    const QString who = QStringLiteral("%1 (process %2)").arg(holder->program).arg(holder->pid);
    if (holder->isModemManager())
        return QStringLiteral("Serial port %1 is busy: the modem manager %2 holds it (it takes newly "
                              "plugged-in adapters; tell it to leave the port alone or stop it).")
            .arg(path, who);
    return QStringLiteral("Serial port %1 is busy: %2 holds it.").arg(path, who);
}

bool SerialPort::open(const QString& path, const LineSettings& line) {
    close();
    m_openError = OpenError::None;
    m_errorString.clear();
    m_lowLatency = LowLatency::NotAsked;
    m_lowLatencyError = 0;
    const QByteArray name = QFile::encodeName(path);

    const std::optional<speed_t> speed = speedOf(line.baud);
    if (!speed) {
        fail(OpenError::Other, QStringLiteral("Serial port %1 cannot be set to %2 baud: this system's serial "
                                              "interface has no such rate.")
                                   .arg(path)
                                   .arg(line.baud));
        return false;
    }

    // Look before opening: only a character device is ever opened for writing.
    struct stat info {};
    if (name.isEmpty() || ::stat(name.constData(), &info) != 0) {
        const int error = name.isEmpty() ? ENOENT : errno;
        if (error == EACCES)
            fail(OpenError::PermissionDenied,
                 QStringLiteral("Serial port %1: permission denied on the path to it.").arg(path));
        else
            fail(OpenError::NotFound, QStringLiteral("Serial port %1 does not exist.").arg(path));
        return false;
    }
    if (!S_ISCHR(info.st_mode)) {
        fail(OpenError::NotASerialPort, QStringLiteral("%1 is not a serial device.").arg(path));
        return false;
    }

    // O_NONBLOCK: the open must not wait for a carrier, and reads return at once.
    m_fd = ::open(name.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) {
        const int error = errno;
        switch (error) {
        case EACCES:
        case EPERM:
            fail(OpenError::PermissionDenied,
                 QStringLiteral("Serial port %1: permission denied. The user must be allowed to use "
                                "serial ports (usually by membership of the \"dialout\" group; log in "
                                "again after adding it).")
                     .arg(path));
            break;
        case EBUSY:
            fail(OpenError::Busy, busyText(path));
            break;
        case ENOENT:
        case ENXIO:
        case ENODEV:
            fail(OpenError::NotFound,
                 QStringLiteral("Serial port %1 has no device behind it (%2).").arg(path, systemText(error)));
            break;
        default:
            fail(OpenError::Other,
                 QStringLiteral("Serial port %1 cannot be opened: %2.").arg(path, systemText(error)));
        }
        return false;
    }

    termios settings{};
    if (::tcgetattr(m_fd, &settings) != 0) {
        fail(OpenError::NotASerialPort, QStringLiteral("%1 is not a serial device.").arg(path));
        return false;
    }

    // Exclusive use: other cooperating programs honour the lock, and TIOCEXCL makes
    // every further open of the device fail with EBUSY while we hold it.
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        fail(OpenError::Busy, busyText(path));
        return false;
    }
    if (::ioctl(m_fd, TIOCEXCL) == 0) {
        m_exclusive = true;
    } else if (errno != ENOTTY) {
        fail(OpenError::Other,
             QStringLiteral("Serial port %1 cannot be reserved: %2.").arg(path, systemText(errno)));
        return false;
    }

    ::cfmakeraw(&settings);
    settings.c_cflag &= ~(PARENB | PARODD | CSTOPB | CSIZE | CRTSCTS);
    settings.c_cflag |= CS8 | CLOCAL | CREAD;
    if (line.parity != Parity::None)
        settings.c_cflag |= PARENB | (line.parity == Parity::Odd ? PARODD : 0);
    if (line.stopBits == 2)
        settings.c_cflag |= CSTOPB;
    settings.c_iflag &= ~(IXON | IXOFF | IXANY);
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    ::cfsetispeed(&settings, *speed);
    ::cfsetospeed(&settings, *speed);
    if (::tcsetattr(m_fd, TCSANOW, &settings) != 0) {
        fail(OpenError::Other, QStringLiteral("Serial port %1 cannot be set to %2: %3.")
                                   .arg(path, lineText(line), systemText(errno)));
        return false;
    }
    ::tcflush(m_fd, TCIOFLUSH);
    requestLowLatency();
    return true;
}

void SerialPort::close() {
    restoreSerialFlags();
    releaseFd();
}

bool SerialPort::waitSent(int timeoutMs) {
    if (m_fd < 0)
        return false;
    // TIOCOUTQ rather than tcdrain(): tcdrain has no bound, and a port that stops
    // sending must not hold the link.
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int queued = 0;
        if (::ioctl(m_fd, TIOCOUTQ, &queued) != 0)
            return false;
        if (queued <= 0)
            return true;
        if (Clock::now() >= deadline)
            return false;
        // A character takes about 87 us at 115200 baud: look again after a few of them.
        const timespec step{0, std::min<long>(queued, 64) * 87'000L};
        ::nanosleep(&step, nullptr);
    }
}

bool SerialPort::setDtr(bool on) {
    if (m_fd < 0)
        return false;
    int bits = TIOCM_DTR;
    return ::ioctl(m_fd, on ? TIOCMBIS : TIOCMBIC, &bits) == 0;
}

bool SerialPort::clearReceive() {
    return m_fd >= 0 && ::tcflush(m_fd, TCIFLUSH) == 0;
}

bool SerialPort::clearTransmit() {
    return m_fd >= 0 && ::tcflush(m_fd, TCOFLUSH) == 0;
}

int SerialPort::bytesWaiting() const {
    int count = 0;
    if (m_fd < 0 || ::ioctl(m_fd, FIONREAD, &count) != 0)
        return -1;
    return count;
}

long SerialPort::read(char* buffer, std::size_t maxBytes) {
    if (m_fd < 0)
        return -1;
    if (maxBytes == 0)
        return 0;
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, maxBytes);
        if (got >= 0)
            return static_cast<long>(got);
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return 0;
        return -1;
    }
}

bool SerialPort::write(const char* data, std::size_t size) {
    if (m_fd < 0)
        return false;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(kWriteTimeoutMs);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t put = ::write(m_fd, data + done, size - done);
        if (put > 0) {
            done += static_cast<std::size_t>(put);
            continue;
        }
        if (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return false;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd entry{m_fd, POLLOUT, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(left));
        if (ready < 0 && errno != EINTR)
            return false;
        if (ready > 0 && (entry.revents & (POLLERR | POLLHUP | POLLNVAL)))
            return false;
    }
    return true;
}

SerialPort::WaitResult SerialPort::waitReadable(int timeoutMs, int wakeFd) const {
    if (m_fd < 0)
        return WaitResult::Failed;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        pollfd entries[2] = {{m_fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        const int ready = ::poll(entries, wakeFd >= 0 ? 2 : 1, left > 0 ? static_cast<int>(left) : 0);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return WaitResult::Failed;
        }
        if (ready == 0)
            return WaitResult::Timeout;
        if (wakeFd >= 0 && entries[1].revents != 0)
            return WaitResult::Woken;
        // A hung-up line (adapter unplugged, peer gone) also reports readable; it is a failure.
        if (entries[0].revents & (POLLERR | POLLHUP | POLLNVAL))
            return WaitResult::Failed;
        if (entries[0].revents & POLLIN)
            return WaitResult::Readable;
    }
}

} // namespace platform
