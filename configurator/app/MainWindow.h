#pragma once

#include "configurator/app/DialogFactory.h"
#include "configurator/app/MainWindowView.h"
#include "configurator/app/QtTranslations.h"
#include "configurator/state/AppContext.h"
#include "configurator/ui/LangAware.h"

#include <QTime>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QDialog;
class QUrl;
class VersionCheckTimer;

// The main window: the four workflow steps over the session, and the dialogs the
// factory made for them.
class DeskTestDialog;

class MainWindow : public QWidget, public LangAware {
    Q_OBJECT
public:
    // `workspace` is the folder holding Lumaro.xml, MASTER, PROJECTS and LANGUAGE.
    // Without a launcher, HTTP client or dialog factory the real ones are used.
    explicit MainWindow(const QString& workspace, ProgramLauncher* launcher = nullptr,
                        HttpClient* http = nullptr, DialogFactory* dialogs = nullptr,
                        QWidget* parent = nullptr);
    ~MainWindow() override;

    AppContext& ctx() { return m_ctx; }
    Session& session() { return m_ctx.session; }
    VersionCheckTimer& versionCheck() { return *m_versionCheck; }

    // Asks the factory for every dialog once, in the order of program start. Call
    // after construction.
    void createDialogs();

    void retranslate() override;
    // Writes Lumaro.xml; a failure is shown in an error box, the same reason once per run.
    void saveSettings();
    void openConfiguration();
    void createConfiguration();
    // Re-applies the texts of this window and of every dialog.
    void applyLanguage();
    enum class UpdateKind { Ethernet, Serial };
    // Compiles the active configuration, then shows the update dialog of that kind.
    void updateDevice(UpdateKind kind);

    // Opens (or brings up) the window that runs the active configuration on the desk.
    void testOnDesk();
    DeskTestDialog* deskTestDialog() const { return m_deskTest; }

    void openDownloadPage();
    void openHomePage();

    // How web addresses are opened; tests replace it.
    std::function<void(const QUrl&)> openUrl;

    // What went wrong reading Lumaro.xml at start (empty when nothing did).
    QString settingsProblem() const { return m_settingsProblem; }

    // Where a window with `frame` goes so that it lies within `area`, as far as it can.
    static QPoint placeWithin(QRect frame, const QRect& area);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls(const QString& workspace);
    void buildView();
    void keepOnScreen();
    void prepareToShow();
    void showActiveConfiguration();
    void showMode();
    // After Step 1 or an update dialog: the active configuration's name and mode; the
    // last compile is told only while its configuration is the active one.
    void configurationChanged();
    void showLastCompile();
    void showNewerVersion(bool newer);
    // The steps after the first need a usable configuration; without one the user is told.
    bool haveConfiguration();
    void editOptions();
    void editCommunicationSettings();
    void editStep3();
    int openDialog(DialogFactory::Kind kind);
    void tellLater(const QString& text);

    AppContext m_ctx;
    std::unique_ptr<ProgramLauncher> m_ownLauncher;
    std::unique_ptr<HttpClient> m_ownHttp;
    std::unique_ptr<DialogFactory> m_ownDialogs;
    DialogFactory* m_factory;
    std::map<DialogFactory::Kind, QDialog*> m_dialogs;
    VersionCheckTimer* m_versionCheck;
    QString m_settingsProblem;
    QString m_languageProblem;      // a refused language file, told once at the first showing
    QString m_settingsNotSavedTold; // why the settings were not written, as last told
    QtTranslations m_qtTranslations;
    // The last compile of the active configuration, told below the rule in the language
    // in use: how many bank files, and when.
    struct LastCompile {
        QString configurationDir; // the configuration compiled
        int bankFiles = 0;
        QTime time;
    };
    std::optional<LastCompile> m_lastCompile;

    MainWindowView m_view;
    DeskTestDialog* m_deskTest = nullptr; // made at its first opening; not modal
};
