#pragma once

// Real peers for the emulator's tests, on this machine only: Modbus TCP devices from
// pymodbus on 127.0.0.x (tests/gateway/modbus_server.py), lumaro-gateway itself on a
// pseudo-terminal with its trace, mbpoll as the serial master, and a master of the test's
// own for frames mbpoll does not send. Every process is started here and ended by its
// own QProcess (its pid), never by name.

#include "tools/lumaro-gateway/ModbusCrc.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <memory>

namespace gateway_test {

template <class F> bool waitFor(F condition, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

// A TCP port free on loopback now; the devices of a test listen on it at 127.0.0.2, .3 ...
inline int freePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0))
        return 0;
    return probe.serverPort();
}

inline QString binPath(const QString& program) {
    return QDir(QString::fromLocal8Bit(qgetenv("LUMARO_BIN_DIR"))).filePath(program);
}

// Devices with known contents (see modbus_server.py): DEVICE d holds at address a the
// holding register d*1000+a, the input register d*1000+500+a, the coil (a+d)%3==0 and the
// discrete input (a+d)%2==0.
inline int holding(int device, int a) {
    return (device * 1000 + a) % 65536;
}
inline int inputRegister(int device, int a) {
    return (device * 1000 + 500 + a) % 65536;
}
inline int coil(int device, int a) {
    return (a + device) % 3 == 0 ? 1 : 0;
}
inline int discreteInput(int device, int a) {
    return (a + device) % 2 == 0 ? 1 : 0;
}

class Devices {
public:
    // ENDPOINT as modbus_server.py takes it ("tcp:127.0.0.2:PORT:2").
    bool start(const QStringList& endpoints) {
        m_process.setProgram(QStringLiteral("/usr/bin/python3"));
        m_process.setArguments(QStringList{QStringLiteral(GATEWAY_SERVER_SCRIPT)} + endpoints);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return false;
        const bool ready = waitFor([&] { return log().contains("READY"); }, 30000);
        if (!ready)
            ADD_FAILURE() << "devices not ready: " << m_process.readAllStandardError().constData();
        return ready;
    }
    ~Devices() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000))
                m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    // Everything the devices said so far: READY, then REQ and SET lines.
    const QByteArray& log() {
        // No event loop runs in these tests: the process's output is polled here.
        m_process.waitForReadyRead(1);
        m_log += m_process.readAllStandardOutput();
        return m_log;
    }
    bool waitForLog(const QByteArray& line, int ms = 10000) {
        return waitFor([&] { return log().contains(line); }, ms);
    }
    void clearLog() {
        log();
        m_log.clear();
    }

private:
    QProcess m_process;
    QByteArray m_log;
};

// lumaro-gateway on a pseudo-terminal, with its trace read as it grows.
class Gateway {
public:
    explicit Gateway(const QString& dir)
        : m_link(dir + QStringLiteral("/line")), m_trace(dir + QStringLiteral("/trace.jsonl")) {}
    ~Gateway() { stop(); }

    bool start(const QString& configuration, const QStringList& extra = {}) {
        m_process.setProgram(binPath(QStringLiteral("lumaro-gateway")));
        m_process.setArguments(
            QStringList{configuration, QStringLiteral("--pty"), m_link, QStringLiteral("--trace"), m_trace} +
            extra);
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return false;
        const bool up = waitFor(
            [&] { return QFileInfo(m_link).isSymLink() || m_process.state() == QProcess::NotRunning; },
            20000);
        if (!up || m_process.state() == QProcess::NotRunning) {
            ADD_FAILURE() << "lumaro-gateway did not start: " << m_process.readAllStandardError().constData();
            return false;
        }
        return true;
    }
    // Ctrl-C, as a user ends it; its exit code.
    int stop() {
        if (m_process.state() == QProcess::NotRunning)
            return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
        ::kill(static_cast<pid_t>(m_process.processId()), SIGINT);
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
            return -1;
        }
        m_output += m_process.readAllStandardOutput();
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    const QString& link() const { return m_link; }
    QByteArray output() { return m_output += m_process.readAllStandardOutput(); }

    // The trace's request records so far.
    std::vector<QJsonObject> records() {
        QFile f(m_trace);
        std::vector<QJsonObject> out;
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray& line : f.readAll().split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (o.value("kind").toString() == QLatin1String("request"))
                out.push_back(o);
        }
        return out;
    }
    // The next record after the ones already taken.
    QJsonObject next(int ms = 15000) {
        std::vector<QJsonObject> all;
        if (!waitFor([&] { return (all = records()).size() > m_taken; }, ms)) {
            ADD_FAILURE() << "no trace record";
            return {};
        }
        return all[m_taken++];
    }

private:
    QString m_link;
    QString m_trace;
    QProcess m_process;
    QByteArray m_output;
    std::size_t m_taken = 0;
};

struct MasterRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    // "[105]: \t2045" lines: the values in order.
    std::vector<int> values() const {
        std::vector<int> v;
        for (const QByteArray& line : out.split('\n')) {
            const qsizetype colon = line.indexOf("]:");
            if (line.startsWith('[') && colon > 0)
                v.push_back(line.mid(colon + 2).trimmed().toInt());
        }
        return v;
    }
};

// mbpoll as the serial master: -m rtu at the test configuration's 19200 8E1; `writes`
// (values to write) come after the port, as mbpoll wants them.
inline MasterRun mbpoll(const QString& link, const QStringList& arguments, const QStringList& writes = {}) {
    QProcess p;
    p.start(QStringLiteral("mbpoll"),
            QStringList{QStringLiteral("-m"), QStringLiteral("rtu"), QStringLiteral("-b"),
                        QStringLiteral("19200"), QStringLiteral("-P"), QStringLiteral("even"),
                        // 3 s for an answer, however busy the machine; a case's own -o comes later and wins
                        QStringLiteral("-o"), QStringLiteral("3"), QStringLiteral("-0"),
                        QStringLiteral("-1")} +
                arguments + QStringList{link} + writes);
    MasterRun run;
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished(5000);
        ADD_FAILURE() << "mbpoll did not finish";
        return run;
    }
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = p.readAllStandardOutput();
    run.err = p.readAllStandardError();
    return run;
}

// The test's own serial master: raw frames on the link, for what mbpoll does not send.
class RawMaster {
public:
    explicit RawMaster(const QString& link) {
        m_fd = ::open(QFile::encodeName(link).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    }
    ~RawMaster() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool isOpen() const { return m_fd >= 0; }
    void send(const QByteArray& bytes) {
        ASSERT_EQ(::write(m_fd, bytes.constData(), bytes.size()), bytes.size());
    }
    // What the emulator sent back within `ms`, up to `expected` bytes.
    QByteArray receive(int expected, int ms) {
        QByteArray got;
        QElapsedTimer clock;
        clock.start();
        while (got.size() < expected && clock.elapsed() < ms) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 10) > 0) {
                char buffer[512];
                const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
                if (n > 0)
                    got.append(buffer, n);
            }
        }
        return got;
    }

private:
    int m_fd = -1;
};

} // namespace gateway_test
