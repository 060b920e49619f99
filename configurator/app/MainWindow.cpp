/*
 * Connects the buttons of m_view to the session in m_ctx and refreshes the labels from the
 * session's state when a step changes it. The constructor fills in the services it was not given,
 * then builds the view, loads the settings and the language and sets the texts, in that order.
 * createDialogs must run before a step can open its dialog, because openDialog looks it up in
 * m_dialogs. Steps 2 to 4 and the desk test first pass haveConfiguration, and updateDevice
 * compiles before it opens an update dialog. Problems found at start are stored and told after the
 * first showing.
 */
#include "configurator/app/MainWindow.h"
#include "configurator/updatedialogs/DeskTestDialog.h"

#include "configurator/app/AboutDialog.h"
#include "configurator/compiler/Compiler.h"
#include "configurator/lang/MessageIds.h"
#include "configurator/project/FileError.h"
#include "configurator/project/Product.h"
#include "configurator/state/VersionCheck.h"
#include "configurator/state/VersionCheckTimer.h"
#include "configurator/state/Workspace.h"
#include "configurator/ui/ElidedLabel.h"
#include "configurator/ui/MessageBoxes.h"
#include "platform/HttpClient.h"
#include "platform/ProcessLauncher.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTime>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
MainWindow::MainWindow(const QString& workspace, ProgramLauncher* launcher, HttpClient* http,
                       DialogFactory* dialogs, QWidget* parent)
    : QWidget(parent) {
    // A launcher passed in stays the caller's and must outlive its use here; one made here belongs
    // to m_ownLauncher, and the context gets a plain pointer either way. The HTTP client and the
    // dialog factory below follow the same rule.
    if (!launcher) {
        m_ownLauncher = std::make_unique<platform::ProcessLauncher>();
        launcher = m_ownLauncher.get();
    }
    m_ctx.launcher = launcher;
    if (!http) {
        m_ownHttp = std::make_unique<TcpHttpClient>();
        http = m_ownHttp.get();
    }
    m_ctx.http = http;
    if (!dialogs) {
        m_ownDialogs = std::make_unique<RealDialogFactory>();
        dialogs = m_ownDialogs.get();
    }
    m_factory = dialogs;
    // The state arrives as an argument instead of being captured, so the paths are those at the
    // time of the compile, not those at construction. The result goes to the folder bin inside the
    // configuration's own folder.
    m_ctx.session.compile = [](const AppState& s) {
        compiler::compileAndSave(s.parGenFile, s.translateTableFile, s.routingTableFile,
                                 s.configurationDir + QStringLiteral("/bin"));
    };
    // Through these callbacks, code that knows just the context can have this window change
    // language or save. They hold a plain pointer to the window, so they must not be called after
    // it is gone.
    m_ctx.applyLanguage = [this] { applyLanguage(); };
    m_ctx.saveSettings = [this] { saveSettings(); };
    openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    m_versionCheck = new VersionCheckTimer(http, this);
    connect(m_versionCheck, &VersionCheckTimer::checked, this, &MainWindow::showNewerVersion);
    // Comes last because it already uses m_versionCheck: the settings it loads decide whether the
    // check is wanted.
    createControls(workspace);
}

MainWindow::~MainWindow() = default;

void MainWindow::createControls(const QString& workspace) {
    Session& session = m_ctx.session;
    buildView();

    session.makeWorkspace(workspace);
    // A damaged settings file must not keep the program from starting.
    const settings::ReadResult read = session.loadSettings();
    // Other outcomes of the read raise no message here. The text waits in m_settingsProblem until
    // prepareToShow, because no window is on the screen yet.
    if (read.malformed)
        m_settingsProblem = read.problem;
    m_versionCheck->setWanted(session.versionCheckWanted());

    setWindowTitle(QStringLiteral(LUMARO_BRAND_PREFIX) + QStringLiteral(" - Configurator ") +
                   QLatin1String(project::kProductCode) +
                   QStringLiteral(" - Modbus Slave / Modbus TCP Master "));
    m_view.productCodeLabel->setText(m_ctx.state.productCode);
    m_view.productDescriptionLabel->setText(m_ctx.state.productDescription);

    // A refused language file is told once the window is up; English meanwhile, and
    // English is what the settings keep.
    QString language = m_ctx.state.currentLanguage;
    m_languageProblem = m_ctx.messages.loadLanguage(m_ctx.state.languageDir, language);
    // Takes the local copy, which loadLanguage may have changed, so that the session and Qt's own
    // texts follow the language really loaded and not the one the settings asked for.
    session.setLanguage(language);
    m_qtTranslations.use(language);

    retranslate();
}

