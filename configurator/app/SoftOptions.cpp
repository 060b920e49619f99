/*
 * Presents the language files found in a folder and two internet switches on separate tabs, and
 * stores the result only on OK. FormShow loads the stored settings and has the folder listed;
 * Update_Lang_Page then spreads the names over six slots. LangClick turns a clicked slot into a
 * list entry, asks the user, and switches the texts right away, with Language_In_Use as the
 * pending choice. Btn_OKClick passes that choice and both boxes to the session. Show_Page links
 * the display to the clicks, so the two must agree whenever a page is drawn.
 */
#include "configurator/app/SoftOptions.h"
#include "configurator/ui/DialogLook.h"

#include "configurator/lang/MessageIds.h"
#include "configurator/state/VersionCheck.h"
#include "configurator/ui/MessageBoxes.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr int kClientWidth = 509;
constexpr int kClientHeight = 373;
constexpr int kFlagSize = 48;

// Keeps a widget's place in its layout while it is hidden, so that hiding a slot
// or a page button does not move the others.
template <typename W> W* keepPlace(W* widget) {
    // The policy is fetched by value, so changing it has no effect until it is set again.
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
    return widget;
}

// A flag picture drawn transparent: the colour of its lower-left pixel lets the
// page show through, as flag pictures for this program are drawn to expect.
QPixmap transparentPicture(const QString& path) {
    QImage image(path);
    // An unreadable picture ends here with a null pixmap, and the caller then hides the slot's
    // picture. The corner pixel below exists only in an image that is not empty.
    if (image.isNull())
        return {};
    QPixmap pixmap = QPixmap::fromImage(image);
    const QColor key = image.pixelColor(0, image.height() - 1);
    // MaskInColor makes the pixels of the key colour the transparent ones. The match is exact, so
    // a pixel of a slightly different shade stays visible.
    pixmap.setMask(pixmap.createMaskFromColor(key, Qt::MaskInColor));
    return pixmap;
}

// Language files as the list shows them: "*.lng" plain files that their owner
// may write; folders, links to elsewhere and other special files stay out.
bool isListedLanguageFile(const QFileInfo& info) {
    // For a link, isFile reports on its target, so without the second test a link to a plain file
    // would be listed.
    if (!info.isFile() || info.isSymLink())
        return false;
    // Exactly ".lng": that is the name Load_Language opens.
    if (!info.fileName().endsWith(QLatin1String(".lng"), Qt::CaseSensitive))
        return false;
    // Only the owner's permission bit counts here, whoever runs the program.
    return info.permissions().testFlag(QFileDevice::WriteOwner);
}

} // namespace

TFSoftOptions::TFSoftOptions(AppContext& ctx, QWidget* parent)
    : DialogFrame("FSoftOptions", parent), m_ctx(ctx) {
    setDesignSize({kClientWidth, kClientHeight});

    // Links go to the desktop's handler unless this function is replaced after construction.
    Open_Url = [](const QUrl& url) { return QDesktopServices::openUrl(url); };

    TitleBand title;
    title.inLine = true;
    title.codePointSize = 18;
    title.height = 52;
    title.margins = {12, 4, 12, 4};
    title.spacing = 22;
    title.framed = true;
    addTitleBand(title);
    L_SW_Code->setText(m_ctx.state.SW_Code);

    // Page control.
    auto* middle = new QWidget(this);
    auto* middleLayout = new QVBoxLayout(middle);
    middleLayout->setContentsMargins(8, 8, 8, 4);
    PC_Options = new QTabWidget(middle);
    PC_Options->setObjectName(QStringLiteral("PC_Options"));
    // Every tab shows its whole text: the dialog grows rather than scrolling the tabs.
    PC_Options->tabBar()->setUsesScrollButtons(false);
    PC_Options->tabBar()->setElideMode(Qt::ElideNone);
    TS_Language = buildLanguagePage();
    TS_Con_Options = buildConnectionPage();
    // Tabs and widgets start without text; Set_Lang at the end of the constructor supplies it.
    PC_Options->addTab(TS_Language, QString());
    PC_Options->addTab(TS_Con_Options, QString());
    middleLayout->addWidget(PC_Options);
    frameLayout()->addWidget(middle, 1);

    QDialogButtonBox* buttons = addButtonBox({.filled = false, .height = 44, .margins = {8, 4, 8, 8}});
    Btn_OK = new QPushButton(this);
    Btn_OK->setObjectName(QStringLiteral("Btn_OK"));
    Btn_OK->setMinimumWidth(90);
    Btn_OK->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    // Keeps the button from turning into the dialog's default when it gets the focus.
    Btn_OK->setAutoDefault(false);
    Btn_Cancel = new QPushButton(this);
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    Btn_Cancel->setMinimumWidth(90);
    Btn_Cancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    Btn_Cancel->setAutoDefault(false);
    buttons->addButton(Btn_OK, QDialogButtonBox::AcceptRole);
    buttons->addButton(Btn_Cancel, QDialogButtonBox::RejectRole);

    connect(Btn_OK, &QPushButton::clicked, this, [this] { Btn_OKClick(); });
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Set before Set_Lang, which shows this value in the caption. Set_Lang in turn needs the pages
    // and both buttons to exist, so it comes last.
    Language_In_Use = m_ctx.state.Cur_Language;
    Set_Lang();
}

