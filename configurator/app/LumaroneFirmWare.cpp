/*
 * Runs the configurator's main window, from opening or creating a configuration to updating a
 * device. The constructor picks the services and FormCreate builds the view, loads settings and
 * language; createDialogs then fills the map from which openDialog shows each step's dialog. The
 * session in m_ctx holds the working state, and the handlers here ask it what is allowed, open a
 * dialog and refresh the view. Problems met before the window is visible are stored and told after
 * FormShow. Language changes come back through a callback in m_ctx and reach the window first,
 * then its dialogs.
 */
#include "configurator/app/LumaroneFirmWare.h"

#include "configurator/app/About.h"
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
// Each service passed as null is replaced by one the window makes and owns; one passed in stays
// the caller's and must live as long as the window uses it. Services and callbacks are in place
// before FormCreate, which already works with the session and the version timer.
TFLumaroneFirmWare::TFLumaroneFirmWare(const QString& workspace, ProgramLauncher* launcher, HttpClient* http,
                                       DialogFactory* dialogs, QWidget* parent)
    : QWidget(parent) {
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
    // The session does not know the compiler: it calls this function, which hands over the three
    // configuration files and the bin folder below Dir_Conf.
    m_ctx.session.compile = [](const AppState& s) {
        compiler::Compile_And_Save(s.File_ParGen, s.File_Var, s.File_Routing,
                                   s.Dir_Conf + QStringLiteral("/bin"));
    };
    m_ctx.Change_Language = [this] { Change_Language(); };
    openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    m_versionCheck = new VersionCheckTimer(http, this);
    // Connected before FormCreate calls setWanted, so no result of a check can be missed.
    connect(m_versionCheck, &VersionCheckTimer::checked, this, &TFLumaroneFirmWare::showNewerVersion);
    FormCreate(workspace);
}

// Defined here and not in the header, because deleting what the unique_ptr members hold needs the
// complete types.
TFLumaroneFirmWare::~TFLumaroneFirmWare() = default;

// The order matters: the view must exist before texts are written to it, the workspace is made
// before the settings are read, and the settings decide on the version check and the language.
void TFLumaroneFirmWare::FormCreate(const QString& workspace) {
    Session& session = m_ctx.session;
    buildView();

    session.makeWorkspace(workspace);
    // A damaged settings file must not keep the program from starting.
    const settings::ReadResult read = session.loadSettings();
    // Only stored here; FormShow tells it, as there is no visible window yet.
    if (read.malformed)
        m_settingsProblem = read.problem;
    m_versionCheck->setWanted(session.versionCheckWanted());

    setWindowTitle(QStringLiteral(LUMARO_BRAND_PREFIX) + QStringLiteral(" - Configurator ") +
                   QLatin1String(project::kProductCode) +
                   QStringLiteral(" - Modbus Slave / Modbus TCP Master "));
    m_view.L_SW_Code->setText(m_ctx.state.SW_Code);
    m_view.L_SW_Desc->setText(m_ctx.state.SW_Desc);

    // A refused language file is told once the window is up; English meanwhile, and
    // English is what the settings keep.
    QString language = m_ctx.state.Cur_Language;
    // Load_Language works on a local copy of the setting. Whatever that copy holds afterwards goes
    // back to the session, so the setting follows the language in use.
    m_languageProblem = m_ctx.messages.Load_Language(m_ctx.state.Dir_Language, language);
    session.setLanguage(language);

    // Also replaces the window title and the L_SW_Desc text set above with the translated ones.
    Set_Lang();
}

// Makes the widgets, then ties each to its handler. Called once, since a second call would connect
// the handlers again.
void TFLumaroneFirmWare::buildView() {
    m_view.build(this);
    // One handler per button.
    connect(m_view.Btn_New, &QPushButton::clicked, this, &TFLumaroneFirmWare::Create_New_Project);
    connect(m_view.Btn_Open, &QPushButton::clicked, this, &TFLumaroneFirmWare::Open_Project);
    connect(m_view.Btn_Close, &QToolButton::clicked, this, &QWidget::close);
    connect(m_view.Btn_Info, &QToolButton::clicked, this, [this] { openDialog(DialogFactory::Kind::About); });
    connect(m_view.Btn_Opz, &QToolButton::clicked, this, &TFLumaroneFirmWare::editOptions);
    connect(m_view.Btn_Prm_Gen, &QPushButton::clicked, this, &TFLumaroneFirmWare::editCommunicationSettings);
    connect(m_view.Btn_TranslateTable, &QPushButton::clicked, this, &TFLumaroneFirmWare::editStep3);
    // The number tells Update_Device which dialog follows the compile: 1 for Ethernet, 2 for
    // serial.
    connect(m_view.Btn_CreateBin_UDP, &QPushButton::clicked, this, [this] { Update_Device(1); });
    connect(m_view.Btn_CreateBin_Serial, &QPushButton::clicked, this, [this] { Update_Device(2); });
    connect(m_view.Btn_Open_Master, &QPushButton::clicked, this, [this] {
        // Made first: the file manager cannot open a folder that is not there.
        QDir().mkpath(m_ctx.state.Dir_Master);
        if (openUrl)
            openUrl(QUrl::fromLocalFile(m_ctx.state.Dir_Master));
    });
    connect(m_view.LL_Update, &QLabel::linkActivated, this, [this] { LL_UpdateLinkClick(); });
    connect(m_view.L_Brintal, &QLabel::linkActivated, this, [this] { L_BrintalClick(); });
}

