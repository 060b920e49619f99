/*
 * Folds a record of attempts, one JSON object a line, into totals and tables per device. read()
 * cuts a file into lines and takeLine() parses each one, then joins it to the open device of its
 * slot and port or opens a new one. A device leaves m_open through close(), which passes it to
 * count(), the one place where the tables grow. Open devices carry over from one read() to the
 * next, so finish() has to follow the last file, or boards whose latest attempt failed are missing
 * from every figure.
 */
#include "tools/lumaro-station/ShiftReport.h"

#include "tools/lumaro-station/TerminalText.h"

#include "configurator/project/FileError.h"
#include "configurator/project/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace station {

namespace {
QString listed(const QString& reason) {
    return shortened(reason, DeviceResult::kMaxListedReasonChars);
}

constexpr int kMaxOpenDevices = 4096; // ports with an attempt that may still be followed
constexpr int kMaxKeyChars = 200;
const QString kOthers = QStringLiteral("(others)");

// Adds one to the row of `key`, or to "(others)" once the table is full.
template <class Map, class F> void addTo(Map& table, QString key, F add) {
    key = shortened(key, kMaxKeyChars);
    auto it = table.find(key);
    if (it == table.end()) {
        // A full table holds kMaxRows keys plus "(others)", 1001 rows. QMap::insert() replaces a
        // value, so the row's present value is handed back in to keep its count.
        if (table.size() >= ShiftReport::kMaxRows)
            it = table.insert(kOthers, table.value(kOthers));
        else
            it = table.insert(key, {});
    }
    add(*it);
}

void addDevice(Tally& tally, const DeviceResult& device) {
    ++tally.devices;
    ++(device.last.ok() ? tally.ok : tally.failed);
    if (device.firstPass())
        ++tally.firstPass;
    // Lines seen, not attempt numbers: a device whose record starts at attempt 2 adds 1 here.
    tally.attempts += device.attempts;
    tally.durations.add(device.totalS);
}
} // namespace

void DurationTally::add(double seconds) {
    // A bad duration counts as 0 rather than being dropped, so count() stays equal to the number
    // of devices.
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    // The cap keeps the rounded product within qint64. 12.34 s lands under key 123 and reads back
    // as 12.3; m_worst keeps the unrounded value.
    ++m_tenths[std::llround(std::min(seconds, 1e9) * 10.0)];
    ++m_count;
    m_worst = std::max(m_worst, seconds);
}

double DurationTally::median() const {
    if (m_count == 0)
        return 0;
    // The lower middle value for an even count: a figure that was measured, not a mean.
    const qint64 middle = (m_count - 1) / 2;
    // Relies on the map's ascending keys. For 3.0, 4.0, 5.0 and 9.0 s, middle is 1: after 3.0 one
    // value is seen, after 4.0 two, so the median is 4.0.
    qint64 seen = 0;
    for (const auto& [tenths, n] : m_tenths) {
        seen += n;
        if (seen > middle)
            return double(tenths) / 10.0;
    }
    return 0;
}

QString DeviceResult::reason() const {
    // Has to come first: a board that ended OK after a retry still carries a firstFailure.
    if (last.ok())
        return {};
    return firstFailure.value_or(last.reason);
}

void DeviceResult::add(AttemptRecord attempt) {
    // Taken from the line, not assumed to be 1, so a record that begins at a retry does not pass
    // for a first-pass board.
    if (attempts == 0)
        firstAttempt = attempt.attempt;
    ++attempts;
    totalS += attempt.durationS;
    // The optional tells "no failure yet" from a failure with an empty reason, which a later
    // reason must not replace.
    if (!attempt.ok() && !firstFailure)
        firstFailure = attempt.reason;
    if (history.size() < kMaxListedAttempts)
        history.append(AttemptSummary{attempt.attempt, attempt.ok(), listed(attempt.reason)});
    // Path and hash change together, so a new path is never paired with an older file's hash.
    if (!attempt.firmwarePath.isEmpty() || !attempt.firmwareSha256.isEmpty()) {
        firmwarePath = attempt.firmwarePath;
        firmwareSha256 = attempt.firmwareSha256;
    }
    if (!attempt.bankPath.isEmpty() || !attempt.bankSha256.isEmpty()) {
        bankPath = attempt.bankPath;
        bankSha256 = attempt.bankSha256;
    }
    // Must stay last: the move empties `attempt`, which every step above reads.
    last = std::move(attempt);
}

