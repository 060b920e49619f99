#pragma once

// The firmware or bank file as the updater writes it: opened once, read whole into
// memory, and from then on only those bytes are written, compared with the device's
// copy and reported. A file changed or swapped after that moment changes nothing.

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace updater {

struct UpdateFile {
    enum class Problem {
        None,
        Missing,    // no such file
        NotRegular, // a folder, a FIFO, a device: nothing the updater writes into a device
        TooLarge,   // more bytes than `limit`
        Unreadable, // could not be opened or read
    };
    Problem problem = Problem::None;
    QByteArray bytes;
    std::uint64_t size = 0; // of the file on disk, also when it is too large
    QString error;          // the system's words for an unreadable file
};

// Opens `path` without blocking (a FIFO must not hang the updater), takes it only when it
// is a regular file of at most `limit` bytes, and reads it whole.
UpdateFile loadUpdateFile(const QString& path, std::uint64_t limit);

} // namespace updater
