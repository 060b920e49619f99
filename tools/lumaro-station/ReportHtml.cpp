/*
 * Builds the shift report as one HTML string, from the head with its inline style down to the
 * closing tags, and returns it as UTF-8. The page runs from the overall facts through damaged
 * lines, failure reasons and failed devices to the tally tables per slot, hour and file pair. The
 * table helpers return finished markup or, with no rows to show, an empty string, so the page can
 * append their results without asking. Text from the records is escaped once, by the code that
 * puts it into a cell or list item; row() expects cells that are already markup.
 */
#include "tools/lumaro-station/ReportOutput.h"

#include <QDateTime>

namespace station {

namespace {
// Needed for text from a record, since a reason or a file name could hold characters that open a
// tag. Use it once per text: a second pass would show the entities themselves.
QString esc(const QString& text) {
    return text.toHtmlEscaped();
}

// Colours are printed too (print-color-adjust), and every bar carries its figures as
// text, so a page printed without backgrounds still says everything.
const char* const kStyle = R"(
body { font-family: "DejaVu Sans", Verdana, sans-serif; font-size: 10pt; color: #000; margin: 1.5em; }
h1 { font-size: 16pt; margin: 0 0 .3em; }
h2 { font-size: 12pt; margin: 1.4em 0 .4em; border-bottom: 1px solid #888; }
table { border-collapse: collapse; }
th, td { border: 1px solid #999; padding: 2px 8px; text-align: right; vertical-align: middle; }
th { background: #e8e8e8; }
th:first-child, td:first-child, td.text { text-align: left; }
td.chart, th.chart { width: 22em; text-align: left; }
.bar { display: inline-block; height: .9em; vertical-align: middle; }
.ok { background: #3a8f4c; }
.failed { background: #c0392b; }
.facts td { border: none; padding: 1px 12px 1px 0; }
.damaged { color: #8a1f11; }
.key { display: inline-block; width: .9em; height: .9em; vertical-align: middle; }
* { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
@media print { body { margin: 0; } h2 { break-after: avoid; } tr { break-inside: avoid; } }
)";

// `chartColumn`: the column that holds bars, aligned left.
QString row(const QStringList& cells, bool header = false, qsizetype chartColumn = -1) {
    QString html = QStringLiteral("<tr>");
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const QString& c = cells[i];
        const char* tag = header ? "th" : "td";
        // Cells go in unescaped, so that callers can pass markup such as the chart legend; plain
        // text must go through esc first. The two-argument arg() fills both places in one pass, so
        // a percent sign and digit inside a cell are not taken for a placeholder.
        html += i == chartColumn ? QStringLiteral("<%1 class=\"chart\">%2</%1>").arg(QLatin1String(tag), c)
                                 : QStringLiteral("<%1>%2</%1>").arg(QLatin1String(tag), c);
    }
    return html + QStringLiteral("</tr>\n");
}

// A bar of OK and failed devices, scaled to the largest row of its chart.
QString bar(const Tally& t, qint64 largest) {
    // With a largest of 40, 27 OK and 3 failed give widths of 67.5 and 7.5 percent of the cell. A
    // largest of 0 gives empty bars instead of a division by zero.
    const auto width = [largest](qint64 n) {
        return largest > 0 ? 100.0 * double(n) / double(largest) : 0.0;
    };
    // arg() writes these numbers with a decimal point whatever the locale, as CSS needs; %L1 would
    // follow the locale.
    return QStringLiteral("<span class=\"bar ok\" style=\"width:%1%\"></span>"
                          "<span class=\"bar failed\" style=\"width:%2%\"></span>")
        .arg(width(t.ok), 0, 'f', 1)
        .arg(width(t.failed), 0, 'f', 1);
}

QString tallyTable(const QString& title, const QString& keyTitle, const QMap<QString, Tally>& rows,
                   const std::function<QString(const QString&)>& label, bool chart) {
    if (rows.isEmpty())
        return {};
    // Found before the first row is written, since each bar is measured against the table's
    // busiest key.
    qint64 largest = 0;
    for (const Tally& t : rows)
        largest = std::max(largest, t.devices);
    QString html = QStringLiteral("<h2>%1</h2>\n<table>\n").arg(esc(title));
    QStringList head{esc(keyTitle)};
    head << QStringLiteral("Devices") << QStringLiteral("OK") << QStringLiteral("Failed")
         << QStringLiteral("First pass") << QStringLiteral("Median") << QStringLiteral("Worst");
    // Position 1 must match the place of the bar cell in the rows below and the chartColumn given
    // to row().
    if (chart) // the chart's legend heads its column
        head.insert(1, QStringLiteral("<span class=\"key ok\"></span> OK &nbsp; "
                                      "<span class=\"key failed\"></span> failed"));
    html += row(head, true, chart ? 1 : -1);
    for (const QString& key : naturalOrder(rows.keys())) {
        // On a const QMap, operator[] returns a copy; the reference keeps that copy alive for this
        // pass of the loop.
        const Tally& t = rows[key];
        QString cells = QStringLiteral("<tr><td>%1</td>").arg(esc(label(key)));
        if (chart)
            cells += QStringLiteral("<td class=\"chart\">%1</td>").arg(bar(t, largest));
        for (const QString& c :
             {QString::number(t.devices), QString::number(t.ok), QString::number(t.failed),
              percent(t.firstPass, t.devices), seconds(t.durations.median()), seconds(t.durations.worst())})
            cells += QStringLiteral("<td>%1</td>").arg(esc(c));
        html += cells + QStringLiteral("</tr>\n");
    }
    return html + QStringLiteral("</table>\n");
}

// Every failed device with each attempt's reason, the first failure first.
QString failedTable(const ShiftReport& r) {
    if (r.failedDevices.isEmpty())
        return {};
    QString html = QStringLiteral("<h2>Failed devices</h2>\n<table>\n");
    html += row({QStringLiteral("Slot"), QStringLiteral("Port"), QStringLiteral("Time (UTC)"),
                 QStringLiteral("Attempts"), QStringLiteral("Reasons"), QStringLiteral("Firmware | bank")},
                true);
    for (const DeviceResult& d : r.failedDevices) {
        // Escaped one by one before they are joined, so that the line breaks put between them stay
        // markup.
        QStringList reasons = attemptOutcomes(d);
        for (QString& reason : reasons)
            reason = esc(reason);
        html +=
            QStringLiteral("<tr><td>%1</td><td class=\"text\">%2</td><td class=\"text\">%3</td><td>%4</td>"
                           "<td class=\"text\">%5</td><td class=\"text\">%6</td></tr>\n")
                .arg(esc(d.last.slot.isEmpty() ? QStringLiteral("-") : d.last.slot), esc(d.last.port),
                     esc(d.last.time), QString::number(d.attempts), reasons.join(QStringLiteral("<br>")),
                     esc(fileKey(d.firmwarePath, d.firmwareSha256) + QStringLiteral(" | ") +
                         fileKey(d.bankPath, d.bankSha256)));
    }
    // failedDevices may hold fewer devices than were counted: with 530 failed and 500 kept, the
    // last row says "and 30 more".
    if (r.total.failed > r.failedDevices.size())
        html += QStringLiteral("<tr><td colspan=\"6\">and %1 more</td></tr>\n")
                    .arg(r.total.failed - r.failedDevices.size());
    return html + QStringLiteral("</table>\n");
}
} // namespace

QByteArray reportHtml(const ShiftReport& r, const QStringList& sources) {
    const Tally& t = r.total;
    QString html = QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                                  "<title>Shift report</title>\n<style>%1</style>\n</head>\n<body>\n")
                       .arg(QLatin1String(kStyle));
    html += QStringLiteral("<h1>Shift report</h1>\n<table class=\"facts\">\n");
    // Escapes both name and value, so callers pass plain text and must not escape it first.
    const auto fact = [&html](const QString& name, const QString& value) {
        html += QStringLiteral("<tr><td>%1</td><td class=\"text\">%2</td></tr>\n").arg(esc(name), esc(value));
    };
    fact(QStringLiteral("Records"), sources.join(QStringLiteral(", ")));
    if (!r.firstTime.isEmpty())
        fact(QStringLiteral("From, to (UTC)"), r.firstTime + QStringLiteral(" to ") + r.lastTime);
    fact(QStringLiteral("Devices"), QString::number(t.devices));
    fact(QStringLiteral("OK"), QString::number(t.ok));
    fact(QStringLiteral("Failed"), QString::number(t.failed));
    // The share is taken of the devices, not of the attempts: 11 of 12 at the first attempt give
    // "91.7 %", however many retries the twelfth took.
    fact(QStringLiteral("First-pass yield"), QStringLiteral("%1 (%2 of %3 OK at the first attempt)")
                                                 .arg(percent(t.firstPass, t.devices))
                                                 .arg(t.firstPass)
                                                 .arg(t.devices));
    fact(QStringLiteral("Attempts"), QString::number(t.attempts));
    fact(QStringLiteral("Duration per device"),
         QStringLiteral("median %1, worst %2")
             .arg(seconds(t.durations.median()), seconds(t.durations.worst())));
    if (!r.batches.isEmpty())
        fact(QStringLiteral("Batches"), QStringList(r.batches.keys()).join(QStringLiteral(", ")));
    if (!r.operators.isEmpty())
        fact(QStringLiteral("Operators"), QStringList(r.operators.keys()).join(QStringLiteral(", ")));
    fact(QStringLiteral("Lines read"), QString::number(r.lines));
    fact(QStringLiteral("Damaged lines, skipped"), QString::number(r.damaged));
    html += QStringLiteral("</table>\n");
    if (r.damaged > 0) {
        html += QStringLiteral("<ul class=\"damaged\">\n");
        for (const QString& line : r.damagedNamed)
            html += QStringLiteral("<li>%1</li>\n").arg(esc(line));
        if (r.damaged > r.damagedNamed.size())
            html += QStringLiteral("<li>and %1 more</li>\n").arg(r.damaged - r.damagedNamed.size());
        html += QStringLiteral("</ul>\n");
    }
    if (!r.failureReasons.isEmpty()) {
        html += QStringLiteral("<h2>Failures by reason</h2>\n<table>\n");
        html += row({QStringLiteral("Reason"), QStringLiteral("Devices")}, true);
        // byCount puts the number first and the reason second, the reverse of the columns; the
        // reason is escaped here because row() does not do it.
        for (const auto& [n, reason] : byCount(r.failureReasons))
            html += row({esc(reason), QString::number(n)});
        html += QStringLiteral("</table>\n");
    }
    html += failedTable(r);
    const auto same = [](const QString& key) { return key; };
    html += tallyTable(QStringLiteral("Per slot"), QStringLiteral("Slot"), r.bySlot, same, true);
    // The keys are UTC hours and are sorted as such; only the label is local. When clocks go back,
    // two hours share one label and stay two rows, in the order they happened.
    html += tallyTable(QStringLiteral("Per hour (local time)"), QStringLiteral("Hour"), r.byHour, hourLabel,
                       true);
    html += tallyTable(QStringLiteral("Per firmware and bank file (name, first 12 digits of SHA-256)"),
                       QStringLiteral("Firmware | bank"), r.byFiles, same, false);
    // This is when the page was made, in local time; the "From, to" row gives the records' own
    // times in UTC.
    html += QStringLiteral("<p>Made by lumaro-station report, %1.</p>\n</body>\n</html>\n")
                .arg(esc(QDateTime::currentDateTime().toString(Qt::ISODate)));
    return html.toUtf8();
}

} // namespace station
