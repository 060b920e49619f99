/*
 * Runs the updater as a child process that writes the image to a temporary file, then loads that
 * file into memory. A local event loop waits for the first of three events: the child's end, a
 * failed start or the time limit. What happened is worked out afterwards from the process state.
 */
#include "configurator/devices/DeviceReader.h"

#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

DeviceReadout UpdaterDeviceReader::readProject(const QString& updaterPath, const QString& portPath) {
    DeviceReadout result;
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        result.detail = scratch.errorString();
        return result;
    }
    const QString out = scratch.filePath(QStringLiteral("device.bin"));
    QProcess updater;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&updater, &QProcess::finished, &loop, &QEventLoop::quit);
    // A process that fails to start does not emit finished, so without this the loop would turn
    // until the limit. Other errors do not quit the loop: a crash is followed by finished.
    QObject::connect(&updater, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            loop.quit();
    });
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    updater.start(updaterPath, {QStringLiteral("--headless"), QStringLiteral("--quiet"),
                                QStringLiteral("--read-project"), portPath, out});
    limit.start(kReadLimitMs);
    loop.exec();
    if (updater.state() != QProcess::NotRunning) {
        // Ended by its own id: the one child this read started.
        updater.kill();
        updater.waitForFinished(3000);
        result.detail =
            QStringLiteral("The serial updater did not end within %1 s.").arg(kReadLimitMs / 1000);
        return result;
    }
    if (updater.error() == QProcess::FailedToStart) {
        result.detail = QStringLiteral("%1 cannot be started: %2").arg(updaterPath, updater.errorString());
        return result;
    }
    const QString errors = QString::fromLocal8Bit(updater.readAllStandardError()).trimmed();
    const QString lines = QString::fromLocal8Bit(updater.readAllStandardOutput()).trimmed();
    if (updater.exitStatus() != QProcess::NormalExit || updater.exitCode() != 0) {
        result.detail = errors.isEmpty() ? lines : errors;
        // The word in the error output is what tells an erased region from other failures; the
        // exit code does not.
        if (errors.contains(QLatin1String("erased")))
            result.outcome = DeviceReadout::Outcome::NoConfiguration;
        return result;
    }
    QFile file(out);
    if (!file.open(QIODevice::ReadOnly)) {
        result.detail = file.errorString();
        return result;
    }
    // The bytes must be taken here, since the temporary folder is deleted with `scratch` on
    // return.
    result.image = file.readAll();
    result.outcome = DeviceReadout::Outcome::Read;
    return result;
}