QString reasonGroup(const QString& reason) {
    // "no answer; port closed" gives "no answer". Text that starts with "; " leaves nothing and
    // falls into "(no reason given)".
    const qsizetype end = reason.indexOf(QLatin1String("; "));
    const QString group = (end >= 0 ? reason.left(end) : reason).trimmed();
    return group.isEmpty() ? QStringLiteral("(no reason given)") : group;
}

QString fileKey(const QString& path, const QString& sha256) {
    if (path.isEmpty() && sha256.isEmpty())
        return QStringLiteral("(none)");
    const QString name = QFileInfo(path).fileName();
    // The hash keeps two builds of one file name in separate rows. The folder is dropped, so the
    // same file used from two places shares a row.
    const QString hash = sha256.isEmpty() ? QStringLiteral("(unread)") : sha256.left(12);
    return name.isEmpty() ? hash : name + QLatin1Char(' ') + hash;
}

std::optional<AttemptRecord> parseRecordLine(const QByteArray& line, QString& why) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError) {
        why = QStringLiteral("no JSON (%1 at character %2)").arg(error.errorString()).arg(error.offset);
        return std::nullopt;
    }
    if (!doc.isObject()) {
        why = QStringLiteral("no JSON object");
        return std::nullopt;
    }
    const QJsonObject o = doc.object();
    AttemptRecord r;
    r.result = o.value(QLatin1String("result")).toString();
    r.port = o.value(QLatin1String("port")).toString();
    // Only these two fields are required. toString() gives an empty string for a missing or
    // mistyped field, so the others may be absent.
    if ((r.result != QLatin1String("OK") && r.result != QLatin1String("failed")) || r.port.isEmpty()) {
        why = QStringLiteral("no station record (no result or port)");
        return std::nullopt;
    }
    const auto text = [&o](const char* key) { return o.value(QLatin1String(key)).toString(); };
    r.time = text("time");
    r.started = text("started");
    r.slot = text("slot");
    r.byId = text("by_id");
    r.adapterSerial = text("adapter_serial");
    r.batch = text("batch");
    r.operatorName = text("operator");
    r.reason = text("reason");
    // Missing, fractional, zero and negative numbers all become 1, which takeLine() treats as the
    // start of a device.
    r.attempt = std::max(1, o.value(QLatin1String("attempt")).toInt(1));
    r.durationS = o.value(QLatin1String("duration_s")).toDouble(0);
    for (const QJsonValue& v : o.value(QLatin1String("files")).toArray()) {
        const QJsonObject f = v.toObject();
        const QString stage = f.value(QLatin1String("stage")).toString();
        if (stage == QLatin1String("FIRMWARE")) {
            r.firmwarePath = f.value(QLatin1String("path")).toString();
            r.firmwareSha256 = f.value(QLatin1String("sha256")).toString();
        } else if (stage == QLatin1String("PROJECT")) {
            r.bankPath = f.value(QLatin1String("path")).toString();
            r.bankSha256 = f.value(QLatin1String("sha256")).toString();
        }
    }
    return r;
}

bool ShiftReport::read(const QString& path, QString& error) {
    // A FIFO or a device would hold the report up for ever, or feed it without end.
    QFile file;
    try {
        project::openRegularFile(file, path);
    } catch (const FileError& e) {
        error = e.text();
        return false;
    }
    // One buffer for every line; a line longer than it is damaged and skipped to its end.
    QByteArray buffer(kMaxLineBytes + 2, Qt::Uninitialized);
    qint64 number = 0;
    while (!file.atEnd()) {
        const qint64 got = file.readLine(buffer.data(), buffer.size());
        // Lines before the failure are already in the figures and stay there.
        if (got < 0) {
            error = QStringLiteral("%1: %2").arg(path, file.errorString());
            return false;
        }
        ++number;
        // readLine() fills at most one byte less than the buffer, here kMaxLineBytes + 1. A line
        // of exactly the limit still fits with its newline; a full read without one means the line
        // is longer.
        if (got > kMaxLineBytes && buffer[got - 1] != '\n') {
            qint64 more = 0;
            do {
                more = file.readLine(buffer.data(), buffer.size());
            } while (more > 0 && buffer[more - 1] != '\n');
            // Line numbers start at 1, so a negative one can carry the "too long" mark without
            // losing the position.
            takeLine(QByteArray(), path, -number); // too long
            continue;
        }
        // No copy is made and the next readLine() overwrites these bytes, so takeLine() must not
        // keep the array itself.
        takeLine(QByteArray::fromRawData(buffer.constData(), got), path, number);
    }
    return true;
}

