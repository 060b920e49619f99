// Production figures, by hand (prints figures, asserts nothing):
//  1. The headless updater writing and reading back 128 KiB of firmware into a simulated
//     variant A device at an emulated 115200 baud, once for each line end the device may
//     use (CR LF, CR, LF, none), against the ideal: every character on the line at 10 bits,
//     the device's own time, and the sequence's fixed pauses.
//  2. lumaro-station writing 128 KiB into N devices at once against one device alone:
//     wall time ratio, and the processor time of the station and its updaters per device.
//  3. The same update as 1 behind a USB adapter with a 16 ms latency timer, once with a
//     driver that takes low latency (the adapter then holds each short answer's rest for
//     1 ms: the floor is the ideal plus that hold once per reply) and once with low latency
//     refused, for comparison.
// Usage: bench_production [N] [--line-ends-only | --adapter-only]   (N devices at once,
// default 8). Run from anywhere; the programs are taken from this program's folder.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/resource.h>
#include <vector>

namespace {

// The sequence's fixed pauses for FW FR NO NO: link start 1200, protection sample 100,
// after INIT 500, after the write 500, after the firmware stage 500.
constexpr double kFixedPausesS = 2.8;
constexpr int kImageSize = 128 * 1024;

QString binDir;

QString program(const char* name) {
    return QDir(binDir).filePath(QString::fromLatin1(name));
}

double childrenCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Device {
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    std::unique_ptr<QTemporaryDir> dump = std::make_unique<QTemporaryDir>();
    QString slave;

    ~Device() {
        // Each ends by itself once its updater has closed the port.
        if (process->state() != QProcess::NotRunning && !process->waitForFinished(10000))
            process->kill();
        process->waitForFinished(3000);
    }
    Device() = default;
    Device(Device&&) = default;

    bool start(const QStringList& extra, int baud = 115200, const char* variant = "A") {
        process->start(program("bootsim"), QStringList{"--variant", variant, "--baud", QString::number(baud),
                                                       "--dump", dump->path(), "--exit-on-close"} +
                                               extra);
        if (!process->waitForStarted(5000) || !process->waitForReadyRead(5000))
            return false;
        slave = QString::fromLocal8Bit(process->readLine()).trimmed();
        return slave.startsWith("/dev/");
    }
    QJsonObject summary() {
        process->waitForFinished(10000);
        QFile f(QDir(dump->path()).filePath("summary.json"));
        f.open(QIODevice::ReadOnly);
        return QJsonDocument::fromJson(f.readAll()).object();
    }
    // Line time (s) from the device's own count of characters, plus its processing time.
    double idealLineSeconds() {
        const QJsonObject line = summary()["line"].toObject();
        return (line["chars_in"].toDouble() + line["chars_out"].toDouble()) * 10.0 / 115200.0 +
               line["processing_ms"].toDouble() / 1000.0;
    }
};

void loadAverage(const char* when) {
    QFile f("/proc/loadavg");
    f.open(QIODevice::ReadOnly);
    std::printf("  load average %s: %s", when, f.readLine().constData());
}

// The headless update of the firmware, written and read back (FW FR NO NO), on `slave`:
// the seconds it took, or -1 (and why on stderr) when it failed.
double timedUpdate(QProcess& updater, const QString& slave, const QString& master, const QString& bin,
                   const QByteArray& what) {
    QElapsedTimer clock;
    clock.start();
    updater.start(program("Ser_94863_Update"), {"--headless", slave, "FW", "FR", "NO", "NO", master, bin});
    updater.waitForFinished(600000);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    if (updater.exitCode() != 0) {
        std::fprintf(stderr, "update failed %s:\n%s", what.constData(), updater.readAll().constData());
        return -1;
    }
    return seconds;
}

// baud 0: no line-rate emulation, so that what the updater itself waits per answer
// stands out (1024 write blocks: 2 ms each would add 2 s); no ideal is printed then.
bool lineEnds(const QString& master, const QString& bin, int baud) {
    std::printf("1%s. 128 KiB firmware, write and read back (FW FR NO NO), %s\n", baud ? "" : "b",
                baud ? "115200 baud" : "no line-rate emulation");
    std::printf("   %-6s %9s %9s %9s %7s\n", "end", "measured", "line", "ideal", "ratio");
    for (const char* end : {"CRLF", "CR", "LF", "none"}) {
        Device device;
        if (!device.start({"--line-end", end}, baud))
            return false;
        QProcess updater;
        const double seconds =
            timedUpdate(updater, device.slave, master, bin, QByteArray("with line end ") + end);
        if (seconds < 0)
            return false;
        if (baud == 0) {
            device.process->waitForFinished(10000);
            std::printf("   %-6s %8.3fs  (%.3f s without the fixed pauses)\n", end, seconds,
                        seconds - kFixedPausesS);
            continue;
        }
        const double line = device.idealLineSeconds();
        const double ideal = line + kFixedPausesS;
        std::printf("   %-6s %8.3fs %8.3fs %8.3fs %7.4f\n", end, seconds, line, ideal, seconds / ideal);
    }
    loadAverage("after part 1");
    return true;
}

// 3: behind a USB adapter whose latency timer is 16 ms. The driver double (preloaded into
// the updater) takes low latency and lowers the timer the simulator follows to 1 ms.
bool adapter(const QString& master, const QString& bin) {
    std::printf("3. 128 KiB firmware, write and read back (FW FR NO NO), 115200 baud, USB adapter with a "
                "16 ms latency timer\n");
    std::printf("   %-22s %9s %9s %9s %9s %7s %7s\n", "low latency", "measured", "line", "held", "floor",
                "ratio", "/ideal");
    for (const bool taken : {true, false}) {
        QTemporaryDir sys;
        const QString timer = sys.filePath("latency_timer");
        Device device;
        if (!device.start({"--adapter-latency", "16", "--latency-timer-file", timer}))
            return false;
        QProcess updater;
        if (taken) {
#ifdef FAKE_ADAPTER_DRIVER
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("LD_PRELOAD", FAKE_ADAPTER_DRIVER);
            environment.insert("LUMARO_FAKE_ADAPTER_PORT", device.slave);
            environment.insert("LUMARO_FAKE_ADAPTER_TIMER", timer);
            updater.setProcessEnvironment(environment);
#else
            std::printf("   (no driver double built: tests are off)\n");
            continue;
#endif
        }
        const double seconds = timedUpdate(updater, device.slave, master, bin, "behind the adapter");
        if (seconds < 0)
            return false;
        const double line = device.idealLineSeconds();
        const QJsonObject held = device.summary()["adapter"].toObject();
        const double heldS = held["held_ms"].toDouble() / 1000.0;
        const double ideal = line + kFixedPausesS;
        const double floor = ideal + (taken ? heldS : 0.0);
        std::printf("   %-22s %8.3fs %8.3fs %8.3fs %8.3fs %7.4f %7.4f\n",
                    taken ? "taken (timer 1 ms)" : "refused (timer 16 ms)", seconds, line, heldS, floor,
                    seconds / floor, seconds / ideal);
        for (const QByteArray& text : updater.readAllStandardError().split('\n'))
            if (text.contains(" answers: ") || text.startsWith("Port: "))
                std::printf("     %s\n", text.constData());
    }
    std::printf("   floor: the line, the fixed pauses and, with low latency, the 1 ms hold once per reply\n");
    loadAverage("after part 3");
    return true;
}

bool station(const QString& master, const QString& bin, int count, double& wall, double& cpu) {
    std::vector<Device> devices(static_cast<std::size_t>(count));
    QStringList ports;
    for (Device& d : devices) {
        if (!d.start({}))
            return false;
        ports << d.slave;
    }
    QProcess run;
    const double cpuBefore = childrenCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    run.start(program("lumaro-station"), QStringList{"--quiet", "FW", "NO", "NO", "NO", master, bin} + ports);
    run.waitForFinished(600000);
    wall = double(clock.nsecsElapsed()) / 1e9;
    cpu = childrenCpuSeconds() - cpuBefore; // the station and the updaters it reaped
    if (run.exitCode() != 0) {
        std::fprintf(stderr, "station failed:\n%s", run.readAll().constData());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // figures as they come, also into a file
    binDir = QCoreApplication::applicationDirPath();
    int count = 8;
    bool lineEndsOnly = false;
    bool adapterOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--line-ends-only") == 0)
            lineEndsOnly = true;
        else if (std::strcmp(argv[i], "--adapter-only") == 0)
            adapterOnly = true;
        else
            count = std::max(1, std::atoi(argv[i]));
    }

    QTemporaryDir work;
    QDir(work.path()).mkpath("MASTER");
    QDir(work.path()).mkpath("bin");
    const QString master = work.filePath("MASTER");
    const QString bin = work.filePath("bin") + "/";
    {
        QFile f(master + "/sim94863_A.sim");
        f.open(QIODevice::WriteOnly);
        QByteArray bytes(kImageSize, '\0');
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>((i * 131) ^ (i >> 7));
        f.write(bytes);
    }
    loadAverage("at start");
    if (adapterOnly)
        return adapter(master, bin) ? 0 : 1;
    if (!lineEnds(master, bin, 115200) || !lineEnds(master, bin, 0))
        return 1;
    if (lineEndsOnly)
        return 0;

    std::printf("2. lumaro-station, 128 KiB firmware write (FW NO NO NO), 115200 baud\n");
    double wallOne = 0, cpuOne = 0, wallMany = 0, cpuMany = 0;
    if (!station(master, bin, 1, wallOne, cpuOne))
        return 1;
    std::printf("   1 device:   %.3f s wall, %.3f s processor\n", wallOne, cpuOne);
    if (!station(master, bin, count, wallMany, cpuMany))
        return 1;
    std::printf("   %d devices:  %.3f s wall, %.3f s processor (%.3f s per device)\n", count, wallMany,
                cpuMany, cpuMany / count);
    std::printf("   wall time ratio %d devices / 1 device: %.4f\n", count, wallMany / wallOne);
    loadAverage("after part 2");
    return adapter(master, bin) ? 0 : 1;
}
