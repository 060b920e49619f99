#include "configurator/project/AtomicFile.h"

#include "configurator/project/FileError.h"

#include <QDir>
#include <QSaveFile>

namespace project {

void writeFileAtomically(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    auto fail = [&](const QString& why) {
        file.cancelWriting();
        throw FileError(QStringLiteral("Cannot write \"%1\": %2").arg(QDir::toNativeSeparators(path), why));
    };
    if (!file.open(QIODevice::WriteOnly))
        fail(file.errorString());
    if (file.write(bytes) != bytes.size())
        fail(file.errorString());
    if (!file.commit())
        fail(file.errorString());
}

} // namespace project
