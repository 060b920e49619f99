#include "configurator/compiler/ConfigurationCompiler.h"
#include "configurator/project/FileError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

// The six bank files are one set: the updaters must never find files of two compiles
// side by side. They are written into a fresh folder beside the bin folder, and the two
// folders are swapped in one step (renameat2 with RENAME_EXCHANGE); the old folder is
// then emptied and removed. Whatever else the bin folder holds (read-back files, files
// users put there) is carried over. Where the file system cannot swap folders, the files
// are renamed into place one by one, and a rename that fails puts back those already
// replaced. A compile killed half-way leaves the swap folder behind; the next compile
// takes what belongs to the bin folder back and removes the rest.

namespace compiler {

namespace {

constexpr int kLockWaitMs = 10000;
// Inside the swap folder of the one-by-one renames: the old files, to put them back.
const char* const kBackupFolder = ".old";

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}
QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}
QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

[[noreturn]] void cannotWrite(const QString& path, const QString& why) {
    throw FileError(QStringLiteral("Cannot write the bank file \"%1\": %2").arg(native(path), why));
}

// A file descriptor closed on every way out.
class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    Fd(Fd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }

private:
    int m_fd;
};

bool isBankFileName(const QString& name) {
    for (std::size_t i = 0; i < kBankImageCount; ++i) {
        if (name.compare(QLatin1String(bankFileName(static_cast<BankImage>(i))), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QStringList entriesOf(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

bool lstatOf(const QString& path, struct stat& st) {
    return ::lstat(encoded(path).constData(), &st) == 0;
}

bool syncPath(const QString& path) {
    const Fd fd(::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC));
    return fd.valid() && ::fsync(fd.get()) == 0;
}

void removeTree(const QString& path) {
    struct stat st {};
    if (!lstatOf(path, st))
        return;
    if (S_ISDIR(st.st_mode))
        QDir(path).removeRecursively();
    else
        ::unlink(encoded(path).constData());
}

// Empties a swap folder left by this or an earlier compile and removes it: an entry the
// bin folder lacks goes back there (it was carried over, or is the old folder's own),
// bank files and the copies carried over are deleted. What cannot be placed stays.
void drainSwapFolder(const QString& swap, const QString& bin) {
    struct stat self {};
    if (!lstatOf(swap, self) || !S_ISDIR(self.st_mode))
        return;
    for (const QString& name : entriesOf(swap)) {
        const QString from = swap + QLatin1Char('/') + name;
        const QString to = bin + QLatin1Char('/') + name;
        struct stat st {};
        if (!lstatOf(from, st))
            continue;
        if (name == QLatin1String(kBackupFolder) || isBankFileName(name)) {
            removeTree(from);
            continue;
        }
        struct stat there {};
        if (!lstatOf(to, there)) {
            ::rename(encoded(from).constData(), encoded(to).constData());
            continue;
        }
        if (!S_ISDIR(st.st_mode))
            ::unlink(encoded(from).constData());
    }
    ::rmdir(encoded(swap).constData());
}

// One compile at a time writes into a configuration's bin folder: a lock on the folder
// that holds it, given up after a bounded wait.
Fd lockParent(const QString& parent, const QString& firstFile) {
    Fd fd(::open(encoded(parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid())
        cannotWrite(firstFile, systemError(errno));
    for (int waited = 0; ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0; waited += 50) {
        if (errno != EWOULDBLOCK && errno != EINTR)
            break; // a file system without locks: go on without
        if (waited >= kLockWaitMs)
            cannotWrite(firstFile, QStringLiteral("another compile is writing the bank files."));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return fd;
}

void writeWhole(const QString& path, const QByteArray& bytes, mode_t mode) {
    const Fd fd(::open(encoded(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (!fd.valid())
        cannotWrite(path, systemError(errno));
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::write(fd.get(), bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            cannotWrite(path, systemError(n < 0 ? errno : ENOSPC));
        done += n;
    }
    if (::fsync(fd.get()) != 0)
        cannotWrite(path, systemError(errno));
}

// Carries a file of the bin folder into the new one: a second name for the same file
// (a symbolic link stays a link); a copy where the file system refuses that.
bool carryOver(const QString& from, const QString& to) {
    if (::linkat(AT_FDCWD, encoded(from).constData(), AT_FDCWD, encoded(to).constData(), 0) == 0)
        return true;
    return QFile::copy(from, to);
}

// The one-by-one renames from `staged` into `bin`; on a failure the files already
// replaced get their old content back.
void renameOneByOne(const QString& staged, const QString& bin, const QStringList& names) {
    const QString backup = staged + QLatin1Char('/') + QLatin1String(kBackupFolder);
    if (::mkdir(encoded(backup).constData(), 0700) != 0 && errno != EEXIST)
        cannotWrite(bin + QLatin1Char('/') + names.first(), systemError(errno));
    QList<bool> hadOld;
    for (const QString& name : names) {
        const QString target = bin + QLatin1Char('/') + name;
        struct stat st {};
        const bool exists = lstatOf(target, st);
        if (exists &&
            ::link(encoded(target).constData(), encoded(backup + QLatin1Char('/') + name).constData()) != 0)
            cannotWrite(target,
                        QStringLiteral("the old file cannot be kept aside: %1").arg(systemError(errno)));
        hadOld.append(exists);
    }
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString target = bin + QLatin1Char('/') + names[i];
        if (::rename(encoded(staged + QLatin1Char('/') + names[i]).constData(),
                     encoded(target).constData()) == 0)
            continue;
        const int error = errno;
        for (qsizetype j = 0; j < i; ++j) {
            const QByteArray done = encoded(bin + QLatin1Char('/') + names[j]);
            if (hadOld[j])
                ::rename(encoded(backup + QLatin1Char('/') + names[j]).constData(), done.constData());
            else
                ::unlink(done.constData());
        }
        cannotWrite(target, systemError(error));
    }
    syncPath(bin);
}

bool exchangeRefused(int error) {
    return error == EINVAL || error == ENOSYS || error == EXDEV || error == ENOTSUP;
}

} // namespace

void ConfigurationCompiler::Save_Bank_Files(const QString& binDir) const {
    if (!m_compiled)
        throw std::logic_error("bank files saved without a successful compile");
    QStringList names;
    for (std::size_t i = 0; i < kBankImageCount; ++i)
        names.append(QString::fromLatin1(bankFileName(static_cast<BankImage>(i))));

    const QFileInfo binInfo(binDir);
    const QString bin = binInfo.absoluteFilePath();
    const QString first = bin + QLatin1Char('/') + names.first();
    struct stat binStat {};
    if (::stat(encoded(bin).constData(), &binStat) != 0 || !S_ISDIR(binStat.st_mode))
        cannotWrite(first, QStringLiteral("the folder \"%1\" does not exist.").arg(native(bin)));
    const QString parent = binInfo.absolutePath();
    const Fd lock = lockParent(parent, first);

    // The swap folder sits beside the bin folder; when the bin folder is a symbolic link
    // or its parent takes no new folder, inside it (and then the files are renamed one by one).
    struct stat binLink {};
    const bool binIsLink = lstatOf(bin, binLink) && S_ISLNK(binLink.st_mode);
    const QString beside = parent + QStringLiteral("/.") + binInfo.fileName() + QStringLiteral(".swap");
    const QString inside = bin + QStringLiteral("/.bank-files.swap");
    drainSwapFolder(beside, bin);
    drainSwapFolder(inside, bin);

    // An old bank file is replaced whatever the case of its name (the updaters look it up
    // without regard to case); something else than a file under such a name is left alone.
    QStringList carried;
    QStringList oldCaseVariants;
    for (const QString& name : entriesOf(bin)) {
        if (name == QStringLiteral(".bank-files.swap"))
            continue;
        struct stat st {};
        if (!lstatOf(bin + QLatin1Char('/') + name, st))
            continue;
        if (!isBankFileName(name)) {
            carried.append(name);
        } else if (!S_ISREG(st.st_mode)) {
            cannotWrite(bin + QLatin1Char('/') + name,
                        QStringLiteral("something else than a file has that name."));
        } else if (!names.contains(name)) {
            oldCaseVariants.append(name);
        }
    }

    const mode_t folderMode = binStat.st_mode & 07777;
    bool swapBeside = !binIsLink && ::mkdir(encoded(beside).constData(), folderMode | S_IRWXU) == 0;
    const QString swap = swapBeside ? beside : inside;
    if (!swapBeside && ::mkdir(encoded(swap).constData(), 0700) != 0)
        cannotWrite(first, systemError(errno));
    ::chmod(encoded(swap).constData(), swapBeside ? folderMode : 0700);
    try {
        for (std::size_t i = 0; i < kBankImageCount; ++i)
            writeWhole(swap + QLatin1Char('/') + names[static_cast<qsizetype>(i)], m_images[i].bytes(), 0666);
        if (swapBeside) {
            for (const QString& name : carried) {
                struct stat st {};
                const QString from = bin + QLatin1Char('/') + name;
                if (lstatOf(from, st) && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) &&
                    !carryOver(from, swap + QLatin1Char('/') + name))
                    cannotWrite(first, QStringLiteral("\"%1\" cannot be carried over.").arg(native(from)));
            }
        }
        syncPath(swap);
        bool swapped = false;
        if (swapBeside) {
            if (::syscall(SYS_renameat2, AT_FDCWD, encoded(bin).constData(), AT_FDCWD,
                          encoded(swap).constData(), RENAME_EXCHANGE) == 0)
                swapped = true;
            else if (!exchangeRefused(errno))
                cannotWrite(first, systemError(errno));
        }
        if (swapped) {
            syncPath(parent);
        } else {
            renameOneByOne(swap, bin, names);
            for (const QString& old : oldCaseVariants) {
                if (::unlink(encoded(bin + QLatin1Char('/') + old).constData()) != 0 && errno != ENOENT)
                    cannotWrite(bin + QLatin1Char('/') + old,
                                QStringLiteral("the old file cannot be removed."));
            }
        }
    } catch (...) {
        drainSwapFolder(swap, bin);
        throw;
    }
    // After a swap this is the old folder: what was put there meanwhile goes back.
    drainSwapFolder(swap, bin);
}

} // namespace compiler
