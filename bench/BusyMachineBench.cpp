// Updates on a busy machine, by hand (prints figures, asserts nothing): N headless updates
// (FW FR PW PR) behind a USB adapter whose latency timer holds every short answer 16 ms,
// and N behind one holding 40 ms, at an emulated 115200 baud, while a busy loop runs on
// every core. Low latency is refused, as a pseudo-terminal refuses it, so the whole hold
// is paid on every answer. Counts the updates that ended OK and gives the reason of each
// that did not, with what the simulated device says it did.
// Then the same on lumaro-station flashing 8 devices at once, N / 8 rounds per adapter.
// Usage: bench_busy_machine [N] [--no-load]   (N updates per adapter, default 20)
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

QString binDir;

QString program(const char* name) {
    return QDir(binDir).filePath(QString::fromLatin1(name));
}

// The busy loops: this program's own children, ended by their ids.
std::vector<pid_t> gLoad;

void stopLoad() {
    for (const pid_t pid : gLoad)
        ::kill(pid, SIGKILL);
    for (const pid_t pid : gLoad)
        ::waitpid(pid, nullptr, 0);
    gLoad.clear();
}

extern "C" void onSignal(int signal) {
    for (const pid_t pid : gLoad)
        ::kill(pid, SIGKILL);
    std::_Exit(128 + signal);
}

void startLoad(unsigned cores) {
    for (unsigned i = 0; i < cores; ++i) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            volatile unsigned long spin = 0;
            for (;;)
                spin = spin + 1;
        }
        if (pid > 0)
            gLoad.push_back(pid);
    }
}

QString loadAverage() {
    QFile f("/proc/loadavg");
    f.open(QIODevice::ReadOnly);
    return QString::fromLatin1(f.readLine()).section(' ', 0, 2);
}

struct Outcome {
    bool ok = false;
    double seconds = 0;
    QString failure; // the updater's status lines and error output when it failed
    QJsonObject summary;
};

Outcome update(int holdMs, char variant, const QString& master, const QString& bin) {
    Outcome outcome;
    QTemporaryDir dump;
    QProcess device;
    device.start(program("bootsim"),
                 {"--variant", QString(QChar::fromLatin1(variant)), "--baud", "115200", "--adapter-latency",
                  QString::number(holdMs), "--dump", dump.path(), "--exit-on-close"});
    if (!device.waitForStarted(10000) || !device.waitForReadyRead(10000)) {
        outcome.failure = QStringLiteral("bootsim did not start");
        return outcome;
    }
    const QString slave = QString::fromLocal8Bit(device.readLine()).trimmed();
    QProcess updater;
    QElapsedTimer clock;
    clock.start();
    updater.start(program("Ser_94863_Update"), {"--headless", slave, "FW", "FR", "PW", "PR", master, bin});
    const bool ended = updater.waitForFinished(600000);
    outcome.seconds = double(clock.nsecsElapsed()) / 1e9;
    outcome.ok = ended && updater.exitStatus() == QProcess::NormalExit && updater.exitCode() == 0;
    if (!outcome.ok) {
        outcome.failure = QString::fromUtf8(updater.readAllStandardOutput() + updater.readAllStandardError());
        if (!ended)
            updater.kill();
    }
    if (!device.waitForFinished(10000)) {
        device.terminate();
        device.waitForFinished(5000);
    }
    QFile summary(QDir(dump.path()).filePath("summary.json"));
    if (summary.open(QIODevice::ReadOnly))
        outcome.summary = QJsonDocument::fromJson(summary.readAll()).object();
    return outcome;
}

