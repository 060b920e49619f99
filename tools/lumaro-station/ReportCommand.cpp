/*
 * Turns the record files named on a command line into a text summary and, on request, a CSV file
 * and an HTML page. The command line is checked in full before a file is opened, so a refused call
 * leaves the disk as it was. One ShiftReport then reads the logs in the order given; a callback
 * streams each device's row into the CSV, while the text and the page are made from the totals
 * after finish(). A log or output that fails is named on the error stream and turns the exit code
 * to 1.
 */
#include "tools/lumaro-station/ReportCommand.h"

#include "tools/lumaro-station/ReportOutput.h"
#include "tools/lumaro-station/ShiftReport.h"
#include "tools/lumaro-station/TerminalText.h"

#include "program/CommandLineHelp.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QSaveFile>

namespace station {

namespace {
const char* const kReportUsage = "usage: lumaro-station report LOG.jsonl... [--csv FILE] [--html FILE]\n";

// One line on the error output, naming what went wrong.
void complain(std::FILE* err, const QString& text) {
    std::fprintf(err, "lumaro-station report: %s\n", qPrintable(terminalText(text)));
}

// Absolute paths also match files that do not exist yet; canonical paths see through links, so
// latest.jsonl linked to shift1.jsonl counts as shift1.jsonl. A missing file has an empty
// canonical path, and without the isEmpty check two different missing files would count as one.
bool sameFile(const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath();
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath() ||
           (!ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath());
}
} // namespace

int runReport(const QStringList& arguments, std::FILE* out, std::FILE* err) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Summarises records: yield, failures, slots, files, durations."));
    const QCommandLineOption csvOption(QStringLiteral("csv"),
                                       QStringLiteral("one row per device (its last attempt), for a spreadsheet"),
                                       QStringLiteral("FILE"));
    const QCommandLineOption htmlOption(QStringLiteral("html"),
                                        QStringLiteral("one self-contained page with the tables and charts"),
                                        QStringLiteral("FILE"));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("show this text and exit"));
    parser.addOptions({csvOption, htmlOption, help});
    parser.addPositionalArgument(QStringLiteral("LOG.jsonl..."), QStringLiteral("records written by lumaro-station --log"));
    // Yields 2 after printing, so that a check can end the run with a plain "return usage(...)".
    const auto usage = [err](const QString& problem) {
        std::fprintf(err, "lumaro-station report: %s\n%s", qPrintable(terminalText(problem)), kReportUsage);
        return 2;
    };
    // QCommandLineParser::parse takes the first entry for the program's name and skips it; without
    // this one the first argument would be lost.
    const QStringList line = QStringList{QStringLiteral("lumaro-station")} + arguments;
    if (!parser.parse(line)) {
        return usage(program::parseProblem(parser, line, [](const QString& option) {
            return option == QLatin1String("--csv") || option == QLatin1String("--html") ? QStringLiteral("a file")
                                                                                           : QString();
        }));
    }
    if (parser.isSet(help)) {
        std::fputs(program::helpText(parser, QStringLiteral("lumaro-station report")).toLocal8Bit().constData(), out);
        return 0;
    }
    const QStringList logs = parser.positionalArguments();
    // A value option given twice counts with its last value.
    const QString csvPath = parser.values(csvOption).value(parser.values(csvOption).size() - 1);
    const QString htmlPath = parser.values(htmlOption).value(parser.values(htmlOption).size() - 1);
    for (const QCommandLineOption* option : {&csvOption, &htmlOption}) {
        // An empty value, as from "--csv=", is refused because an empty path further down means
        // that the output was not asked for.
        if (parser.isSet(*option) && parser.values(*option).last().isEmpty())
            return usage(QStringLiteral("--%1 needs a file").arg(option->names().first()));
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
        // An unreadable log sets the exit code but does not stop the loop: the other logs still
        // count and the outputs are still made.
        if (!report.read(log, error)) {
            complain(err, error);
            exitCode = 1;
        }
    }
    report.finish();
    // commit() comes after finish(), so that a row onDevice still gets from there is in the file.
    // It also reports an earlier failed write, which is why the results of csv.write go unchecked;
    // on failure a file already at that path stays as it was.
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
