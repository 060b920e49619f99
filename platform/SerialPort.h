#pragma once

#include <QString>

#include <cstddef>

struct serial_struct;

namespace platform {

// A serial port over POSIX termios, raw, 8 data bits, no flow control of any kind,
// exclusive access, non-blocking reads: by default 115200 8N1, the one way the boot loader
// needs it; the converter emulator opens it with the configuration's line settings.
// Works on real ports and on pseudo-terminals. Not thread-safe: one thread owns it.
//
// Every port is asked for low latency (ASYNC_LOW_LATENCY): a USB adapter with a latency
// timer then hands over a short answer after 1 ms instead of its default 16 ms, which the
// boot loader protocol pays once per block. Anyone who may open the port may set the flag;
// a driver that has no use for it ignores it or refuses it, and a refusal is no error.
// The port's original flags are put back when it is closed.
class SerialPort {
public:
    static constexpr int kBaudRate = 115200;
    // A write waits at most this long for the kernel to take every character.
    static constexpr int kWriteTimeoutMs = 1000;

    enum class OpenError { None, NotFound, PermissionDenied, Busy, NotASerialPort, Other };
    enum class Parity { None, Odd, Even };
    // Rate, parity and stop bits of the line; always 8 data bits.
    struct LineSettings {
        int baud = kBaudRate;
        Parity parity = Parity::None;
        int stopBits = 1; // 1 or 2
    };
    enum class WaitResult { Readable, Timeout, Woken, Failed };
    // What became of the request for low latency when the port was opened.
    enum class LowLatency { NotAsked, Taken, Refused };

    // How the driver's serial flags are read and written (TIOCGSERIAL, TIOCSSERIAL):
    // 0 on success, else the error number of the refusal. Tests put a driver of their own
    // in place; nullptr restores the kernel's ioctls. Set it before opening a port.
    struct SerialFlagsAccess {
        int (*get)(int fd, serial_struct* info);
        int (*set)(int fd, const serial_struct* info);
    };
    static void setSerialFlagsAccess(const SerialFlagsAccess* access);

    SerialPort() = default;
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens `path` for exclusive reading and writing with the settings above.
    // On failure openError() and errorString() say why, in words a user can act on.
    bool open(const QString& path) { return open(path, LineSettings{}); }
    // The same with other line settings; a rate the terminal interface has no constant for
    // is refused (OpenError::Other) with the rate named.
    bool open(const QString& path, const LineSettings& line);
    void close();
    bool isOpen() const { return m_fd >= 0; }
    // The open descriptor, for an event loop to watch; -1 when closed.
    int descriptor() const { return m_fd; }
    OpenError openError() const { return m_openError; }
    QString errorString() const { return m_errorString; }

    LowLatency lowLatency() const { return m_lowLatency; }
    // The error number with which the driver refused low latency; 0 when it took the flag
    // but did not keep it, or when low latency was taken.
    int lowLatencyError() const { return m_lowLatencyError; }
    // Why low latency was refused, in words ("Inappropriate ioctl for device"); empty when taken.
    QString lowLatencyText() const;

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
    // Waits until the driver has sent every character written (its output queue is empty);
    // false after timeoutMs or on a port error.
    bool waitSent(int timeoutMs = kWriteTimeoutMs);
    // Blocks until characters can be read, the timeout passes, or `wakeFd`
    // (if >= 0) becomes readable. A hung-up peer counts as Failed.
    WaitResult waitReadable(int timeoutMs, int wakeFd = -1) const;

private:
    void fail(OpenError error, const QString& text);
    // Ends exclusive mode and closes the descriptor.
    void releaseFd();
    // "busy", naming the program that holds `path` where it can be found.
    QString busyText(const QString& path) const;
    void requestLowLatency();
    void restoreSerialFlags();

    int m_fd = -1;
    bool m_exclusive = false; // TIOCEXCL was set: cleared again before the close
    LowLatency m_lowLatency = LowLatency::NotAsked;
    int m_lowLatencyError = 0;
    bool m_restoreFlags = false; // the flags were changed and are put back on close
    int m_originalFlags = 0;
    OpenError m_openError = OpenError::None;
    QString m_errorString;
};

} // namespace platform
