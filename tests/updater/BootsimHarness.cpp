/*
 * Starts the simulator and the updater as child processes and turns what they leave behind into
 * values a test can compare. Bootsim comes first, because its first output line names the terminal
 * the updater is given. Once the updater has run, finish() ends the simulator, and the images in
 * its dump are read after that. The runHeadless overloads funnel into runHeadlessProgram, which
 * blocks until the updater exits or time runs out.
 */
#include "BootsimHarness.h"

#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcessEnvironment>

QString builtProgram(const QString& name) {
    const QString dir = qEnvironmentVariable("LUMARO_BIN_DIR");
    return QDir(dir.isEmpty() ? QStringLiteral(".") : dir).filePath(name);
}

// The simulator has to end before the members are destroyed: m_dump goes before m_process, and its
// folder would vanish under a running process.
Bootsim::~Bootsim() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(3000);
    }
}

bool Bootsim::start(char variant, const QStringList& args, bool exitOnClose) {
    QStringList all = {QStringLiteral("--variant"), QString(QChar::fromLatin1(variant))};
    all << args << QStringLiteral("--dump") << m_dump.path();
    if (exitOnClose)
        all << QStringLiteral("--exit-on-close");
    m_process.start(builtProgram(m_program), all);
    // Generous bounds: a busy machine may be slow to start it; each returns once it is there.
    if (!m_process.waitForStarted(30000))
        return false;
    QElapsedTimer clock;
    clock.start();
    // Data may arrive with only part of a line, so each wait of up to 200 ms is followed by a new
    // check for a whole one. With no output at all the path stays empty and start() returns false.
    while (!m_process.canReadLine() && clock.elapsed() < 30000)
        m_process.waitForReadyRead(200);
    m_slave = QString::fromLocal8Bit(m_process.readLine()).trimmed();
    return m_slave.startsWith(QStringLiteral("/dev/"));
}

bool Bootsim::runAheadOfTheHost() {
    if (::geteuid() != 0)
        return false;
    // Runs in the child before the program is loaded, so the test's own priority stays as it is.
    m_process.setChildProcessModifier([] { ::setpriority(PRIO_PROCESS, 0, -10); });
    return true;
}

bool Bootsim::waitClosed(int ms) {
    return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(ms);
}

QJsonObject Bootsim::finish() {
    if (!m_process.waitForFinished(3000)) {
        m_process.terminate(); // SIGTERM: bootsim writes its dump and exits
        m_process.waitForFinished(30000);
    }
    QFile summary(QDir(m_dump.path()).filePath(QStringLiteral("summary.json")));
    // Without a summary the object is empty, and lookups in it give their defaults.
    if (!summary.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(summary.readAll()).object();
}

namespace {
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

QByteArray Bootsim::firmware() const {
    return readAll(QDir(m_dump.path()).filePath(QStringLiteral("firmware.bin")));
}
QByteArray Bootsim::project() const {
    return readAll(QDir(m_dump.path()).filePath(QStringLiteral("project.bin")));
}

QString UpdaterRun::last(const QString& caption) const {
    const QString prefix = caption + QStringLiteral(": ");
    for (auto it = lines.crbegin(); it != lines.crend(); ++it)
        if (it->startsWith(prefix))
            return it->mid(prefix.size());
    return {};
}

UpdaterRun runHeadless(const QStringList& arguments, int timeoutMs) {
    return runHeadless(arguments, QProcessEnvironment(), timeoutMs);
}

UpdaterRun runHeadless(const QStringList& arguments, const QProcessEnvironment& extra, int timeoutMs) {
    return runHeadlessProgram(QStringLiteral("Ser_94863_Update"), arguments, extra, timeoutMs);
}

UpdaterRun runHeadlessProgram(const QString& program, const QStringList& arguments,
                              const QProcessEnvironment& extra, int timeoutMs) {
    UpdaterRun run;
    QProcess updater;
    if (!extra.isEmpty()) {
        // An environment set on the process replaces the inherited one, so it begins as a copy; an
        // extra variable overrides its namesake.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(extra);
        updater.setProcessEnvironment(environment);
    }
    QElapsedTimer clock;
    clock.start();
    updater.start(builtProgram(program), QStringList{QStringLiteral("--headless")} + arguments);
    if (!updater.waitForFinished(timeoutMs)) {
        updater.kill();
        updater.waitForFinished(3000);
        // A timeout leaves exitCode at -1 and no output; a crash also gives -1 but keeps its
        // output.
        return run;
    }
    run.elapsedMs = clock.elapsed();
    run.exitCode = updater.exitStatus() == QProcess::NormalExit ? updater.exitCode() : -1;
    run.lines =
        QString::fromUtf8(updater.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    run.errors = QString::fromLocal8Bit(updater.readAllStandardError());
    return run;
}

QByteArray imageBytes(int size, int seed) {
    QByteArray bytes(size, '\0');
    // Xorshift repeats the same bytes for the same seed. A zero state would stay zero, which the
    // constant prevents for small seeds.
    quint32 x = 2463534242u + static_cast<quint32>(seed);
    for (int i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // Remainders 0 to 254 become 1 to 255.
        bytes[i] = static_cast<char>(1 + x % 255);
    }
    return bytes;
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

QByteArray padded(const QByteArray& bytes) {
    // Rounds up: 300 bytes give 427 / 128 = 3 blocks, so 84 zeros follow; 256 bytes stay at 2
    // blocks.
    const int blocks = bytes.isEmpty() ? 1 : (bytes.size() + 127) / 128;
    return bytes + QByteArray(blocks * 128 - bytes.size(), '\0');
}
