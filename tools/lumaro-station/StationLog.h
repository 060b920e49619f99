#pragma once

// The station's record: one JSON object per line, appended. Each line goes out in one
// write() on a descriptor opened with O_APPEND, so lines of several stations never
// interleave. A line is there whole or not at all: a write cut short (full disk) is
// taken back, and a record that follows a piece left by an earlier run starts on a line
// of its own.

#include <QJsonObject>
#include <QString>

namespace station {

class StationLog {
public:
    enum class Opened {
        Yes,
        NotRegular, // a FIFO, a device, a folder: never written to, never waited on
        Failed,
    };

    StationLog() = default;
    ~StationLog();
    StationLog(const StationLog&) = delete;
    StationLog& operator=(const StationLog&) = delete;

    // Opens (creates) the file for appending, without blocking; `error` says why not.
    Opened open(const QString& path, QString& error);
    bool isOpen() const { return m_fd >= 0; }
    // Appends one line; false with `error` set when the whole line could not be written.
    bool append(const QJsonObject& record, QString& error);

private:
    int m_fd = -1;
    bool m_needLineEnd = false; // the file ends inside a line
};

} // namespace station
