#include "configurator/app/LumaroneFirmWare.h"

#include "configurator/app/About.h"
#include "configurator/app/New_Project.h"
#include "configurator/app/OpenConf.h"
#include "configurator/lang/MessageIds.h"
#include "configurator/project/DecimalInteger.h"
#include "configurator/project/FileError.h"
#include "configurator/project/ParGenFile.h"
#include "configurator/state/ConfigurationName.h"
#include "configurator/state/Settings.h"
#include "configurator/state/VersionCheck.h"
#include "configurator/state/Workspace.h"
#include "configurator/ui/DialogLook.h"
#include "configurator/ui/MessageBoxes.h"
#include "platform/ProcessLauncher.h"

// Dialogs created in createDialogs once they exist:
#include "configurator/app/SoftOptions.h"
#include "configurator/compiler/Compiler.h"
#include "configurator/editors/ParGen2.h"
#include "configurator/editors/TFRouting_Slave_Address.h"
#include "configurator/editors/TFTranslateTable_863.h"
#include "configurator/update/BootSer.h"
#include "configurator/update/BootTCP.h"
#include "platform/HttpClient.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <exception>

namespace {

constexpr int kClientWidth = 694;
constexpr int kStepButtonWidth = 170;
constexpr int kStepButtonHeight = 36;
constexpr int kColumn1 = 80;
constexpr int kColumn2 = 258;
constexpr int kFirstStepTop = 112;
constexpr int kStepPitch = 44;
constexpr int kStep4Top = kFirstStepTop + 3 * kStepPitch; // 244
constexpr int kRuleBelowStep4 = 51;
constexpr int kRuleLength = 674;
constexpr int kClientHeight = kStep4Top + 152; // 396
constexpr int kIconButton = 30;

constexpr int kFirstInterval = 60000;    // first version check one minute after start
constexpr int kRepeatInterval = 7200000; // then every two hours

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

enum class Icon { Info, Options, Close };

// The three picture buttons of the header, drawn rather than loaded.
QIcon drawIcon(Icon kind) {
    const int size = 22;
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(70, 80, 90);
    QPen pen(ink, 2.0, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    switch (kind) {
    case Icon::Info:
        p.drawEllipse(QRectF(2, 2, 18, 18));
        p.drawLine(QPointF(11, 10), QPointF(11, 15.5));
        p.setBrush(ink);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(11, 6.5), 1.4, 1.4);
        break;
    case Icon::Options: // three sliders
        for (int i = 0; i < 3; ++i) {
            const qreal y = 5 + i * 6;
            p.setPen(pen);
            p.drawLine(QPointF(3, y), QPointF(19, y));
            p.setBrush(QColor(248, 247, 237));
            p.drawEllipse(QPointF(i == 1 ? 14 : 8, y), 2.4, 2.4);
        }
        break;
    case Icon::Close:
        p.drawLine(QPointF(5, 5), QPointF(17, 17));
        p.drawLine(QPointF(17, 5), QPointF(5, 17));
        break;
    }
    return QIcon(pixmap);
}

} // namespace

TFLumaroneFirmWare::TFLumaroneFirmWare(const QString& workspace, ProgramLauncher* launcher, HttpClient* http,
                                       QWidget* parent)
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
    compileHook = [](const AppState& s) {
        compiler::Compile_And_Save(s.File_ParGen, s.File_Var, s.File_Routing,
                                   s.Dir_Conf + QStringLiteral("/bin"));
    };
    m_ctx.Change_Language = [this] { Change_Language(); };
    openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    FormCreate(workspace);
}

TFLumaroneFirmWare::~TFLumaroneFirmWare() = default;

