// The shift report over a large record, by hand (prints figures, asserts nothing):
// writes a record of N lines (default 1,000,000) as a busy bench would over many shifts
// (eight slots, one board in twenty failing once and retried, one in a hundred failing
// for good, a damaged line now and then), then runs `lumaro-station report` over it with
// --csv and --html and gives its wall time, processor time and peak memory.
// Usage: bench_report [N] [--write-only FILE]   (the record is kept only with --write-only)
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>

namespace {

// Builds one compact JSON object plus a newline, the one-object-per-line form that writeRecord
// strings together. The variation between boards comes from i: i = 10 gives slot 3 on
// /dev/ttyUSB2, and i % 1000 from 990 to 999 switches the firmware digest from a's to c's. A retry
// passes the same i with another attempt number, so it keeps the slot and digest of the board it
// repeats.
QByteArray recordLine(qint64 i, int attempt, bool ok, const QDateTime& at, double seconds) {
    const int slot = static_cast<int>(i % 8) + 1;
    const QString port = QStringLiteral("/dev/ttyUSB%1").arg(slot - 1);
    const QJsonArray files{QJsonObject{{"stage", "FIRMWARE"},
                                       {"path", "/srv/bench/MASTER/sim94863_A.sim"},
                                       {"size", 131072},
                                       {"sha256", QString(64, QLatin1Char(i % 1000 < 990 ? 'a' : 'c'))}},
                           QJsonObject{{"stage", "PROJECT"},
                                       {"path", "/srv/bench/PROJECTS/line 3/bin/bank_A.bin"},
                                       {"size", 3412},
                                       {"sha256", QString(64, QLatin1Char('b'))}}};
    // The end time is the start plus the duration in milliseconds, so time, started and duration_s
    // agree with each other. The ok flag has to steer the FIRMWARE stage, result, reason and
    // exit_code together, or the record would contradict itself.
    const QJsonObject record{
        {"time", at.addMSecs(qint64(seconds * 1000)).toString(Qt::ISODateWithMs)},
        {"started", at.toString(Qt::ISODateWithMs)},
        {"port", port},
        {"by_id", QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A5%1-if00-port0").arg(slot)},
        {"adapter_serial", QStringLiteral("A50285B%1").arg(slot)},
        {"files", files},
        {"stages",
         QJsonObject{{"INIT", "OK"}, {"FIRMWARE", ok ? "OK" : "Error After Read"}, {"PROJECT", "OK"}}},
        {"result", ok ? "OK" : "failed"},
        {"reason", ok ? ""
                      : "FIRMWARE: Error After Read; The device's content differs from "
                        "/srv/bench/MASTER/sim94863_A.sim."},
        {"exit_code", ok ? 0 : 1},
        {"duration_s", seconds},
        {"slot", QString::number(slot)},
        {"batch", "WO-2026-0815"},
        {"operator", "Ana Ruiz"},
        {"attempt", attempt}};
    return QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n';
}

// Here i counts lines, not boards, so the requested number is met exactly although a retried board
// takes two. Zero or a negative number gives an empty file.
bool writeRecord(const QString& path, qint64 lines) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDateTime at(QDate(2026, 12, 1), QTime(6, 0), Qt::UTC);
    QByteArray chunk;
    for (qint64 i = 0; i < lines;) {
        // Durations run from 20.0 s (i % 97 = 0) to 29.6 s (i % 97 = 96).
        const double seconds = 20.0 + double(i % 97) / 10.0;
        // A retry pair can't jump over a damaged line: 99999 % 20 is 19, while a pair covers the
        // remainders 7 and 8.
        if (i % 100000 == 99999) {
            chunk +=
                "{\"time\":\"2026-12-01T06:00:00.000Z\",\"port\":\"/dev/ttyUSB0\",\"res{\"time\":\"\n"; // glued
            ++i;
        } else if (i % 20 == 7 && i + 1 < lines) {
            // Failed once, cured by its retry: two lines for one board.
            chunk += recordLine(i, 1, false, at, seconds);
            // With i = 7 the board starts at 06:00:21 and fails after 20.7 s, at 06:00:41.7; this
            // second attempt starts at 06:00:46.
            chunk += recordLine(i, 2, true, at.addSecs(25), seconds);
            i += 2;
        } else {
            // The lasting failures are i = 3, 103, 203 and so on, which never have the retry
            // remainder 7. When the last line would begin a pair, there is no room for two, so it
            // lands here as a single pass.
            chunk += recordLine(i, 1, i % 100 != 3, at, seconds);
            ++i;
        }
        at = at.addMSecs(3000);
        // Lines are gathered to about 1 MiB before each write, so memory use does not grow with N.
        if (chunk.size() > (1 << 20)) {
            file.write(chunk);
            chunk.clear();
        }
    }
    file.write(chunk);
    return file.flush();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString keep;
    // The option and its file name are taken out before the count is read, so they may stand
    // before or after N.
    if (const qsizetype at = args.indexOf(QStringLiteral("--write-only")); at >= 0 && at + 1 < args.size()) {
        keep = args[at + 1];
        args.remove(at, 2);
    }
    // Text that is not a number converts to 0 and so gives an empty record.
    const qint64 lines = args.isEmpty() ? 1000000 : args.first().toLongLong();
    QTemporaryDir dir;
    const QString record = keep.isEmpty() ? dir.filePath(QStringLiteral("record.jsonl")) : keep;
    QElapsedTimer clock;
    clock.start();
    if (!writeRecord(record, lines)) {
        std::fprintf(stderr, "bench_report: cannot write %s\n", qPrintable(record));
        return 1;
    }
    std::printf("record: %lld lines, %.1f MB, written in %.1f s\n", static_cast<long long>(lines),
                double(QFileInfo(record).size()) / 1e6, double(clock.elapsed()) / 1000.0);
    if (!keep.isEmpty())
        return 0;

    QProcess report;
    report.setProgram(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("lumaro-station")));
    report.setArguments({QStringLiteral("report"), record, QStringLiteral("--csv"),
                         dir.filePath(QStringLiteral("r.csv")), QStringLiteral("--html"),
                         dir.filePath(QStringLiteral("r.html"))});
    // The report's own text is discarded, so no pipe has to be drained while the clock runs. Its
    // stderr stays readable for the failure message.
    report.setStandardOutputFile(QProcess::nullDevice());
    clock.restart();
    report.start();
    // The wait has no limit because the run time grows with N. It also returns false when the
    // program could not be started.
    if (!report.waitForFinished(-1) || report.exitCode() != 0) {
        std::fprintf(stderr, "bench_report: the report failed: %s\n",
                     report.readAllStandardError().constData());
        return 1;
    }
    const double wall = double(clock.elapsed()) / 1000.0;
    rusage usage{};
    // RUSAGE_CHILDREN counts only children that have ended and been waited for, so this must come
    // after waitForFinished. The report is the only child started here, so the totals are its own.
    getrusage(RUSAGE_CHILDREN, &usage);
    const double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // On Linux ru_maxrss is in KiB, so 204800 prints as 200.0.
    std::printf("report over %lld lines (with --csv and --html): wall %.2f s, processor %.2f s, peak memory "
                "%.1f MB\n",
                static_cast<long long>(lines), wall, cpu, double(usage.ru_maxrss) / 1024.0);
    return 0;
}