void MainWindow::buildView() {
    m_view.build(this);
    // One handler per button.
    connect(m_view.newButton, &QPushButton::clicked, this, &MainWindow::createConfiguration);
    connect(m_view.openButton, &QPushButton::clicked, this, &MainWindow::openConfiguration);
    connect(m_view.closeButton, &QToolButton::clicked, this, &QWidget::close);
    connect(m_view.aboutButton, &QToolButton::clicked, this,
            [this] { openDialog(DialogFactory::Kind::About); });
    connect(m_view.optionsButton, &QToolButton::clicked, this, &MainWindow::editOptions);
    connect(m_view.communicationSettingsButton, &QPushButton::clicked, this,
            &MainWindow::editCommunicationSettings);
    connect(m_view.tableButton, &QPushButton::clicked, this, &MainWindow::editStep3);
    connect(m_view.ethernetUpdateButton, &QPushButton::clicked, this,
            [this] { updateDevice(UpdateKind::Ethernet); });
    connect(m_view.serialUpdateButton, &QPushButton::clicked, this,
            [this] { updateDevice(UpdateKind::Serial); });
    connect(m_view.deskTestButton, &QPushButton::clicked, this, &MainWindow::testOnDesk);
    connect(m_view.openMasterButton, &QPushButton::clicked, this, [this] {
        // Made first: the file manager cannot open a folder that is not there.
        QDir().mkpath(m_ctx.state.masterDir);
        if (openUrl)
            openUrl(QUrl::fromLocalFile(m_ctx.state.masterDir));
    });
    // The href of the link is just a marker: the label does not open links itself, so the click
    // arrives here and openDownloadPage picks the address.
    connect(m_view.newerVersionLink, &QLabel::linkActivated, this, [this] { openDownloadPage(); });
    connect(m_view.homePageLink, &QLabel::linkActivated, this, [this] { openHomePage(); });
}

void MainWindow::testOnDesk() {
    if (!haveConfiguration())
        return;
    // Made at the first use and then kept, so a second click brings back the same window.
    if (!m_deskTest)
        m_deskTest = new DeskTestDialog(m_ctx, this);
    m_deskTest->show();
    // show does nothing for a window that is already visible but covered by others, so it is also
    // raised and given the focus.
    m_deskTest->raise();
    m_deskTest->activateWindow();
}

void MainWindow::createDialogs() {
    // A second call would make every dialog again and replace the pointers in m_dialogs.
    if (!m_dialogs.empty())
        return;
    for (const DialogFactory::Kind kind : DialogFactory::kAllKinds) {
        QDialog* dialog = m_factory->make(kind, m_ctx, this);
        // A kind the factory does not make is left out of the map; openDialog then answers
        // Rejected, as if the user had cancelled.
        if (!dialog)
            continue;
        m_dialogs[kind] = dialog;
        if (auto* about = dynamic_cast<AboutDialog*>(dialog))
            about->openUrl = [this](const QUrl& url) { openUrl(url); };
    }
}

