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
// users put there) is carried over. A bin folder that is a symbolic link is swapped
// where the link leads, so the link stays as the user made it. Where no swap in one
// step is possible (no new folder can be made beside the bin folder, the file system
// cannot swap folders, something that is not ours stands at the swap folder's name)
// the compile is refused and no bank file is touched: renaming the files one by one
// would leave files of two compiles behind when the program is killed half-way.
// A compile killed before the swap leaves the swap folder behind; the next compile
// takes what belongs to the bin folder back and removes the rest.

namespace compiler {

namespace {

constexpr int kLockWaitMs = 10000;
// Inside the bin folder: the swap folder of earlier versions, which renamed one by one;
// one left over by a killed compile is still cleared away.
const char* const kInsideSwap = ".bank-files.swap";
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

// Writes `path`; a failure names `shown`, the file's place in the bin folder (the
// hidden swap folder means nothing to the user).
void writeWhole(const QString& path, const QString& shown, const QByteArray& bytes, mode_t mode) {
    const Fd fd(::open(encoded(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (!fd.valid())
        cannotWrite(shown, systemError(errno));
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::write(fd.get(), bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            cannotWrite(shown, systemError(n < 0 ? errno : ENOSPC));
        done += n;
    }
    if (::fsync(fd.get()) != 0)
        cannotWrite(shown, systemError(errno));
}

// Carries a file of the bin folder into the new one: a second name for the same file
// (a symbolic link stays a link); a copy where the file system refuses that.
bool carryOver(const QString& from, const QString& to) {
    if (::linkat(AT_FDCWD, encoded(from).constData(), AT_FDCWD, encoded(to).constData(), 0) == 0)
        return true;
    return QFile::copy(from, to);
}

bool exchangeRefused(int error) {
    return error == EINVAL || error == ENOSYS || error == EXDEV || error == ENOTSUP;
}

} // namespace

void ConfigurationCompiler::saveBankFiles(const QString& binDir) const {
    if (!m_compiled)
        throw std::logic_error("bank files saved without a successful compile");
    QStringList names;
    for (std::size_t i = 0; i < kBankImageCount; ++i)
        names.append(QString::fromLatin1(bankFileName(static_cast<BankImage>(i))));

    const QFileInfo binInfo(binDir);
    const QString shownBin = binInfo.absoluteFilePath();
    const QString first = shownBin + QLatin1Char('/') + names.first();
    struct stat binStat {};
    if (::stat(encoded(shownBin).constData(), &binStat) != 0 || !S_ISDIR(binStat.st_mode))
        cannotWrite(first, QStringLiteral("the folder \"%1\" does not exist.").arg(native(shownBin)));
    // A read-only bin folder is the user's word that its files stay as they are.
    if ((binStat.st_mode & S_IWUSR) == 0 || ::access(encoded(shownBin).constData(), W_OK | X_OK) != 0)
        cannotWrite(first, QStringLiteral("the folder \"%1\" is read-only.").arg(native(shownBin)));

    // A bin folder that is a symbolic link: the folder it leads to is swapped, beside itself.
    struct stat binLink {};
    QString bin = shownBin;
    if (lstatOf(shownBin, binLink) && S_ISLNK(binLink.st_mode)) {
        bin = QFileInfo(shownBin).canonicalFilePath();
        if (bin.isEmpty())
            cannotWrite(first, QStringLiteral("the folder \"%1\" does not exist.").arg(native(shownBin)));
    }
    const QString parent = QFileInfo(bin).absolutePath();
    const Fd lock = lockParent(parent, first);

    const QString beside =
        parent + QStringLiteral("/.") + QFileInfo(bin).fileName() + QStringLiteral(".swap");
    const QString inside = bin + QLatin1Char('/') + QLatin1String(kInsideSwap);
    auto refuse = [&](const QString& why) {
        cannotWrite(first, why + QStringLiteral(" The bank files can only be replaced all at once; none was "
                                                "changed."));
    };
    // Only a folder can be a swap folder left by a compile: anything else there is
    // someone else's, and it is neither removed nor worked around.
    struct stat leftover {};
    if (lstatOf(beside, leftover)) {
        if (!S_ISDIR(leftover.st_mode))
            refuse(QStringLiteral("\"%1\" is in the way: it is no folder left by a compile. Remove it.")
                       .arg(native(beside)));
        drainSwapFolder(beside, bin);
        if (lstatOf(beside, leftover))
            refuse(QStringLiteral("the folder \"%1\" left by an earlier compile cannot be cleared (it holds: "
                                  "%2). Remove it.")
                       .arg(native(beside), entriesOf(beside).join(QStringLiteral(", "))));
    }
    drainSwapFolder(inside, bin);

    // An old bank file is replaced whatever the case of its name (the updaters look it up
    // without regard to case); something else than a file under such a name is left alone.
    QStringList carried;
    for (const QString& name : entriesOf(bin)) {
        if (name == QLatin1String(kInsideSwap))
            continue;
        struct stat st {};
        if (!lstatOf(bin + QLatin1Char('/') + name, st))
            continue;
        if (!isBankFileName(name)) {
            carried.append(name);
        } else if (!S_ISREG(st.st_mode)) {
            cannotWrite(shownBin + QLatin1Char('/') + name,
                        QStringLiteral("something else than a file has that name."));
        }
    }

    const mode_t folderMode = binStat.st_mode & 07777;
    if (::mkdir(encoded(beside).constData(), folderMode | S_IRWXU) != 0)
        refuse(QStringLiteral("no folder can be made beside it in \"%1\" (%2).")
                   .arg(native(parent), systemError(errno)));
    const QString swap = beside;
    try {
        for (std::size_t i = 0; i < kBankImageCount; ++i) {
            const QString& name = names[static_cast<qsizetype>(i)];
            writeWhole(swap + QLatin1Char('/') + name, shownBin + QLatin1Char('/') + name,
                       m_images[i].bytes(), 0666);
        }
        for (const QString& name : carried) {
            struct stat st {};
            const QString from = bin + QLatin1Char('/') + name;
            if (lstatOf(from, st) && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) &&
                !carryOver(from, swap + QLatin1Char('/') + name))
                cannotWrite(first, QStringLiteral("\"%1\" cannot be carried over.").arg(native(from)));
        }
        ::chmod(encoded(swap).constData(), folderMode);
        syncPath(swap);
        if (::syscall(SYS_renameat2, AT_FDCWD, encoded(bin).constData(), AT_FDCWD, encoded(swap).constData(),
                      RENAME_EXCHANGE) != 0) {
            const int error = errno;
            if (exchangeRefused(error))
                refuse(QStringLiteral("the file system of \"%1\" cannot swap two folders in one step (%2).")
                           .arg(native(parent), systemError(error)));
            cannotWrite(first, systemError(error));
        }
        syncPath(parent);
    } catch (...) {
        drainSwapFolder(swap, bin);
        throw;
    }
    // After the swap this is the old folder: what was put there meanwhile goes back.
    drainSwapFolder(swap, bin);
}

} // namespace compiler
