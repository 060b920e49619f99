#include "configurator/state/Session.h"

#include "configurator/project/CommunicationTypes.h"
#include "configurator/project/DecimalInteger.h"
#include "configurator/project/ElementNames.h"
#include "configurator/project/FileError.h"
#include "configurator/project/ParGenFile.h"
#include "configurator/state/ConfigurationName.h"
#include "configurator/state/Workspace.h"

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
    m_state.setWorkspace(dirProgram);
}

void Session::makeWorkspace(const QString& dirProgram) {
    setWorkspace(QDir::cleanPath(dirProgram));
    workspace::makeFolders(m_state.workspaceDir);
}

QString Session::settingsPath() const {
    return m_state.workspaceDir + QLatin1Char('/') + QLatin1String(settings::kFileName);
}

settings::ReadResult Session::loadSettings() {
    m_state.activeConfiguration.clear();
    const settings::ReadResult read = settings::readSettings(settingsPath(), m_state);
    useConfigurationFolder(m_state.activeConfiguration);
    m_state.operationMode = 0;
    m_state.translateTableMode = true;
    return read;
}

void Session::saveSettings() const {
    settings::writeSettings(settingsPath(), m_state);
}

void Session::useConfigurationFolder(const QString& name) {
    m_state.activeConfiguration = name;
    const QString folder = m_state.projectsDir + QLatin1Char('/') + name;
    if (isConfigurationName(name) && QFileInfo(folder).isDir()) {
        m_state.configurationDir = folder;
        m_state.setProjectFiles();
    } else {
        // Without a configuration there are no project files (rather than files at the root).
        m_state.configurationDir.clear();
        m_state.parGenFile.clear();
        m_state.translateTableFile.clear();
        m_state.routingTableFile.clear();
    }
}

void Session::openConfiguration(const QString& name) {
    useConfigurationFolder(name);
    // The mode is the new configuration's own: one without a ParGen.xml yet is in
    // normal mode, whatever the one opened before was.
    m_state.operationMode = 0;
    m_state.translateTableMode = true;
    readMode();
}

int Session::createConfiguration(const QString& name) {
    if (const int problem = makeConfigurationFolder(m_state.projectsDir, name))
        return problem;
    useConfigurationFolder(name);
    m_state.operationMode = 0;
    m_state.translateTableMode = true;
    return 0;
}

void Session::readMode() {
    if (m_state.parGenFile.isEmpty())
        return;
    const auto parGen = project::readParGen(m_state.parGenFile, project::RootLookup::FirstNode);
    if (!parGen)
        return;
    if (const auto mode = parGen->value(QLatin1String(project::pargen::kMode))) {
        // Read like every other number of the project files: no blanks, no sign "+".
        // The code is kept as read; a code of no mode counts as none of them.
        m_state.operationMode = project::integerOrMinusOne(*mode);
        m_state.translateTableMode =
            project::operationModeFromCode(m_state.operationMode) != project::OperationMode::FixedIp;
    } else {
        m_state.translateTableMode = true;
    }
}

Session::Step3Editor Session::step3Editor() const {
    switch (project::operationModeFromCode(m_state.operationMode).value_or(project::OperationMode::FixedIp)) {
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
    m_state.currentLanguage = language;
    m_state.internetEnabled = internet;
    m_state.updateCheckEnabled = update;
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
    const QFileInfoList banks = QDir(m_state.configurationDir + QStringLiteral("/bin"))
                                    .entryInfoList({QStringLiteral("*.bin")}, QDir::Files);
    for (const QFileInfo& bank : banks)
        if (bank.lastModified() >= started.addSecs(-2))
            ++written;
    return {Result::Compiled, {}, written};
}
