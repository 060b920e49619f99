/*
 * Shows a list of problem lines in a read-only text box and makes the window as wide as the
 * longest of them needs. The constructor builds the widgets and calls retranslate for their texts;
 * setProblems then fills the dialog, and can be called again, since it replaces the summary, the
 * shown text and m_problems together. Copy and the width calculation both work from m_problems, so
 * wrapping in the box affects neither.
 */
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
#include <QScreen>
#include <QScrollBar>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace editors {

using namespace tables;

namespace {
// Starting width in pixels, and the least width fitWidthToLines chooses unless the screen has less
// room.
constexpr int kLeastWidth = 720;
}

CsvErrorsDialog::CsvErrorsDialog(AppContext& ctx, QWidget* parent)
    : DialogFrame("FCsvErrors", parent, true), m_ctx(ctx) {
    addTitleBand(tableEditorTitleBand());
    productCodeLabel->setText(ctx.state.productCode);

    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(8, 8, 8, 4);
    summaryLabel = new QLabel(body);
    summaryLabel->setObjectName(QStringLiteral("summaryLabel"));
    summaryLabel->setWordWrap(true);
    errorsText = new QPlainTextEdit(body);
    errorsText->setObjectName(QStringLiteral("errorsText"));
    errorsText->setReadOnly(true);
    // Read without scrolling sideways: a problem longer than the list is wide wraps
    // (and still copies as one line).
    errorsText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Breaks inside a word when it must, so a long value without spaces wraps too.
    errorsText->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    errorsText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    layout->addWidget(summaryLabel);
    layout->addWidget(errorsText, 1);
    frameLayout()->addWidget(body, 1);

    copyButton = new QPushButton(this);
    copyButton->setObjectName(QStringLiteral("copyButton"));
    closeButton = new QPushButton(this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    for (QPushButton* button : {copyButton, closeButton}) {
        // Push buttons in a QDialog are auto-default otherwise, and Enter would press one of them.
        button->setAutoDefault(false);
        button->setMinimumWidth(100);
    }
    QDialogButtonBox* buttons =
        addButtonBox({.filled = false, .height = 40, .margins = {8, 6, 8, 6}, .spacing = 8});
    buttons->addButton(copyButton, QDialogButtonBox::ActionRole);
    buttons->addButton(closeButton, QDialogButtonBox::RejectRole);
    // Joins the problems at the moment of the click, so it copies the whole current list whatever
    // the user has selected.
    connect(copyButton, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(m_problems.join(QLatin1Char('\n'))); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);

    resize(kLeastWidth, 380);
    retranslate();
}

void CsvErrorsDialog::retranslate() {
    setWindowTitle(m_ctx.msg(MessageId::CsvErrorsTitle));
    productDescriptionLabel->setText(m_ctx.msg(MessageId::CsvErrorsTitle));
    copyButton->setText(m_ctx.msg(MessageId::CsvCopy));
    closeButton->setText(m_ctx.msg(MessageId::CsvClose));
}

// m_problems has to be stored before fitWidthToLines runs, because that measures the stored list.
void CsvErrorsDialog::setProblems(const QString& summary, const QStringList& problems) {
    m_problems = problems;
    summaryLabel->setText(summary);
    errorsText->setPlainText(problems.join(QLatin1Char('\n')));
    fitWidthToLines();
}

void CsvErrorsDialog::fitWidthToLines() {
    // As wide as the longest line needs, within the screen; wider lines wrap.
    int widest = 0;
    // Measured in the text box's own font. An empty list leaves 0, and the clamp below then gives
    // the least width.
    for (const QString& problem : std::as_const(m_problems))
        widest = std::max(widest, errorsText->fontMetrics().horizontalAdvance(problem));
    // Around the text: the list's frame and scroll bar and the body's margins (measured
    // from their parts, which a dialog not yet shown has not laid out).
    const QMargins body = errorsText->parentWidget()->layout()->contentsMargins();
    const int frame = 2 * errorsText->frameWidth() + errorsText->verticalScrollBar()->sizeHint().width() +
                      body.left() + body.right();
    const QScreen* shown = parentWidget() ? parentWidget()->screen() : screen();
    // Nine tenths of the usable width: 1920 pixels give 1728.
    const int room = shown ? shown->availableGeometry().width() * 9 / 10 : kLeastWidth;
    // The document's margins and the cursor's width beside the text itself.
    const int wanted = widest + frame + 2 * static_cast<int>(errorsText->document()->documentMargin()) + 4;
    // With room 1728, a wanted 500 becomes 720, 1000 stays and 2500 becomes 1728. On a 640 pixel
    // screen room is 576; the inner min lowers the bottom limit to 576 too, as std::clamp needs
    // its lower limit no greater than its upper. The height stays as it is.
    resize(std::clamp(wanted, std::min(kLeastWidth, room), room), height());
}

QString CsvErrorsDialog::summary() const {
    return summaryLabel->text();
}

} // namespace editors