void TFLumaroneFirmWare::FormCreate(const QString& workspace) {
    AppState& s = m_ctx.state;

    // 1-2: the message table stays empty until Load_Language; the controls.
    placeControls();

    // 3: the workspace folders; a folder that cannot be created shows up later,
    // in the operation that needs it.
    s.Set_Workspace(QDir::cleanPath(workspace));
    for (const QString& dir : {s.Dir_Master, s.Dir_Projects, s.Dir_Language})
        QDir().mkdir(dir);

    // 4: the settings. A damaged file must not keep the program from starting.
    s.Active_Conf.clear();
    const settings::ReadResult read =
        settings::readSettings(s.Dir_Program + QLatin1Char('/') + settings::kFileName, s);
    if (read.malformed)
        m_settingsProblem = read.problem;

    // 5
    applyUpdateTimer();

    // 6
    s.Main_Title = QStringLiteral(LUMARO_BRAND_PREFIX) +
                   QStringLiteral(" - Configurator DI94863 - Modbus Slave / Modbus TCP Master ");
    s.SW_Code = QStringLiteral("DI94863");
    s.SW_Desc = QStringLiteral("Modbus Slave / Modbus TCP Master - Converter");
    setWindowTitle(s.Main_Title);
    L_SW_Code->setText(s.SW_Code);
    L_SW_Desc->setText(s.SW_Desc);

    // 7: a refused language file is told once the window is up; English meanwhile.
    m_languageProblem = m_ctx.messages.Load_Language(s.Dir_Language, s.Cur_Language);

    // 8: the stored configuration is usable only while its folder exists. The
    // name comes from a file, so it must name a folder directly inside PROJECTS.
    const QString stored = s.Dir_Projects + QLatin1Char('/') + s.Active_Conf;
    if (isConfigurationName(s.Active_Conf) && QFileInfo(stored).isDir())
        s.Dir_Conf = stored;
    else
        s.Dir_Conf.clear();

    // 9
    Set_Lang();
    Set_Files();

    // 10
    s.Operation_Mode = 0;
    s.En_Translate_Table = true;
}

