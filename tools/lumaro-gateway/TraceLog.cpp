/*
 * Turns each request record into a JSON line for the trace, a readable line for the terminal and
 * counts for the summary. open() picks the outputs and comes before the first record; request()
 * then counts, writes and prints, and dropped() does the same for bytes that form no frame.
 * Counting and printing both go by the words in the record's "route" and "result" keys, so a new
 * word there needs a branch in both, or it falls into their last case. summary() only reads what
 * has been counted.
 */
#include "tools/lumaro-gateway/TraceLog.h"

#include "configurator/routing/ModbusRequest.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace gateway {

namespace {

// An explicit null gives an empty key, which the callers take as no row to show or count.
QString rowKey(const QJsonObject& r) {
    if (r.value("row").isNull())
        return {};
    return QStringLiteral("%1 row %2").arg(r.value("table").toString()).arg(r.value("row").toInt());
}

// The key is also what the summary counts by, so the same device over UDP, or reached through a
// redirect, gets a line of its own.
QString targetKey(const QJsonObject& t) {
    QString key = QStringLiteral("%1:%2").arg(t.value("ip").toString()).arg(t.value("port").toInt());
    if (t.value("udp").toBool())
        key += QStringLiteral(" (UDP)");
    if (t.contains("redirected_to"))
        key += QStringLiteral(" via %1").arg(t.value("redirected_to").toString());
    return key;
}

// The values of a read answer, as a person reads them; the bytes of anything else.
QString dataText(const QJsonObject& r) {
    const QByteArray pdu = QByteArray::fromHex(r.value("data").toString().toLatin1());
    // The second byte must count exactly the bytes after it, as in the answers of functions 1 to
    // 4. An answer that does not fit falls through and is shown in hex.
    if (pdu.size() >= 2 && pdu.size() == 2 + static_cast<quint8>(pdu[1])) {
        const int function = static_cast<quint8>(pdu[0]);
        QStringList values;
        if (function == 3 || function == 4) {
            // Two bytes make one register, high byte first: 03 04 00 01 01 2C reads as "values 1
            // 300". An odd last byte is left out.
            for (int i = 2; i + 1 < pdu.size(); i += 2)
                values << QString::number((static_cast<quint8>(pdu[i]) << 8) |
                                          static_cast<quint8>(pdu[i + 1]));
            return QStringLiteral("values ") + values.join(QLatin1Char(' '));
        }
        if (function == 1 || function == 2) {
            // The answer is padded to whole bytes, so only the request's count tells how many bits
            // are real. The lowest bit comes first: count 10 with CD 01 gives "1011001110". A
            // short answer ends the loop early.
            const int count = r.value("count").toInt();
            QString bits;
            for (int i = 0; i < count && 2 + i / 8 < pdu.size(); ++i)
                bits += (static_cast<quint8>(pdu[2 + i / 8]) >> (i % 8)) & 1 ? QLatin1Char('1')
                                                                             : QLatin1Char('0');
            return QStringLiteral("bits ") + bits;
        }
    }
    return QStringLiteral("answer ") + r.value("data").toString();
}

// The trace's UTC time as the clock on the wall shows it: "09:30:01.234".
QString wallClock(const QString& utc) {
    // A time that cannot be parsed comes out as an empty text.
    return QDateTime::fromString(utc, Qt::ISODateWithMs).toLocalTime().toString(QStringLiteral("HH:mm:ss.zzz"));
}

} // namespace

// An empty path means no trace and is no error. With "-" the JSON lines take stdout, so the
// readable lines move to stderr and a program reading the trace gets nothing but JSON.
bool TraceLog::open(const QString& path, QString* error) {
    if (path.isEmpty())
        return true;
    if (path == QLatin1String("-")) {
        m_toStdout = true;
        m_terminal = stderr;
        return true;
    }
    m_file.setFileName(path);
    // An earlier trace at this path is overwritten.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        *error = QStringLiteral("The trace %1 cannot be written: %2.").arg(path, m_file.errorString());
        return false;
    }
    return true;
}

void TraceLog::writeLine(const QJsonObject& record) {
    // Compact JSON holds no line breaks, so one record is exactly one line. The flush after each
    // makes it visible at once to whoever follows the trace.
    const QByteArray line = QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n';
    if (m_toStdout) {
        std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stdout);
        std::fflush(stdout);
    } else if (m_file.isOpen()) {
        m_file.write(line);
        m_file.flush();
    }
}

