#include "configurator/project/FileSet.h"

#include "configurator/project/AtomicFile.h"
#include "configurator/project/FileError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace project {

namespace {

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

[[noreturn]] void cannotWrite(const QString& path, int error) {
    throw FileError(
        QStringLiteral("Cannot write \"%1\": %2").arg(QDir::toNativeSeparators(path), systemReason(error)));
}

bool existsAsEntry(const QString& path) {
    struct stat st {};
    return ::lstat(native(path).constData(), &st) == 0;
}

void syncFolder(const QString& path) {
    const int fd = ::open(native(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd); // a folder that cannot be flushed is no reason to undo what is in place
    ::close(fd);
}

// A new folder with a name no one else uses, made by us (so nothing in it is anyone else's).
QString makeFreshFolder(const QString& parent, const QString& stem) {
    for (int attempt = 0;; ++attempt) {
        const QString path = QDir(parent).filePath(
            stem +
            QString::number(QRandomGenerator::global()->generate() & 0xFFFFFF, 16).rightJustified(6, '0'));
        if (::mkdir(native(path).constData(), 0777) == 0)
            return path;
        if (errno != EEXIST || attempt == 100)
            cannotWrite(path, errno);
    }
}

// Writes a file that must not exist yet, whole, and flushes it to the disk. Errors name
// `target`, the file it is to become, whose permissions it takes when that is a file.
void writeNewFile(const QString& path, const QByteArray& bytes, const QString& target) {
    const int fd =
        ::open(native(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        cannotWrite(target, errno);
    auto fail = [&](int error) {
        ::close(fd);
        ::unlink(native(path).constData());
        cannotWrite(target, error);
    };
    struct stat old {};
    if (::stat(native(target).constData(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(fd, old.st_mode & 07777);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::write(fd, bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        done += n;
    }
    if (::fsync(fd) != 0)
        fail(errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(native(path).constData());
        cannotWrite(target, error);
    }
}

void writeAllInto(const QString& folder, const QString& dir, const std::vector<NamedFile>& files) {
    for (const NamedFile& file : files)
        writeNewFile(QDir(folder).filePath(file.name), file.bytes, QDir(dir).filePath(file.name));
    syncFolder(folder);
}

// `dir` does not exist: it is made complete beside its place, then renamed there.
void placeNewFolder(const QString& dir, const std::vector<NamedFile>& files, const QStringList& subfolders) {
    const QFileInfo info(dir);
    const QString parent = info.absolutePath();
    if (!QDir().mkpath(parent))
        throw FileError(
            QStringLiteral("Cannot create the folder \"%1\".").arg(QDir::toNativeSeparators(parent)));
    const QString staging =
        makeFreshFolder(parent, QLatin1Char('.') + info.fileName() + QStringLiteral(".new-"));
    try {
        for (const QString& sub : subfolders) {
            const QString path = QDir(staging).filePath(sub);
            if (::mkdir(native(path).constData(), 0777) != 0)
                cannotWrite(path, errno);
        }
        writeAllInto(staging, dir, files);
        // Never over something that appeared meanwhile, not even an empty folder.
        if (::renameat2(AT_FDCWD, native(staging).constData(), AT_FDCWD, native(dir).constData(),
                        RENAME_NOREPLACE) != 0) {
            if (errno != EINVAL && errno != ENOSYS)
                cannotWrite(dir, errno);
            // A file system that cannot promise that: a plain rename, which still never replaces a file.
            if (::rename(native(staging).constData(), native(dir).constData()) != 0)
                cannotWrite(dir, errno);
        }
    } catch (...) {
        QDir(staging).removeRecursively();
        throw;
    }
    syncFolder(parent);
}

// `dir` exists: the new files are written in a folder inside it, then renamed over the old
// ones, which are kept (linked, or moved aside) until every rename has succeeded.
void replaceInFolder(const QString& dir, const std::vector<NamedFile>& files, const QStringList& removed,
                     const QStringList& subfolders) {
    const QDir target(dir);
    const QString staging = makeFreshFolder(dir, QStringLiteral(".replacing-"));
    const QDir stage(staging);
    const QString kept = stage.filePath(QStringLiteral("kept"));

    enum class Step { FolderMade, MovedAside, PutInPlace };
    struct Done {
        Step step;
        QString name;
        bool oldKept = false;
    };
    std::vector<Done> done;
    auto undo = [&] {
        for (auto it = done.rbegin(); it != done.rend(); ++it) {
            const QByteArray at = native(target.filePath(it->name));
            const QByteArray keptAt = native(QDir(kept).filePath(it->name));
            switch (it->step) {
            case Step::FolderMade:
                ::rmdir(at.constData());
                break;
            case Step::MovedAside:
                ::rename(keptAt.constData(), at.constData());
                break;
            case Step::PutInPlace:
                if (it->oldKept)
                    ::rename(keptAt.constData(), at.constData());
                else
                    ::unlink(at.constData());
                break;
            }
        }
    };
    auto moveAside = [&](const QString& name) {
        if (::rename(native(target.filePath(name)).constData(),
                     native(QDir(kept).filePath(name)).constData()) != 0)
            cannotWrite(target.filePath(name), errno);
        done.push_back({Step::MovedAside, name});
    };

    try {
        writeAllInto(staging, dir, files);
        if (::mkdir(native(kept).constData(), 0700) != 0)
            cannotWrite(kept, errno);
        try {
            for (const QString& sub : subfolders) {
                const QString path = target.filePath(sub);
                if (QFileInfo(path).isDir())
                    continue;
                if (::mkdir(native(path).constData(), 0777) != 0)
                    cannotWrite(path, errno);
                done.push_back({Step::FolderMade, sub});
            }
            for (const QString& name : removed) {
                if (existsAsEntry(target.filePath(name)))
                    moveAside(name);
            }
            for (const NamedFile& file : files) {
                const QString path = target.filePath(file.name);
                bool oldKept = false;
                bool movedAside = false;
                if (existsAsEntry(path)) {
                    // A second name for the old file keeps it whole and in place until the new one
                    // replaces it; where the file system has no such names, it is moved aside first.
                    if (::link(native(path).constData(),
                               native(QDir(kept).filePath(file.name)).constData()) != 0) {
                        moveAside(file.name);
                        movedAside = true;
                    }
                    oldKept = true;
                }
                if (::rename(native(stage.filePath(file.name)).constData(), native(path).constData()) != 0)
                    cannotWrite(path, errno);
                if (movedAside)
                    done.pop_back(); // undone by putting the kept file back in place
                done.push_back({Step::PutInPlace, file.name, oldKept});
            }
        } catch (...) {
            undo();
            throw;
        }
    } catch (...) {
        QDir(staging).removeRecursively();
        throw;
    }
    syncFolder(dir);
    QDir(staging).removeRecursively();
}

} // namespace

void replaceFileSet(const QString& folder, const std::vector<NamedFile>& files, const QStringList& removed,
                    const QStringList& subfolders) {
    // "plant/" names the folder "plant", whose parent is where a new one is made.
    const QString dir = QDir::cleanPath(folder);
    const QFileInfo info(dir);
    if (info.exists() && !info.isDir())
        throw FileError(QStringLiteral("Cannot write into \"%1\": it is not a folder.")
                            .arg(QDir::toNativeSeparators(dir)));
    if (!info.exists() && !existsAsEntry(dir)) {
        placeNewFolder(dir, files, subfolders);
        return;
    }
    // Nothing is written while one name is refused.
    for (const NamedFile& file : files)
        refuseLinkOrOddFile(QDir(dir).filePath(file.name));
    for (const QString& name : removed)
        refuseLinkOrOddFile(QDir(dir).filePath(name));
    replaceInFolder(dir, files, removed, subfolders);
}

} // namespace project
