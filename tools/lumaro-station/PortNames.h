#pragma once

// What the machine says of a serial port, for the station's table and record.

#include <QString>

namespace station {

// The serial number of the USB adapter behind `port` (sysfs), empty when it has none.
QString adapterSerial(const QString& port, const QString& sysTtyDir);

} // namespace station
