/*
 * Sets up a temporary workspace on disk and points an AppContext at it, then offers helpers to
 * fill and read files there. The constructor must succeed before anything else is used, and
 * makeConfiguration() builds on the projects folder it made. Write failures throw, while a failed
 * read gives empty bytes.
 */
#include "tests/support/TempWorkspace.h"

#include "tests/support/AppContextTestAccess.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>

TempWorkspace::TempWorkspace() {
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    // Comes before the mkpath calls, which take their folders from ctx.state.
    ctx.session.setWorkspace(m_dir.path());
    QDir().mkpath(ctx.state.masterDir);
    QDir().mkpath(ctx.state.projectsDir);
    QDir().mkpath(ctx.state.languageDir);
    ctx.messages.setDefaultMessages();
}

QString TempWorkspace::makeConfiguration(const QString& name) {
    // Any name a test likes, also one the program would refuse.
    AppState& state = testState(ctx);
    state.activeConfiguration = name;
    state.configurationDir = state.projectsDir + "/" + name;
    QDir().mkpath(state.configurationDir + "/bin");
    // Called last, once the name and folder of the configuration are set.
    state.setProjectFiles();
    return state.configurationDir;
}

void TempWorkspace::writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A short write counts as a failure too.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error(("cannot write " + path).toStdString());
}

void TempWorkspace::writeProgram(const QString& path, const QByteArray& script) {
    writeFile(path, script);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QByteArray TempWorkspace::readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QString testDataPath(const QString& relative) {
    const QByteArray root = qgetenv("LUMARO_TEST_DATA");
    // An empty variable counts as unset.
    return QDir(root.isEmpty() ? QStringLiteral(LUMARO_TEST_DATA_DEFAULT) : QString::fromLocal8Bit(root))
        .filePath(relative);
}
