/*
 * Shows the outcome of comparing a device's configuration with the active one, and can keep the
 * device's as a new configuration. The caller hands both results to showComparison, which stores
 * copies. fillTexts then builds the texts from those copies, so retranslate can rebuild them in
 * another language without comparing again. saveAs writes the stored device configuration into a
 * folder under the projects directory, then offers to open it, which closes the dialog.
 * showComparison has to run before the dialog is shown, because an empty list of differences reads
 * as "the same".
 */
#include "configurator/updatedialogs/DeviceComparisonDialog.h"

#include "configurator/lang/MessageIds.h"
#include "configurator/state/ConfigurationName.h"
#include "configurator/ui/MessageBoxes.h"
#include "configurator/updatedialogs/UpdateDialogParts.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

DeviceComparisonDialog::DeviceComparisonDialog(AppContext& ctx, QWidget* parent)
    : DialogFrame("FDeviceConfiguration", parent, true), m_ctx(ctx) {
    addTitleBand(updatedialog::titleBand());
    auto* body = new QWidget(this);
    auto* column = m_column = new QVBoxLayout(body);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(6);
    resultLabel = new QLabel(body);
    resultLabel->setObjectName(QStringLiteral("resultLabel"));
    resultLabel->setWordWrap(true);
    QFont bold = resultLabel->font();
    bold.setBold(true);
    resultLabel->setFont(bold);
    resultLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    differencesList = new QListWidget(body);
    differencesList->setObjectName(QStringLiteral("differencesList"));
    differencesList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    notInImageLabel = new QLabel(body);
    notInImageLabel->setObjectName(QStringLiteral("notInImageLabel"));
    notInImageLabel->setWordWrap(true);
    notInImageLabel->setStyleSheet(QStringLiteral("color: #555555;"));
    savedLabel = new QLabel(body);
    savedLabel->setObjectName(QStringLiteral("savedLabel"));
    savedLabel->setWordWrap(true);
    column->addWidget(resultLabel);
    // The list has the only stretch here, so it takes the spare height until fillTexts hides it.
    column->addWidget(differencesList, 1);
    column->addWidget(notInImageLabel);
    column->addWidget(savedLabel);
    frameLayout()->addWidget(body, 1);

    QDialogButtonBox* buttons = addButtonBox(updatedialog::buttonBand());
    saveAsButton = updatedialog::makeButton(this, "saveAsButton");
    closeButton = updatedialog::makeButton(this, "closeButton");
    // Save as at the left end (the box puts only ResetRole there), Close at the right.
    buttons->addButton(saveAsButton, QDialogButtonBox::ResetRole);
    buttons->addButton(closeButton, QDialogButtonBox::RejectRole);
    connect(saveAsButton, &QPushButton::clicked, this, &DeviceComparisonDialog::saveAs);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);

    // Kept as a replaceable function so that saveAs can run without a modal box. It captures this
    // dialog, so a copy of it must not outlive the dialog.
    askName = [this](const QString& proposed) -> std::optional<QString> {
        QInputDialog box(this);
        box.setObjectName(QStringLiteral("saveAsNameBox"));
        box.setWindowTitle(m_ctx.msg(MessageId::SaveAsNewConfiguration));
        box.setLabelText(m_ctx.msg(MessageId::NewConfigurationName));
        // The buttons of New, in the user's language like every other box.
        box.setOkButtonText(m_ctx.msg(MessageId::NewOk));
        box.setCancelButtonText(m_ctx.msg(MessageId::NewCancel));
        box.setTextValue(proposed);
        if (box.exec() != QDialog::Accepted)
            return std::nullopt;
        return box.textValue();
    };
    productCodeLabel->setText(m_ctx.state.productCode);
    resize(560, 420);
    // Must come after all the widgets exist, since it writes into them, and through fillTexts into
    // the list and the labels of the body too.
    retranslate();
}