QWidget* TFSoftOptions::buildLanguagePage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TS_Language"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(4);

    L_Sel_Lang = new QLabel(page);
    L_Sel_Lang->setObjectName(QStringLiteral("L_Sel_Lang"));
    QFont bold = font();
    bold.setBold(true);
    L_Sel_Lang->setFont(bold);
    layout->addWidget(L_Sel_Lang);

    // Slots 1-3 down the left column, 4-6 down the right one.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);
    for (int k = 0; k < Slots; ++k) {
        // The slots fill the grid column by column: k = 2 lands in row 2, columns 0 and 1, and k =
        // 3 starts again in row 0, columns 2 and 3.
        const int row = k % 3;
        const int column = (k / 3) * 2;
        auto* picture = keepPlace(new QLabel(page));
        picture->setObjectName(QStringLiteral("I_L%1").arg(k + 1));
        picture->setFixedSize(kFlagSize, kFlagSize);
        picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        picture->setCursor(Qt::PointingHandCursor);
        // Labels do not report clicks by a signal; the filter on both labels of a slot makes the
        // picture and the name equally clickable.
        picture->installEventFilter(this);
        auto* name = keepPlace(new QLabel(page));
        name->setObjectName(QStringLiteral("L_L%1").arg(k + 1));
        name->setMinimumWidth(150);
        name->setCursor(Qt::PointingHandCursor);
        name->installEventFilter(this);
        grid->addWidget(picture, row, column);
        grid->addWidget(name, row, column + 1);
        I_L[static_cast<std::size_t>(k)] = picture;
        L_L[static_cast<std::size_t>(k)] = name;
    }
    // Columns 1 and 3 hold the names and share the spare width, while the flags keep their fixed
    // size.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    layout->addLayout(grid);
    layout->addStretch(1);

    L_Page_Lang = new QLabel(page);
    L_Page_Lang->setObjectName(QStringLiteral("L_Page_Lang"));
    L_Page_Lang->setAlignment(Qt::AlignCenter);

    auto* paging = new QHBoxLayout;
    Btn_Prev = keepPlace(new QPushButton(page));
    Btn_Prev->setObjectName(QStringLiteral("Btn_Prev"));
    Btn_Prev->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    Btn_Prev->setMinimumWidth(90);
    Btn_Prev->setAutoDefault(false);
    Btn_Next = keepPlace(new QPushButton(page));
    Btn_Next->setObjectName(QStringLiteral("Btn_Next"));
    Btn_Next->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    Btn_Next->setLayoutDirection(Qt::RightToLeft); // picture at the right of the text
    Btn_Next->setMinimumWidth(90);
    Btn_Next->setAutoDefault(false);
    paging->addWidget(Btn_Prev);
    paging->addWidget(L_Page_Lang, 1);
    paging->addWidget(Btn_Next);
    layout->addLayout(paging);

    // The button is passed along because Btn_NextClick handles both directions.
    connect(Btn_Prev, &QPushButton::clicked, this, [this] { Btn_NextClick(Btn_Prev); });
    connect(Btn_Next, &QPushButton::clicked, this, [this] { Btn_NextClick(Btn_Next); });
    return page;
}

