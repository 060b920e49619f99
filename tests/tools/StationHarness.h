#pragma once

// Runs lumaro-station as a child process of a test and reads its record. The station is
// ended by its own process id, never by name.

#include "tests/updater/BootsimHarness.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace station_test {

struct StationRun {
    int exitCode = -1; // -1: did not end in time, or by a signal
    QString out, err;
};

// `env`: variables set for the station on top of the test's own.
inline StationRun runStation(const QStringList& args, const QMap<QString, QString>& env = {},
                             int timeoutMs = 90000) {
    QProcess station;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto it = env.cbegin(); it != env.cend(); ++it)
        environment.insert(it.key(), it.value());
    station.setProcessEnvironment(environment);
    station.start(builtProgram(QStringLiteral("lumaro-station")), args);
    StationRun run;
    if (!station.waitForFinished(timeoutMs)) {
        station.kill();
        station.waitForFinished(3000);
        return run;
    }
    run.exitCode = station.exitStatus() == QProcess::NormalExit ? station.exitCode() : -1;
    run.out = QString::fromUtf8(station.readAllStandardOutput());
    run.err = QString::fromUtf8(station.readAllStandardError());
    return run;
}

inline StationRun runStation(const QStringList& args, int timeoutMs) {
    return runStation(args, {}, timeoutMs);
}

// The record's lines, each checked to be one whole JSON object.
inline QList<QJsonObject> readRecords(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = f.readAll();
    EXPECT_TRUE(all.isEmpty() || all.endsWith('\n'));
    QList<QJsonObject> out;
    for (const QByteArray& line : all.split('\n')) {
        if (line.isEmpty())
            continue;
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        out.append(doc.object());
    }
    return out;
}

// Waits until `condition` holds, at most `ms`.
template <class F> bool waitFor(F condition, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms)
            return false;
        QThread::msleep(50);
    }
    return true;
}

} // namespace station_test
