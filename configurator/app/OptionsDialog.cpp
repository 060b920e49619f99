/*
 * Runs a two-tab options dialog for choosing the program's language and setting two internet
 * switches. prepareToShow copies the stored settings into the widgets and rereads the language
 * files, whose names are then shown six to a page in fixed slots. A click on a slot arrives
 * through the event filter, becomes a list index by way of shownPage, and loads the new texts at
 * once. The choice is held in languageInUse until confirm hands it to the session together with
 * the state of the two boxes. The widgets are built without texts; retranslate fills them in, at
 * construction and after a change of language.
 */
#include "configurator/app/OptionsDialog.h"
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
    // sizePolicy() returns a copy, so the changed policy has to be written back. The widget is
    // returned so that the call can wrap a new expression.
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
    return widget;
}

// A flag picture drawn transparent: the colour of its lower-left pixel lets the
// page show through, as flag pictures for this program are drawn to expect.
QPixmap transparentPicture(const QString& path) {
    QImage image(path);
    // A file that cannot be read gives a null pixmap, which showLanguagePage takes as the sign to
    // hide the picture. Returning here also keeps pixelColor below from being asked for row -1 of
    // an empty image.
    if (image.isNull())
        return {};
    QPixmap pixmap = QPixmap::fromImage(image);
    // Rows count from the top, so height() - 1 is the bottom one: in a picture 48 pixels high the
    // key is the pixel at (0, 47). Every pixel of exactly that colour turns transparent, also
    // those inside the flag.
    const QColor key = image.pixelColor(0, image.height() - 1);
    pixmap.setMask(pixmap.createMaskFromColor(key, Qt::MaskInColor));
    return pixmap;
}

// Language files as the list shows them: "*.lng" plain files that their owner
// may write; folders, links to elsewhere and other special files stay out.
bool isListedLanguageFile(const QFileInfo& info) {
    // isFile follows links and is true for a link to a plain file, so links need a test of their
    // own.
    if (!info.isFile() || info.isSymLink())
        return false;
    // Exactly ".lng": that is the name loadLanguage opens.
    if (!info.fileName().endsWith(QLatin1String(".lng"), Qt::CaseSensitive))
        return false;
    // This reads the owner's write bit, not whether the current user may write. A language file
    // set read-only for its owner is therefore not offered.
    return info.permissions().testFlag(QFileDevice::WriteOwner);
}

} // namespace

OptionsDialog::OptionsDialog(AppContext& ctx, QWidget* parent)
    : DialogFrame("optionsDialog", parent), m_ctx(ctx) {
    setDesignSize({kClientWidth, kClientHeight});

    // The default is assigned during construction, so a replacement has to be set afterwards.
    openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };

    TitleBand title;
    title.inLine = true;
    title.codePointSize = 18;
    title.height = 52;
    title.margins = {12, 4, 12, 4};
    title.spacing = 22;
    title.framed = true;
    addTitleBand(title);
    productCodeLabel->setText(m_ctx.state.productCode);

    // Page control.
    auto* middle = new QWidget(this);
    auto* middleLayout = new QVBoxLayout(middle);
    middleLayout->setContentsMargins(8, 8, 8, 4);
    optionTabs = new QTabWidget(middle);
    optionTabs->setObjectName(QStringLiteral("optionTabs"));
    // Every tab shows its whole text: the dialog grows rather than scrolling the tabs.
    optionTabs->tabBar()->setUsesScrollButtons(false);
    optionTabs->tabBar()->setElideMode(Qt::ElideNone);
    languagePage = buildLanguagePage();
    connectionPage = buildConnectionPage();
    // The titles stay empty until retranslate sets them at the end of the constructor.
    optionTabs->addTab(languagePage, QString());
    optionTabs->addTab(connectionPage, QString());
    middleLayout->addWidget(optionTabs);
    frameLayout()->addWidget(middle, 1);

    QDialogButtonBox* buttons = addButtonBox({.filled = false, .height = 44, .margins = {8, 4, 8, 8}});
    okButton = new QPushButton(this);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setMinimumWidth(90);
    okButton->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    // With auto-default off, a button does not become the dialog's default merely by taking the
    // focus.
    okButton->setAutoDefault(false);
    cancelButton = new QPushButton(this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setMinimumWidth(90);
    cancelButton->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    cancelButton->setAutoDefault(false);
    buttons->addButton(okButton, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancelButton, QDialogButtonBox::RejectRole);

    connect(okButton, &QPushButton::clicked, this, [this] { confirm(); });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // retranslate writes languageInUse into the caption, so the value must be set first. It also
    // dereferences widgets of both pages and the two buttons, so the call has to stay behind all
    // the building.
    languageInUse = m_ctx.state.currentLanguage;
    retranslate();
}

