/*
 * Reads the bench's slot file and tells which slot a serial port belongs to. readSlotFile() opens
 * and bounds the file, and parseSlots() turns its lines into slots, stopping at the first bad one.
 * SlotMap then follows the links under its device folder anew on each call, so its answers change
 * as devices are plugged in and out. Ports and slots are compared by canonical path, because one
 * device can go by several names.
 */
#include "tools/lumaro-station/Slots.h"

#include "tools/lumaro-station/StationOptions.h"

#include "configurator/project/FileError.h"
#include "configurator/project/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

namespace station {

namespace {
// A bench has a handful of connectors; a file far larger is no slot file.
constexpr qint64 kMaxSlotFileBytes = 1 << 20;
// The order counts: deviceAt() tries by-path first and takes the first link that leads somewhere.
constexpr const char* kLinkFolders[] = {"by-path", "by-id"};

// "NAME", "by-path/NAME" or "/dev/serial/by-id/NAME" to NAME; empty when it is none of these.
QString locationName(const QString& given) {
    QString name = given;
    for (const char* folder : kLinkFolders) {
        for (const QString& prefix : {QStringLiteral("/dev/serial/%1/").arg(QLatin1String(folder)),
                                      QStringLiteral("%1/").arg(QLatin1String(folder))}) {
            if (name.startsWith(prefix)) {
                name = name.mid(prefix.size());
                break;
            }
        }
    }
    // deviceAt() pastes the name into a path, so it must be a single entry of the link folder.
    // "/dev/ttyUSB0" matches no prefix, keeps its slashes and is refused.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") ||
        name == QLatin1String(".."))
        return {};
    return name;
}
} // namespace

std::optional<QList<Slot>> parseSlots(const QByteArray& text, const QString& name, QString& error) {
    QList<Slot> bench;
    QHash<QString, int> labels, locations; // -> line
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int lineNumber = static_cast<int>(i) + 1;
        auto refuse = [&](const QString& why) {
            error = QStringLiteral("%1:%2: %3").arg(name).arg(lineNumber).arg(why);
            return std::nullopt;
        };
        QString line = QString::fromUtf8(lines[i]);
        // Cuts at the first '#' even inside a word, so neither a label nor a location can contain
        // one.
        if (const qsizetype hash = line.indexOf(QLatin1Char('#')); hash >= 0)
            line.truncate(hash);
        // A carriage return is not among the blanks below and would otherwise stick to the
        // location.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
        const QStringList words = line.split(blanks, Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        if (words.size() != 2)
            return refuse(QStringLiteral("not 'LABEL LOCATION': %1").arg(line.trimmed()));
        const QString& label = words[0];
        if (const QString problem = recordTextProblem(label); !problem.isEmpty())
            return refuse(QStringLiteral("the label %1").arg(problem));
        const QString location = locationName(words[1]);
        if (location.isEmpty())
            return refuse(
                QStringLiteral("%1 is no name in /dev/serial/by-path or /dev/serial/by-id").arg(words[1]));
        // value() gives 0 for an unknown key and lines count from 1, so anything above 0 is an
        // earlier line.
        if (const int before = labels.value(label); before > 0)
            return refuse(QStringLiteral("the label %1 is given on line %2 already").arg(label).arg(before));
        // Checked on the reduced name, so "by-path/X" and plain "X" count as the same location.
        if (const int before = locations.value(location); before > 0)
            return refuse(
                QStringLiteral("the location %1 is given on line %2 already").arg(location).arg(before));
        labels.insert(label, lineNumber);
        locations.insert(location, lineNumber);
        bench.append(Slot{label, location, lineNumber});
    }
    // A file of nothing but comments and blank lines is an error, not an empty bench.
    if (bench.isEmpty()) {
        error = QStringLiteral("%1: no slot in it").arg(name);
        return std::nullopt;
    }
    return bench;
}

std::optional<QList<Slot>> readSlotFile(const QString& path, QString& error) {
    // Opened as a project file is: a FIFO or a device given by mistake is refused, not waited on.
    QFile file;
    try {
        project::openRegularFile(file, path);
    } catch (const FileError& e) {
        error = e.text();
        return std::nullopt;
    }
    // One byte beyond the limit is asked for so that a larger file shows: 1048576 bytes pass,
    // 1048577 are refused.
    const QByteArray text = file.read(kMaxSlotFileBytes + 1);
    if (text.size() > kMaxSlotFileBytes) {
        error = QStringLiteral("%1: too large for a slot file").arg(path);
        return std::nullopt;
    }
    return parseSlots(text, path, error);
}

QString SlotMap::deviceAt(const Slot& slot) const {
    for (const char* folder : kLinkFolders) {
        const QString link =
            QStringLiteral("%1/serial/%2/%3").arg(m_devDir, QLatin1String(folder), slot.location);
        // canonicalFilePath() is empty when the link or its target does not exist, which is how an
        // empty connector shows.
        if (const QString device = QFileInfo(link).canonicalFilePath(); !device.isEmpty())
            return device;
    }
    return {};
}

QString SlotMap::labelOf(const QString& port) const {
    const QString device = QFileInfo(port).canonicalFilePath();
    // Without this, a port that is gone would match the first slot with nothing plugged in, since
    // both paths are empty.
    if (device.isEmpty())
        return {};
    // If two slots lead to one device, one by its by-path name and one by its by-id name, the
    // first in file order gives the label.
    for (const Slot& slot : m_slots)
        if (deviceAt(slot) == device)
            return slot.label;
    return {};
}

} // namespace station
