#pragma once

// What the shift report prints: a summary for the terminal, one CSV row per device, and
// one self-contained HTML page with the same tables and bar charts.

#include "tools/lumaro-station/ShiftReport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace station {

// The summary as lines of plain text. `sources`: the record files read.
QString reportText(const ShiftReport& report, const QStringList& sources);

// The page: no script, no style sheet or picture beside it, readable when printed.
QByteArray reportHtml(const ShiftReport& report, const QStringList& sources);

// The CSV's first line and one device's row (RFC 4180, CRLF line ends).
QByteArray csvHeader();
QByteArray csvRow(const DeviceResult& device);

// Shared by the text, the CSV and the page.
QString percent(qint64 part, qint64 whole); // "91.7 %", "-" when whole is 0
QString seconds(double s);                  // "12.3 s"
QString hourLabel(const QString& utcHour);  // "2026-12-15 07:00" in local time, from "2026-12-15T07"
// Each attempt's outcome: "1: FIRMWARE: Error After Read; ...", "2: OK", and "and 3 more"
// past the attempts listed.
QStringList attemptOutcomes(const DeviceResult& device);
// The rows of a count table, most frequent first.
QList<std::pair<qint64, QString>> byCount(const QMap<QString, qint64>& counts);
// The keys of a table as a person counts: slot 2 before slot 10.
QStringList naturalOrder(QStringList keys);

} // namespace station
