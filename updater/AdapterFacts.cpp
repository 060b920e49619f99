/*
 * Looks up the port in use in the kernel's port list, or in a test tree, and copies what it finds
 * into AdapterFacts.
 */
#include "updater/AdapterFacts.h"

namespace updater {

platform::DevSerialPortLister adapterLister() {
    const QString root = qEnvironmentVariable("LUMARO_SERIAL_TEST_ROOT");
    if (root.isEmpty())
        return platform::DevSerialPortLister();
    return platform::DevSerialPortLister(root + QStringLiteral("/dev"),
                                         root + QStringLiteral("/sys/class/tty"));
}

// An unknown path gives the defaults: empty texts and timers of -1.
AdapterFacts readAdapterFacts(platform::DevSerialPortLister& lister, const QString& path) {
    AdapterFacts facts;
    if (const auto port = lister.find(path)) {
        facts.name = port->name;
        facts.description = port->description;
        facts.driver = port->driver;
        // One reading fills both timers, so they are equal until a caller replaces one.
        facts.timerBeforeMs = port->latencyTimerMs;
        facts.timerAfterMs = port->latencyTimerMs;
    }
    return facts;
}

} // namespace updater
