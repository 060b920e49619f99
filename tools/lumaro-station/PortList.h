#pragma once

// `lumaro-station --list`: every serial port with the names a slot file can use (its
// /dev/serial/by-path name, which follows the connector, and its by-id names), what the
// kernel says of it and its driver. Plug in one adapter at a time to see which
// connector is which.

#include <QString>

#include <cstdio>

namespace station {

// Writes the list to `out`; returns the number of ports.
int printPortList(const QString& devDir, const QString& sysTtyDir, std::FILE* out);

} // namespace station