// Until this has run, openDialog finds nothing and answers Rejected. A second call returns at once
// when dialogs exist, so they are made once and keep their state between uses.
void TFLumaroneFirmWare::createDialogs() {
    if (!m_dialogs.empty())
        return;
    for (const DialogFactory::Kind kind : DialogFactory::kAllKinds) {
        QDialog* dialog = m_factory->make(kind, m_ctx, this);
        // A kind without a dialog gets no entry in the map, which openDialog and Change_Language
        // both allow for.
        if (!dialog)
            continue;
        m_dialogs[kind] = dialog;
        // The lambda looks up the window's openUrl at each click, so replacing that one later also
        // redirects the About box.
        if (auto* about = dynamic_cast<TFAbout*>(dialog))
            about->openUrl = [this](const QUrl& url) { openUrl(url); };
    }
}

// Writes every translated text of the window, and may be called at any time after buildView. Texts
// that depend on state, such as the configuration name, are refreshed too.
void TFLumaroneFirmWare::Set_Lang() {
    m_view.L_Begin->setText(m_ctx.msg(MessageId::MainBegin));
    m_view.L_Step_1->setText(m_ctx.msg(MessageId::MainStep1));
    m_view.L_Step_2->setText(m_ctx.msg(MessageId::MainStep2));
    m_view.L_Step_3->setText(m_ctx.msg(MessageId::MainStep3));
    m_view.L_Step_4->setText(m_ctx.msg(MessageId::MainStep4));
    m_view.Btn_Info->setToolTip(m_ctx.msg(MessageId::MainInformation));
    m_view.Btn_Opz->setToolTip(m_ctx.msg(MessageId::MainOptions));
    m_view.Btn_Close->setToolTip(m_ctx.msg(MessageId::MainClose));
    m_view.Btn_New->setText(m_ctx.msg(MessageId::MainNewConfiguration));
    m_view.Btn_Open->setText(m_ctx.msg(MessageId::MainOpenConfiguration));
    m_view.Btn_CreateBin_UDP->setText(m_ctx.msg(MessageId::MainUpdateViaUdp));
    m_view.Btn_Prm_Gen->setText(m_ctx.msg(MessageId::MainSetCommunication));
    m_view.Btn_CreateBin_Serial->setText(m_ctx.msg(MessageId::MainUpdateViaSerial));
    m_view.Btn_TranslateTable->setText(m_ctx.msg(MessageId::MainTranslateTable));
    // After the button texts, because the widths depend on them.
    m_view.matchWidths();
    setWindowTitle(QStringLiteral(LUMARO_BRAND_PREFIX) + m_ctx.msg(MessageId::MainTitle));
    m_view.L_SW_Desc->setText(m_ctx.msg(MessageId::MainSubtitle));
    MessageBoxes::setButtonTexts(m_ctx.msg(MessageId::BoxOk), m_ctx.msg(MessageId::BoxYes),
                                 m_ctx.msg(MessageId::BoxNo));
    m_view.L_Firmware->setText(m_ctx.msg(MessageId::FirmwareFolderCaption));
    m_view.L_Firmware_Dir->setFullText(QDir::toNativeSeparators(m_ctx.state.Dir_Master));
    // Both names go into one arg() call, so a percent sign in the first name cannot be taken for
    // the second placeholder.
    m_view.L_Firmware_Files->setText(
        m_ctx.msg(MessageId::FirmwareFilesNamed)
            .arg(QLatin1String(workspace::kFirmwareFiles[0]), QLatin1String(workspace::kFirmwareFiles[1])));
    m_view.Btn_Open_Master->setText(m_ctx.msg(MessageId::OpenFirmwareFolder));
    showActiveConfiguration();
    // isVisibleTo asks whether the label itself is hidden, so it also answers yes while the window
    // is not shown yet. A hidden label gets its text from showNewerVersion.
    if (m_view.LL_Update->isVisibleTo(this))
        m_view.LL_Update->setText(QStringLiteral("<a href=\"update\">%1</a>")
                                      .arg(m_ctx.msg(MessageId::MainNewVersionAvailable).toHtmlEscaped()));
}