void MainWindow::retranslate() {
    m_view.introLabel->setText(m_ctx.msg(MessageId::MainBegin));
    m_view.step1Label->setText(m_ctx.msg(MessageId::MainStep1));
    m_view.step2Label->setText(m_ctx.msg(MessageId::MainStep2));
    m_view.step3Label->setText(m_ctx.msg(MessageId::MainStep3));
    m_view.step4Label->setText(m_ctx.msg(MessageId::MainStep4));
    m_view.aboutButton->setToolTip(m_ctx.msg(MessageId::MainInformation));
    m_view.optionsButton->setToolTip(m_ctx.msg(MessageId::MainOptions));
    m_view.closeButton->setToolTip(m_ctx.msg(MessageId::MainClose));
    m_view.newButton->setText(m_ctx.msg(MessageId::MainNewConfiguration));
    m_view.openButton->setText(m_ctx.msg(MessageId::MainOpenConfiguration));
    m_view.ethernetUpdateButton->setText(m_ctx.msg(MessageId::MainUpdateViaUdp));
    m_view.communicationSettingsButton->setText(m_ctx.msg(MessageId::MainSetCommunication));
    m_view.serialUpdateButton->setText(m_ctx.msg(MessageId::MainUpdateViaSerial));
    m_view.tableButton->setText(m_ctx.msg(MessageId::MainTranslateTable));
    m_view.deskTestButton->setText(m_ctx.msg(MessageId::DeskButton));
    // The desk test window is not in m_dialogs, so applyLanguage does not reach it; it takes its
    // new texts here.
    if (m_deskTest)
        m_deskTest->retranslate();
    // Must follow the button texts, since the common width comes from their size hints. If the
    // widest button needs 190 pixels, all seven get 190 and the configuration panel at least 2 *
    // 190 + 8 = 388.
    m_view.matchWidths();
    setWindowTitle(QStringLiteral(LUMARO_BRAND_PREFIX) + m_ctx.msg(MessageId::MainTitle));
    m_view.productDescriptionLabel->setText(m_ctx.msg(MessageId::MainSubtitle));
    MessageBoxes::setButtonTexts(m_ctx.msg(MessageId::BoxOk), m_ctx.msg(MessageId::BoxYes),
                                 m_ctx.msg(MessageId::BoxNo));
    m_view.firmwareCaption->setText(m_ctx.msg(MessageId::FirmwareFolderCaption));
    m_view.firmwareFolderLabel->setFullText(QDir::toNativeSeparators(m_ctx.state.masterDir));
    m_view.firmwareFilesLabel->setText(
        m_ctx.msg(MessageId::FirmwareFilesNamed)
            .arg(QLatin1String(workspace::kFirmwareFiles[0]), QLatin1String(workspace::kFirmwareFiles[1])));
    m_view.openMasterButton->setText(m_ctx.msg(MessageId::OpenFirmwareFolder));
    // These two lines mix messages with stored values, so they are built again from m_lastCompile
    // and the state.
    showLastCompile();
    showActiveConfiguration();
    // Asks whether the link would show if the window did, so the text is also renewed while the
    // window itself is still hidden.
    if (m_view.newerVersionLink->isVisibleTo(this))
        m_view.newerVersionLink->setText(
            QStringLiteral("<a href=\"update\">%1</a>")
                .arg(m_ctx.msg(MessageId::MainNewVersionAvailable).toHtmlEscaped()));
}

void MainWindow::showActiveConfiguration() {
    if (!m_ctx.state.activeConfiguration.isEmpty()) {
        m_view.configurationCaption->setText(m_ctx.msg(MessageId::MainOpenedConfiguration));
        m_view.configurationNameLabel->setText(m_ctx.state.activeConfiguration);
    } else {
        m_view.configurationCaption->setText(m_ctx.msg(MessageId::MainNoConfiguration));
        m_view.configurationNameLabel->setText(m_ctx.msg(MessageId::MainNoConfigurationHint));
    }
    // A long configuration name can widen the window just as a language can.
    keepOnScreen();
}

void MainWindow::showMode() {
    m_view.tableButton->setEnabled(m_ctx.session.translateTableEnabled());
}

void MainWindow::configurationChanged() {
    // Compared by folder: opening the same configuration again keeps its compile line, while
    // another one drops it before the label is redrawn.
    if (m_lastCompile && m_lastCompile->configurationDir != m_ctx.state.configurationDir)
        m_lastCompile.reset();
    showLastCompile();
    showActiveConfiguration();
    showMode();
}

void MainWindow::showLastCompile() {
    if (!m_lastCompile) {
        m_view.lastCompileLabel->clear();
        return;
    }
    m_view.lastCompileLabel->setText(
        m_ctx.msg(MessageId::CompiledSign)
            .arg(m_lastCompile->bankFiles)
            .arg(QLocale::system().toString(m_lastCompile->time, QLocale::ShortFormat)));
}

void MainWindow::keepOnScreen() {
    // The window takes the size its texts need now, shown or not.
    layout()->activate();
    // A language with longer texts widens the window: its right edge (with the close
    // button) must stay on the screen.
    if (!isVisible())
        return;
    const QScreen* where = screen();
    if (!where)
        return;
    // The frame counts the title bar and borders, and the available area leaves out parts such as
    // a taskbar, so the whole window ends up in usable space.
    const QPoint place = placeWithin(frameGeometry(), where->availableGeometry());
    if (place != frameGeometry().topLeft())
        move(place);
}

