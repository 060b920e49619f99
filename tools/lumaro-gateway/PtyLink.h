#pragma once

#include "tools/lumaro-gateway/SerialSide.h"

#include <QString>

#include <memory>

namespace gateway {

// A pseudo-terminal for a serial master on this machine: the emulator keeps the master
// end, and `link` becomes a symbolic link to the other end, which SCADA programs, mbpoll or
// a test open as their serial port. The link goes when the side is destroyed.
//
// The only code of the emulator that needs a pseudo-terminal: a system without them builds
// the emulator without this file (no LUMARO_HAVE_PTY), and --pty is then refused.
//
// `link` may replace an earlier symbolic link (one left by an emulator that was killed);
// anything else there is refused. nullptr with `error` set on failure.
std::unique_ptr<SerialSide> openPtyLink(const QString& link, QString* error);

} // namespace gateway
