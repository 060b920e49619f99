#include "configurator/app/LumaroneFirmWare.h"

#include "configurator/app/About.h"
#include "configurator/app/HeaderIcons.h"
#include "configurator/compiler/Compiler.h"
#include "configurator/lang/MessageIds.h"
#include "configurator/project/FileError.h"
#include "configurator/state/VersionCheck.h"
#include "configurator/state/VersionCheckTimer.h"
#include "configurator/state/Workspace.h"
#include "configurator/ui/DialogLook.h"
#include "configurator/ui/ElidedLabel.h"
#include "configurator/ui/MessageBoxes.h"
#include "platform/HttpClient.h"
#include "platform/ProcessLauncher.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTime>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The design's sizes; longer texts widen the columns and with them the window.
constexpr int kMargin = 12;
constexpr int kLabelColumn = 64;
constexpr int kStepButtonWidth = 170;
constexpr int kStepButtonHeight = 36;
constexpr int kRightColumn = 246;
constexpr int kRuleLength = 674;
constexpr int kClientHeight = 396;
constexpr int kIconButton = 30;
constexpr int kButtonGap = 8;

// Every step button as wide as the widest text needs, and at least the design's
// width; the configuration panel at least as wide as the two button columns.
void sameWidth(std::initializer_list<QPushButton*> buttons, QWidget* panel) {
    int width = kStepButtonWidth;
    for (QPushButton* button : buttons) {
        button->setMinimumWidth(0);
        width = qMax(width, button->sizeHint().width());
    }
    for (QPushButton* button : buttons)
        button->setMinimumWidth(width);
    panel->setMinimumWidth(2 * width + kButtonGap);
}

} // namespace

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
    m_ctx.session.compile = [](const AppState& s) {
        compiler::Compile_And_Save(s.File_ParGen, s.File_Var, s.File_Routing,
                                   s.Dir_Conf + QStringLiteral("/bin"));
    };
    m_ctx.Change_Language = [this] { Change_Language(); };
    openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    m_versionCheck = new VersionCheckTimer(http, this);
    connect(m_versionCheck, &VersionCheckTimer::checked, this, &TFLumaroneFirmWare::showNewerVersion);
    FormCreate(workspace);
}

TFLumaroneFirmWare::~TFLumaroneFirmWare() = default;

void TFLumaroneFirmWare::FormCreate(const QString& workspace) {
    Session& session = m_ctx.session;
    buildView();

    session.makeWorkspace(workspace);
    // A damaged settings file must not keep the program from starting.
    const settings::ReadResult read = session.loadSettings();
    if (read.malformed)
        m_settingsProblem = read.problem;
    m_versionCheck->setWanted(session.versionCheckWanted());

    setWindowTitle(QStringLiteral(LUMARO_BRAND_PREFIX) +
                   QStringLiteral(" - Configurator DI94863 - Modbus Slave / Modbus TCP Master "));
    L_SW_Code->setText(m_ctx.state.SW_Code);
    L_SW_Desc->setText(m_ctx.state.SW_Desc);

    // A refused language file is told once the window is up; English meanwhile, and
    // English is what the settings keep.
    QString language = m_ctx.state.Cur_Language;
    m_languageProblem = m_ctx.messages.Load_Language(m_ctx.state.Dir_Language, language);
    session.setLanguage(language);

    Set_Lang();
}

