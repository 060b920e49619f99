/*
 * Asks the user for a name and has the session create a configuration under it. The constructor
 * builds the controls once and fills in their texts through retranslate, which can run again
 * later. The OK button and Enter in the name field both lead to confirm. Only a name that the
 * session accepts without a problem ends the dialog as accepted; Cancel rejects it and creates
 * nothing.
 */
#include "configurator/app/NewConfigurationDialog.h"

#include "configurator/lang/MessageIds.h"
#include "configurator/state/AppContext.h"
#include "configurator/state/ConfigurationName.h"
#include "configurator/ui/DialogLook.h"
#include "configurator/ui/MessageBoxes.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

NewConfigurationDialog::NewConfigurationDialog(AppContext& ctx, QWidget* parent)
    : DialogFrame("newConfigurationDialog", parent), m_ctx(ctx) {
    look::applyBackground(this);
    addTitleBand({});

    promptLabel = new QLabel(this);
    promptLabel->setObjectName(QStringLiteral("promptLabel"));
    nameEdit = new QLineEdit(this);
    nameEdit->setObjectName(QStringLiteral("nameEdit"));

    okButton = new QPushButton(this);
    okButton->setObjectName(QStringLiteral("okButton"));
    cancelButton = new QPushButton(this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));

    auto* body = new QVBoxLayout;
    body->setContentsMargins(14, 10, 14, 10);
    body->setSpacing(4);
    body->addWidget(promptLabel);
    body->addWidget(nameEdit);
    body->addStretch(1);

    frameLayout()->addLayout(body, 1);
    QDialogButtonBox* buttons = addButtonBox({});
    for (QPushButton* b : {okButton, cancelButton}) {
        // Enter is handled by the name field alone, so it never triggers OK twice.
        b->setAutoDefault(false);
        b->setMinimumWidth(90);
    }
    buttons->addButton(okButton, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancelButton, QDialogButtonBox::RejectRole);

    connect(okButton, &QPushButton::clicked, this, &NewConfigurationDialog::confirm);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(nameEdit, &QLineEdit::returnPressed, this,
            &NewConfigurationDialog::confirm); // E_New_ProjKeyPress

    productCodeLabel->setText(m_ctx.state.productCode);
    setDesignSize({331, 162});
    // Must follow the creation of the controls: retranslate writes through their pointers, which
    // hold no valid value before that.
    retranslate();
}

void NewConfigurationDialog::retranslate() {
    setWindowTitle(m_ctx.msg(MessageId::NewCaption));
    productDescriptionLabel->setText(m_ctx.msg(MessageId::NewDescription));
    promptLabel->setText(m_ctx.msg(MessageId::NewNameLabel));
    okButton->setText(m_ctx.msg(MessageId::NewOk));
    cancelButton->setText(m_ctx.msg(MessageId::NewCancel));
}

void NewConfigurationDialog::prepareToShow() {
    // Without this, the name typed at an earlier showing would still stand in the field.
    nameEdit->clear();
    nameEdit->setFocus();
}

void NewConfigurationDialog::confirm() {
    const QString name = nameEdit->text(); // exactly as typed
    // Zero means success; any other value is the number of a problem, which is turned into a text
    // together with the name. The return skips accept, so the dialog stays open with the typed
    // name still there to correct.
    if (const int problem = m_ctx.session.createConfiguration(name)) {
        showError(this, configurationNameProblem(m_ctx.messages, problem, name));
        return;
    }
    accept();
}
