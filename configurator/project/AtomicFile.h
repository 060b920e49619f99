#pragma once

#include <QByteArray>
#include <QString>

namespace project {

// Replaces `path` with `bytes` through a temporary file in the same folder and a
// rename, so readers see the old file or the new one, never half of it. A symbolic
// link at `path` (dangling or not) is never written through nor replaced, and
// neither is a folder, FIFO or device (see refuseLinkOrOddFile).
// Throws FileError naming the file when anything fails.
void writeFileAtomically(const QString& path, const QByteArray& bytes);

// Throws FileError naming `path` unless nothing or a regular file is there: the
// program makes no links, so a link there is someone else's and may lead anywhere.
void refuseLinkOrOddFile(const QString& path);

} // namespace project