// Builds the line from two parts, where the request went and what came of it, each chosen by one
// word of the record. Quiet mode stops only this output; the trace and the counts go on.
void TraceLog::printLine(const QJsonObject& r) {
    if (m_quiet)
        return;
    QString where;
    const QString route = r.value("route").toString();
    if (route == QLatin1String("forward")) {
        const QJsonObject t = r.value("target").toObject();
        const QString row = rowKey(r);
        where = QStringLiteral("%1-> %2 unit %3 address %4")
                    .arg(row.isEmpty() ? QStringLiteral("fixed IP ") : row + QLatin1Char(' '), targetKey(t))
                    .arg(t.value("unit").toInt())
                    .arg(t.value("address").toInt());
    } else if (route == QLatin1String("broadcast")) {
        where = QStringLiteral("broadcast to %1 device(s)").arg(r.value("targets").toArray().size());
    } else if (route == QLatin1String("exception")) {
        where = QStringLiteral("refused (%1)").arg(r.value("reason").toString());
        const QString row = rowKey(r);
        if (!row.isEmpty())
            where += QStringLiteral(" at ") + row;
    } else {
        where = QStringLiteral("not for the converter (%1)").arg(r.value("reason").toString());
    }
    const QString result = r.value("result").toString();
    QString outcome;
    if (result == QLatin1String("data")) {
        outcome = dataText(r);
    } else if (result == QLatin1String("exception")) {
        const int code = r.value("exception").toInt();
        outcome = QStringLiteral("exception %1 (%2) from the %3")
                      .arg(code)
                      .arg(routing::exceptionName(code), r.value("exception_from").toString());
    } else {
        // Other results have no details to decode, so the word itself is shown.
        outcome = result;
    }
    if (r.contains("failure"))
        outcome += QStringLiteral(" (%1)").arg(r.value("failure").toString());
    // 0 is a real address, so a missing one, null in the record, is shown as a dash instead.
    const QString address =
        r.value("address").isNull() ? QStringLiteral("-") : QString::number(r.value("address").toInt());
    const QString line =
        QStringLiteral("%1 slave %2 fn %3 address %4 count %5: %6: %7, %8 ms\n")
            .arg(wallClock(r.value("time").toString()))
            .arg(r.value("slave").toInt())
            .arg(r.value("function").toInt())
            .arg(address)
            .arg(r.value("count").isNull() ? QStringLiteral("-") : QString::number(r.value("count").toInt()))
            .arg(where, outcome)
            .arg(r.value("ms").toDouble(), 0, 'f', 2);
    std::fputs(line.toLocal8Bit().constData(), m_terminal);
    std::fflush(m_terminal);
}

void TraceLog::request(const QJsonObject& r) {
    ++m_requests;
    const QString result = r.value("result").toString();
    // Exactly one of the four counters goes up, so together they add up to m_requests; an
    // unfamiliar word counts as not answered.
    if (result == QLatin1String("data"))
        ++m_answered;
    else if (result == QLatin1String("exception"))
        ++m_exceptions;
    else if (result == QLatin1String("abandoned"))
        ++m_abandoned;
    else
        ++m_unanswered;
    if (result == QLatin1String("exception"))
        ++m_perException[r.value("exception").toInt()];
    const QString row = rowKey(r);
    if (!row.isEmpty())
        ++m_perRow[row];
    if (r.contains("target"))
        ++m_perTarget[targetKey(r.value("target").toObject())];
    // A broadcast lists several targets and counts once for each: one to 3 devices adds 3 here but
    // 1 to m_requests, so the sums per target can exceed the number of requests. Without "targets"
    // the array is empty and the loop does nothing.
    for (const QJsonValue t : r.value("targets").toArray())
        ++m_perTarget[targetKey(t.toObject())];
    // Requests routed as "no answer" stay out of the median and the worst time.
    if (r.value("route").toString() != QLatin1String("no answer"))
        m_times.push_back(r.value("ms").toDouble());
    writeLine(r);
    printLine(r);
}

// Dropped bytes are no request: they raise only their own counter, and their record carries a
// "kind" by which a reader of the trace can tell it apart.
void TraceLog::dropped(const QString& time, int bytes) {
    ++m_droppedFrames;
    QJsonObject o;
    o[QStringLiteral("time")] = time;
    o[QStringLiteral("kind")] = QStringLiteral("dropped");
    o[QStringLiteral("bytes")] = bytes;
    writeLine(o);
    if (!m_quiet) {
        std::fprintf(m_terminal,
                     "%s dropped %d byte(s) that start no frame (noise, a bad CRC or a cut frame)\n",
                     wallClock(time).toLocal8Bit().constData(), bytes);
        std::fflush(m_terminal);
    }
}

QString TraceLog::summary() const {
    QString s =
        QStringLiteral("Requests: %1 (%2 answered with data, %3 with an exception, %4 not answered, %5 "
                       "abandoned)\n")
            .arg(m_requests)
            .arg(m_answered)
            .arg(m_exceptions)
            .arg(m_unanswered)
            .arg(m_abandoned);
    s += QStringLiteral("Frames dropped: %1; other slaves' answers seen on the line: %2\n")
             .arg(m_droppedFrames)
             .arg(m_answersSeen);
    // A section with no entries is left out together with its heading.
    if (!m_perRow.empty()) {
        s += QStringLiteral("Per row:\n");
        for (const auto& [row, n] : m_perRow)
            s += QStringLiteral("  %1: %2\n").arg(row).arg(n);
    }
    if (!m_perTarget.empty()) {
        s += QStringLiteral("Per target:\n");
        for (const auto& [target, n] : m_perTarget)
            s += QStringLiteral("  %1: %2\n").arg(target).arg(n);
    }
    if (!m_perException.empty()) {
        s += QStringLiteral("Exceptions:\n");
        for (const auto& [code, n] : m_perException)
            s += QStringLiteral("  %1 (%2): %3\n").arg(code).arg(routing::exceptionName(code)).arg(n);
    }
    if (!m_times.empty()) {
        // Sorts a copy, since this method is const and may be called again while requests still
        // come in.
        std::vector<double> t = m_times;
        std::sort(t.begin(), t.end());
        // An even number of times takes the mean of the middle two: 2, 4, 10 and 20 give 7. With
        // three times it is the one at index 1.
        const double median = t.size() % 2 ? t[t.size() / 2] : (t[t.size() / 2 - 1] + t[t.size() / 2]) / 2;
        s += QStringLiteral("Time: median %1 ms, worst %2 ms\n")
                 .arg(median, 0, 'f', 2)
                 .arg(t.back(), 0, 'f', 2);
    }
    return s;
}

} // namespace gateway