// Call it after the active configuration or the language changes. The new name may be longer and
// widen the window, hence keepOnScreen at the end.
void TFLumaroneFirmWare::showActiveConfiguration() {
    if (!m_ctx.state.Active_Conf.isEmpty()) {
        m_view.L_Name_Conf->setText(m_ctx.msg(MessageId::MainOpenedConfiguration));
        m_view.L_Name_Conf_L2->setText(m_ctx.state.Active_Conf);
    } else {
        m_view.L_Name_Conf->setText(m_ctx.msg(MessageId::MainNoConfiguration));
        m_view.L_Name_Conf_L2->setText(m_ctx.msg(MessageId::MainNoConfigurationHint));
    }
    keepOnScreen();
}

// Reflects the mode the session holds now; call it after anything that may change that mode.
void TFLumaroneFirmWare::showMode() {
    m_view.Btn_TranslateTable->setEnabled(m_ctx.session.translateTableEnabled());
}

void TFLumaroneFirmWare::keepOnScreen() {
    // The window takes the size its texts need now, shown or not.
    layout()->activate();
    // A language with longer texts widens the window: its right edge (with the close
    // button) must stay on the screen.
    if (!isVisible())
        return;
    const QScreen* where = screen();
    if (!where)
        return;
    const QPoint place = placeWithin(frameGeometry(), where->availableGeometry());
    if (place != frameGeometry().topLeft())
        move(place);
}