void TFLumaroneFirmWare::buildView() {
    setObjectName(QStringLiteral("FLumaroneFirmWare"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    look::applyBackground(this);

    auto label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto greyed = [](QLabel* l) {
        QPalette palette = l->palette();
        palette.setColor(QPalette::WindowText, look::titleGrey());
        l->setPalette(palette);
    };

    // Header: product code and description, and the three picture buttons.
    L_SW_Code = label("L_SW_Code");
    QFont big = L_SW_Code->font();
    big.setPointSize(big.pointSize() * 2 + 2);
    L_SW_Code->setFont(big);
    greyed(L_SW_Code);
    L_SW_Code->setFixedHeight(30);
    L_SW_Desc = label("L_SW_Desc");
    QFont bold = L_SW_Desc->font();
    bold.setBold(true);
    L_SW_Desc->setFont(bold);
    greyed(L_SW_Desc);
    L_SW_Desc->setFixedHeight(18);

    auto iconButton = [this](const char* name, HeaderIcon icon) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(drawHeaderIcon(icon));
        b->setIconSize(QSize(22, 22));
        b->setAutoRaise(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setFixedSize(kIconButton, kIconButton);
        return b;
    };
    Btn_Info = iconButton("Btn_Info", HeaderIcon::Info);
    Btn_Opz = iconButton("Btn_Opz", HeaderIcon::Options);
    Btn_Close = iconButton("Btn_Close", HeaderIcon::Close);

    // Begin row: which configuration is active, and the new-version link.
    L_Begin = label("L_Begin");
    L_Begin->setFont(bold);
    L_Begin->setContentsMargins(0, 6, 0, 0); // on the panel's first line
    L_Begin->setFixedHeight(6 + 18);
    P_Name_Conf = new QFrame(this);
    P_Name_Conf->setObjectName(QStringLiteral("P_Name_Conf"));
    P_Name_Conf->setFrameShape(QFrame::StyledPanel);
    P_Name_Conf->setFrameShadow(QFrame::Sunken);
    P_Name_Conf->setFixedHeight(44);
    P_Name_Conf->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    {
        QPalette palette = P_Name_Conf->palette();
        palette.setColor(QPalette::Window, Qt::white);
        P_Name_Conf->setPalette(palette);
        P_Name_Conf->setAutoFillBackground(true);
    }
    L_Name_Conf = new QLabel(P_Name_Conf);
    L_Name_Conf->setObjectName(QStringLiteral("L_Name_Conf"));
    L_Name_Conf_L2 = new QLabel(P_Name_Conf);
    L_Name_Conf_L2->setObjectName(QStringLiteral("L_Name_Conf_L2"));
    L_Name_Conf_L2->setFont(bold);
    auto* confLayout = new QVBoxLayout(P_Name_Conf);
    confLayout->setContentsMargins(8, 3, 8, 3);
    confLayout->setSpacing(1);
    confLayout->addWidget(L_Name_Conf);
    confLayout->addWidget(L_Name_Conf_L2);

    LL_Update = label("LL_Update");
    LL_Update->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LL_Update->setTextFormat(Qt::RichText);
    LL_Update->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    LL_Update->setWordWrap(true);
    LL_Update->setFixedHeight(44);
    // The link wraps within the right column rather than widening the window.
    LL_Update->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    LL_Update->setMinimumWidth(kRightColumn);
    LL_Update->hide();

    // The four steps
    auto stepLabel = [&](const char* name) {
        QLabel* l = label(name);
        l->setFont(bold);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return l;
    };
    auto stepButton = [this](const char* name) {
        auto* b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedHeight(kStepButtonHeight);
        b->setAutoDefault(false);
        return b;
    };
    L_Step_1 = stepLabel("L_Step_1");
    L_Step_2 = stepLabel("L_Step_2");
    L_Step_3 = stepLabel("L_Step_3");
    L_Step_4 = stepLabel("L_Step_4");
    Btn_New = stepButton("Btn_New");
    Btn_Open = stepButton("Btn_Open");
    Btn_Prm_Gen = stepButton("Btn_Prm_Gen");
    Btn_TranslateTable = stepButton("Btn_TranslateTable");
    Btn_CreateBin_UDP = stepButton("Btn_CreateBin_UDP");
    Btn_CreateBin_Serial = stepButton("Btn_CreateBin_Serial");

    L_Brintal = label("L_Brintal");
    L_Brintal->setTextFormat(Qt::RichText);
    L_Brintal->setText(
        QStringLiteral("<a href=\"home\">%1</a>").arg(QStringLiteral(LUMARO_WEB_HOST).toHtmlEscaped()));
    L_Brintal->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    L_Brintal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    Rule = new QFrame(this);
    Rule->setObjectName(QStringLiteral("Rule"));
    Rule->setFrameShape(QFrame::HLine);
    Rule->setFrameShadow(QFrame::Sunken);
    Rule->setFixedHeight(2);
    Rule->setMinimumWidth(kRuleLength); // the window's least width

    // Below the rule: where the firmware goes, then the last compile.
    L_Firmware = label("L_Firmware");
    L_Firmware->setFixedHeight(18);
    L_Firmware_Dir = new ElidedLabel(this);
    L_Firmware_Dir->setObjectName(QStringLiteral("L_Firmware_Dir"));
    L_Firmware_Dir->setTextInteractionFlags(Qt::TextSelectableByMouse);
    L_Firmware_Dir->setFixedHeight(18);
    L_Firmware_Dir->setMinimumWidth(40);
    L_Firmware_Files = label("L_Firmware_Files");
    L_Firmware_Files->setWordWrap(true);
    L_Firmware_Files->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The file names take a second line in a long language rather than widening the window.
    L_Firmware_Files->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
    L_Firmware_Files->setMinimumHeight(18);
    Btn_Open_Master = new QPushButton(this);
    Btn_Open_Master->setObjectName(QStringLiteral("Btn_Open_Master"));
    Btn_Open_Master->setAutoDefault(false);
    Btn_Open_Master->setFixedHeight(24);
    Btn_Open_Master->setMinimumWidth(90);
    L_Compiled = label("L_Compiled");
    L_Compiled->setFixedHeight(18);
    greyed(L_Compiled);

    // The layout. Its gaps are the design's; the window takes the size it needs.
    auto* header = new QHBoxLayout;
    header->setContentsMargins(kMargin, 0, kMargin, 0);
    header->setSpacing(0);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addWidget(L_SW_Code);
    titles->addWidget(L_SW_Desc);
    header->addLayout(titles);
    header->addSpacing(8);
    header->addStretch(1);
    auto* icons = new QHBoxLayout;
    icons->setSpacing(6);
    for (QToolButton* b : {Btn_Info, Btn_Opz, Btn_Close})
        icons->addWidget(b);
    auto* iconColumn = new QVBoxLayout;
    iconColumn->setSpacing(0);
    iconColumn->addSpacing(6);
    iconColumn->addLayout(icons);
    iconColumn->addStretch(1);
    header->addLayout(iconColumn);

    // Columns: label, gap, first button, gap, second button, gap, right column.
    auto* steps = new QGridLayout;
    steps->setContentsMargins(kMargin, 0, kMargin, 0);
    steps->setSpacing(0);
    steps->setColumnMinimumWidth(0, kLabelColumn);
    steps->setColumnMinimumWidth(1, 4);
    steps->setColumnMinimumWidth(3, kButtonGap);
    steps->setColumnMinimumWidth(5, 8);
    steps->setColumnMinimumWidth(6, kRightColumn);
    // A long configuration name widens the right column, never the buttons.
    steps->setColumnStretch(6, 1);
    steps->addWidget(L_Begin, 0, 0, Qt::AlignTop);
    // The new-version link follows the configuration panel, however wide that is.
    auto* begin = new QHBoxLayout;
    begin->setSpacing(8);
    begin->addWidget(P_Name_Conf, 0, Qt::AlignLeft);
    begin->addWidget(LL_Update, 1);
    steps->addLayout(begin, 0, 2, 1, 5);
    steps->setRowMinimumHeight(1, 10);
    QLabel* const stepLabels[] = {L_Step_1, L_Step_2, L_Step_3, L_Step_4};
    QPushButton* const firstColumn[] = {Btn_New, Btn_Prm_Gen, Btn_TranslateTable, Btn_CreateBin_UDP};
    for (int i = 0; i < 4; ++i) {
        const int row = 2 + 2 * i;
        if (i > 0)
            steps->setRowMinimumHeight(row - 1, 8);
        steps->addWidget(stepLabels[i], row, 0);
        steps->addWidget(firstColumn[i], row, 2);
    }
    steps->addWidget(Btn_Open, 2, 4);
    steps->addWidget(Btn_CreateBin_Serial, 8, 4);
    steps->addWidget(L_Brintal, 8, 6);

    auto* rule = new QHBoxLayout;
    rule->setContentsMargins(kMargin - 2, 0, kMargin - 2, 0);
    rule->addWidget(Rule);

    auto* firmware = new QGridLayout;
    firmware->setContentsMargins(kMargin, 0, kMargin, 0);
    firmware->setSpacing(0);
    firmware->addWidget(L_Firmware, 0, 0);
    firmware->setColumnMinimumWidth(1, 6);
    firmware->addWidget(L_Firmware_Dir, 0, 2);
    firmware->setColumnStretch(2, 1);
    firmware->setColumnMinimumWidth(3, 8);
    firmware->addWidget(Btn_Open_Master, 0, 4);
    firmware->setRowMinimumHeight(1, 1);
    firmware->addWidget(L_Firmware_Files, 2, 2, 1, 3, Qt::AlignTop);
    // The last compile keeps its place below one line of file names.
    firmware->setRowMinimumHeight(2, 18 + 6);
    firmware->setRowMinimumHeight(3, 6);
    firmware->addWidget(L_Compiled, 4, 0, 1, 5);

    auto* below = new QWidget(this); // holds the window at its design height
    below->setMinimumHeight(kClientHeight - 302);
    auto* belowLayout = new QVBoxLayout(below);
    belowLayout->setContentsMargins(0, 0, 0, 8);
    belowLayout->addLayout(firmware);
    belowLayout->addStretch(1);

    auto* window = new QVBoxLayout(this);
    window->setSizeConstraint(QLayout::SetFixedSize);
    window->setContentsMargins(0, 4, 0, 0);
    window->setSpacing(0);
    window->addLayout(header);
    window->addSpacing(6);
    window->addLayout(steps);
    window->addSpacing(15);
    window->addLayout(rule);
    window->addSpacing(5);
    window->addWidget(below);

    // One handler per button.
    connect(Btn_New, &QPushButton::clicked, this, &TFLumaroneFirmWare::Create_New_Project);
    connect(Btn_Open, &QPushButton::clicked, this, &TFLumaroneFirmWare::Open_Project);
    connect(Btn_Close, &QToolButton::clicked, this, &QWidget::close);
    connect(Btn_Info, &QToolButton::clicked, this, [this] { openDialog(DialogFactory::Kind::About); });
    connect(Btn_Opz, &QToolButton::clicked, this, &TFLumaroneFirmWare::editOptions);
    connect(Btn_Prm_Gen, &QPushButton::clicked, this, &TFLumaroneFirmWare::editCommunicationSettings);
    connect(Btn_TranslateTable, &QPushButton::clicked, this, &TFLumaroneFirmWare::editStep3);
    connect(Btn_CreateBin_UDP, &QPushButton::clicked, this, [this] { Update_Device(1); });
    connect(Btn_CreateBin_Serial, &QPushButton::clicked, this, [this] { Update_Device(2); });
    connect(Btn_Open_Master, &QPushButton::clicked, this, [this] {
        // Made first: the file manager cannot open a folder that is not there.
        QDir().mkpath(m_ctx.state.Dir_Master);
        if (openUrl)
            openUrl(QUrl::fromLocalFile(m_ctx.state.Dir_Master));
    });
    connect(LL_Update, &QLabel::linkActivated, this, [this] { LL_UpdateLinkClick(); });
    connect(L_Brintal, &QLabel::linkActivated, this, [this] { L_BrintalClick(); });
}

void TFLumaroneFirmWare::createDialogs() {
    if (!m_dialogs.empty())
        return;
    for (const DialogFactory::Kind kind : DialogFactory::kAllKinds) {
        QDialog* dialog = m_factory->make(kind, m_ctx, this);
        if (!dialog)
            continue;
        m_dialogs[kind] = dialog;
        if (auto* about = dynamic_cast<TFAbout*>(dialog))
            about->openUrl = [this](const QUrl& url) { openUrl(url); };
    }
}

void TFLumaroneFirmWare::Set_Lang() {
    L_Begin->setText(m_ctx.msg(0));
    L_Step_1->setText(m_ctx.msg(1));
    L_Step_2->setText(m_ctx.msg(2));
    L_Step_3->setText(m_ctx.msg(3));
    L_Step_4->setText(m_ctx.msg(4));
    Btn_Info->setToolTip(m_ctx.msg(12));
    Btn_Opz->setToolTip(m_ctx.msg(13));
    Btn_Close->setToolTip(m_ctx.msg(14));
    Btn_New->setText(m_ctx.msg(15));
    Btn_Open->setText(m_ctx.msg(16));
    Btn_CreateBin_UDP->setText(m_ctx.msg(17));
    Btn_Prm_Gen->setText(m_ctx.msg(20));
    Btn_CreateBin_Serial->setText(m_ctx.msg(21));
    Btn_TranslateTable->setText(m_ctx.msg(22));
    sameWidth({Btn_New, Btn_Open, Btn_Prm_Gen, Btn_TranslateTable, Btn_CreateBin_UDP, Btn_CreateBin_Serial},
              P_Name_Conf);
    setWindowTitle(QStringLiteral(LUMARO_BRAND_PREFIX) + m_ctx.msg(MessageId::MainTitle));
    L_SW_Desc->setText(m_ctx.msg(MessageId::MainSubtitle));
    MessageBoxes::setButtonTexts(m_ctx.msg(MessageId::BoxOk), m_ctx.msg(MessageId::BoxYes),
                                 m_ctx.msg(MessageId::BoxNo));
    L_Firmware->setText(m_ctx.msg(MessageId::FirmwareFolderCaption));
    L_Firmware_Dir->setFullText(QDir::toNativeSeparators(m_ctx.state.Dir_Master));
    L_Firmware_Files->setText(
        m_ctx.msg(MessageId::FirmwareFilesNamed)
            .arg(QLatin1String(workspace::kFirmwareFiles[0]), QLatin1String(workspace::kFirmwareFiles[1])));
    Btn_Open_Master->setText(m_ctx.msg(MessageId::OpenFirmwareFolder));
    showActiveConfiguration();
    if (LL_Update->isVisibleTo(this))
        LL_Update->setText(QStringLiteral("<a href=\"update\">%1</a>").arg(m_ctx.msg(19).toHtmlEscaped()));
}

void TFLumaroneFirmWare::showActiveConfiguration() {
    if (!m_ctx.state.Active_Conf.isEmpty()) {
        L_Name_Conf->setText(m_ctx.msg(11));
        L_Name_Conf_L2->setText(m_ctx.state.Active_Conf);
    } else {
        L_Name_Conf->setText(m_ctx.msg(9));
        L_Name_Conf_L2->setText(m_ctx.msg(10));
    }
    keepOnScreen();
}

void TFLumaroneFirmWare::showMode() {
    Btn_TranslateTable->setEnabled(m_ctx.session.translateTableEnabled());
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
        if (e.text() == m_settingsNotSavedTold)
            return;
        m_settingsNotSavedTold = e.text();
        Show_Error(this, m_ctx.msg(MessageId::SettingsNotSaved) + QLatin1Char('\n') + e.text());
    }
}

int TFLumaroneFirmWare::openDialog(DialogFactory::Kind kind) {
    const auto found = m_dialogs.find(kind);
    if (found == m_dialogs.end())
        return QDialog::Rejected;
    return found->second->exec();
}

bool TFLumaroneFirmWare::haveConfiguration() {
    if (m_ctx.session.hasConfiguration())
        return true;
    Show_Error(this, m_ctx.msg(18));
    return false;
}

void TFLumaroneFirmWare::editOptions() {
    if (openDialog(DialogFactory::Kind::Options) != QDialog::Accepted)
        return;
    m_versionCheck->setWanted(m_ctx.session.versionCheckWanted());
    Save_Setting();
}

void TFLumaroneFirmWare::editCommunicationSettings() {
    if (!haveConfiguration())
        return;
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
        if (auto* texts = dynamic_cast<LangAware*>(found->second))
            texts->Set_Lang();
    }
}