QWidget* TFSoftOptions::buildConnectionPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TS_Con_Options"));
    auto* layout = new QGridLayout(page);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setVerticalSpacing(10);
    layout->setColumnMinimumWidth(0, 24); // indentation of what depends on CB_En_Con

    CB_En_Con = new QCheckBox(page);
    CB_En_Con->setObjectName(QStringLiteral("CB_En_Con"));
    CB_Update = new QCheckBox(page);
    CB_Update->setObjectName(QStringLiteral("CB_Update"));
    Btn_Check_Update = new QPushButton(page);
    Btn_Check_Update->setObjectName(QStringLiteral("Btn_Check_Update"));
    Btn_Check_Update->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    Btn_Check_Update->setAutoDefault(false);
    LL_Check_Update = new QLabel(page);
    LL_Check_Update->setObjectName(QStringLiteral("LL_Check_Update"));
    LL_Check_Update->setTextFormat(Qt::RichText);
    // Left to open links itself, the label would not emit linkActivated and Open_Url would not be
    // used.
    LL_Check_Update->setOpenExternalLinks(false);
    LL_Check_Update->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    LL_Check_Update->hide();

    // This box spans all three columns, while the other controls start in column 1 and so appear
    // indented beneath it.
    layout->addWidget(CB_En_Con, 0, 0, 1, 3);
    layout->addWidget(CB_Update, 1, 1, 1, 2);
    layout->addWidget(Btn_Check_Update, 2, 1, Qt::AlignLeft);
    layout->addWidget(LL_Check_Update, 3, 1, 1, 2);
    layout->setColumnStretch(2, 1);
    layout->setRowStretch(4, 1);

    connect(CB_En_Con, &QCheckBox::toggled, this, [this] { Update_CheckBox(); });
    connect(CB_Update, &QCheckBox::toggled, this, [this] { Update_CheckBox(); });
    connect(Btn_Check_Update, &QPushButton::clicked, this, [this] { Btn_Check_UpdateClick(); });
    connect(LL_Check_Update, &QLabel::linkActivated, this,
            [this](const QString& link) { LL_Check_UpdateLinkClick(link); });
    return page;
}

void TFSoftOptions::Set_Lang() {
    setWindowTitle(m_ctx.msg(MessageId::OptionsCaption));
    L_SW_Desc->setText(m_ctx.msg(MessageId::OptionsDescription));
    // Looking the tab up by its page keeps the title right whatever the order of the tabs.
    PC_Options->setTabText(PC_Options->indexOf(TS_Language), m_ctx.msg(MessageId::OptionsLanguageTab));
    PC_Options->setTabText(PC_Options->indexOf(TS_Con_Options), m_ctx.msg(MessageId::OptionsConnectionTab));
    showSelectedLanguage();
    // The page label follows the page shown (before the first listing: page 1 of 1).
    if (m_listed)
        showPageLabel(Show_Page, pageCount());
    else
        showPageLabel(1, 1);
    Btn_Prev->setText(m_ctx.msg(MessageId::OptionsPrevious));
    Btn_Next->setText(m_ctx.msg(MessageId::OptionsNext));
    CB_En_Con->setText(m_ctx.msg(MessageId::OptionsEnableInternet));
    CB_Update->setText(m_ctx.msg(MessageId::OptionsCheckAtStart));
    Btn_Check_Update->setText(m_ctx.msg(MessageId::OptionsCheckUpdate));
    Btn_OK->setText(m_ctx.msg(MessageId::OptionsOk));
    Btn_Cancel->setText(m_ctx.msg(MessageId::OptionsCancel));
    // Only the text is renewed here. Showing the label is the task of Btn_Check_UpdateClick, and
    // FormShow hides it again.
    showCheckResult();
}

void TFSoftOptions::showSelectedLanguage() {
    L_Sel_Lang->setText(m_ctx.msg(MessageId::OptionsSelectedLanguage) + Language_In_Use);
}

void TFSoftOptions::showPageLabel(int page, int count) {
    L_Page_Lang->setText(m_ctx.msg(MessageId::OptionsPage) + QString::number(page) +
                         m_ctx.msg(MessageId::OptionsPageOf) + QString::number(count));
}

