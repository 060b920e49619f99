#pragma once

#include <QByteArray>
#include <QString>

namespace project {

// Replaces `path` with `bytes` through a temporary file in the same folder and a
// rename, so readers see the old file or the new one, never half of it.
// Throws FileError naming the file when anything fails.
void writeFileAtomically(const QString& path, const QByteArray& bytes);

} // namespace project
