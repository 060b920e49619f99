/*
 * Takes a name from the user and passes it to the session, which creates the configuration.
 * Set_Lang supplies all the visible texts except the code label, which the constructor fills once
 * from the state. A click on OK and Enter in the field run the same handler, so both get the same
 * check and the same error box. The dialog is accepted only after the session reports no problem.
 */
#include "configurator/app/New_Project.h"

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

TFNew_Project::TFNew_Project(AppContext& ctx, QWidget* parent)
    : DialogFrame("FNew_Project", parent), m_ctx(ctx) {
    look::applyBackground(this);
    addTitleBand({});

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    E_New_Proj = new QLineEdit(this);
    E_New_Proj->setObjectName(QStringLiteral("E_New_Proj"));

    Btn_OK = new QPushButton(this);
    Btn_OK->setObjectName(QStringLiteral("Btn_OK"));
    Btn_Cancel = new QPushButton(this);
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));

    auto* body = new QVBoxLayout;
    body->setContentsMargins(14, 10, 14, 10);
    body->setSpacing(4);
    body->addWidget(Label1);
    body->addWidget(E_New_Proj);
    // The stretch takes up spare height, so the label and the field stay together at the top.
    body->addStretch(1);

    frameLayout()->addLayout(body, 1);
    QDialogButtonBox* buttons = addButtonBox({});
    for (QPushButton* b : {Btn_OK, Btn_Cancel}) {
        // Enter is handled by the name field alone, so it never triggers OK twice.
        b->setAutoDefault(false);
        b->setMinimumWidth(90);
    }
    buttons->addButton(Btn_OK, QDialogButtonBox::AcceptRole);
    buttons->addButton(Btn_Cancel, QDialogButtonBox::RejectRole);

    connect(Btn_OK, &QPushButton::clicked, this, &TFNew_Project::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(E_New_Proj, &QLineEdit::returnPressed, this, &TFNew_Project::Btn_OKClick); // E_New_ProjKeyPress

    // FormCreate
    L_SW_Code->setText(m_ctx.state.SW_Code);
    setDesignSize({331, 162});
    // Set_Lang uses the label and both buttons, so it can run only once they have been created.
    Set_Lang();
}

void TFNew_Project::Set_Lang() {
    setWindowTitle(m_ctx.msg(MessageId::NewCaption));
    L_SW_Desc->setText(m_ctx.msg(MessageId::NewDescription));
    Label1->setText(m_ctx.msg(MessageId::NewNameLabel));
    Btn_OK->setText(m_ctx.msg(MessageId::NewOk));
    Btn_Cancel->setText(m_ctx.msg(MessageId::NewCancel));
}

void TFNew_Project::FormShow() {
    // The dialog can be shown more than once; each showing starts with an empty field.
    E_New_Proj->clear();
    E_New_Proj->setFocus();
}

void TFNew_Project::Btn_OKClick() {
    const QString name = E_New_Proj->text(); // exactly as typed
    // The result doubles as a message number: 0 means created, and any other value is looked up
    // directly as the text to show. The early return leaves the dialog open and the typed name in
    // place.
    if (const int problem = m_ctx.session.createConfiguration(name)) {
        Show_Error(this, m_ctx.msg(problem));
        return;
    }
    accept();
}