QWidget* OptionsDialog::buildLanguagePage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("languagePage"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(4);

    languageCaption = new QLabel(page);
    languageCaption->setObjectName(QStringLiteral("languageCaption"));
    QFont bold = font();
    bold.setBold(true);
    languageCaption->setFont(bold);
    layout->addWidget(languageCaption);

    // Slots 1-3 down the left column, 4-6 down the right one.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);
    // k % 3 gives the row and k / 3 the pair of columns, picture first and name beside it. For k =
    // 4 that is row 1, columns 2 and 3. Object names count from 1 (I_L5, L_L5 here), the arrays
    // from 0.
    for (int k = 0; k < Slots; ++k) {
        const int row = k % 3;
        const int column = (k / 3) * 2;
        auto* picture = keepPlace(new QLabel(page));
        picture->setObjectName(QStringLiteral("I_L%1").arg(k + 1));
        picture->setFixedSize(kFlagSize, kFlagSize);
        picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        picture->setCursor(Qt::PointingHandCursor);
        // A QLabel has no clicked signal, so clicks on pictures and names are caught in
        // eventFilter.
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
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    layout->addLayout(grid);
    layout->addStretch(1);

    languagePageLabel = new QLabel(page);
    languagePageLabel->setObjectName(QStringLiteral("languagePageLabel"));
    languagePageLabel->setAlignment(Qt::AlignCenter);

    auto* paging = new QHBoxLayout;
    previousButton = keepPlace(new QPushButton(page));
    previousButton->setObjectName(QStringLiteral("previousButton"));
    previousButton->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    previousButton->setMinimumWidth(90);
    previousButton->setAutoDefault(false);
    nextButton = keepPlace(new QPushButton(page));
    nextButton->setObjectName(QStringLiteral("nextButton"));
    nextButton->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    nextButton->setLayoutDirection(Qt::RightToLeft); // picture at the right of the text
    nextButton->setMinimumWidth(90);
    nextButton->setAutoDefault(false);
    paging->addWidget(previousButton);
    paging->addWidget(languagePageLabel, 1);
    paging->addWidget(nextButton);
    layout->addLayout(paging);

    // One handler serves both directions and tells them apart by the button passed to it.
    connect(previousButton, &QPushButton::clicked, this, [this] { goToNextPage(previousButton); });
    connect(nextButton, &QPushButton::clicked, this, [this] { goToNextPage(nextButton); });
    return page;
}

QWidget* OptionsDialog::buildConnectionPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("connectionPage"));
    auto* layout = new QGridLayout(page);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setVerticalSpacing(10);
    layout->setColumnMinimumWidth(0, 24); // indentation of what depends on internetCheck

    internetCheck = new QCheckBox(page);
    internetCheck->setObjectName(QStringLiteral("internetCheck"));
    updateCheck = new QCheckBox(page);
    updateCheck->setObjectName(QStringLiteral("updateCheck"));
    checkNowButton = new QPushButton(page);
    checkNowButton->setObjectName(QStringLiteral("checkNowButton"));
    checkNowButton->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    checkNowButton->setAutoDefault(false);
    checkResultLink = new QLabel(page);
    checkResultLink->setObjectName(QStringLiteral("checkResultLink"));
    // The label reads its text as HTML, which is why showCheckResult escapes whatever it inserts.
    checkResultLink->setTextFormat(Qt::RichText);
    // The label must not open links itself: it would then not emit linkActivated, and openUrl
    // would be bypassed.
    checkResultLink->setOpenExternalLinks(false);
    checkResultLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    checkResultLink->hide();

    layout->addWidget(internetCheck, 0, 0, 1, 3);
    layout->addWidget(updateCheck, 1, 1, 1, 2);
    layout->addWidget(checkNowButton, 2, 1, Qt::AlignLeft);
    layout->addWidget(checkResultLink, 3, 1, 1, 2);
    layout->setColumnStretch(2, 1);
    // The empty row 4 takes the spare height and keeps the controls together at the top.
    layout->setRowStretch(4, 1);

    connect(internetCheck, &QCheckBox::toggled, this, [this] { updateCheckBoxes(); });
    connect(updateCheck, &QCheckBox::toggled, this, [this] { updateCheckBoxes(); });
    connect(checkNowButton, &QPushButton::clicked, this, [this] { checkForUpdateNow(); });
    connect(checkResultLink, &QLabel::linkActivated, this,
            [this](const QString& link) { openDownloadPageFromOptions(link); });
    return page;
}

