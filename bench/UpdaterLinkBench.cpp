// Writes and reads back 128 KiB of firmware through the link against the simulated boot
// loader at an emulated 115200 baud, and sets the time taken against the ideal line time:
// every character that crossed the line both ways at 10 bits each, plus the device's own
// processing time. Usage: bench_updater_link [WRITE_MS READ_MS] (device time per frame).
#include "updater/LinkWorker.h"
#include "updater/MemoryMap.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>

namespace {

// User plus system time of this whole process, all its threads included. The simulator is a
// separate process and is not counted.
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Both times are taken only when both are given; with a single argument the two stay 0.
    const QString writeMs = argc > 2 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("0");
    const QString readMs = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("0");
    const QString binDir = QCoreApplication::applicationDirPath();

    QTemporaryDir work;
    QByteArray image(128 * 1024, '\0');
    // Without the shifted part the bytes would repeat every 256, as 131 * 256 ends in a zero byte.
    // With it, byte 0 is 0 and byte 256 is 2, so neighbouring blocks differ.
    for (int i = 0; i < image.size(); ++i)
        image[i] = static_cast<char>((i * 131) ^ (i >> 7));

    QProcess device;
    device.start(QDir(binDir).filePath(QStringLiteral("bootsim")),
                 {"--variant", "A", "--baud", "115200", "--write-time", writeMs, "--read-time", readMs,
                  "--dump", work.filePath(QStringLiteral("dev")), "--exit-on-close"});
    if (!device.waitForStarted(5000) || !device.waitForReadyRead(5000)) {
        std::fprintf(stderr, "bootsim did not start\n");
        return 1;
    }
    // The first line the simulator prints is the path of the port to open; trimming removes its
    // line end.
    const QString slave = QString::fromLocal8Bit(device.readLine()).trimmed();

    double seconds = 0, cpu = 0;
    {
        boot::LinkWorker link;
        link.startLink(slave);
        // The port opens in the background, so its state is polled until it is either open or
        // failed.
        while (link.portOpen() == boot::PortState::Opening)
            link.waitIdle(10);
        // The order matters: the protection read is sent only on an open port, and its answer has
        // 2 s to arrive. This exchange stays outside the timed part, which is why its share is
        // subtracted from the device's totals further down.
        if (link.portOpen() != boot::PortState::Open ||
            link.readProtection(device::Variant::A) != boot::Answer::Accepted || !link.waitIdle(2000)) {
            std::fprintf(stderr, "no device on %s\n", qPrintable(slave));
            return 1;
        }
        link.setVariant(device::Variant::A);

        QElapsedTimer clock;
        const double cpuBefore = cpuSeconds();
        clock.start();
        link.startWrite(device::Region::Firmware, device::Variant::A, false, image);
        // Each call waits up to a second and returns false while the transfer is still running, so
        // the loop ends only when the link is idle.
        while (!link.waitIdle(1000)) {
        }
        // The result is kept now because the read that follows replaces lastResult with its own.
        const bool written = link.lastResult() == boot::RequestResult::Done;
        link.startRead(device::Region::Firmware, device::Variant::A,
                       static_cast<std::uint32_t>(image.size()));
        while (!link.waitIdle(1000)) {
        }
        // The clock spans both transfers, including the short turn from the write to the read.
        seconds = double(clock.nsecsElapsed()) / 1e9;
        cpu = cpuSeconds() - cpuBefore;
        if (!written || link.lastResult() != boot::RequestResult::Done) {
            std::fprintf(stderr, "transfer failed\n");
            return 1;
        }
    } // the link closes the port: bootsim writes its summary and exits
    // The summary can be read only once the simulator has finished writing it, so its exit is
    // awaited.
    device.waitForFinished(10000);

    QFile summaryFile(work.filePath(QStringLiteral("dev/summary.json")));
    summaryFile.open(QIODevice::ReadOnly);
    const QJsonObject line =
        QJsonDocument::fromJson(summaryFile.readAll()).object()[QStringLiteral("line")].toObject();
    // Leave out the protection read that came before the clock started: 15 + 258 characters.
    const double characters =
        line[QStringLiteral("chars_in")].toDouble() + line[QStringLiteral("chars_out")].toDouble() - 273;
    // The early protection read also cost the device one read time. With READ_MS 5 and 5000 ms in
    // the summary, 4.995 s remain.
    const double processing = (line[QStringLiteral("processing_ms")].toDouble() - readMs.toDouble()) / 1000.0;
    // At 10 bits each, 11520 characters pass per second: 300000 characters take 26.042 s, to which
    // the device's time is added.
    const double ideal = characters * 10.0 / 115200.0 + processing;
    std::printf(
        "128 KiB write + read back at 115200 baud, device time %s ms per data frame, %s ms per read\n",
        qPrintable(writeMs), qPrintable(readMs));
    std::printf("characters both ways: %.0f\nideal: %.3f s (line %.3f s + device %.3f s)\nmeasured: %.3f s\n",
                characters, ideal, characters * 10.0 / 115200.0, processing, seconds);
    // A ratio of 1 would mean no idle time on the line beyond the device's own; whatever exceeds
    // it is waiting added around the frames.
    std::printf("ratio: %.3f\nprocessor time of the updater side: %.3f s (%.1f %% of the wall time)\n",
                seconds / ideal, cpu, 100.0 * cpu / seconds);
    return 0;
}
