#pragma once

// The machine channel of the headless updater: one JSON object per line on a file
// descriptor that the starting program (lumaro-station) holds open for it. Unlike the
// text on the error output, nothing in a path or a device's reply can forge a line
// here: every value travels as a JSON string or number.
//
// Every object has an "event" member naming its kind; a reader ignores kinds it does
// not know. Sending never kills the updater: a reader that went away (EPIPE, EBADF)
// just closes the channel, and the update goes on.

#include <QJsonObject>

namespace status {

// Takes `fd` as the channel (SIGPIPE is ignored from then on). False when `fd` is
// not an open descriptor.
bool open(int fd);
bool isOpen();
// Closes the channel (tests; the updater keeps it until it ends).
void close();
// Writes `event` as one line; a no-op without a channel. Safe from any thread.
void send(const QJsonObject& event);

} // namespace status