void TFSoftOptions::FormShow() {
    // Overwrites what an earlier showing left behind, since one dialog can be shown many times.
    // The page drawn by Create_Lang_List displays this value, so it is set first.
    Language_In_Use = m_ctx.state.Cur_Language;
    Create_Lang_List();
    // Forgets the last check, so that a change of language does not bring its text back.
    m_checkResult = CheckResult::None;
    LL_Check_Update->hide();
    PC_Options->setCurrentWidget(TS_Language);
    {
        // Set both boxes before the enabling rule runs once on the pair.
        const QSignalBlocker blockEnCon(CB_En_Con);
        const QSignalBlocker blockUpdate(CB_Update);
        CB_En_Con->setChecked(m_ctx.state.En_Internet);
        CB_Update->setChecked(m_ctx.state.En_Update);
    }
    Update_CheckBox();
}

void TFSoftOptions::Create_Lang_List() {
    SL_Languages.clear();
    const QDir dir(m_ctx.state.Dir_Language);
    const QFileInfoList entries =
        dir.entryInfoList({QStringLiteral("*.lng")}, QDir::Files | QDir::Hidden | QDir::System |
                                                         QDir::NoDotAndDotDot | QDir::CaseSensitive);
    for (const QFileInfo& info : entries)
        if (isListedLanguageFile(info))
            SL_Languages.append(info.fileName());
    SL_Languages.sort(Qt::CaseInsensitive);
    // From here on Set_Lang takes the page label from the real list.
    m_listed = true;
    Show_Page = 1;
    Update_Lang_Page(1);
}

void TFSoftOptions::Update_Lang_Page(int Num_Page) {
    // Show_Page is not changed here. A caller that draws another page has to set it as well, or a
    // click would pick a name from the wrong page.
    const int count = pageCount();
    showSelectedLanguage();
    showPageLabel(Num_Page, count);
    Btn_Prev->setVisible(Num_Page != 1);
    // With no language at all there is no next page either.
    Btn_Next->setVisible(Num_Page < count);

    // The number of names left from this page on, which may exceed Slots. With 13 names, page 3
    // gets 13 - 12 = 1, so only slot 1 is filled.
    const int onPage = static_cast<int>(SL_Languages.size()) - (Num_Page - 1) * Slots;
    for (int k = 1; k <= Slots; ++k) {
        QLabel* picture = I_L[static_cast<std::size_t>(k - 1)];
        QLabel* name = L_L[static_cast<std::size_t>(k - 1)];
        if (k > onPage) {
            picture->hide();
            name->hide();
            continue;
        }
        // k counts from 1 and the list from 0: slot 2 of page 3 reads index 2 * 6 + 2 - 1 = 13.
        const QString fileName = SL_Languages.at((Num_Page - 1) * Slots + k - 1);
        // Listed names are known to end in ".lng", so four characters can be cut without a further
        // test.
        const QString language = fileName.left(fileName.size() - 4);
        name->setText(language);
        name->show();

        const QDir dir(m_ctx.state.Dir_Language);
        QString flag = dir.filePath(language + QStringLiteral(".bmp"));
        // A language without a picture of its own falls back to the common one; if that is missing
        // too, the pixmap stays null and only the name is shown.
        if (!QFileInfo::exists(flag))
            flag = dir.filePath(QStringLiteral("DefaultFlag.bmp"));
        const QPixmap pixmap = QFileInfo::exists(flag) ? transparentPicture(flag) : QPixmap();
        picture->setPixmap(pixmap);
        picture->setVisible(!pixmap.isNull());
    }
}

void TFSoftOptions::Btn_NextClick(QObject* sender) {
    if (sender == Btn_Next) {
        // Show_Page stays between 1 and the last page even when the handler is called directly.
        // With 7 names there are 2 pages, and a further step from page 2 changes nothing.
        if (pageCount() >= Show_Page + 1)
            ++Show_Page;
    } else if (sender == Btn_Prev) {
        if (Show_Page > 1)
            --Show_Page;
    }
    Update_Lang_Page(Show_Page);
}

