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
    window->setObjectName(QStringLiteral("mainWindow"));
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
    productCodeLabel = label("productCodeLabel");
    QFont big = productCodeLabel->font();
    big.setPointSize(big.pointSize() * 2 + 2);
    productCodeLabel->setFont(big);
    greyed(productCodeLabel);
    productCodeLabel->setFixedHeight(30);
    productDescriptionLabel = label("productDescriptionLabel");
    QFont bold = productDescriptionLabel->font();
    bold.setBold(true);
    productDescriptionLabel->setFont(bold);
    greyed(productDescriptionLabel);
    productDescriptionLabel->setFixedHeight(18);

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
    aboutButton = iconButton("aboutButton", HeaderIcon::Info);
    optionsButton = iconButton("optionsButton", HeaderIcon::Options);
    closeButton = iconButton("closeButton", HeaderIcon::Close);

    // Begin row: which configuration is active, and the new-version link.
    introLabel = label("introLabel");
    introLabel->setFont(bold);
    introLabel->setContentsMargins(0, 6, 0, 0); // on the panel's first line
    introLabel->setFixedHeight(6 + 18);
    configurationFrame = new QFrame(window);
    configurationFrame->setObjectName(QStringLiteral("configurationFrame"));
    configurationFrame->setFrameShape(QFrame::StyledPanel);
    configurationFrame->setFrameShadow(QFrame::Sunken);
    configurationFrame->setFixedHeight(44);
    configurationFrame->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    {
        QPalette palette = configurationFrame->palette();
        palette.setColor(QPalette::Window, Qt::white);
        configurationFrame->setPalette(palette);
        configurationFrame->setAutoFillBackground(true);
    }
    configurationCaption = new QLabel(configurationFrame);
    configurationCaption->setObjectName(QStringLiteral("configurationCaption"));
    configurationNameLabel = new QLabel(configurationFrame);
    configurationNameLabel->setObjectName(QStringLiteral("configurationNameLabel"));
    configurationNameLabel->setFont(bold);
    auto* confLayout = new QVBoxLayout(configurationFrame);
    confLayout->setContentsMargins(8, 3, 8, 3);
    confLayout->setSpacing(1);
    confLayout->addWidget(configurationCaption);
    confLayout->addWidget(configurationNameLabel);

    newerVersionLink = label("newerVersionLink");
    newerVersionLink->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    newerVersionLink->setTextFormat(Qt::RichText);
    newerVersionLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    newerVersionLink->setWordWrap(true);
    newerVersionLink->setFixedHeight(44);
    // The link wraps within the right column rather than widening the window.
    newerVersionLink->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    newerVersionLink->setMinimumWidth(kRightColumn);
    newerVersionLink->hide();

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
    step1Label = stepLabel("step1Label");
    step2Label = stepLabel("step2Label");
    step3Label = stepLabel("step3Label");
    step4Label = stepLabel("step4Label");
    newButton = stepButton("newButton");
    openButton = stepButton("openButton");
    communicationSettingsButton = stepButton("communicationSettingsButton");
    tableButton = stepButton("tableButton");
    ethernetUpdateButton = stepButton("ethernetUpdateButton");
    serialUpdateButton = stepButton("serialUpdateButton");
    deskTestButton = stepButton("deskTestButton");

    homePageLink = label("homePageLink");
    homePageLink->setTextFormat(Qt::RichText);
    homePageLink->setText(
        QStringLiteral("<a href=\"home\">%1</a>").arg(QStringLiteral(LUMARO_WEB_HOST).toHtmlEscaped()));
    homePageLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    homePageLink->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A label draws no focus of its own: a link reached by Tab is framed, as a button is.
    for (QLabel* link : {newerVersionLink, homePageLink})
        link->setStyleSheet(QStringLiteral("QLabel { border: 1px solid transparent; }"
                                           "QLabel:focus { border: 1px dotted palette(window-text); }"));

    ruleLine = new QFrame(window);
    ruleLine->setObjectName(QStringLiteral("Rule"));
    ruleLine->setFrameShape(QFrame::HLine);
    ruleLine->setFrameShadow(QFrame::Sunken);
    ruleLine->setFixedHeight(2);
    ruleLine->setMinimumWidth(kRuleLength); // the window's least width

    // Below the rule: where the firmware goes, then the last compile.
    firmwareCaption = label("firmwareCaption");
    firmwareCaption->setFixedHeight(18);
    firmwareFolderLabel = new ElidedLabel(window);
    firmwareFolderLabel->setObjectName(QStringLiteral("firmwareFolderLabel"));
    firmwareFolderLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    firmwareFolderLabel->setFixedHeight(18);
    firmwareFolderLabel->setMinimumWidth(40);
    firmwareFilesLabel = label("firmwareFilesLabel");
    firmwareFilesLabel->setWordWrap(true);
    firmwareFilesLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The file names take a second line in a long language rather than widening the window.
    firmwareFilesLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
    firmwareFilesLabel->setMinimumHeight(18);
    openMasterButton = new QPushButton(window);
    openMasterButton->setObjectName(QStringLiteral("openMasterButton"));
    openMasterButton->setAutoDefault(false);
    openMasterButton->setFixedHeight(24);
    openMasterButton->setMinimumWidth(90);
    lastCompileLabel = label("lastCompileLabel");
    lastCompileLabel->setFixedHeight(18);
    greyed(lastCompileLabel);

    // The layout. Its gaps are the design's; the window takes the size it needs.
    auto* header = new QHBoxLayout;
    header->setContentsMargins(kMargin, 0, kMargin, 0);
    header->setSpacing(0);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addWidget(productCodeLabel);
    titles->addWidget(productDescriptionLabel);
    header->addLayout(titles);
    header->addSpacing(8);
    header->addStretch(1);
    auto* icons = new QHBoxLayout;
    icons->setSpacing(6);
    for (QToolButton* b : {aboutButton, optionsButton, closeButton})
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
    steps->addWidget(introLabel, 0, 0, Qt::AlignTop);
    // The new-version link follows the configuration panel, however wide that is.
    auto* begin = new QHBoxLayout;
    begin->setSpacing(8);
    begin->addWidget(configurationFrame, 0, Qt::AlignLeft);
    begin->addWidget(newerVersionLink, 1);
    steps->addLayout(begin, 0, 2, 1, 5);
    steps->setRowMinimumHeight(1, 10);
    QLabel* const stepLabels[] = {step1Label, step2Label, step3Label, step4Label};
    QPushButton* const firstColumn[] = {newButton, communicationSettingsButton, tableButton,
                                        ethernetUpdateButton};
    for (int i = 0; i < 4; ++i) {
        const int row = 2 + 2 * i;
        if (i > 0)
            steps->setRowMinimumHeight(row - 1, 8);
        steps->addWidget(stepLabels[i], row, 0);
        steps->addWidget(firstColumn[i], row, 2);
    }
    steps->addWidget(openButton, 2, 4);
    steps->addWidget(serialUpdateButton, 8, 4);
    // As wide as its text, so that the frame of its focus is the link's own.
    steps->addWidget(homePageLink, 8, 6, Qt::AlignRight | Qt::AlignVCenter);
    // Above the serial update, in the row of Step 3 that has room: the tables are tried on
    // the desk before Step 4 puts them into the device, and the window keeps its height.
    steps->addWidget(deskTestButton, 6, 4);
    // Tab reads it in Step 3's row, before Step 4.
    QWidget::setTabOrder(tableButton, deskTestButton);
    QWidget::setTabOrder(deskTestButton, ethernetUpdateButton);

    auto* rule = new QHBoxLayout;
    rule->setContentsMargins(kMargin - 2, 0, kMargin - 2, 0);
    rule->addWidget(ruleLine);

    auto* firmware = new QGridLayout;
    firmware->setContentsMargins(kMargin, 0, kMargin, 0);
    firmware->setSpacing(0);
    firmware->addWidget(firmwareCaption, 0, 0);
    firmware->setColumnMinimumWidth(1, 6);
    firmware->addWidget(firmwareFolderLabel, 0, 2);
    firmware->setColumnStretch(2, 1);
    firmware->setColumnMinimumWidth(3, 8);
    firmware->addWidget(openMasterButton, 0, 4);
    firmware->setRowMinimumHeight(1, 1);
    firmware->addWidget(firmwareFilesLabel, 2, 2, 1, 3, Qt::AlignTop);
    // The last compile keeps its place below one line of file names.
    firmware->setRowMinimumHeight(2, 18 + 6);
    firmware->setRowMinimumHeight(3, 6);
    firmware->addWidget(lastCompileLabel, 4, 0, 1, 5);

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
    sameWidth({newButton, openButton, communicationSettingsButton, tableButton, ethernetUpdateButton,
               serialUpdateButton, deskTestButton},
              configurationFrame);
}
