/*
 * Turns the facts known about a serial adapter and the summed answer times of a stage into
 * finished English text. Nothing is printed or remembered here, so giving the hint just once is up
 * to the caller. The port line and the timing line are always built, while the hint comes back
 * empty unless the answers were late. The hint narrows down the cause step by step and ends with
 * the udev rule and its example path when the latency timer is to blame.
 */
#include "updater/LinkReport.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace updater {

namespace {
QString ms(double value) {
    return QString::number(value, 'f', 1);
}
} // namespace

QString udevExamplePath() {
    // Beside the installed program; a copy run from its build folder names where the
    // package puts it.
    const QString installed = QDir::cleanPath(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() +
                                              QStringLiteral("/" LUMARO_UDEV_EXAMPLE_FROM_BIN));
    // The fallback path is returned without a check that it exists.
    return QFileInfo::exists(installed)
               ? installed
               : QStringLiteral(
                     "/usr/share/doc/lumaro-configurator/examples/99-lumaro-usb-serial-latency.rules");
}

QString udevRuleLine(const QString& driver) {
    return QStringLiteral(R"(ACTION=="add", SUBSYSTEM=="usb-serial", DRIVER=="%1", ATTR{latency_timer}="1")")
        .arg(driver);
}

QString portText(const AdapterFacts& port) {
    QStringList parts;
    if (!port.name.isEmpty())
        parts.append(port.description.isEmpty() ? port.name
                                                : QStringLiteral("%1 (%2)").arg(port.name, port.description));
    parts.append(port.driver.isEmpty() ? QStringLiteral("driver unknown")
                                       : QStringLiteral("driver %1").arg(port.driver));
    // A negative value counts as no timer. One known side is enough for this text, so the other
    // may appear in it as a negative number.
    if (port.timerBeforeMs >= 0 || port.timerAfterMs >= 0)
        parts.append(QStringLiteral("latency timer %1 ms before the open, %2 ms after")
                         .arg(port.timerBeforeMs)
                         .arg(port.timerAfterMs));
    else
        parts.append(QStringLiteral("no latency timer"));
    const QString lowLatency = port.lowLatency
                                   ? QStringLiteral("low latency taken")
                                   : QStringLiteral("low latency refused (%1)").arg(port.lowLatencyRefusal);
    // Both strings go in with one arg call, so a percent sign in the adapter's description is not
    // taken for a placeholder.
    return QStringLiteral("Port: %1; %2\n").arg(parts.join(QStringLiteral(", ")), lowLatency);
}

// With 100 exchanges, 2500 ms in total and 27648 characters, the mean is 25.0 ms, the line
// explains 24.0 of it, and 11059 chars/s make 96%.
QString timingText(const QString& stage, const boot::ExchangeTiming& t) {
    return QStringLiteral("%1 answers: %2, mean %3 ms (%4 ms above the line), worst %5 ms; "
                          "%6 chars/s, %7% of the line's %8\n")
        .arg(stage)
        .arg(t.exchanges)
        .arg(ms(t.meanMs()), ms(t.meanLateMs()), ms(t.worstMs))
        .arg(qRound64(t.charsPerSecond()))
        .arg(qRound(t.charsPerSecond() * 100.0 / boot::kLineCharsPerSecond))
        .arg(qRound(boot::kLineCharsPerSecond));
}

QString latencyHint(const AdapterFacts& port, const boot::ExchangeTiming& timing) {
    // A mean exactly at the limit still gives no hint.
    if (timing.exchanges == 0 || timing.meanLateMs() <= kLateAnswerMs)
        return {};
    QString text =
        QStringLiteral("Hint: the device's answers came %1 ms later on average than the line explains.\n")
            .arg(ms(timing.meanLateMs()));
    // Tested first, because every later text names the driver.
    if (port.driver.isEmpty()) {
        text += QStringLiteral("  The port's driver is not known; the delay lies somewhere between the "
                               "updater and the device.\n");
        return text;
    }
    const QString adapter =
        port.description.isEmpty() ? port.name : QStringLiteral("%1 (%2)").arg(port.name, port.description);
    // Must come before the next test, which a negative value would pass as well.
    if (port.timerAfterMs < 0) {
        text += QStringLiteral("  The port %1 is driven by %2, which has no latency timer; the delay "
                               "lies with the adapter or the device.\n")
                    .arg(adapter, port.driver);
        return text;
    }
    // Here the timer is 0 or 1 ms, so a rule setting it to 1 would gain nothing.
    if (port.timerAfterMs <= 1) {
        text += QStringLiteral("  The port %1 is driven by %2, whose latency timer is at %3 ms: it is not "
                               "the cause; look at the device, a USB hub or a busy machine.\n")
                    .arg(adapter, port.driver)
                    .arg(port.timerAfterMs);
        return text;
    }
    text += QStringLiteral("  The port %1 is driven by %2, whose latency timer of %3 ms holds back "
                           "every short answer.\n")
                .arg(adapter, port.driver)
                .arg(port.timerAfterMs);
    // The timer is at least 2 ms here, so even an accepted low latency request did not bring it
    // down.
    text += port.lowLatency
                ? QStringLiteral("  The updater could not lower the timer itself: the driver took low "
                                 "latency but kept the timer.\n")
                : QStringLiteral("  The updater could not lower the timer itself: the driver refused low "
                                 "latency (%1).\n")
                      .arg(port.lowLatencyRefusal);
    text += QStringLiteral("  A udev rule sets it to 1 ms whenever such an adapter is plugged in "
                           "(example: %1):\n    %2\n")
                .arg(udevExamplePath(), udevRuleLine(port.driver));
    return text;
}

} // namespace updater
