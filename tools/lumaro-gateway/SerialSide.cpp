/*
 * Puts a serial port behind the SerialSide interface and supplies the write loop for non-blocking
 * descriptors. PortSide passes its work to platform::SerialPort, while writeAll() works on a bare
 * descriptor and also serves the pseudo-terminal. A PortSide is handed out only after its open()
 * has succeeded.
 */
#include "tools/lumaro-gateway/SerialSide.h"

#include "platform/SerialPort.h"

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <unistd.h>

namespace gateway {

namespace {

class PortSide : public SerialSide {
public:
    PortSide(const QString& path, const LineSettings& line) : m_path(path), m_line(line) {}

    bool open(QString* error) {
        platform::SerialPort::LineSettings settings;
        settings.baud = m_line.baud;
        // Any letter but 'O' and 'E', lower case included, means no parity.
        settings.parity = m_line.parity == 'O'   ? platform::SerialPort::Parity::Odd
                          : m_line.parity == 'E' ? platform::SerialPort::Parity::Even
                                                 : platform::SerialPort::Parity::None;
        settings.stopBits = m_line.stopBits;
        if (m_port.open(m_path, settings))
            return true;
        *error = m_port.errorString();
        return false;
    }

    int descriptor() const override { return m_port.descriptor(); }
    long read(char* buffer, std::size_t max) override { return m_port.read(buffer, max); }
    bool write(const QByteArray& bytes) override {
        return m_port.write(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
    QString name() const override {
        return QStringLiteral("%1 at %2 8%3%4")
            .arg(m_path)
            .arg(m_line.baud)
            .arg(QLatin1Char(m_line.parity))
            .arg(m_line.stopBits);
    }

private:
    QString m_path;
    LineSettings m_line;
    platform::SerialPort m_port;
};

} // namespace

std::unique_ptr<SerialSide> openSerialPort(const QString& path, const LineSettings& line, QString* error) {
    auto side = std::make_unique<PortSide>(path, line);
    if (!side->open(error))
        return nullptr;
    return side;
}

bool writeAll(int fd, const QByteArray& bytes, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    // One deadline covers the whole call, so slow progress does not extend it; a steady clock
    // ignores changes of the system time.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t put =
            ::write(fd, bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
        if (put > 0) {
            // A write may take only a part: of 8 bytes with 5 taken, the next round offers the
            // last 3. When the call returns false, some bytes may already be out.
            done += put;
            continue;
        }
        // A full buffer or an interrupted call is no failure; both go on to the deadline check.
        if (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return false;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        // Sleeps until there is room or the time is up, then the loop tries the write again before
        // it gives up.
        pollfd entry{fd, POLLOUT, 0};
        if (::poll(&entry, 1, static_cast<int>(left)) < 0 && errno != EINTR)
            return false;
    }
    return true;
}

} // namespace gateway
