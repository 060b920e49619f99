#include "configurator/app/MainWindowView.h"

#include "configurator/app/HeaderIcons.h"
#include "configurator/ui/DialogLook.h"
#include "configurator/ui/ElidedLabel.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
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

void MainWindowView::build(QWidget* window) {
    window->setObjectName(QStringLiteral("FLumaroneFirmWare"));
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    look::applyBackground(window);

    auto label = [window](const char* name) {
        auto* l = new QLabel(window);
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

    auto iconButton = [window](const char* name, HeaderIcon icon) {
        auto* b = new QToolButton(window);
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
    P_Name_Conf = new QFrame(window);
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
    auto stepButton = [window](const char* name) {
        auto* b = new QPushButton(window);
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

    Rule = new QFrame(window);
    Rule->setObjectName(QStringLiteral("Rule"));
    Rule->setFrameShape(QFrame::HLine);
    Rule->setFrameShadow(QFrame::Sunken);
    Rule->setFixedHeight(2);
    Rule->setMinimumWidth(kRuleLength); // the window's least width

    // Below the rule: where the firmware goes, then the last compile.
    L_Firmware = label("L_Firmware");
    L_Firmware->setFixedHeight(18);
    L_Firmware_Dir = new ElidedLabel(window);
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
    Btn_Open_Master = new QPushButton(window);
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

    auto* below = new QWidget(window); // holds the window at its design height
    below->setMinimumHeight(kClientHeight - 302);
    auto* belowLayout = new QVBoxLayout(below);
    belowLayout->setContentsMargins(0, 0, 0, 8);
    belowLayout->addLayout(firmware);
    belowLayout->addStretch(1);

    auto* whole = new QVBoxLayout(window);
    whole->setSizeConstraint(QLayout::SetFixedSize);
    whole->setContentsMargins(0, 4, 0, 0);
    whole->setSpacing(0);
    whole->addLayout(header);
    whole->addSpacing(6);
    whole->addLayout(steps);
    whole->addSpacing(15);
    whole->addLayout(rule);
    whole->addSpacing(5);
    whole->addWidget(below);
}

void MainWindowView::matchWidths() {
    sameWidth({Btn_New, Btn_Open, Btn_Prm_Gen, Btn_TranslateTable, Btn_CreateBin_UDP, Btn_CreateBin_Serial},
              P_Name_Conf);
}