void OptionsDialog::retranslate() {
    setWindowTitle(m_ctx.msg(MessageId::OptionsCaption));
    productDescriptionLabel->setText(m_ctx.msg(MessageId::OptionsDescription));
    // Each tab is found through its page, so a change in the order of the tabs cannot mix up the
    // titles.
    optionTabs->setTabText(optionTabs->indexOf(languagePage), m_ctx.msg(MessageId::OptionsLanguageTab));
    optionTabs->setTabText(optionTabs->indexOf(connectionPage), m_ctx.msg(MessageId::OptionsConnectionTab));
    showSelectedLanguage();
    // The page label follows the page shown (before the first listing: page 1 of 1).
    if (m_listed)
        showPageLabel(shownPage, pageCount());
    else
        showPageLabel(1, 1);
    previousButton->setText(m_ctx.msg(MessageId::OptionsPrevious));
    nextButton->setText(m_ctx.msg(MessageId::OptionsNext));
    internetCheck->setText(m_ctx.msg(MessageId::OptionsEnableInternet));
    updateCheck->setText(m_ctx.msg(MessageId::OptionsCheckAtStart));
    checkNowButton->setText(m_ctx.msg(MessageId::OptionsCheckUpdate));
    okButton->setText(m_ctx.msg(MessageId::OptionsOk));
    cancelButton->setText(m_ctx.msg(MessageId::OptionsCancel));
    // The result is put together again from m_checkResult in the new language. Whether the label
    // is visible is left as it was.
    showCheckResult();
}

void OptionsDialog::showSelectedLanguage() {
    languageCaption->setText(m_ctx.msg(MessageId::OptionsSelectedLanguage) + languageInUse);
}

void OptionsDialog::showPageLabel(int page, int count) {
    languagePageLabel->setText(m_ctx.msg(MessageId::OptionsPage) + QString::number(page) +
                               m_ctx.msg(MessageId::OptionsPageOf) + QString::number(count));
}

void OptionsDialog::prepareToShow() {
    // The dialog is reused, so a choice left from an earlier showing has to be overwritten. This
    // comes before listLanguages, because drawing the first page writes languageInUse into the
    // caption.
    languageInUse = m_ctx.state.currentLanguage;
    listLanguages();
    // Without this reset, a later retranslate would rebuild the result of the previous showing.
    m_checkResult = CheckResult::None;
    checkResultLink->hide();
    optionTabs->setCurrentWidget(languagePage);
    {
        // Set both boxes before the enabling rule runs once on the pair.
        const QSignalBlocker blockEnCon(internetCheck);
        const QSignalBlocker blockUpdate(updateCheck);
        internetCheck->setChecked(m_ctx.state.internetEnabled);
        updateCheck->setChecked(m_ctx.state.updateCheckEnabled);
    }
    updateCheckBoxes();
}

void OptionsDialog::listLanguages() {
    languageNames.clear();
    const QDir dir(m_ctx.state.languageDir);
    const QFileInfoList entries =
        dir.entryInfoList({QStringLiteral("*.lng")}, QDir::Files | QDir::Hidden | QDir::System |
                                                         QDir::NoDotAndDotDot | QDir::CaseSensitive);
    for (const QFileInfo& info : entries)
        if (isListedLanguageFile(info))
            languageNames.append(info.fileName());
    languageNames.sort(Qt::CaseInsensitive);
    m_listed = true;
    // The old page number may lie beyond the end of the new list, so paging starts again at the
    // first page.
    shownPage = 1;
    showLanguagePage(1);
}

void OptionsDialog::showLanguagePage(int pageNumber) {
    // The page drawn is the argument, but clicks are resolved with shownPage. Callers therefore
    // set shownPage to the same number first, as listLanguages and goToNextPage do.
    const int count = pageCount();
    showSelectedLanguage();
    showPageLabel(pageNumber, count);
    previousButton->setVisible(pageNumber != 1);
    // With no language at all there is no next page either.
    nextButton->setVisible(pageNumber < count);

    // Counts the names from the start of this page to the end of the list. With 8 names, page 2
    // gets 8 - 6 = 2, so slots 3 to 6 are hidden; page 1 gets 8, more than Slots, and hides none.
    const int onPage = static_cast<int>(languageNames.size()) - (pageNumber - 1) * Slots;
    for (int k = 1; k <= Slots; ++k) {
        QLabel* picture = I_L[static_cast<std::size_t>(k - 1)];
        QLabel* name = L_L[static_cast<std::size_t>(k - 1)];
        if (k > onPage) {
            picture->hide();
            name->hide();
            continue;
        }
        const QString fileName = languageNames.at((pageNumber - 1) * Slots + k - 1);
        // Cuts the four characters of ".lng", which the listing has made sure of: "Deutsch.lng"
        // becomes "Deutsch".
        const QString language = fileName.left(fileName.size() - 4);
        name->setText(language);
        name->show();

        const QDir dir(m_ctx.state.languageDir);
        // The flag has the language's name with ".bmp". If there is none, the default flag is
        // tried, and if that is absent too, the slot shows the name alone.
        QString flag = dir.filePath(language + QStringLiteral(".bmp"));
        if (!QFileInfo::exists(flag))
            flag = dir.filePath(QStringLiteral("DefaultFlag.bmp"));
        const QPixmap pixmap = QFileInfo::exists(flag) ? transparentPicture(flag) : QPixmap();
        picture->setPixmap(pixmap);
        picture->setVisible(!pixmap.isNull());
    }
}

