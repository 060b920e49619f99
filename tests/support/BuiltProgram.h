#pragma once

#include <QByteArray>
#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// One run of a program of the build (from LUMARO_BIN_DIR), to its end.
struct ToolRun {
    int exitCode = -1; // -1: it did not start, did not end in time, or ended by a signal
    QByteArray out;
    QByteArray err;
};

inline ToolRun runBuiltProgram(const QString& name, const QStringList& arguments, int timeoutMs = 60000) {
    const QString program = QDir(QString::fromLocal8Bit(qgetenv("LUMARO_BIN_DIR"))).filePath(name);
    QProcess process;
    process.start(program, arguments);
    ToolRun run;
    if (!process.waitForStarted(10000)) {
        ADD_FAILURE() << "cannot start " << program.toStdString();
        return run;
    }
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        ADD_FAILURE() << name.toStdString() << " did not finish";
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}
