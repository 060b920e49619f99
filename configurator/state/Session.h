#pragma once

#include "configurator/state/AppState.h"
#include "configurator/state/Settings.h"

#include <QString>

#include <functional>

// What the configurator works on: the workspace, the active configuration and its
// mode, the choices kept in Lumaro.xml, and the compile that comes before an update.
// The only writer of the program's state; windows and dialogs ask it, and show what
// it answers.
class Session {
public:
    explicit Session(AppState& state) : m_state(state) {}
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // --- Workspace and settings

    // Sets the workspace's folder paths (nothing is created).
    void setWorkspace(const QString& dirProgram);
    // Sets the workspace and creates MASTER, PROJECTS and LANGUAGE where missing; a
    // folder that cannot be created shows up later, in the operation that needs it.
    void makeWorkspace(const QString& dirProgram);
    void setProgramFolder(const QString& dir) { m_state.executableDir = dir; }
    QString settingsPath() const;
    // Reads Lumaro.xml (defaults when missing or damaged) and makes its configuration
    // active when it names a folder directly inside PROJECTS. Normal mode until
    // readMode.
    settings::ReadResult loadSettings();
    // Writes Lumaro.xml; throws FileError naming it.
    void saveSettings() const;

    // --- The active configuration

    // Makes `name` active; empty: none. Its folder is used only while it is a folder
    // directly inside PROJECTS (the name may come from a file). Reads its mode; throws
    // FileError when its ParGen.xml exists but is not XML (the name stays active).
    void openConfiguration(const QString& name);
    // Creates the folder of a new configuration and makes it active in normal mode
    // (it has no ParGen.xml yet). Returns 0, or the number of the message saying why not.
    int createConfiguration(const QString& name);
    // A configuration whose files can be used.
    bool hasConfiguration() const { return !m_state.configurationDir.isEmpty(); }

    // Operation mode and translate table from the configuration's ParGen.xml: a file
    // without TCP_MODE is normal mode, an unreadable number is -1. Without a
    // ParGen.xml nothing changes. Throws FileError when the file is not XML.
    void readMode();
    int operationMode() const { return m_state.operationMode; }
    bool translateTableEnabled() const { return m_state.translateTableMode; }

    // Which editor Step 3 opens for the current mode.
    enum class Step3Editor { TranslateTable, Routing, None };
    Step3Editor step3Editor() const;

    // --- Choices of the options and update dialogs

    void setOptions(const QString& language, bool internet, bool update);
    void setLanguage(const QString& language) { m_state.currentLanguage = language; }
    void setLastIpAddress(const QString& address) { m_state.lastIpAddress = address; }
    void setLastSerialPort(const QString& port) { m_state.lastSerialPort = port; }
    // The periodic version check runs only when both internet options are on.
    bool versionCheckWanted() const { return m_state.internetEnabled && m_state.updateCheckEnabled; }
    // The folder of the table editors' last export or import.
    void setLastCsvFolder(const QString& folder) { m_state.lastCsvFolder = folder; }

    // --- Compile, then update

    // Compiles the configuration into its bank files; throws with a text for the user.
    // Empty: there is no compile step.
    std::function<void(const AppState&)> compile;

    struct CompileOutcome {
        enum class Result { NoConfiguration, NotCompiled, Compiled, Failed } result;
        QString error;     // Failed: what to tell the user
        int bankFiles = 0; // Compiled: bank files the compile wrote into bin
    };
    // The step before an update: without a configuration nothing happens; otherwise
    // the compile runs, and the update may follow unless it failed.
    CompileOutcome compileForUpdate();
    static bool mayUpdate(const CompileOutcome& outcome) {
        return outcome.result == CompileOutcome::Result::Compiled ||
               outcome.result == CompileOutcome::Result::NotCompiled;
    }

private:
    void useConfigurationFolder(const QString& name);

    AppState& m_state;
};
