#pragma once

// The station's record: one JSON object per line, appended. Each line goes out in one
// write() on a descriptor opened with O_APPEND, so lines of several stations (or of a
// run that crashed) never interleave or end halfway.

#include <QJsonObject>
#include <QString>

namespace station {

class StationLog {
public:
    StationLog() = default;
    ~StationLog();
    StationLog(const StationLog&) = delete;
    StationLog& operator=(const StationLog&) = delete;

    // Opens (creates) the file for appending; false with `error` set when it cannot.
    bool open(const QString& path, QString& error);
    bool isOpen() const { return m_fd >= 0; }
    // Appends one line; false with `error` set when the whole line could not be written.
    bool append(const QJsonObject& record, QString& error);

private:
    int m_fd = -1;
};

} // namespace station
