#pragma once

// What the kernel tells of the adapter behind the port in use: its driver and, where the
// driver has one, its latency timer, before the updater opens the port and after.

#include "platform/SerialPortList.h"

#include <QString>

namespace updater {

struct AdapterFacts {
    QString name;           // "ttyUSB0"; empty when the port is none the port list knows
    QString description;    // "FTDI FT232R USB UART, serial A50285BI, USB 0403:6001"
    QString driver;         // "ftdi_sio"; empty when unknown
    int timerBeforeMs = -1; // -1: the driver has no latency timer
    int timerAfterMs = -1;
    bool lowLatency = false;   // the port took ASYNC_LOW_LATENCY
    QString lowLatencyRefusal; // why it did not, in the driver's words
};

// The port list the updater looks the port up in: the machine's, or for tests the fixture
// tree below LUMARO_SERIAL_TEST_ROOT (its dev/ and sys/class/tty/).
platform::DevSerialPortLister adapterLister();

// Driver, description and the latency timer as they stand now; `path` is the port as given.
AdapterFacts readAdapterFacts(platform::DevSerialPortLister& lister, const QString& path);

} // namespace updater
