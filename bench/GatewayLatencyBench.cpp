// The latency lumaro-gateway adds to a request: a read of one holding register sent through
// the emulator (on its pseudo-terminal) against the same read sent straight to the Modbus
// TCP device, median and 99th percentile; with one translate row and with 1400, with one
// routed slave and with 247. The device is this program's own, on 127.0.0.1, answering at
// once, so that what differs is the emulator (and its pseudo-terminal). Run by hand; prints
// figures. Usage: bench_gateway_latency [REQUESTS]
#include "tests/routing/TestConfiguration.h"
#include "tools/lumaro-gateway/ModbusCrc.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A Modbus TCP device that answers every read of holding registers at once, one thread per
// connection.
class Device {
public:
    // Binds with port 0, so the system picks a free port, and reads the chosen one back with
    // getsockname. The socket is listening before the accepting thread starts, and before a caller
    // can learn the port.
    Device() {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_listener, 8);
        socklen_t size = sizeof a;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &size);
        m_port = ntohs(a.sin_port);
        m_accepter = std::thread([this] {
            for (;;) {
                // Blocks until a client connects. The destructor's shutdown makes it fail, which
                // is how this thread ends.
                const int c = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (c < 0)
                    return;
                // Detached, because serve is static and uses only its descriptor: a connection may
                // outlive the Device without touching it.
                std::thread(&Device::serve, c).detach();
            }
        });
    }
    // The order matters: shutdown wakes the thread blocked in accept4, which close alone would not
    // do on Linux, and only then can the join return.
    ~Device() {
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        m_accepter.join();
    }
    int port() const { return m_port; }

private:
    static void serve(int c) {
        // Sends small answers at once instead of letting Nagle's algorithm hold them back, which
        // would distort the latency.
        const int one = 1;
        ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        unsigned char in[12];
        for (;;) {
            // TCP is a byte stream, so a request may arrive in pieces; collects the 12 bytes of
            // one read request before answering.
            std::size_t got = 0;
            while (got < sizeof in) {
                const ssize_t n = ::read(c, in + got, sizeof in - got);
                if (n <= 0) {
                    ::close(c);
                    return;
                }
                got += static_cast<std::size_t>(n);
            }
            // Echoes the transaction number and the unit, then a length of 5: unit, function 3,
            // byte count 2 and two data bytes. The request is not examined, so the answer fits
            // only a read of one holding register.
            const unsigned char out[11] = {in[0], in[1], 0, 0, 0, 5, in[6], 3, 2, 0x12, 0x34};
            if (::write(c, out, sizeof out) != sizeof out) {
                ::close(c);
                return;
            }
        }
    }
    int m_listener = -1;
    int m_port = 0;
    std::thread m_accepter;
};

struct Figures {
    double median = 0;
    double p99 = 0;
};

// Takes a copy, since it sorts. The samples must not be empty. With 5000 of them the median is
// element 2500 and the 99th percentile element 4950.
Figures figures(std::vector<double> us) {
    std::sort(us.begin(), us.end());
    return {us[us.size() / 2], us[std::min(us.size() - 1, us.size() * 99 / 100)]};
}

// Waits for size bytes and discards them; only their arrival matters. The timeout restarts with
// each poll, so it limits a pause and not the whole answer. size must fit the 512-byte buffer.
bool readFull(int fd, int size, int timeoutMs) {
    unsigned char buffer[512];
    int got = 0;
    while (got < size) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0)
            return false;
        const ssize_t n = ::read(fd, buffer + got, sizeof buffer - static_cast<std::size_t>(got));
        if (n <= 0)
            return false;
        got += static_cast<int>(n);
    }
    return true;
}

