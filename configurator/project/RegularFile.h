#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QFile;

namespace project {

// Reads a whole regular file of at most `limit` bytes. Returns nullopt when nothing is
// at `path`; throws FileError naming the file when something else than a regular file
// is there (a folder, a FIFO, a device, a dangling link, ...), when it is larger than
// `limit` or cannot be read. Never opens anything but a regular file and never takes
// more than `limit` bytes into memory, however large the file claims or grows to be.
// `what` names the kind of file in the size error ("a language file").
std::optional<QByteArray> readRegularFile(const QString& path, qint64 limit, const QString& what);

// Opens `file` for reading on the regular file at `path`, for a reader that takes it
// piece by piece. Throws FileError naming the file when nothing or something else than a
// regular file is there, or when it cannot be opened; never opens anything else and
// never waits on it.
void openRegularFile(QFile& file, const QString& path);

} // namespace project