// lumaro-station flashing `devices` devices at once, each behind an adapter holding
// `holdMs`: how many ended OK, from the station's record; the failures' reasons printed.
int station(int holdMs, int devices, const QString& master, const QString& bin) {
    std::vector<std::unique_ptr<QProcess>> simulators;
    std::vector<std::unique_ptr<QTemporaryDir>> dumps;
    QStringList ports;
    for (int i = 0; i < devices; ++i) {
        dumps.push_back(std::make_unique<QTemporaryDir>());
        auto device = std::make_unique<QProcess>();
        device->start(program("bootsim"),
                      {"--variant", i % 2 ? "K" : "A", "--baud", "115200", "--adapter-latency",
                       QString::number(holdMs), "--dump", dumps.back()->path(), "--exit-on-close"});
        if (!device->waitForStarted(10000) || !device->waitForReadyRead(10000))
            return 0;
        ports << QString::fromLocal8Bit(device->readLine()).trimmed();
        simulators.push_back(std::move(device));
    }
    QTemporaryDir records;
    const QString log = records.filePath("station.jsonl");
    QProcess run;
    run.start(program("lumaro-station"),
              QStringList{"--quiet", "--log", log, "FW", "FR", "PW", "PR", master, bin} + ports);
    run.waitForFinished(600000);
    for (auto& device : simulators) {
        if (!device->waitForFinished(10000)) {
            device->terminate();
            device->waitForFinished(5000);
        }
    }
    int ok = 0;
    QFile f(log);
    f.open(QIODevice::ReadOnly);
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        const QJsonObject record = QJsonDocument::fromJson(line).object();
        if (record["result"].toString() == "OK")
            ++ok;
        else
            std::printf("  %d ms, station, %s failed: %s\n", holdMs, qPrintable(record["port"].toString()),
                        qPrintable(record["reason"].toString()));
    }
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    binDir = QCoreApplication::applicationDirPath();
    int count = 20;
    bool load = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-load") == 0)
            load = false;
        else
            count = std::max(1, std::atoi(argv[i]));
    }

    QTemporaryDir work;
    QDir(work.path()).mkpath("MASTER");
    QDir(work.path()).mkpath("bin");
    const QString master = work.filePath("MASTER");
    const QString bin = work.filePath("bin") + "/";
    for (const char* name : {"sim94863_A.sim", "sim94863_K.sim"}) {
        QFile f(master + "/" + name);
        f.open(QIODevice::WriteOnly);
        QByteArray bytes(4 * 1024, '\0');
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>((i * 131) ^ (i >> 7));
        f.write(bytes);
    }
    for (const char* name : {"bank_A.bin", "bank_k.bin"}) {
        QFile f(bin + name);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(300, '\x5A'));
    }

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    if (load)
        startLoad(cores);
    std::printf("%d updates per adapter (4 KiB firmware and 300 bytes, FW FR PW PR, variants A and K in "
                "turn), 115200 baud, low latency refused; %s\n",
                count,
                load ? qPrintable(QStringLiteral("a busy loop on each of %1 core(s)").arg(cores))
                     : "no load of its own");
    std::printf("load average at start: %s\n", qPrintable(loadAverage()));
    int failedAll = 0;
    for (const int holdMs : {16, 40}) {
        int ok = 0;
        double slowest = 0, total = 0;
        for (int i = 0; i < count; ++i) {
            const Outcome o = update(holdMs, i % 2 ? 'K' : 'A', master, bin);
            total += o.seconds;
            slowest = std::max(slowest, o.seconds);
            if (o.ok) {
                ++ok;
                continue;
            }
            const QJsonObject frames = o.summary["frames"].toObject();
            std::printf(
                "  %d ms, update %d (%c) failed after %.1f s; the device counted %lld read request(s), "
                "%lld data frame(s), %lld unanswered:\n%s\n",
                holdMs, i + 1, i % 2 ? 'K' : 'A', o.seconds, frames["read_requests"].toInteger(),
                frames["data_frames"].toInteger(), frames["unanswered"].toInteger(),
                qPrintable(o.failure.trimmed().replace('\n', QStringLiteral("\n    ")).prepend("    ")));
        }
        failedAll += count - ok;
        std::printf("%2d ms adapter: %d of %d updates OK; %.1f s each on average, slowest %.1f s; load "
                    "average %s\n",
                    holdMs, ok, count, total / count, slowest, qPrintable(loadAverage()));
    }
    // The same adapters on a station that flashes several devices at once: its updaters and
    // simulators compete with each other for the cores as well as with the busy loops.
    constexpr int kStationDevices = 8;
    for (const int holdMs : {16, 40}) {
        int ok = 0;
        const int rounds = std::max(1, count / kStationDevices);
        for (int r = 0; r < rounds; ++r)
            ok += station(holdMs, kStationDevices, master, bin);
        failedAll += rounds * kStationDevices - ok;
        std::printf(
            "%2d ms adapter, lumaro-station with %d devices at once: %d of %d updates OK; load average "
            "%s\n",
            holdMs, kStationDevices, ok, rounds * kStationDevices, qPrintable(loadAverage()));
    }
    stopLoad();
    return failedAll == 0 ? 0 : 1;
}