// The frame is moved, never resized. With an area from 0 to 999, a frame 600 wide at 700 ends at
// 1299 and moves to 400. One 1200 wide at 100 first moves to -200, then back to 0, and runs over
// on the right.
QPoint TFLumaroneFirmWare::placeWithin(QRect frame, const QRect& area) {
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

void TFLumaroneFirmWare::Save_Setting() {
    // A settings file that cannot be written is reported, but never keeps the user from
    // going on or closing the program; the same reason (a link in the file's place, say)
    // is told once per run, not at every save.
    try {
        m_ctx.session.saveSettings();
    } catch (const FileError& e) {
        // Compares with the last text told, so a different reason is still reported.
        if (e.text() == m_settingsNotSavedTold)
            return;
        m_settingsNotSavedTold = e.text();
        Show_Error(this, m_ctx.msg(MessageId::SettingsNotSaved) + QLatin1Char('\n') + e.text());
    }
}

// Blocks until the dialog is closed. A missing dialog counts as cancelled, so callers need no case
// of their own for it.
int TFLumaroneFirmWare::openDialog(DialogFactory::Kind kind) {
    const auto found = m_dialogs.find(kind);
    if (found == m_dialogs.end())
        return QDialog::Rejected;
    return found->second->exec();
}

// Tells the user itself when nothing is open, so callers just return on false.
bool TFLumaroneFirmWare::haveConfiguration() {
    if (m_ctx.session.hasConfiguration())
        return true;
    Show_Error(this, m_ctx.msg(MessageId::MainProjectNotValid));
    return false;
}

// The version check follows the new options at once, and they are saved now rather than only on
// closing. After a cancel neither happens.
void TFLumaroneFirmWare::editOptions() {
    if (openDialog(DialogFactory::Kind::Options) != QDialog::Accepted)
        return;
    m_versionCheck->setWanted(m_ctx.session.versionCheckWanted());
    Save_Setting();
}

void TFLumaroneFirmWare::editCommunicationSettings() {
    if (!haveConfiguration())
        return;
    // The result is ignored: the mode is read again however the dialog was closed. If reading
    // fails, the error is shown and the button still follows the session's state.
    openDialog(DialogFactory::Kind::CommunicationSettings);
    // The dialog may have changed the operation mode.
    try {
        m_ctx.session.readMode();
    } catch (const FileError& e) {
        Show_Error(this, e.text());
    }
    showMode();
}

void TFLumaroneFirmWare::editStep3() {
    if (!haveConfiguration())
        return;
    // The session chooses the editor that fits the configuration; with None the click opens
    // nothing.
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

// After a cancel the window is left as it was; on acceptance both the name and the mode are shown
// anew.
void TFLumaroneFirmWare::Create_New_Project() {
    // The dialog makes the configuration through the session.
    if (openDialog(DialogFactory::Kind::NewProject) != QDialog::Accepted)
        return;
    showActiveConfiguration();
    showMode();
}

void TFLumaroneFirmWare::Open_Project() {
    // The dialog opens the chosen configuration through the session.
    if (openDialog(DialogFactory::Kind::OpenConfiguration) != QDialog::Accepted)
        return;
    showActiveConfiguration();
    showMode();
}

// The window comes first, which also renews the button texts of the message boxes.
void TFLumaroneFirmWare::Change_Language() {
    Set_Lang();
    // The order in which the dialogs take their new texts; the rest after them.
    using Kind = DialogFactory::Kind;
    const Kind order[] = {Kind::NewProject,   Kind::OpenConfiguration,     Kind::Options,
                          Kind::SerialUpdate, Kind::EthernetUpdate,        Kind::TranslateTable,
                          Kind::Routing,      Kind::CommunicationSettings, Kind::About};
    for (const Kind kind : order) {
        const auto found = m_dialogs.find(kind);
        if (found == m_dialogs.end())
            continue;
        // A cast sideways from QDialog to LangAware, found at run time; a dialog that does not
        // implement it gives null and is skipped.
        if (auto* texts = dynamic_cast<LangAware*>(found->second))
            texts->Set_Lang();
    }
}

// Compiles first and opens the update dialog only if mayUpdate accepts the outcome. TypeUpdate is
// 1 for Ethernet or 2 for serial; other values compile but open nothing.
void TFLumaroneFirmWare::Update_Device(int TypeUpdate) {
    if (!haveConfiguration())
        return;
    if (m_ctx.session.compile) {
        m_view.L_Compiled->setText(m_ctx.msg(MessageId::CompilingSign));
        // repaint() draws at once instead of waiting for the event loop, so the sign is seen
        // before the compile starts.
        m_view.L_Compiled->repaint();
    }
    const Session::CompileOutcome outcome = m_ctx.session.compileForUpdate();
    using Result = Session::CompileOutcome::Result;
    if (outcome.result == Result::Failed) {
        m_view.L_Compiled->clear();
        Show_Error(this, outcome.error);
    } else if (outcome.result == Result::Compiled) {
        // The first arg() fills the lowest placeholder with the number of bank files, the second
        // the next one with the time.
        m_view.L_Compiled->setText(
            m_ctx.msg(MessageId::CompiledSign)
                .arg(outcome.bankFiles)
                .arg(QLocale::system().toString(QTime::currentTime(), QLocale::ShortFormat)));
    }
    if (!Session::mayUpdate(outcome))
        return;
    if (TypeUpdate == 1)
        openDialog(DialogFactory::Kind::EthernetUpdate);
    else if (TypeUpdate == 2)
        openDialog(DialogFactory::Kind::SerialUpdate);
}

// Sets the text each time, because Set_Lang passes over the label while it is hidden. The
// translation is escaped, so its characters cannot break the link's markup.
void TFLumaroneFirmWare::showNewerVersion(bool newer) {
    if (newer) {
        m_view.LL_Update->setText(QStringLiteral("<a href=\"update\">%1</a>")
                                      .arg(m_ctx.msg(MessageId::MainNewVersionAvailable).toHtmlEscaped()));
        m_view.LL_Update->show();
    } else {
        m_view.LL_Update->hide();
    }
    keepOnScreen();
}

void TFLumaroneFirmWare::LL_UpdateLinkClick() {
    if (openUrl)
        openUrl(QUrl(Download_Page_Url()));
}

void TFLumaroneFirmWare::L_BrintalClick() {
    if (openUrl)
        openUrl(QUrl(Home_Page_Url()));
}

void TFLumaroneFirmWare::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for instance on restoring a minimized
    // window; running FormShow then would centre the window again.
    if (!event->spontaneous())
        FormShow();
}

void TFLumaroneFirmWare::tellLater(const QString& text) {
    // Told once the window is up.
    QTimer::singleShot(0, this, [this, text] { Show_Error(this, text); });
}

void TFLumaroneFirmWare::FormShow() {
    // Centre minus half the window: on an area of 1920 by 1040 an 800 by 600 window goes to 959 -
    // 399 = 560 and 519 - 299 = 220.
    if (QScreen* where = screen())
        move(where->availableGeometry().center() - rect().center());
    if (!m_settingsProblem.isEmpty()) {
        // The defaults are in use meanwhile.
        tellLater(m_settingsProblem + QLatin1Char('\n') + m_ctx.msg(MessageId::DefaultSettingsUsed));
        // Cleared so that hiding and showing the window does not tell it twice.
        m_settingsProblem.clear();
    }
    if (!m_languageProblem.isEmpty()) {
        tellLater(m_ctx.msg(MessageId::LanguageFileRefused) + QLatin1Char('\n') + m_languageProblem);
        m_languageProblem.clear();
    }
    try {
        m_ctx.session.readMode();
    } catch (const FileError& e) {
        tellLater(e.text());
    }
    // Runs even when reading the mode failed, so the button has a defined state either way.
    showMode();
}

// Save_Setting handles a FileError itself, so a failed save is reported and the window still
// closes.
void TFLumaroneFirmWare::closeEvent(QCloseEvent* event) {
    Save_Setting();
    event->accept();
}