void TFLumaroneFirmWare::Update_Device(int TypeUpdate) {
    if (!haveConfiguration())
        return;
    if (m_ctx.session.compile) {
        L_Compiled->setText(m_ctx.msg(MessageId::CompilingSign));
        L_Compiled->repaint();
    }
    const Session::CompileOutcome outcome = m_ctx.session.compileForUpdate();
    using Result = Session::CompileOutcome::Result;
    if (outcome.result == Result::Failed) {
        L_Compiled->clear();
        Show_Error(this, outcome.error);
    } else if (outcome.result == Result::Compiled) {
        L_Compiled->setText(m_ctx.msg(MessageId::CompiledSign)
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

void TFLumaroneFirmWare::showNewerVersion(bool newer) {
    if (newer) {
        LL_Update->setText(QStringLiteral("<a href=\"update\">%1</a>").arg(m_ctx.msg(19).toHtmlEscaped()));
        LL_Update->show();
    } else {
        LL_Update->hide();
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
    if (!event->spontaneous())
        FormShow();
}

void TFLumaroneFirmWare::tellLater(const QString& text) {
    // Told once the window is up.
    QTimer::singleShot(0, this, [this, text] { Show_Error(this, text); });
}

void TFLumaroneFirmWare::FormShow() {
    if (QScreen* where = screen())
        move(where->availableGeometry().center() - rect().center());
    if (!m_settingsProblem.isEmpty()) {
        // The defaults are in use meanwhile.
        tellLater(m_settingsProblem + QLatin1Char('\n') + m_ctx.msg(MessageId::DefaultSettingsUsed));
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
    showMode();
}

void TFLumaroneFirmWare::closeEvent(QCloseEvent* event) {
    Save_Setting();
    event->accept();
}
