#pragma once

// The shift report's figures, read from the station's record in one pass. Every attempt
// is one line; the attempts at one board (same slot and port, attempt 1, 2, ...) make one
// device, judged by its last attempt; a failed device is told by its first failure, which
// later attempts often only follow from. Memory stays the same however long the record:
// durations are counted in tenths of a second, every table keeps at most kMaxRows keys,
// and only the first damaged lines and failed devices are named.

#include "tools/lumaro-station/StationOptions.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>

namespace station {

// Durations in tenths of a second, enough for the median without keeping every value.
class DurationTally {
public:
    void add(double seconds);
    qint64 count() const { return m_count; }
    double median() const; // 0 when empty
    double worst() const { return m_worst; }

private:
    std::map<qint64, qint64> m_tenths;
    qint64 m_count = 0;
    double m_worst = 0;
};

struct Tally {
    qint64 devices = 0;
    qint64 ok = 0;
    qint64 failed = 0;
    qint64 firstPass = 0; // OK at the first attempt
    qint64 attempts = 0;
    DurationTally durations; // of whole devices, all attempts
    double firstPassYield() const { return devices ? double(firstPass) / double(devices) : 0.0; }
};

// One line of the record, the fields the report uses.
struct AttemptRecord {
    QString time, started, slot, port, byId, adapterSerial, batch, operatorName, result, reason;
    QString firmwarePath, firmwareSha256, bankPath, bankSha256;
    int attempt = 1;
    double durationS = 0;
    bool ok() const { return result == QLatin1String("OK"); }
};

// One attempt as a device's history lists it.
struct AttemptSummary {
    int attempt = 1;
    bool ok = false;
    QString reason; // cut at kMaxListedReasonChars
};

// A board: its last attempt, how many it took and their time together, the reason of its
// first failure, each attempt's outcome and the files it was given.
struct DeviceResult {
    static constexpr int kMaxListedAttempts = 1 + kMaxRetries; // as many as a station makes
    static constexpr int kMaxListedReasonChars = 500;

    AttemptRecord last;
    int attempts = 0;
    int firstAttempt = 1;
    double totalS = 0;
    std::optional<QString> firstFailure; // the reason its first failed attempt gave
    QList<AttemptSummary> history;       // the first kMaxListedAttempts attempts
    // Stage by stage, the file of the latest attempt that wrote one: a retry that failed
    // before writing takes nothing away from what the board was given.
    QString firmwarePath, firmwareSha256, bankPath, bankSha256;

    bool ok() const { return last.ok(); }
    bool firstPass() const { return last.ok() && attempts == 1 && firstAttempt == 1; }
    // Empty for a board that ended OK, else the reason of its first failure.
    QString reason() const;
    // Takes the board's next attempt (its first too).
    void add(AttemptRecord attempt);
};

// std::nullopt when `line` is no record of the station (no JSON object, or without a
// result); the reason in `why`.
std::optional<AttemptRecord> parseRecordLine(const QByteArray& line, QString& why);

class ShiftReport {
public:
    static constexpr int kMaxRows = 1000;    // keys per table; the rest count as "(others)"
    static constexpr int kNamedDamaged = 20; // damaged lines named one by one
    static constexpr qint64 kMaxLineBytes = 1 << 20;

    // Called with every device as soon as its last attempt is known (the CSV rows).
    std::function<void(const DeviceResult&)> onDevice;

    // Reads one record file; false with `error` set when it cannot be read at all.
    bool read(const QString& path, QString& error);
    // Takes one line of `file`, numbered from 1.
    void takeLine(const QByteArray& line, const QString& file, qint64 number);
    // No more lines: the devices still open are judged by the attempts seen.
    void finish();

    qint64 lines = 0;
    qint64 damaged = 0;
    QStringList damagedNamed; // "FILE:LINE: why", the first kNamedDamaged
    Tally total;
    QMap<QString, qint64> failureReasons; // the first part of the reason -> devices
    QMap<QString, Tally> bySlot;          // slot label, else port
    QMap<QString, Tally> byFiles;         // "firmware | bank" -> devices
    QMap<QString, Tally> byHour;          // "2026-12-15T07" (UTC) -> devices
    QMap<QString, qint64> batches;        // batch -> devices
    QMap<QString, qint64> operators;      // operator -> devices
    QString firstTime, lastTime;          // of the devices' last attempts
    QList<DeviceResult> failedDevices;    // the first kMaxRows, in the order judged

private:
    void close(const QString& key);
    void count(const DeviceResult& device);

    QMap<QString, DeviceResult> m_open; // by slot and port: a device that may get another attempt
};

// The part of a failure reason that groups alike failures: up to the first "; ".
QString reasonGroup(const QString& reason);
// "sim94863_A.sim 1a2b3c4d5e6f" from a path and a SHA-256; "(none)" when there was no file.
QString fileKey(const QString& path, const QString& sha256);

} // namespace station
