#pragma once

#include <QString>

#include <cstddef>

namespace platform {

// A serial port over POSIX termios, set up the one way the boot loader needs it:
// raw 115200 8N1, no flow control of any kind, exclusive access, non-blocking reads.
// Works on real ports and on pseudo-terminals. Not thread-safe: one thread owns it.
class SerialPort {
public:
    static constexpr int kBaudRate = 115200;
    // A write waits at most this long for the kernel to take every character.
    static constexpr int kWriteTimeoutMs = 1000;

    enum class OpenError { None, NotFound, PermissionDenied, Busy, NotASerialPort, Other };
    enum class WaitResult { Readable, Timeout, Woken, Failed };

    SerialPort() = default;
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens `path` for exclusive reading and writing with the settings above.
    // On failure openError() and errorString() say why, in words a user can act on.
    bool open(const QString& path);
    void close();
    bool isOpen() const { return m_fd >= 0; }
    OpenError openError() const { return m_openError; }
    QString errorString() const { return m_errorString; }

    // Raises or drops DTR. Pseudo-terminals have no modem lines, so this fails
    // there; callers treat that as harmless.
    bool setDtr(bool on);

    // Discard what the driver still holds (and abort pending transfers).
    bool clearReceive();
    bool clearTransmit();

    // Characters waiting in the receive queue; -1 when the port failed.
    int bytesWaiting() const;
    // Reads what is queued, up to maxBytes, without waiting. Returns the count
    // (0 when nothing is queued) or -1 when the port failed.
    long read(char* buffer, std::size_t maxBytes);
    // Writes every character or fails: false after kWriteTimeoutMs or on a port error.
    bool write(const char* data, std::size_t size);
    // Blocks until characters can be read, the timeout passes, or `wakeFd`
    // (if >= 0) becomes readable. A hung-up peer counts as Failed.
    WaitResult waitReadable(int timeoutMs, int wakeFd = -1) const;

private:
    void fail(OpenError error, const QString& text);

    int m_fd = -1;
    OpenError m_openError = OpenError::None;
    QString m_errorString;
};

} // namespace platform