// With an area from x = 0 to 1919, a frame 700 wide at x = 1500 ends at 2199 and moves to x =
// 1220. One 2000 wide first goes to x = -80, then back to 0, and runs over on the right.
QPoint MainWindow::placeWithin(QRect frame, const QRect& area) {
    // Right and bottom first, then left and top: a window larger than the area keeps
    // its top left corner (title, Step 1) on the screen.
    if (frame.right() > area.right())
        frame.moveRight(area.right());
    if (frame.bottom() > area.bottom())
        frame.moveBottom(area.bottom());
    if (frame.left() < area.left())
        frame.moveLeft(area.left());
    if (frame.top() < area.top())
        frame.moveTop(area.top());
    return frame.topLeft();
}

void MainWindow::saveSettings() {
    // A settings file that cannot be written is reported, but never keeps the user from
    // going on or closing the program; the same reason (a link in the file's place, say)
    // is told once per run, not at every save.
    try {
        m_ctx.session.saveSettings();
    } catch (const FileError& e) {
        if (e.text() == m_settingsNotSavedTold)
            return;
        m_settingsNotSavedTold = e.text();
        showError(this, m_ctx.msg(MessageId::SettingsNotSaved) + QLatin1Char('\n') + e.text());
    }
}

int MainWindow::openDialog(DialogFactory::Kind kind) {
    const auto found = m_dialogs.find(kind);
    if (found == m_dialogs.end())
        return QDialog::Rejected;
    // Blocks until the dialog is closed, so callers can read the changed session straight after
    // it.
    return found->second->exec();
}

// Tells the user itself, so a caller that gets false just returns.
bool MainWindow::haveConfiguration() {
    if (m_ctx.session.hasConfiguration())
        return true;
    // What to do about it, too: Step 1's two buttons by their names.
    showError(this, m_ctx.msg(MessageId::MainProjectNotValid) + QLatin1Char('\n') +
                        m_ctx.msg(MessageId::CreateOrOpenFirst)
                            .arg(m_ctx.msg(MessageId::MainNewConfiguration),
                                 m_ctx.msg(MessageId::MainOpenConfiguration)));
    return false;
}

void MainWindow::editOptions() {
    if (openDialog(DialogFactory::Kind::Options) != QDialog::Accepted)
        return;
    // Applied at once, so the version check follows the new choice without a restart.
    m_versionCheck->setWanted(m_ctx.session.versionCheckWanted());
    saveSettings();
}

void MainWindow::editCommunicationSettings() {
    if (!haveConfiguration())
        return;
    // The result is ignored: the mode is read again even after a cancel, and the Step 3 button is
    // refreshed even when that read fails.
    openDialog(DialogFactory::Kind::CommunicationSettings);
    // The dialog may have changed the operation mode.
    try {
        m_ctx.session.readMode();
    } catch (const FileError& e) {
        showError(this, e.text());
    }
    showMode();
}

void MainWindow::editStep3() {
    if (!haveConfiguration())
        return;
    switch (m_ctx.session.step3Editor()) {
    case Session::Step3Editor::TranslateTable:
        openDialog(DialogFactory::Kind::TranslateTable);
        break;
    case Session::Step3Editor::Routing:
        openDialog(DialogFactory::Kind::Routing);
        break;
    case Session::Step3Editor::None:
        break;
    }
}

void MainWindow::createConfiguration() {
    // The dialog makes the configuration through the session.
    if (openDialog(DialogFactory::Kind::NewConfiguration) != QDialog::Accepted)
        return;
    configurationChanged();
}

void MainWindow::openConfiguration() {
    // The dialog opens the chosen configuration through the session.
    if (openDialog(DialogFactory::Kind::OpenConfiguration) != QDialog::Accepted)
        return;
    configurationChanged();
}

