#pragma once

#include <QString>

namespace project {

// What stands at a path, judged without opening it (a FIFO or a device must never
// be opened just to read a project file from it).
enum class FileKind {
    Missing, // nothing there (a path through something that is not a folder included)
    Regular, // a regular file, reached directly or through symbolic links
    Directory,
    Fifo,
    Socket,
    Device,       // character or block device
    LinkLoop,     // symbolic links that lead back to themselves
    DanglingLink, // a symbolic link to nothing
    Unreachable,  // the path cannot be looked at (no permission on a folder, name too long, ...)
};

FileKind fileKind(const QString& path);

// "is a folder", "is a FIFO (named pipe)", ...: completes a sentence that starts with the file's name.
QString describeFileKind(FileKind kind);

} // namespace project