// Round trips straight to the device, in microseconds.
std::vector<double> direct(int port, int requests) {
    // Uses one connection for all requests, so connecting is not timed. A failure shows only as
    // fewer samples than asked for, which main checks.
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    const int one = 1;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::vector<double> us;
    for (int i = 0; i < requests; ++i) {
        // The request number serves as transaction number, cut to 16 bits; then length 6, unit 1,
        // function 3, address 10 and a count of 1.
        const unsigned char frame[12] = {
            static_cast<unsigned char>(i >> 8), static_cast<unsigned char>(i), 0, 0, 0, 6, 1, 3, 0, 10, 0, 1};
        const auto start = Clock::now();
        if (::write(s, frame, sizeof frame) != sizeof frame || !readFull(s, 11, 2000))
            break;
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    ::close(s);
    return us;
}

// Round trips through the emulator: the RTU request on its pseudo-terminal, the answer back.
std::vector<double> throughGateway(const QString& configuration, const QString& link, int slave, int address,
                                   int requests, bool* ok) {
    // Starts an emulator for this run alone. Its start is not part of the samples, as the clock
    // runs only around each round trip.
    QProcess gateway;
    gateway.start(QDir(QCoreApplication::applicationDirPath()).filePath("lumaro-gateway"),
                  {configuration, "--pty", link, "--quiet"});
    std::vector<double> us;
    // The link shows that the pseudo-terminal is there. Waits at most about 5 s (500 times 10 ms);
    // if it never appears, the open below fails and ok becomes false.
    for (int i = 0; i < 500 && !QFileInfo(link).isSymLink(); ++i)
        QThread::msleep(10);
    const int fd = ::open(QFile::encodeName(link).constData(), O_RDWR | O_NOCTTY);
    *ok = fd >= 0;
    if (fd >= 0) {
        // Raw mode passes bytes unchanged and without echo. Otherwise the terminal could alter
        // binary frames: address 10 holds the byte 0x0A, a line feed, which output processing may
        // turn into two bytes.
        termios raw{};
        ::tcgetattr(fd, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(fd, TCSANOW, &raw);
        // The padding keeps two hex digits for the slave and four for the address, as fromHex
        // needs whole bytes: slave 247 and address 10 give F7 03 00 0A 00 01 before the CRC.
        const QByteArray frame = gateway::withCrc(
            QByteArray::fromHex(QByteArray::number(slave, 16).rightJustified(2, '0') + "03" +
                                QByteArray::number(address, 16).rightJustified(4, '0') + "0001"));
        for (int i = 0; i < requests; ++i) {
            const auto start = Clock::now();
            // A good answer has 7 bytes: slave, function, byte count, two data bytes and the CRC.
            // A Modbus exception has only 5, so it runs into the 2 s timeout and counts as a
            // failure.
            if (::write(fd, frame.constData(), static_cast<std::size_t>(frame.size())) != frame.size() ||
                !readFull(fd, 7, 2000)) {
                *ok = false;
                break;
            }
            us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        }
        ::close(fd);
    }
    ::kill(static_cast<pid_t>(gateway.processId()), SIGINT);
    // Lets the emulator end before the next case starts another on the same link path, and before
    // the straight run is timed.
    gateway.waitForFinished(10000);
    return us;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Text that is no number gives 0 and so becomes 100; the minimum also keeps the samples passed
    // to figures from being empty.
    const int requests = argc > 1 ? std::max(100, std::atoi(argv[1])) : 5000;
    const int warmUp = 300;
    // Created before the cases, because each configuration needs its port.
    Device device;
    QTemporaryDir work;

    struct Case {
        const char* name;
        TestConfiguration configuration;
        int slave;
        int address;
    };
    std::vector<Case> cases;
    {
        TestConfiguration t;
        t.set("TCP_PORT", device.port()).translate(3, 0, "127.0.0.1", 10, 100);
        cases.push_back({"mode 0, 1 translate row", t, 1, 10});
    }
    {
        TestConfiguration t;
        t.set("TCP_PORT", device.port());
        // Four rows, one per data type, share each start, and starts lie 100 apart: rows 1396 to
        // 1399 all begin at 34900, the address read below.
        for (int i = 0; i < 1400; ++i)
            t.translate(1 + i % 4, (i / 4) * 100, "127.0.0.1", 10, 100);
        // The last row of its data type, the farthest for a scan of the table.
        cases.push_back({"mode 0, 1400 translate rows", t, 1, (1399 / 4) * 100});
    }
    {
        TestConfiguration t;
        t.set("TCP_MODE", 2).set("TCP_PORT", device.port()).route(1, "127.0.0.1", 1);
        cases.push_back({"mode 2, 1 routed slave", t, 1, 10});
    }
    {
        TestConfiguration t;
        t.set("TCP_MODE", 2).set("TCP_PORT", device.port());
        // The slave read below is 247, the last one added.
        for (int sa = 1; sa <= 247; ++sa)
            t.route(sa, "127.0.0.1", sa);
        cases.push_back({"mode 2, 247 routed slaves", t, 247, 10});
    }

    // Stays 0 when the file cannot be opened; -1 marks contents that could not be parsed.
    double load[3] = {};
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3)
            load[0] = -1;
        std::fclose(f);
    }
    std::printf("lumaro-gateway added latency, %d requests each (after %d to warm up), load average %.2f\n",
                requests, warmUp, load[0]);
    std::printf("%-30s %22s %22s %22s\n", "", "straight median/p99", "through median/p99",
                "added median/p99");
    int failures = 0;
    for (Case& c : cases) {
        // The position in the vector names the folder, so each case has its own.
        const QString dir = work.filePath(QString::number(&c - cases.data()));
        QDir().mkpath(dir);
        c.configuration.write(dir);
        bool ok = false;
        std::vector<double> through =
            throughGateway(dir, work.filePath("line"), c.slave, c.address, requests + warmUp, &ok);
        std::vector<double> straight = direct(device.port(), requests + warmUp);
        // One failed round trip ends a run early, so a short vector fails the whole case rather
        // than giving figures from part of it.
        if (!ok || through.size() < static_cast<std::size_t>(requests + warmUp) ||
            straight.size() < static_cast<std::size_t>(requests + warmUp)) {
            std::printf("%-30s failed\n", c.name);
            ++failures;
            continue;
        }
        // Drops the first 300 round trips of both runs, leaving exactly the number asked for.
        through.erase(through.begin(), through.begin() + warmUp);
        straight.erase(straight.begin(), straight.begin() + warmUp);
        const Figures s = figures(straight);
        const Figures t = figures(through);
        // The added figures are differences between the two runs' medians and percentiles, not
        // percentiles of paired differences, so noise can make them negative.
        std::printf("%-30s %10.0f us %7.0f us %10.0f us %7.0f us %10.0f us %7.0f us\n", c.name, s.median,
                    s.p99, t.median, t.p99, t.median - s.median, t.p99 - s.p99);
    }
    std::printf("goal: added at most 300 us median and 2000 us at the 99th percentile\n");
    // Only failed cases set the exit code; missing the printed goal does not.
    return failures == 0 ? 0 : 1;
}
