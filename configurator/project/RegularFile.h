#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace project {

// Reads a whole regular file of at most `limit` bytes. Returns nullopt when nothing is
// at `path`; throws FileError naming the file when something else than a regular file
// is there (a folder, a FIFO, a device, a dangling link, ...), when it is larger than
// `limit` or cannot be read. Never opens anything but a regular file and never takes
// more than `limit` bytes into memory, however large the file claims or grows to be.
// `what` names the kind of file in the size error ("a language file").
std::optional<QByteArray> readRegularFile(const QString& path, qint64 limit, const QString& what);

} // namespace project