void ShiftReport::takeLine(const QByteArray& given, const QString& file, qint64 number) {
    ++lines;
    QString why;
    std::optional<AttemptRecord> record;
    if (number < 0) {
        number = -number;
        why = QStringLiteral("longer than %1 bytes").arg(kMaxLineBytes);
    } else {
        const QByteArray line = given.trimmed();
        if (line.isEmpty()) {
            --lines; // an empty line is no record and no damage
            return;
        }
        record = parseRecordLine(line, why);
    }
    if (!record) {
        ++damaged;
        if (damagedNamed.size() < kNamedDamaged)
            damagedNamed.append(QStringLiteral("%1:%2: %3").arg(file).arg(number).arg(why));
        return;
    }
    // The unit separator keeps slot "1" with port "2x" apart from slot "12" with port "x".
    const QString key = record->slot + QLatin1Char('\x1f') + record->port;
    auto open = m_open.find(key);
    // Only the next number after a failure continues a board. Failed attempts 1 and 2 followed by
    // another 1 mean a new board in that slot; a jump from 1 to 3 also starts a new device.
    if (open != m_open.end() && record->attempt == open->last.attempt + 1 && !open->last.ok()) {
        open->add(std::move(*record));
    } else {
        // insert() below would overwrite the old device, and it would never be counted.
        if (open != m_open.end())
            close(key);
        // Makes room by judging the first device in key order, not the oldest. A later retry of it
        // then counts as a device of its own.
        if (m_open.size() >= kMaxOpenDevices)
            close(m_open.firstKey());
        DeviceResult device;
        device.add(std::move(*record));
        open = m_open.insert(key, std::move(device));
    }
    // Nothing follows an attempt that ended OK.
    if (open->last.ok())
        close(key);
}

void ShiftReport::close(const QString& key) {
    const auto it = m_open.find(key);
    if (it == m_open.end())
        return;
    const DeviceResult device = std::move(*it);
    // `key` may refer to the key inside this very entry, as when firstKey() is passed in, so it
    // must not be used after the erase.
    m_open.erase(it);
    count(device);
}

void ShiftReport::finish() {
    // An attempt that ended OK closes its device at once, so what remains here are failures,
    // judged in key order. A second call does nothing.
    while (!m_open.isEmpty())
        close(m_open.firstKey());
}

void ShiftReport::count(const DeviceResult& device) {
    // Slot, hour, batch and operator come from the last attempt; the files come from the device,
    // which remembers them across retries.
    const AttemptRecord& r = device.last;
    addDevice(total, device);
    if (!r.ok()) {
        addTo(failureReasons, reasonGroup(device.reason()), [](qint64& n) { ++n; });
        // Only the list stops at kMaxRows; the counts go on.
        if (failedDevices.size() < kMaxRows) {
            // The page lists each attempt's reason from the history: no whole texts kept.
            DeviceResult kept = device;
            kept.last.reason = listed(kept.last.reason);
            if (kept.firstFailure)
                kept.firstFailure = listed(*kept.firstFailure);
            failedDevices.append(std::move(kept));
        }
    }
    const auto add = [&device](Tally& t) { addDevice(t, device); };
    addTo(bySlot, r.slot.isEmpty() ? r.port : r.slot, add);
    // A board given firmware but no bank gets a key like "a.sim 1a2b3c4d5e6f | (none)".
    addTo(byFiles,
          fileKey(device.firmwarePath, device.firmwareSha256) + QStringLiteral(" | ") +
              fileKey(device.bankPath, device.bankSha256),
          add);
    // "2026-12-15T07:41:03.120Z": the hour is the text up to its first colon.
    const QString hour =
        r.time.size() >= 13 && r.time[10] == QLatin1Char('T') ? r.time.left(13) : QStringLiteral("(no time)");
    addTo(byHour, hour, add);
    // Devices without a batch are left out, so this table may add up to less than total.devices.
    // The same holds for operators.
    if (!r.batch.isEmpty())
        addTo(batches, r.batch, [](qint64& n) { ++n; });
    if (!r.operatorName.isEmpty())
        addTo(operators, r.operatorName, [](qint64& n) { ++n; });
    if (!r.time.isEmpty()) {
        // Compared as text, which is time order as long as all times share one fixed-width format
        // and zone.
        if (firstTime.isEmpty() || r.time < firstTime)
            firstTime = r.time;
        if (lastTime.isEmpty() || r.time > lastTime)
            lastTime = r.time;
    }
    if (onDevice)
        onDevice(device);
}

} // namespace station
