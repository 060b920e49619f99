/*
 * Puts the shift's figures into words: small shared helpers format shares, durations, hours and
 * attempts and bring keys and counts into reading order, and the terminal summary is built on
 * them. That summary gathers its lines in one list, in the order they are shown, and joins them
 * only at the end, after each has gone through terminalText. Tables pad their cells to fixed
 * widths, so their labels are converted before they are measured as well. The helpers return plain
 * text; each output format does its own escaping.
 */
#include "tools/lumaro-station/ReportOutput.h"
#include "tools/lumaro-station/TerminalText.h"

#include <QDateTime>

namespace station {

// 11 of 12 gives "91.7 %". With no devices there is no share to state, and the dash also avoids a
// division by zero.
QString percent(qint64 part, qint64 whole) {
    if (whole <= 0)
        return QStringLiteral("-");
    return QStringLiteral("%1 %").arg(100.0 * double(part) / double(whole), 0, 'f', 1);
}

QString seconds(double s) {
    return QStringLiteral("%1 s").arg(s, 0, 'f', 1);
}

QString hourLabel(const QString& utcHour) {
    QDateTime t = QDateTime::fromString(utcHour, QStringLiteral("yyyy-MM-ddTHH"));
    // A key that does not parse as an hour is shown as it stands, so its row is not lost.
    if (!t.isValid())
        return utcHour;
    // Parsing took the hour for local time. This relabels the same clock reading as UTC without
    // shifting it; without it toLocalTime would change nothing. One hour east of UTC,
    // "2026-12-15T07" then becomes "2026-12-15 08:00".
    t.setTimeSpec(Qt::UTC);
    return t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:00"));
}

namespace {
// Runs of digits compare by their value, everything else character by character.
bool naturalLess(const QString& a, const QString& b) {
    // Two indexes, because equal numbers may differ in length: after "07" and "7", i is one ahead
    // of j.
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i, ej = j;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            // Leading zeros aside, the longer run is the larger number.
            QStringView da = QStringView(a).mid(i, ei - i), db = QStringView(b).mid(j, ej - j);
            // At least one digit stays, so "000" compares as "0".
            while (da.size() > 1 && da.front() == u'0')
                da = da.mid(1);
            while (db.size() > 1 && db.front() == u'0')
                db = db.mid(1);
            // Comparing lengths and then digits avoids a conversion to an integer, which a long
            // run of digits could overflow. "2" against "10" is settled here: one digit against
            // two.
            if (da.size() != db.size())
                return da.size() < db.size();
            if (const int c = da.compare(db); c != 0)
                return c < 0;
            i = ei;
            j = ej;
        } else {
            if (a[i] != b[j])
                return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    // One text is used up here. What is left counts, not the full sizes: "a07" and "a7b" are both
    // three long, but nothing is left of the first and one character of the second, so the first
    // sorts ahead.
    return a.size() - i < b.size() - j;
}
} // namespace

QStringList attemptOutcomes(const DeviceResult& device) {
    QStringList outcomes;
    for (const AttemptSummary& a : device.history) {
        const QString outcome = a.ok                 ? QStringLiteral("OK")
                                : a.reason.isEmpty() ? QStringLiteral("(no reason given)")
                                                     : a.reason;
        outcomes << QString::number(a.attempt) + QStringLiteral(": ") + outcome;
    }
    // history may hold fewer attempts than were made: 8 made and 5 kept give "and 3 more".
    if (device.attempts > device.history.size())
        outcomes << QStringLiteral("and %1 more").arg(device.attempts - device.history.size());
    return outcomes;
}

QList<std::pair<qint64, QString>> byCount(const QMap<QString, qint64>& counts) {
    QList<std::pair<qint64, QString>> rows;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        rows.append({it.value(), it.key()});
    // The map delivers its keys in order and the sort is stable, so equal counts stay
    // alphabetical: A 3, B 5, C 3 becomes B, A, C.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    return rows;
}

QStringList naturalOrder(QStringList keys) {
    std::stable_sort(keys.begin(), keys.end(), naturalLess);
    return keys;
}

namespace {
// Pads but never cuts: a longer text keeps its full length and pushes the rest of its line to the
// right.
QString cell(const QString& text, int width, bool right = false) {
    return right ? text.rightJustified(width) : text.leftJustified(width);
}

// One table: a first column of keys, then devices, OK, failed, first pass, median, worst.
void tallyTable(QStringList& out, const QString& title, const QString& keyTitle,
                const QMap<QString, Tally>& rows, const std::function<QString(const QString&)>& label) {
    if (rows.isEmpty())
        return;
    int width = static_cast<int>(keyTitle.size());
    const QStringList keys = naturalOrder(rows.keys());
    // Measured as shown: a control character takes the room of its code.
    for (const QString& key : keys)
        width = std::max(width, static_cast<int>(terminalText(label(key)).size()));
    // One very long file name must not widen the whole table; past 60 characters only its own row
    // loses the alignment.
    width = std::min(width, 60);
    out << QString() << title;
    out << QStringLiteral("  %1  %2 %3 %4 %5 %6 %7")
               .arg(cell(keyTitle, width), cell(QStringLiteral("DEVICES"), 8, true),
                    cell(QStringLiteral("OK"), 8, true), cell(QStringLiteral("FAILED"), 8, true),
                    cell(QStringLiteral("FIRST PASS"), 10, true), cell(QStringLiteral("MEDIAN"), 9, true),
                    cell(QStringLiteral("WORST"), 9, true));
    for (const QString& key : keys) {
        const Tally& t = rows[key];
        out << QStringLiteral("  %1  %2 %3 %4 %5 %6 %7")
                   .arg(cell(terminalText(label(key)), width), cell(QString::number(t.devices), 8, true),
                        cell(QString::number(t.ok), 8, true), cell(QString::number(t.failed), 8, true),
                        cell(percent(t.firstPass, t.devices), 10, true),
                        cell(seconds(t.durations.median()), 9, true),
                        cell(seconds(t.durations.worst()), 9, true));
    }
}
} // namespace

QString reportText(const ShiftReport& r, const QStringList& sources) {
    QStringList out;
    out << QStringLiteral("Records: %1 (%2 lines)").arg(sources.join(QStringLiteral(", "))).arg(r.lines);
    if (r.damaged > 0) {
        out << QStringLiteral("Damaged lines, skipped: %1").arg(r.damaged);
        for (const QString& line : r.damagedNamed)
            out << QStringLiteral("  ") + line;
        if (r.damaged > r.damagedNamed.size())
            out << QStringLiteral("  and %1 more").arg(r.damaged - r.damagedNamed.size());
    }
    if (!r.firstTime.isEmpty())
        out << QStringLiteral("From %1 to %2 (UTC)").arg(r.firstTime, r.lastTime);
    const Tally& t = r.total;
    out << QString();
    out << QStringLiteral("Devices:         %1").arg(t.devices);
    out << QStringLiteral("  OK:            %1").arg(t.ok);
    out << QStringLiteral("  failed:        %1").arg(t.failed);
    out << QStringLiteral("First-pass yield: %1 (%2 of %3 OK at the first attempt)")
               .arg(percent(t.firstPass, t.devices))
               .arg(t.firstPass)
               .arg(t.devices);
    out << QStringLiteral("Attempts:        %1").arg(t.attempts);
    out << QStringLiteral("Duration:        median %1, worst %2 (per device, all its attempts)")
               .arg(seconds(t.durations.median()), seconds(t.durations.worst()));
    if (!r.batches.isEmpty())
        out << QStringLiteral("Batches:         %1")
                   .arg(QStringList(r.batches.keys()).join(QStringLiteral(", ")));
    if (!r.operators.isEmpty())
        out << QStringLiteral("Operators:       %1")
                   .arg(QStringList(r.operators.keys()).join(QStringLiteral(", ")));

    if (!r.failureReasons.isEmpty()) {
        out << QString() << QStringLiteral("Failures by reason");
        for (const auto& [n, reason] : byCount(r.failureReasons))
            out << QStringLiteral("  %1  %2").arg(cell(QString::number(n), 8, true), reason);
    }
    const auto same = [](const QString& key) { return key; };
    tallyTable(out, QStringLiteral("Per slot"), QStringLiteral("SLOT"), r.bySlot, same);
    tallyTable(out, QStringLiteral("Per firmware and bank file (name, first 12 digits of SHA-256)"),
               QStringLiteral("FIRMWARE | BANK"), r.byFiles, same);
    tallyTable(out, QStringLiteral("Per hour (local time)"), QStringLiteral("HOUR"), r.byHour, hourLabel);
    // Slots, batches, reasons and file names come from the record: each line is shown as
    // text, whatever they hold.
    for (QString& line : out)
        line = terminalText(line);
    // The line breaks are added after the conversion, so that it sees single lines and not the
    // breaks between them.
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace station
