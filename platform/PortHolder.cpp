/*
 * Finds which process has a given character device open. findPortHolder takes the device number
 * behind the path, walks the processes in /proc and compares the descriptors of each with it;
 * programName then turns the matching process id into a readable name. The answer is a snapshot:
 * the holder may have closed the port or ended by the time it is used.
 */
#include "platform/PortHolder.h"

#include <QFile>

#include <cstdlib>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool PortHolder::isModemManager() const {
    return program.compare(QLatin1String("ModemManager"), Qt::CaseInsensitive) == 0;
}

namespace {

QString programName(const QString& pid) {
    // The program's file name as started; the kernel's own name is cut at 15 characters.
    QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (commandLine.open(QIODevice::ReadOnly)) {
        // Null bytes separate the arguments, so "/usr/sbin/ModemManager\0--debug" gives
        // "ModemManager". A kernel thread has an empty command line and falls through to comm.
        const QByteArray first = commandLine.read(4096).split('\0').value(0);
        const QString name = QString::fromLocal8Bit(first.mid(first.lastIndexOf('/') + 1));
        if (!name.isEmpty())
            return name;
    }
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return QStringLiteral("a program");
    return QString::fromLocal8Bit(comm.read(64)).trimmed();
}

} // namespace

std::optional<PortHolder> findPortHolder(const QString& path, int ownFd) {
    struct stat device {};
    if (::stat(QFile::encodeName(path).constData(), &device) != 0 || !S_ISCHR(device.st_mode))
        return std::nullopt;
    const pid_t self = ::getpid();
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return std::nullopt;
    std::optional<PortHolder> found;
    while (!found) {
        const dirent* process = ::readdir(proc);
        if (!process)
            break;
        char* end = nullptr;
        const long pid = std::strtol(process->d_name, &end, 10);
        // Only names that are numbers throughout are processes; entries such as "self" or
        // "meminfo" are passed over.
        if (end == process->d_name || *end != '\0')
            continue;
        const std::string fdFolder = std::string("/proc/") + process->d_name + "/fd";
        DIR* fds = ::opendir(fdFolder.c_str());
        if (!fds)
            continue; // gone meanwhile, or another user's
        while (const dirent* fd = ::readdir(fds)) {
            if (fd->d_name[0] == '.')
                continue;
            if (pid == self && std::atoi(fd->d_name) == ownFd)
                continue;
            struct stat open {};
            const std::string link = fdFolder + '/' + fd->d_name;
            // stat follows the link to the open file itself. Comparing device numbers rather than
            // paths also matches a port opened through a symbolic link.
            if (::stat(link.c_str(), &open) == 0 && S_ISCHR(open.st_mode) && open.st_rdev == device.st_rdev) {
                found = PortHolder{static_cast<pid_t>(pid), programName(QString::number(pid))};
                break;
            }
        }
        ::closedir(fds);
    }
    ::closedir(proc);
    return found;
}

} // namespace platform
