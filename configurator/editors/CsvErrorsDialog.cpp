#include "configurator/editors/CsvErrorsDialog.h"

#include "configurator/editors/TableEditorDialog.h"

#include "configurator/lang/MessageIds.h"
#include "configurator/state/AppContext.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace editors {

CsvErrorsDialog::CsvErrorsDialog(AppContext& ctx, QWidget* parent)
    : DialogFrame("FCsvErrors", parent, true), m_ctx(ctx) {
    addTitleBand(tableEditorTitleBand());
    L_SW_Code->setText(ctx.state.SW_Code);

    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(8, 8, 8, 4);
    L_Summary = new QLabel(body);
    L_Summary->setObjectName(QStringLiteral("L_Summary"));
    L_Summary->setWordWrap(true);
    M_Errors = new QPlainTextEdit(body);
    M_Errors->setObjectName(QStringLiteral("M_Errors"));
    M_Errors->setReadOnly(true);
    // One problem per line, never wrapped, so that each stays one line when copied.
    M_Errors->setLineWrapMode(QPlainTextEdit::NoWrap);
    M_Errors->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    layout->addWidget(L_Summary);
    layout->addWidget(M_Errors, 1);
    frameLayout()->addWidget(body, 1);

    Btn_Copy = new QPushButton(this);
    Btn_Copy->setObjectName(QStringLiteral("Btn_Copy"));
    Btn_Close = new QPushButton(this);
    Btn_Close->setObjectName(QStringLiteral("Btn_Close"));
    for (QPushButton* button : {Btn_Copy, Btn_Close}) {
        button->setAutoDefault(false);
        button->setMinimumWidth(100);
    }
    QDialogButtonBox* buttons =
        addButtonBox({.filled = false, .height = 40, .margins = {8, 6, 8, 6}, .spacing = 8});
    buttons->addButton(Btn_Copy, QDialogButtonBox::ActionRole);
    buttons->addButton(Btn_Close, QDialogButtonBox::RejectRole);
    connect(Btn_Copy, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(m_problems.join(QLatin1Char('\n'))); });
    connect(Btn_Close, &QPushButton::clicked, this, &QDialog::accept);

    resize(720, 380);
    Set_Lang();
}

void CsvErrorsDialog::Set_Lang() {
    setWindowTitle(m_ctx.msg(MessageId::CsvErrorsTitle));
    L_SW_Desc->setText(m_ctx.msg(MessageId::CsvErrorsTitle));
    Btn_Copy->setText(m_ctx.msg(MessageId::CsvCopy));
    Btn_Close->setText(m_ctx.msg(MessageId::CsvClose));
}

void CsvErrorsDialog::setProblems(const QString& summary, const QStringList& problems) {
    m_problems = problems;
    L_Summary->setText(summary);
    M_Errors->setPlainText(problems.join(QLatin1Char('\n')));
}

QString CsvErrorsDialog::summary() const {
    return L_Summary->text();
}

} // namespace editors
