#pragma once

#include "configurator/state/AppContext.h"

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

// A throw-away workspace folder with MASTER, PROJECTS and LANGUAGE, and an
// AppContext pointing at it with the English texts loaded.
class TempWorkspace {
public:
    TempWorkspace();

    QString path() const { return m_dir.path(); }
    QString file(const QString& relative) const { return QDir(m_dir.path()).filePath(relative); }

    // Creates PROJECTS/<name> (and its bin folder) and makes it the active configuration.
    QString makeConfiguration(const QString& name);

    static void writeFile(const QString& path, const QByteArray& bytes);
    // An executable stand-in program at `path` that runs `script` (a shell script).
    static void writeProgram(const QString& path, const QByteArray& script = "#!/bin/sh\nexit 0\n");
    static QByteArray readFile(const QString& path);

    AppContext ctx;

private:
    QTemporaryDir m_dir;
};

// Path of a fixture under tests/data.
QString testDataPath(const QString& relative);
