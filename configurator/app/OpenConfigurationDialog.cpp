/*
 * Lets the user pick a folder under the projects directory and opens it as a configuration in the
 * session. Each showing reads the folders afresh, refills the list and selects the active
 * configuration, or else the first one. The choice is held in configurationName, which is updated
 * as the current row changes and is what confirm passes to the session. OK and a double-click both
 * end in confirm.
 */
#include "configurator/app/OpenConfigurationDialog.h"

#include "configurator/lang/MessageIds.h"
#include "configurator/project/FileError.h"
#include "configurator/state/AppContext.h"
#include "configurator/ui/DialogLook.h"
#include "configurator/ui/MessageBoxes.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Folds A to Z alone, by adding 32: 'B' (0x42) becomes 'b' (0x62). Letters outside that range are
// compared as they are.
QChar foldAsciiCase(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') ? QChar(char16_t(u + (u'a' - u'A'))) : c;
}

bool equalIgnoringAsciiCase(const QString& a, const QString& b) {
    // Strings of different length cannot be equal here, and the check keeps the index valid for
    // both in the loop.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (foldAsciiCase(a.at(i)) != foldAsciiCase(b.at(i)))
            return false;
    }
    return true;
}

} // namespace

OpenConfigurationDialog::OpenConfigurationDialog(AppContext& ctx, QWidget* parent)
    : DialogFrame("openConfigurationDialog", parent, true), m_ctx(ctx) {
    look::applyBackground(this);
    addTitleBand({});

    promptLabel = new QLabel(this);
    promptLabel->setObjectName(QStringLiteral("promptLabel"));
    configurationList = new QListWidget(this);
    configurationList->setObjectName(QStringLiteral("configurationList"));
    configurationList->setSelectionMode(QAbstractItemView::SingleSelection);

    okButton = new QPushButton(this);
    okButton->setObjectName(QStringLiteral("okButton"));
    cancelButton = new QPushButton(this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));

    auto* body = new QVBoxLayout;
    body->setContentsMargins(14, 10, 14, 10);
    body->setSpacing(4);
    body->addWidget(promptLabel);
    body->addWidget(configurationList, 1);

    frameLayout()->addLayout(body, 1);
    QDialogButtonBox* buttons = addButtonBox({});
    for (QPushButton* b : {okButton, cancelButton})
        b->setMinimumWidth(90);
    buttons->addButton(okButton, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancelButton, QDialogButtonBox::RejectRole);
    okButton->setDefault(true);
    // Otherwise Cancel would become the default button on getting the focus, and Enter would no
    // longer mean OK.
    cancelButton->setAutoDefault(false);

    connect(okButton, &QPushButton::clicked, this, &OpenConfigurationDialog::confirm);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // The signal's row number is dropped; selectConfiguration asks the list for the current row
    // itself.
    connect(configurationList, &QListWidget::currentRowChanged, this,
            &OpenConfigurationDialog::selectConfiguration);
    // A double-click opens the configuration under the pointer, as OK would.
    connect(configurationList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        // Must come before confirm: making the item current triggers selectConfiguration, which
        // stores the name that confirm reads. If the item is already current, no signal comes, but
        // the name is already stored.
        configurationList->setCurrentItem(item);
        confirm();
    });

    productCodeLabel->setText(m_ctx.state.productCode);
    resize(377, 351);
    // Needs the label and buttons to exist, since it sets their texts.
    retranslate();
}

void OpenConfigurationDialog::retranslate() {
    setWindowTitle(m_ctx.msg(MessageId::OpenCaption));
    productDescriptionLabel->setText(m_ctx.msg(MessageId::OpenDescription));
    promptLabel->setText(m_ctx.msg(MessageId::OpenListLabel));
    okButton->setText(m_ctx.msg(MessageId::OpenOk));
    cancelButton->setText(m_ctx.msg(MessageId::OpenCancel));
}

// Only refreshes the list of names; nothing is opened in the session here.
void OpenConfigurationDialog::openSelected() {
    configurationNames.clear();
    // Every folder counts, hidden ones (a leading ".") excepted. Sorted like the
    // listing users know from case-insensitive file systems; readdir order is arbitrary.
    const QDir projects(m_ctx.state.projectsDir);
    // Hidden folders stay out because QDir::Hidden is not set. The result holds plain folder
    // names, and it is empty if the directory does not exist.
    configurationNames = projects.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

int OpenConfigurationDialog::findConfiguration(const QString& name) const {
    for (qsizetype i = 0; i < configurationNames.size(); ++i) {
        if (equalIgnoringAsciiCase(configurationNames.at(i), name))
            return static_cast<int>(i);
    }
    return -1;
}

void OpenConfigurationDialog::prepareToShow() {
    openSelected();
    {
        // Keeps selectConfiguration from running while the list is cleared and refilled. The block
        // ends with this scope, so the row set further down does send its signal.
        const QSignalBlocker block(configurationList);
        configurationList->clear();
        configurationList->addItems(configurationNames);
    }

    // The active configuration's name is the part of configurationDir after PROJECTS.
    QString active;
    // The trailing slash makes the match end at a folder boundary: for /a/PROJECTS, the directory
    // /a/PROJECTS/Pump yields "Pump", and /a/PROJECTS_old/Pump yields nothing.
    const QString prefix = m_ctx.state.projectsDir + QLatin1Char('/');
    if (!m_ctx.state.configurationDir.isEmpty() && m_ctx.state.configurationDir.startsWith(prefix))
        active = m_ctx.state.configurationDir.mid(prefix.size());

    // With no active configuration the name is empty, which matches no folder, so the result is -1
    // and the first row is used.
    int row = findConfiguration(active);
    if (row < 0 && !configurationNames.isEmpty())
        row = 0;
    if (row >= 0) {
        configurationList->setCurrentRow(row);
        // Stored here as well, so the name does not depend on a row change being signalled.
        configurationName = configurationNames.at(row);
    } else {
        // Drops the name from an earlier showing when there are no folders left to choose from.
        configurationName.clear();
    }
    configurationList->setFocus();
}

void OpenConfigurationDialog::selectConfiguration() {
    // With no current row this is -1, and the stored name stays as it was.
    const int row = configurationList->currentRow();
    if (row >= 0 && configurationList->item(row))
        configurationName = configurationList->item(row)->text();
}

void OpenConfigurationDialog::confirm() {
    // Opened even when its ParGen.xml is damaged: the user is told, and its editor
    // says more.
    try {
        m_ctx.session.openConfiguration(configurationName);
    } catch (const FileError& e) {
        // The error is shown but not passed on, so the dialog still ends as accepted; exceptions
        // of other types are not caught here and skip accept.
        showError(this, e.text());
    }
    accept();
}
