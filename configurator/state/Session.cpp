#include "configurator/state/Session.h"

#include "configurator/project/CommunicationTypes.h"
#include "configurator/project/DecimalInteger.h"
#include "configurator/project/ElementNames.h"
#include "configurator/project/FileError.h"
#include "configurator/project/ParGenFile.h"
#include "configurator/state/ConfigurationName.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <exception>

namespace {

QString exceptionText() {
    try {
        throw;
    } catch (const FileError& e) {
        return e.text();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("An unexpected error occurred.");
    }
}

} // namespace

void Session::setWorkspace(const QString& dirProgram) {
    m_state.Set_Workspace(dirProgram);
}

void Session::makeWorkspace(const QString& dirProgram) {
    setWorkspace(QDir::cleanPath(dirProgram));
    for (const QString& dir : {m_state.Dir_Master, m_state.Dir_Projects, m_state.Dir_Language})
        QDir().mkdir(dir);
}

QString Session::settingsPath() const {
    return m_state.Dir_Program + QLatin1Char('/') + QLatin1String(settings::kFileName);
}

settings::ReadResult Session::loadSettings() {
    m_state.Active_Conf.clear();
    const settings::ReadResult read = settings::readSettings(settingsPath(), m_state);
    useConfigurationFolder(m_state.Active_Conf);
    m_state.Operation_Mode = 0;
    m_state.En_Translate_Table = true;
    return read;
}

void Session::saveSettings() const {
    settings::writeSettings(settingsPath(), m_state);
}

void Session::useConfigurationFolder(const QString& name) {
    m_state.Active_Conf = name;
    const QString folder = m_state.Dir_Projects + QLatin1Char('/') + name;
    if (isConfigurationName(name) && QFileInfo(folder).isDir()) {
        m_state.Dir_Conf = folder;
        m_state.Set_Files();
    } else {
        // Without a configuration there are no project files (rather than files at the root).
        m_state.Dir_Conf.clear();
        m_state.File_ParGen.clear();
        m_state.File_Var.clear();
        m_state.File_Routing.clear();
    }
}

void Session::openConfiguration(const QString& name) {
    useConfigurationFolder(name);
    // The mode is the new configuration's own: one without a ParGen.xml yet is in
    // normal mode, whatever the one opened before was.
    m_state.Operation_Mode = 0;
    m_state.En_Translate_Table = true;
    readMode();
}

int Session::createConfiguration(const QString& name) {
    if (const int problem = makeConfigurationFolder(m_state.Dir_Projects, name))
        return problem;
    useConfigurationFolder(name);
    m_state.Operation_Mode = 0;
    m_state.En_Translate_Table = true;
    return 0;
}

void Session::readMode() {
    if (m_state.File_ParGen.isEmpty())
        return;
    const auto parGen = project::readParGen(m_state.File_ParGen, project::RootLookup::FirstNode);
    if (!parGen)
        return;
    if (const auto mode = parGen->value(QLatin1String(project::pargen::kMode))) {
        // Read like every other number of the project files: no blanks, no sign "+".
        // The code is kept as read; a code of no mode counts as none of them.
        m_state.Operation_Mode = project::integerOrMinusOne(*mode);
        m_state.En_Translate_Table =
            project::operationModeFromCode(m_state.Operation_Mode) != project::OperationMode::FixedIp;
    } else {
        m_state.En_Translate_Table = true;
    }
}

Session::Step3Editor Session::step3Editor() const {
    switch (
        project::operationModeFromCode(m_state.Operation_Mode).value_or(project::OperationMode::FixedIp)) {
    case project::OperationMode::Normal:
        return Step3Editor::TranslateTable;
    case project::OperationMode::Routing:
        return Step3Editor::Routing;
    case project::OperationMode::FixedIp:
        break;
    }
    return Step3Editor::None;
}

void Session::setOptions(const QString& language, bool internet, bool update) {
    m_state.Cur_Language = language;
    m_state.En_Internet = internet;
    m_state.En_Update = update;
}

Session::CompileOutcome Session::compileForUpdate() {
    using Result = CompileOutcome::Result;
    if (!hasConfiguration())
        return {Result::NoConfiguration, {}, 0};
    if (!compile)
        return {Result::NotCompiled, {}, 0};
    const QDateTime started = QDateTime::currentDateTime();
    try {
        compile(m_state);
    } catch (...) {
        return {Result::Failed, exceptionText(), 0};
    }
    // Counted on disk: what the update will send, not what the compiler meant to
    // write. A bank file left from an earlier day does not count.
    int written = 0;
    const QFileInfoList banks =
        QDir(m_state.Dir_Conf + QStringLiteral("/bin")).entryInfoList({QStringLiteral("*.bin")}, QDir::Files);
    for (const QFileInfo& bank : banks)
        if (bank.lastModified() >= started.addSecs(-2))
            ++written;
    return {Result::Compiled, {}, written};
}