void DeviceComparisonDialog::retranslate() {
    setWindowTitle(m_ctx.msg(MessageId::DeviceConfigurationTitle));
    productDescriptionLabel->setText(m_ctx.msg(MessageId::DeviceConfigurationDesc));
    saveAsButton->setText(m_ctx.msg(MessageId::SaveAsNewConfiguration));
    closeButton->setText(m_ctx.msg(MessageId::CloseButton));
    fillTexts();
}

// Starts a new showing: the name opened earlier and the "saved" line belong to the previous
// comparison and are dropped before the texts are rebuilt.
void DeviceComparisonDialog::showComparison(const compiler::DecodedConfiguration& device,
                                            const std::vector<compiler::Difference>& differences) {
    m_device = device;
    m_differences = differences;
    m_opened.clear();
    savedLabel->clear();
    savedLabel->hide();
    fillTexts();
}

// Rebuilds everything from m_differences and m_device, and may be called any number of times. The
// list is cleared first, or each change of language would add the same rows again.
void DeviceComparisonDialog::fillTexts() {
    const bool same = m_differences.empty();
    resultLabel->setText(
        m_ctx.msg(same ? MessageId::DeviceHoldsThisConfiguration : MessageId::DifferencesFound));
    differencesList->clear();
    for (const compiler::Difference& d : m_differences)
        differencesList->addItem(compiler::describeDifference(
            d, m_ctx.messages, m_ctx.msg(MessageId::TheProject), m_ctx.msg(MessageId::TheDevice)));
    differencesList->setVisible(!same);
    // Without a list the verdict takes its room, at the top, in the colour of "OK".
    m_column->setStretchFactor(resultLabel, same ? 1 : 0);
    // An empty style sheet takes the green away again when a later comparison does find
    // differences.
    resultLabel->setStyleSheet(same ? QStringLiteral("color: #1E8C1E;") : QString());
    // One heading, then a bullet line for each note: two notes give three lines, and no notes
    // leave the heading alone.
    QString notes = m_ctx.msg(MessageId::NotInImage);
    for (const QString& line : compiler::describeNotes(m_device, m_ctx.messages))
        notes += QStringLiteral("\n\u2022 ") + line;
    notInImageLabel->setText(notes);
}

// Works in three steps: get a folder under an accepted name, write the device's configuration into
// it, offer to open it. Cancelling the name box or a failed write ends it with the dialog still
// open.
void DeviceComparisonDialog::saveAs() {
    // A refused name comes back into the box, to be changed rather than typed again.
    QString name;
    for (;;) {
        // An unset askName counts as a cancel, so the loop cannot spin without someone to answer
        // it.
        const std::optional<QString> answer = askName ? askName(name) : std::nullopt;
        if (!answer)
            return;
        name = *answer;
        // Zero means the name was accepted; any other value is the problem code that
        // configurationNameProblem turns into the message.
        const int problem = makeConfigurationFolder(m_ctx.state.projectsDir, name);
        if (!problem)
            break;
        showError(this, configurationNameProblem(m_ctx.messages, problem, name));
    }
    try {
        compiler::writeDecodedConfiguration(m_device, m_ctx.state.projectsDir + QLatin1Char('/') + name);
    } catch (const FileError& e) {
        showError(this, e.text());
        return;
    }
    savedLabel->setText(m_ctx.msg(MessageId::ConfigurationSaved) + name);
    savedLabel->show();
    // Answering no leaves the dialog open with the saved name on view, and openedConfiguration
    // stays empty.
    if (!askQuestion(this, m_ctx.msg(MessageId::OpenSavedConfiguration).arg(name)))
        return;
    // The update dialogs below were for the configuration active until now: they close too.
    m_opened = name;
    // A failure to open is reported here, and the dialog closes in either case.
    try {
        m_ctx.session.openConfiguration(name);
    } catch (const FileError& e) {
        showError(this, e.text());
    }
    accept();
}
