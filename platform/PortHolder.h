#pragma once

// Who holds a serial port that is busy: found by looking through the open files of the
// processes in /proc, so the user can be told which program to close.

#include <QString>

#include <optional>
#include <sys/types.h>

namespace platform {

struct PortHolder {
    pid_t pid = 0;
    QString program; // the file name the process was started from
    // Modem managers probe every newly plugged-in serial adapter and hold it for a while.
    bool isModemManager() const;
};

// The first process found with `path`'s device open, other than the descriptor
// `ownFd` of this process (-1: none to skip). Processes of other users whose open files
// cannot be read are not found.
std::optional<PortHolder> findPortHolder(const QString& path, int ownFd = -1);

} // namespace platform