void TFLumaroneFirmWare::placeControls() {
    setObjectName(QStringLiteral("FLumaroneFirmWare"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    look::applyBackground(this);
    setFixedSize(kClientWidth, kClientHeight);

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

    // Header
    L_SW_Code = label("L_SW_Code");
    QFont big = L_SW_Code->font();
    big.setPointSize(big.pointSize() * 2 + 2);
    L_SW_Code->setFont(big);
    greyed(L_SW_Code);
    L_SW_Code->setGeometry(12, 4, 300, 30);
    L_SW_Desc = label("L_SW_Desc");
    QFont bold = L_SW_Desc->font();
    bold.setBold(true);
    L_SW_Desc->setFont(bold);
    greyed(L_SW_Desc);
    L_SW_Desc->setGeometry(12, 34, 420, 18);

    auto iconButton = [this](const char* name, Icon icon, int x) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(drawIcon(icon));
        b->setIconSize(QSize(22, 22));
        b->setAutoRaise(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setGeometry(x, 10, kIconButton, kIconButton);
        connect(b, &QToolButton::clicked, this, &TFLumaroneFirmWare::Btn_Click);
        return b;
    };
    const int iconsLeft = kClientWidth - 12 - 3 * kIconButton - 2 * 6;
    Btn_Info = iconButton("Btn_Info", Icon::Info, iconsLeft);
    Btn_Opz = iconButton("Btn_Opz", Icon::Options, iconsLeft + kIconButton + 6);
    Btn_Close = iconButton("Btn_Close", Icon::Close, iconsLeft + 2 * (kIconButton + 6));

    // Begin row: which configuration is active
    L_Begin = label("L_Begin");
    L_Begin->setFont(bold);
    L_Begin->setGeometry(12, 64, kColumn1 - 16, 18);
    P_Name_Conf = new QFrame(this);
    P_Name_Conf->setObjectName(QStringLiteral("P_Name_Conf"));
    P_Name_Conf->setFrameShape(QFrame::StyledPanel);
    P_Name_Conf->setFrameShadow(QFrame::Sunken);
    P_Name_Conf->setGeometry(kColumn1, 58, kColumn2 + kStepButtonWidth - kColumn1, 44);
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
    LL_Update->setGeometry(kColumn2 + kStepButtonWidth + 8, 58,
                           kClientWidth - 12 - (kColumn2 + kStepButtonWidth + 8), 44);
    LL_Update->setWordWrap(true);
    LL_Update->hide();
    connect(LL_Update, &QLabel::linkActivated, this, [this] { LL_UpdateLinkClick(); });

    // The four steps
    auto stepLabel = [&](const char* name, int top) {
        QLabel* l = label(name);
        l->setFont(bold);
        l->setGeometry(12, top, kColumn1 - 16, kStepButtonHeight);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return l;
    };
    auto stepButton = [this](const char* name, int x, int top) {
        auto* b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(x, top, kStepButtonWidth, kStepButtonHeight);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, &TFLumaroneFirmWare::Btn_Click);
        return b;
    };
    L_Step_1 = stepLabel("L_Step_1", kFirstStepTop);
    L_Step_2 = stepLabel("L_Step_2", kFirstStepTop + kStepPitch);
    L_Step_3 = stepLabel("L_Step_3", kFirstStepTop + 2 * kStepPitch);
    L_Step_4 = stepLabel("L_Step_4", kStep4Top);
    Btn_New = stepButton("Btn_New", kColumn1, kFirstStepTop);
    Btn_Open = stepButton("Btn_Open", kColumn2, kFirstStepTop);
    Btn_Prm_Gen = stepButton("Btn_Prm_Gen", kColumn1, kFirstStepTop + kStepPitch);
    Btn_TranslateTable = stepButton("Btn_TranslateTable", kColumn1, kFirstStepTop + 2 * kStepPitch);
    Btn_CreateBin_UDP = stepButton("Btn_CreateBin_UDP", kColumn1, kStep4Top);
    Btn_CreateBin_Serial = stepButton("Btn_CreateBin_Serial", kColumn2, kStep4Top);

    L_Brintal = label("L_Brintal");
    L_Brintal->setTextFormat(Qt::RichText);
    L_Brintal->setText(
        QStringLiteral("<a href=\"home\">%1</a>").arg(QStringLiteral(LUMARO_WEB_HOST).toHtmlEscaped()));
    L_Brintal->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    L_Brintal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    L_Brintal->setGeometry(kColumn2 + kStepButtonWidth + 8, kStep4Top,
                           kClientWidth - 12 - (kColumn2 + kStepButtonWidth + 8), kStepButtonHeight);
    connect(L_Brintal, &QLabel::linkActivated, this, [this] { L_BrintalClick(); });

    Rule = new QFrame(this);
    Rule->setObjectName(QStringLiteral("Rule"));
    Rule->setFrameShape(QFrame::HLine);
    Rule->setFrameShadow(QFrame::Sunken);
    Rule->setGeometry((kClientWidth - kRuleLength) / 2, kStep4Top + kRuleBelowStep4, kRuleLength, 2);

    L_Firmware = label("L_Firmware");
    L_Firmware_Dir = label("L_Firmware_Dir");
    L_Firmware_Dir->setTextInteractionFlags(Qt::TextSelectableByMouse);
    L_Firmware_Files = label("L_Firmware_Files");
    L_Firmware_Files->setWordWrap(true);
    L_Firmware_Files->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Btn_Open_Master = new QPushButton(this);
    Btn_Open_Master->setObjectName(QStringLiteral("Btn_Open_Master"));
    Btn_Open_Master->setAutoDefault(false);
    connect(Btn_Open_Master, &QPushButton::clicked, this, [this] {
        // Made first: the file manager cannot open a folder that is not there.
        QDir().mkpath(m_ctx.state.Dir_Master);
        if (openUrl)
            openUrl(QUrl::fromLocalFile(m_ctx.state.Dir_Master));
    });
    L_Compiled = label("L_Compiled");
    greyed(L_Compiled);

    Timer_Update = new QTimer(this);
    Timer_Update->setObjectName(QStringLiteral("Timer_Update"));
    Timer_Update->setInterval(kFirstInterval);
    connect(Timer_Update, &QTimer::timeout, this, &TFLumaroneFirmWare::Timer_UpdateTimer);
}

void TFLumaroneFirmWare::createDialogs() {
    if (m_dialogsCreated)
        return;
    m_dialogsCreated = true;
    FNew_Project = adopt(new TFNew_Project(m_ctx, this));
    FOpenConf = adopt(new TFOpenConf(m_ctx, this));
    FSoftOptions = adopt(new TFSoftOptions(m_ctx, this));
    FAbout = adopt(new TFAbout(m_ctx, this));
    FAbout->openUrl = [this](const QUrl& url) { openUrl(url); };
    FTranslateTable_863 = adopt(new TFTranslateTable_863(m_ctx, this));
    FRouting_Slave_Address = adopt(new TFRouting_Slave_Address(m_ctx, this));
    FBootSer = adopt(new TFBootSer(m_ctx, this));
    FBootTCP = adopt(new TFBootTCP(m_ctx, this));
    FParGen2 = adopt(new TFParGen2(m_ctx, this));
}

void TFLumaroneFirmWare::registerLangAware(QWidget* dialog, LangAware* texts) {
    m_langAware.insert(dialog, texts);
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
    setWindowTitle(QStringLiteral(LUMARO_BRAND_PREFIX) + m_ctx.msg(MessageId::MainTitle));
    L_SW_Desc->setText(m_ctx.msg(MessageId::MainSubtitle));
    MessageBoxes::setButtonTexts(m_ctx.msg(MessageId::BoxOk), m_ctx.msg(MessageId::BoxYes),
                                 m_ctx.msg(MessageId::BoxNo));
    L_Firmware->setText(m_ctx.msg(MessageId::FirmwareFolderCaption));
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
    arrange();
}

void TFLumaroneFirmWare::arrange() {
    // The design's sizes are the least; longer texts widen the label column, the
    // step buttons, the configuration panel and with them the window.
    int labelWidth = kColumn1 - 16;
    for (QLabel* label : {L_Begin, L_Step_1, L_Step_2, L_Step_3, L_Step_4})
        labelWidth = qMax(labelWidth, label->sizeHint().width());
    int buttonWidth = kStepButtonWidth;
    for (QPushButton* button :
         {Btn_New, Btn_Open, Btn_Prm_Gen, Btn_TranslateTable, Btn_CreateBin_UDP, Btn_CreateBin_Serial})
        buttonWidth = qMax(buttonWidth, button->sizeHint().width());
    const int column1 = 12 + labelWidth + 4;
    const int column2 = column1 + buttonWidth + (kColumn2 - kColumn1 - kStepButtonWidth);
    const int confWidth = qMax(column2 + buttonWidth - column1, P_Name_Conf->sizeHint().width());
    // The right column: the new-version link beside the configuration panel (only
    // while it is shown) and the web address beside the Step 4 buttons; each row
    // widens the window only by what it needs itself.
    const int designRightWidth = kClientWidth - 12 - (kColumn2 + kStepButtonWidth + 8);
    const int rightColumn = column1 + confWidth + 8;
    const int linkRowWidth =
        LL_Update->isVisibleTo(this) ? rightColumn + designRightWidth + 12 : column1 + confWidth + 12;
    const int brintalColumn = column2 + buttonWidth + 8;
    const int brintalRowWidth = brintalColumn + qMax(designRightWidth, L_Brintal->sizeHint().width()) + 12;
    const int subtitleRight = 12 + L_SW_Desc->sizeHint().width() + 8;
    const int iconsWidth = 12 + 3 * kIconButton + 2 * 6;
    const int width =
        qMax(qMax(kClientWidth, qMax(linkRowWidth, brintalRowWidth)), subtitleRight + iconsWidth);
    L_SW_Desc->setGeometry(12, 34, subtitleRight - 12, 18);

    // Below the rule: where the firmware goes, then the last compile.
    const int firmwareTop = kStep4Top + kRuleBelowStep4 + 10;
    const int captionWidth = L_Firmware->sizeHint().width();
    const int openWidth = qMax(90, Btn_Open_Master->sizeHint().width());
    Btn_Open_Master->setGeometry(width - 12 - openWidth, firmwareTop - 3, openWidth, 24);
    L_Firmware->setGeometry(12, firmwareTop, captionWidth, 18);
    const int dirLeft = 12 + captionWidth + 6;
    const int dirWidth = qMax(40, width - 12 - openWidth - 8 - dirLeft);
    L_Firmware_Dir->setGeometry(dirLeft, firmwareTop, dirWidth, 18);
    const QString master = QDir::toNativeSeparators(m_ctx.state.Dir_Master);
    L_Firmware_Dir->setText(L_Firmware_Dir->fontMetrics().elidedText(master, Qt::ElideMiddle, dirWidth));
    L_Firmware_Dir->setToolTip(master);
    // The file names may take a second line in a long language.
    const int filesHeight = qMax(18, L_Firmware_Files->heightForWidth(width - 12 - dirLeft));
    L_Firmware_Files->setGeometry(dirLeft, firmwareTop + 22, width - 12 - dirLeft, filesHeight);
    const int compiledTop = qMax(firmwareTop + 52, firmwareTop + 22 + filesHeight + 6);
    L_Compiled->setGeometry(12, compiledTop, width - 24, 18);
    setFixedSize(width, qMax(kClientHeight, compiledTop + 18 + 8));
    keepOnScreen();

    const int iconsLeft = width - 12 - 3 * kIconButton - 2 * 6;
    Btn_Info->move(iconsLeft, 10);
    Btn_Opz->move(iconsLeft + kIconButton + 6, 10);
    Btn_Close->move(iconsLeft + 2 * (kIconButton + 6), 10);

    L_Begin->setGeometry(12, 64, labelWidth, 18);
    P_Name_Conf->setGeometry(column1, 58, confWidth, 44);
    LL_Update->setGeometry(rightColumn, 58, width - 12 - rightColumn, 44);
    const int tops[] = {kFirstStepTop, kFirstStepTop + kStepPitch, kFirstStepTop + 2 * kStepPitch, kStep4Top};
    QLabel* const steps[] = {L_Step_1, L_Step_2, L_Step_3, L_Step_4};
    for (int i = 0; i < 4; ++i)
        steps[i]->setGeometry(12, tops[i], labelWidth, kStepButtonHeight);
    Btn_New->setGeometry(column1, tops[0], buttonWidth, kStepButtonHeight);
    Btn_Open->setGeometry(column2, tops[0], buttonWidth, kStepButtonHeight);
    Btn_Prm_Gen->setGeometry(column1, tops[1], buttonWidth, kStepButtonHeight);
    Btn_TranslateTable->setGeometry(column1, tops[2], buttonWidth, kStepButtonHeight);
    Btn_CreateBin_UDP->setGeometry(column1, tops[3], buttonWidth, kStepButtonHeight);
    Btn_CreateBin_Serial->setGeometry(column2, tops[3], buttonWidth, kStepButtonHeight);
    L_Brintal->setGeometry(brintalColumn, kStep4Top, width - 12 - brintalColumn, kStepButtonHeight);
    const int ruleLength = width - (kClientWidth - kRuleLength);
    Rule->setGeometry((width - ruleLength) / 2, kStep4Top + kRuleBelowStep4, ruleLength, 2);
}

void TFLumaroneFirmWare::keepOnScreen() {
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

void TFLumaroneFirmWare::Set_Files() {
    // Without a configuration there are no project files (rather than files at the root).
    if (m_ctx.state.Dir_Conf.isEmpty()) {
        m_ctx.state.File_ParGen.clear();
        m_ctx.state.File_Var.clear();
        m_ctx.state.File_Routing.clear();
        return;
    }
    m_ctx.state.Set_Files();
}

void TFLumaroneFirmWare::Check_Conf_En_Translate_Table() {
    AppState& s = m_ctx.state;
    if (s.File_ParGen.isEmpty())
        return;
    const auto parGen = project::readParGen(s.File_ParGen, project::RootLookup::FirstNode);
    if (!parGen)
        return;
    if (const auto mode = parGen->value(QStringLiteral("TCP_MODE"))) {
        // Read like every other number of the project files: no blanks, no sign "+".
        s.Operation_Mode = project::integerOrMinusOne(*mode);
        s.En_Translate_Table = s.Operation_Mode != 1;
    } else {
        s.En_Translate_Table = true;
    }
}

void TFLumaroneFirmWare::Save_Setting() {
    // A settings file that cannot be written is reported, but never keeps the user from
    // going on or closing the program; the same reason (a link in the file's place, say)
    // is told once per run, not at every save.
    try {
        settings::writeSettings(m_ctx.state.Dir_Program + QLatin1Char('/') + settings::kFileName,
                                m_ctx.state);
    } catch (const FileError& e) {
        if (e.text() == m_settingsNotSavedTold)
            return;
        m_settingsNotSavedTold = e.text();
        Show_Error(this, m_ctx.msg(MessageId::SettingsNotSaved) + QLatin1Char('\n') + e.text());
    }
}

void TFLumaroneFirmWare::applyUpdateTimer() {
    if (m_ctx.state.En_Internet && m_ctx.state.En_Update) {
        if (!Timer_Update->isActive())
            Timer_Update->start();
    } else {
        Timer_Update->stop();
    }
}

void TFLumaroneFirmWare::openDialog(QDialog* dialog) {
    if (dialog)
        dialog->exec();
}

void TFLumaroneFirmWare::Btn_Click() {
    QObject* button = sender();
    if (button == Btn_New) {
        Create_New_Project();
    } else if (button == Btn_Open) {
        Open_Project();
    } else if (button == Btn_Close) {
        close();
    } else if (button == Btn_Info) {
        openDialog(FAbout);
    } else if (button == Btn_Opz) {
        if (FSoftOptions && FSoftOptions->exec() == QDialog::Accepted) {
            applyUpdateTimer();
            Save_Setting();
        }
    } else if (m_ctx.state.Dir_Conf.isEmpty()) {
        Show_Error(this, m_ctx.msg(18));
    } else if (button == Btn_Prm_Gen) {
        openDialog(FParGen2);
        // The dialog may have changed the operation mode.
        Check_Conf_En_Translate_Table();
        Btn_TranslateTable->setEnabled(m_ctx.state.En_Translate_Table);
    } else if (button == Btn_TranslateTable) {
        if (m_ctx.state.Operation_Mode == 0)
            openDialog(FTranslateTable_863);
        else if (m_ctx.state.Operation_Mode == 2)
            openDialog(FRouting_Slave_Address);
    } else if (button == Btn_CreateBin_UDP) {
        Update_Device(1);
    } else if (button == Btn_CreateBin_Serial) {
        Update_Device(2);
    }
}

void TFLumaroneFirmWare::Create_New_Project() {
    if (!FNew_Project || FNew_Project->exec() != QDialog::Accepted)
        return;
    // The dialog has set Active_Conf, Dir_Conf and the file paths. A new
    // configuration has no ParGen.xml yet: normal mode.
    showActiveConfiguration();
    m_ctx.state.Operation_Mode = 0;
    m_ctx.state.En_Translate_Table = true;
    Btn_TranslateTable->setEnabled(true);
}

void TFLumaroneFirmWare::Open_Project() {
    if (!FOpenConf || FOpenConf->exec() != QDialog::Accepted)
        return;
    AppState& s = m_ctx.state;
    s.Active_Conf = FOpenConf->Name_Conf;
    if (s.Active_Conf.isEmpty())
        s.Dir_Conf.clear();
    else
        s.Dir_Conf = s.Dir_Projects + QLatin1Char('/') + s.Active_Conf;
    showActiveConfiguration();
    Set_Files();
    Check_Conf_En_Translate_Table();
    Btn_TranslateTable->setEnabled(s.En_Translate_Table);
}

void TFLumaroneFirmWare::Change_Language() {
    Set_Lang();
    // The order in which the dialogs take their new texts.
    const QWidget* order[] = {FNew_Project, FOpenConf,           FSoftOptions,           FBootSer,
                              FBootTCP,     FTranslateTable_863, FRouting_Slave_Address, FParGen2};
    QList<LangAware*> done;
    for (const QWidget* dialog : order) {
        if (LangAware* texts = m_langAware.value(const_cast<QWidget*>(dialog))) {
            texts->Set_Lang();
            done.append(texts);
        }
    }
    for (LangAware* texts : std::as_const(m_langAware)) {
        if (!done.contains(texts))
            texts->Set_Lang();
    }
}

void TFLumaroneFirmWare::Update_Device(int TypeUpdate) {
    if (compileHook) {
        L_Compiled->setText(m_ctx.msg(MessageId::CompilingSign));
        L_Compiled->repaint();
        const QDateTime started = QDateTime::currentDateTime();
        try {
            compileHook(m_ctx.state);
        } catch (...) {
            L_Compiled->clear();
            Show_Error(this, exceptionText());
            return;
        }
        // Counted on disk: what the update will send, not what the compiler meant to write.
        int written = 0;
        const QFileInfoList banks = QDir(m_ctx.state.Dir_Conf + QStringLiteral("/bin"))
                                        .entryInfoList({QStringLiteral("*.bin")}, QDir::Files);
        for (const QFileInfo& bank : banks)
            if (bank.lastModified() >= started.addSecs(-2))
                ++written;
        L_Compiled->setText(m_ctx.msg(MessageId::CompiledSign)
                                .arg(written)
                                .arg(QLocale::system().toString(QTime::currentTime(), QLocale::ShortFormat)));
    }
    if (TypeUpdate == 1)
        openDialog(FBootTCP);
    else if (TypeUpdate == 2)
        openDialog(FBootSer);
}

void TFLumaroneFirmWare::Timer_UpdateTimer() {
    Timer_Update->stop();
    // The timer runs again whatever the check does.
    struct Restart {
        QTimer* timer;
        ~Restart() {
            timer->setInterval(kRepeatInterval);
            timer->start();
        }
    } restart{Timer_Update};

    const bool newer = m_ctx.http && Check_Version(*m_ctx.http);
    if (newer) {
        LL_Update->setText(QStringLiteral("<a href=\"update\">%1</a>").arg(m_ctx.msg(19).toHtmlEscaped()));
        LL_Update->show();
    } else {
        LL_Update->hide();
    }
    arrange(); // the link takes its room beside the configuration panel, or gives it back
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

void TFLumaroneFirmWare::FormShow() {
    if (QScreen* where = screen())
        move(where->availableGeometry().center() - rect().center());
    if (!m_settingsProblem.isEmpty()) {
        const QString problem = m_settingsProblem;
        m_settingsProblem.clear();
        // Told once, after the window is up; the defaults are in use meanwhile.
        QTimer::singleShot(0, this, [this, problem] {
            Show_Error(this, problem + QLatin1Char('\n') + m_ctx.msg(MessageId::DefaultSettingsUsed));
        });
    }
    if (!m_languageProblem.isEmpty()) {
        const QString problem = m_languageProblem;
        m_languageProblem.clear();
        QTimer::singleShot(0, this, [this, problem] {
            Show_Error(this, m_ctx.msg(MessageId::LanguageFileRefused) + QLatin1Char('\n') + problem);
        });
    }
    Check_Conf_En_Translate_Table();
    Btn_TranslateTable->setEnabled(m_ctx.state.En_Translate_Table);
}

void TFLumaroneFirmWare::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

void TFLumaroneFirmWare::FormClose() {
    Save_Setting();
}
