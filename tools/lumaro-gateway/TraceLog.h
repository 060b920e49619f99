#pragma once

#include <QFile>
#include <QJsonObject>
#include <QString>

#include <cstdio>
#include <map>
#include <vector>

namespace gateway {

// What the emulator tells of its work: one JSON object per request into the trace file,
// a readable line per request on the terminal, and the summary at the end.
//
// The trace (JSON Lines, one object per line, written and flushed as each request ends):
//   kind       "request", or "dropped" for bytes that started no frame ({time, kind, bytes})
//   time       when the request was complete on the line, UTC, ISO 8601 with milliseconds
//   slave, function, address, count, route, reason, table, row, description, target,
//   targets, exception, text
//              as `lumaro-config explain --json` gives them (address and count null for a
//              function the converter does not serve)
//   target.redirected_to  "HOST:PORT" when --redirect sent it elsewhere
//   targets[].result      for a broadcast, what each device did: "answered", "timeout",
//                         "no connection"
//   result     "data" (the device's answer went back), "exception" (an exception answer
//              went back), "no answer" (nothing went back), "abandoned" (the device
//              answered after the master had moved on: not sent)
//   exception  the exception code sent back (with result "exception")
//   exception_from  "converter" (its own: 1, 2, 3, 0x0B) or "device" (passed on unchanged)
//   failure    why a forwarded request got no answer from the device: "timeout" or
//              "no connection: REASON"
//   data       the answer's PDU as sent back, in hexadecimal (results "data", "exception")
//   ms         milliseconds from the request's last byte to the answer's first (or to the
//              decision not to answer)
class TraceLog {
public:
    // `path` empty: no trace; "-": standard output (the readable lines then go to stderr).
    bool open(const QString& path, QString* error);
    void setQuiet(bool quiet) { m_quiet = quiet; }

    void request(const QJsonObject& record);
    void dropped(const QString& time, int bytes);
    void answerSeen() { ++m_answersSeen; }

    // Requests per row and per target, exceptions, worst and median time.
    QString summary() const;

private:
    void writeLine(const QJsonObject& record);
    void printLine(const QJsonObject& record);

    QFile m_file;
    bool m_toStdout = false;
    bool m_quiet = false;
    std::FILE* m_terminal = stdout;

    int m_requests = 0;
    int m_answered = 0;
    int m_exceptions = 0;
    int m_unanswered = 0;
    int m_abandoned = 0;
    int m_droppedFrames = 0;
    int m_answersSeen = 0;
    std::map<QString, int> m_perRow;
    std::map<QString, int> m_perTarget;
    std::map<int, int> m_perException;
    std::vector<double> m_times;
};

} // namespace gateway
