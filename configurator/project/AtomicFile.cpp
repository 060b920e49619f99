/*
 * Writes a whole byte array to a path through QSaveFile, after refuseLinkOrOddFile has looked at
 * what stands there. The check has to come first, because QSaveFile resolves a symbolic link and
 * would replace the file it leads to.
 */
#include "configurator/project/AtomicFile.h"

#include "configurator/project/FileError.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <sys/stat.h>
#include <unistd.h>

namespace project {

void refuseLinkOrOddFile(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    // lstat describes the link itself, so a dangling link is caught too. When the call fails, as
    // for a path that does not exist, nothing is refused here.
    if (::lstat(native.constData(), &st) != 0 || S_ISREG(st.st_mode))
        return;
    const QString shown = QDir::toNativeSeparators(path);
    if (S_ISLNK(st.st_mode)) {
        QByteArray target(4096, '\0');
        const ssize_t n =
            ::readlink(native.constData(), target.data(), static_cast<std::size_t>(target.size()));
        // readlink returns a length and adds no terminating zero; -1 for failure becomes an empty
        // target in the message.
        target.truncate(n < 0 ? 0 : n);
        throw FileError(
            QStringLiteral("Cannot write \"%1\": it is a symbolic link (to \"%2\"), and the program "
                           "writes no file through a link it did not make. Remove the link or put a "
                           "file in its place, then save again.")
                .arg(shown, QFile::decodeName(target)));
    }
    throw FileError(
        QStringLiteral("Cannot write \"%1\": %2 stands there, not a file.")
            .arg(shown, S_ISDIR(st.st_mode) ? QStringLiteral("a folder") : QStringLiteral("something else")));
}

void writeFileAtomically(const QString& path, const QByteArray& bytes) {
    refuseLinkOrOddFile(path);
    QSaveFile file(path);
    // Throws, so the first failing step ends the function.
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