void OptionsDialog::goToNextPage(QObject* sender) {
    if (sender == nextButton) {
        // The limits are checked here as well as by hiding the buttons, because the handler is
        // public and can be called directly. A sender that is neither button just redraws the
        // page.
        if (pageCount() >= shownPage + 1)
            ++shownPage;
    } else if (sender == previousButton) {
        if (shownPage > 1)
            --shownPage;
    }
    showLanguagePage(shownPage);
}

bool OptionsDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        for (int k = 0; k < Slots; ++k) {
            if (watched == I_L[static_cast<std::size_t>(k)] || watched == L_L[static_cast<std::size_t>(k)]) {
                chooseLanguage(k + 1);
                // The release is used up here; other events go on to the base class.
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void OptionsDialog::chooseLanguage(int slot) {
    const qsizetype index = static_cast<qsizetype>(shownPage - 1) * Slots + slot - 1;
    // The slot is checked apart from the index, since a wrong slot can still give a valid index:
    // slot 0 on page 2 gives 6 + 0 - 1 = 5, a name of page 1. Slot 3 there gives 8, the ninth
    // name.
    if (slot < 1 || slot > Slots || index < 0 || index >= languageNames.size())
        return;
    const QString fileName = languageNames.at(index);
    const QString language = fileName.left(fileName.size() - 4);

    const QString question = m_ctx.msg(MessageId::OptionsChangeLanguage) + languageInUse +
                             m_ctx.msg(MessageId::OptionsChangeLanguageTo) + language +
                             m_ctx.msg(MessageId::OptionsChangeLanguageEnd);
    if (!askQuestion(this, question))
        return;

    languageInUse = language;
    // Load the texts of the new language without making it the setting yet:
    // only OK commits it.
    QString loading = language;
    // loading is read back after the call, because it names the language that is really in use
    // then.
    const QString problem = m_ctx.messages.loadLanguage(m_ctx.state.languageDir, loading);
    // A refused file leaves English in use, so that OK cannot store the refused choice.
    languageInUse = loading;
    if (m_ctx.applyLanguage)
        m_ctx.applyLanguage();
    else
        retranslate();
    showSelectedLanguage();
    if (!problem.isEmpty())
        showError(this, m_ctx.msg(MessageId::LanguageFileRefused) + QLatin1Char('\n') + problem);
}

void OptionsDialog::updateCheckBoxes() {
    // Disabling a box does not clear it: the tick in updateCheck survives while internetCheck is
    // off and counts again once that is switched on.
    updateCheck->setEnabled(internetCheck->isChecked());
    checkNowButton->setEnabled(internetCheck->isChecked() && updateCheck->isChecked());
}

void OptionsDialog::checkForUpdateNow() {
    bool newer = false;
    if (m_ctx.http) {
        // Override cursors form a stack, so each set needs its restore, or the wait cursor would
        // stay on the whole application.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        newer = checkForNewerVersion(*m_ctx.http);
        QApplication::restoreOverrideCursor();
    }
    m_checkResult = newer ? CheckResult::Newer : CheckResult::NoUpdate;
    showCheckResult();
    checkResultLink->show();
}

void OptionsDialog::showCheckResult() {
    switch (m_checkResult) {
    case CheckResult::None:
        checkResultLink->clear();
        break;
    case CheckResult::Newer:
        // Both values go into one arg call, which replaces them in a single pass. With chained
        // calls, a percent sequence inside the address could be taken for a place marker.
        checkResultLink->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                                     .arg(downloadPageUrl().toHtmlEscaped(),
                                          m_ctx.msg(MessageId::OptionsNewVersionAvailable).toHtmlEscaped()));
        checkResultLink->setCursor(Qt::PointingHandCursor);
        break;
    case CheckResult::NoUpdate:
        checkResultLink->setText(m_ctx.msg(MessageId::OptionsNoUpdate).toHtmlEscaped());
        checkResultLink->unsetCursor();
        break;
    }
}

void OptionsDialog::openDownloadPageFromOptions(const QString& link) {
    // Calling an empty std::function throws, hence the test.
    if (openUrl)
        openUrl(QUrl(link));
}

void OptionsDialog::confirm() {
    // The settings are handed over before accept, so they are in the session by the time the
    // dialog reports its result. updateCheck is passed as ticked even when it is disabled.
    m_ctx.session.setOptions(languageInUse, internetCheck->isChecked(), updateCheck->isChecked());
    accept();
}
