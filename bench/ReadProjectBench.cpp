// Reads the largest A image (15779 bytes) out of the simulated device at an emulated
// 115200 baud with `Ser_94863_Update --headless --read-project`, and sets the time the
// whole command took against the line time of every character that crossed the line
// and the sequence's fixed pauses (link start, protection sample). Run by hand; prints
// figures. Usage: bench_read_project [RUNS]
#include "configurator/compiler/ConfigurationCompiler.h"
#include "tests/compiler/RandomConfiguration.h"
#include "updater/UpdateSequence.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const QDir bin(QCoreApplication::applicationDirPath());
    QTemporaryDir work;
    compiler_test::RandomConfiguration::make(1, 1400, 247, true).write(work.path());
    compiler::ConfigurationCompiler c(compiler::ProjectPaths{
        work.filePath("ParGen.xml"), work.filePath("var.xml"), work.filePath("Routing.xml")});
    c.compileConfiguration();
    const QByteArray image = c.image(compiler::BankImage::A);
    const QString preload = work.filePath("preload.bin");
    {
        QFile f(preload);
        f.open(QIODevice::WriteOnly);
        f.write(image);
    }
    // The sequence's own waits before the first block: link start and one protection sample (variant A).
    const double fixedS = (updater::kLinkStartPauseMs + updater::kProtectionWindowMs) / 1000.0;
    std::printf("read-out of a %lld-byte A image at 115200 baud, %d runs\n",
                static_cast<long long>(image.size()), runs);
    for (int run = 0; run < runs; ++run) {
        const QString dump = work.filePath(QStringLiteral("dev%1").arg(run));
        QProcess device;
        device.start(bin.filePath("bootsim"), {"--variant", "A", "--baud", "115200", "--project-image",
                                               preload, "--dump", dump, "--exit-on-close"});
        if (!device.waitForStarted(5000) || !device.waitForReadyRead(5000)) {
            std::fprintf(stderr, "bootsim did not start\n");
            return 1;
        }
        const QString slave = QString::fromLocal8Bit(device.readLine()).trimmed();
        const QString out = work.filePath(QStringLiteral("read%1.bin").arg(run));
        QProcess updater;
        QElapsedTimer clock;
        clock.start();
        updater.start(bin.filePath("Ser_94863_Update"),
                      {"--headless", "--quiet", "--read-project", slave, out});
        updater.waitForFinished(120000);
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        device.waitForFinished(10000);
        QFile read(out);
        if (updater.exitCode() != 0 || !read.open(QIODevice::ReadOnly) || read.readAll() != image) {
            std::fprintf(stderr, "read-out failed: %s\n", updater.readAllStandardError().constData());
            return 1;
        }
        QFile summaryFile(dump + "/summary.json");
        summaryFile.open(QIODevice::ReadOnly);
        const QJsonObject line = QJsonDocument::fromJson(summaryFile.readAll()).object()["line"].toObject();
        const double characters = line["chars_in"].toDouble() + line["chars_out"].toDouble();
        const double lineS = characters * 10.0 / 115200.0;
        std::printf("run %d: measured %.3f s; line %.3f s (%.0f characters) + fixed waits %.3f s = %.3f s; "
                    "ratio %.3f\n",
                    run + 1, seconds, lineS, characters, fixedS, lineS + fixedS, seconds / (lineS + fixedS));
    }
    return 0;
}