bool TFSoftOptions::eventFilter(QObject* watched, QEvent* event) {
    // The cast is valid because the type was tested just before it. Acting on the release of the
    // left button leaves the other buttons without effect.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        for (int k = 0; k < Slots; ++k) {
            if (watched == I_L[static_cast<std::size_t>(k)] || watched == L_L[static_cast<std::size_t>(k)]) {
                LangClick(k + 1);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFSoftOptions::LangClick(int slot) {
    const qsizetype index = static_cast<qsizetype>(Show_Page - 1) * Slots + slot - 1;
    // Both checks are needed: slot 7 on page 1 would give index 6, a real entry when there are
    // more than six names, though no such slot exists.
    if (slot < 1 || slot > Slots || index < 0 || index >= SL_Languages.size())
        return;
    const QString fileName = SL_Languages.at(index);
    const QString language = fileName.left(fileName.size() - 4);

    // Built before anything is loaded, so the question appears in the language used so far.
    const QString question = m_ctx.msg(MessageId::OptionsChangeLanguage) + Language_In_Use +
                             m_ctx.msg(MessageId::OptionsChangeLanguageTo) + language +
                             m_ctx.msg(MessageId::OptionsChangeLanguageEnd);
    if (!Ask_Question(this, question))
        return;

    Language_In_Use = language;
    // Load the texts of the new language without making it the setting yet:
    // only OK commits it.
    QString loading = language;
    // loading goes in as the chosen name and comes back as the one in effect, which is why
    // Language_In_Use is assigned a second time below.
    const QString problem = m_ctx.messages.Load_Language(m_ctx.state.Dir_Language, loading);
    // A refused file leaves English in use, so that OK cannot store the refused choice.
    Language_In_Use = loading;
    if (m_ctx.Change_Language)
        m_ctx.Change_Language();
    else
        Set_Lang();
    // Brings the caption up to date whichever of the two branches ran.
    showSelectedLanguage();
    if (!problem.isEmpty())
        Show_Error(this, m_ctx.msg(MessageId::LanguageFileRefused) + QLatin1Char('\n') + problem);
}

void TFSoftOptions::Update_CheckBox() {
    // The button needs both ticks, the second box only the first one. A disabled box keeps its
    // tick, so switching internet access off and on again restores the earlier state.
    CB_Update->setEnabled(CB_En_Con->isChecked());
    Btn_Check_Update->setEnabled(CB_En_Con->isChecked() && CB_Update->isChecked());
}

void TFSoftOptions::Btn_Check_UpdateClick() {
    bool newer = false;
    if (m_ctx.http) {
        // The wait cursor covers the whole application during the check, and the restore below
        // must balance it.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        newer = Check_Version(*m_ctx.http);
        QApplication::restoreOverrideCursor();
    }
    // NoUpdate also stands for the case without an http object, where newer keeps its initial
    // false.
    m_checkResult = newer ? CheckResult::Newer : CheckResult::NoUpdate;
    showCheckResult();
    LL_Check_Update->show();
}

void TFSoftOptions::showCheckResult() {
    switch (m_checkResult) {
    case CheckResult::None:
        LL_Check_Update->clear();
        break;
    case CheckResult::Newer:
        // The two-argument form of arg fills both places in one pass, so percent signs in the
        // address are not taken as markers. Escaping keeps quotes and ampersands from breaking the
        // HTML.
        LL_Check_Update->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                                     .arg(Download_Page_Url().toHtmlEscaped(),
                                          m_ctx.msg(MessageId::OptionsNewVersionAvailable).toHtmlEscaped()));
        LL_Check_Update->setCursor(Qt::PointingHandCursor);
        break;
    case CheckResult::NoUpdate:
        LL_Check_Update->setText(m_ctx.msg(MessageId::OptionsNoUpdate).toHtmlEscaped());
        // Takes back the hand cursor that an earlier Newer result may have set.
        LL_Check_Update->unsetCursor();
        break;
    }
}

void TFSoftOptions::LL_Check_UpdateLinkClick(const QString& link) {
    // An empty std::function must not be called, as that throws.
    if (Open_Url)
        Open_Url(QUrl(link));
}

void TFSoftOptions::Btn_OKClick() {
    // Runs before accept, so the session has the new options when the dialog closes. Cancel is
    // wired to reject and does not pass through here.
    m_ctx.session.setOptions(Language_In_Use, CB_En_Con->isChecked(), CB_Update->isChecked());
    accept();
}
