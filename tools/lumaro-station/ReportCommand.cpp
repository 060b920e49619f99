#include "tools/lumaro-station/ReportCommand.h"

#include "tools/lumaro-station/ReportOutput.h"
#include "tools/lumaro-station/ShiftReport.h"
#include "tools/lumaro-station/TerminalText.h"

#include <QFileInfo>
#include <QSaveFile>

namespace station {

namespace {
const char* const kReportUsage = "usage: lumaro-station report LOG.jsonl... [--csv FILE] [--html FILE]\n"
                                 "  LOG.jsonl...  records written by lumaro-station --log\n"
                                 "  --csv FILE    one row per device (its last attempt), for a spreadsheet\n"
                                 "  --html FILE   one self-contained page with the tables and charts\n";

// One line on the error output, naming what went wrong.
void complain(std::FILE* err, const QString& text) {
    std::fprintf(err, "lumaro-station report: %s\n", qPrintable(terminalText(text)));
}

bool sameFile(const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath();
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath() ||
           (!ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath());
}
} // namespace

int runReport(const QStringList& arguments, std::FILE* out, std::FILE* err) {
    QStringList logs;
    QString csvPath, htmlPath;
    bool optionsDone = false;
    const auto usage = [err](const QString& problem) {
        std::fprintf(err, "lumaro-station report: %s\n%s", qPrintable(terminalText(problem)), kReportUsage);
        return 2;
    };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (!optionsDone && a == QLatin1String("--")) {
            optionsDone = true;
        } else if (!optionsDone && (a == QLatin1String("--help") || a == QLatin1String("-h"))) {
            std::fputs(kReportUsage, out);
            return 0;
        } else if (!optionsDone && (a == QLatin1String("--csv") || a == QLatin1String("--html"))) {
            if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty())
                return usage(QStringLiteral("%1 needs a file").arg(a));
            (a == QLatin1String("--csv") ? csvPath : htmlPath) = arguments[++i];
        } else if (!optionsDone && a.startsWith(QLatin1String("--"))) {
            return usage(QStringLiteral("unknown option %1").arg(a));
        } else {
            logs.append(a);
        }
    }
    if (logs.isEmpty())
        return usage(QStringLiteral("no record file given"));
    // An output written over a record would lose the record.
    for (const QString& output : {csvPath, htmlPath}) {
        for (const QString& log : logs)
            if (!output.isEmpty() && sameFile(output, log))
                return usage(QStringLiteral("%1 is a record file; it is not written over").arg(output));
    }
    if (!csvPath.isEmpty() && sameFile(csvPath, htmlPath))
        return usage(QStringLiteral("--csv and --html name the same file"));

    ShiftReport report;
    // The rows go out as the devices are judged: the CSV needs no memory of them.
    QSaveFile csv(csvPath);
    bool csvFailed = false;
    if (!csvPath.isEmpty()) {
        if (!csv.open(QIODevice::WriteOnly)) {
            complain(err, csvPath + QStringLiteral(": ") + csv.errorString());
            return 1;
        }
        csv.write(csvHeader());
        report.onDevice = [&csv](const DeviceResult& device) { csv.write(csvRow(device)); };
    }
    int exitCode = 0;
    for (const QString& log : logs) {
        QString error;
        if (!report.read(log, error)) {
            complain(err, error);
            exitCode = 1;
        }
    }
    report.finish();
    if (!csvPath.isEmpty() && !csv.commit()) {
        complain(err, csvPath + QStringLiteral(": ") + csv.errorString());
        csvFailed = true;
    }
    if (!htmlPath.isEmpty()) {
        QSaveFile html(htmlPath);
        if (!html.open(QIODevice::WriteOnly) || html.write(reportHtml(report, logs)) < 0 || !html.commit()) {
            complain(err, htmlPath + QStringLiteral(": ") + html.errorString());
            exitCode = 1;
        }
    }
    std::fputs(reportText(report, logs).toUtf8().constData(), out);
    std::fflush(out);
    return csvFailed ? 1 : exitCode;
}

} // namespace station