void MainWindow::applyLanguage() {
    // Qt's own texts and this window change first, then the dialogs.
    m_qtTranslations.use(m_ctx.messages.language());
    retranslate();
    // The order in which the dialogs take their new texts; the rest after them.
    using Kind = DialogFactory::Kind;
    const Kind order[] = {Kind::NewConfiguration, Kind::OpenConfiguration,     Kind::Options,
                          Kind::SerialUpdate,     Kind::EthernetUpdate,        Kind::TranslateTable,
                          Kind::Routing,          Kind::CommunicationSettings, Kind::About};
    for (const Kind kind : order) {
        const auto found = m_dialogs.find(kind);
        if (found == m_dialogs.end())
            continue;
        // QDialog and LangAware are unrelated types, so a run-time cast finds the dialogs that
        // take their texts from the messages; others are passed over.
        if (auto* texts = dynamic_cast<LangAware*>(found->second))
            texts->retranslate();
    }
}

void MainWindow::updateDevice(UpdateKind kind) {
    if (!haveConfiguration())
        return;
    if (m_ctx.session.compile) {
        m_view.lastCompileLabel->setText(m_ctx.msg(MessageId::CompilingSign));
        // The compile runs in this same call and holds up the event loop, so the sign is painted
        // now; a normal update would wait until the compile is over.
        m_view.lastCompileLabel->repaint();
    }
    const Session::CompileOutcome outcome = m_ctx.session.compileForUpdate();
    using Result = Session::CompileOutcome::Result;
    if (outcome.result == Result::Failed) {
        // The earlier compile is forgotten too, so its line does not stand beside a failure.
        // Clearing it also removes the compiling sign.
        m_lastCompile.reset();
        showLastCompile();
        showError(this, outcome.error);
    } else if (outcome.result == Result::Compiled) {
        m_lastCompile = LastCompile{m_ctx.state.configurationDir, outcome.bankFiles, QTime::currentTime()};
        showLastCompile();
    }
    if (!Session::mayUpdate(outcome))
        return;
    // Remembered by name before the dialog opens, to notice afterwards whether another
    // configuration has become active.
    const QString updated = m_ctx.state.activeConfiguration;
    switch (kind) {
    case UpdateKind::Ethernet:
        openDialog(DialogFactory::Kind::EthernetUpdate);
        break;
    case UpdateKind::Serial:
        openDialog(DialogFactory::Kind::SerialUpdate);
        break;
    }
    // The device's configuration may have been saved and opened from the update dialog.
    if (m_ctx.state.activeConfiguration != updated)
        configurationChanged();
}

void MainWindow::showNewerVersion(bool newer) {
    if (newer) {
        m_view.newerVersionLink->setText(
            QStringLiteral("<a href=\"update\">%1</a>")
                .arg(m_ctx.msg(MessageId::MainNewVersionAvailable).toHtmlEscaped()));
        m_view.newerVersionLink->show();
    } else {
        m_view.newerVersionLink->hide();
    }
    keepOnScreen();
}

void MainWindow::openDownloadPage() {
    if (openUrl)
        openUrl(QUrl(downloadPageUrl()));
}

void MainWindow::openHomePage() {
    if (openUrl)
        openUrl(QUrl(homePageUrl()));
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for example on restoring a minimized window;
    // these must not centre the window again.
    if (!event->spontaneous())
        prepareToShow();
}

void MainWindow::tellLater(const QString& text) {
    // Told once the window is up.
    QTimer::singleShot(0, this, [this, text] { showError(this, text); });
}

void MainWindow::prepareToShow() {
    // On an area of 1920 by 1040 at the origin, a window of 700 by 400 goes to (959 - 349, 519 -
    // 199) = (610, 320).
    if (QScreen* where = screen())
        move(where->availableGeometry().center() - rect().center());
    if (!m_settingsProblem.isEmpty()) {
        // The defaults are in use meanwhile.
        tellLater(m_settingsProblem + QLatin1Char('\n') + m_ctx.msg(MessageId::DefaultSettingsUsed));
        // Cleared so that hiding and showing the window again does not repeat the message.
        m_settingsProblem.clear();
    }
    if (!m_languageProblem.isEmpty()) {
        tellLater(m_ctx.msg(MessageId::LanguageFileRefused) + QLatin1Char('\n') + m_languageProblem);
        m_languageProblem.clear();
    }
    try {
        // The settings may have brought back a configuration, so its mode is read before showMode
        // sets the Step 3 button.
        m_ctx.session.readMode();
    } catch (const FileError& e) {
        tellLater(e.text());
    }
    showMode();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // saveSettings catches a FileError itself, so a failed write does not stop the window from
    // closing.
    saveSettings();
    event->accept();
}
