/*
 * Builds the common dialog frame and settles its size and place at each showing. A derived dialog
 * adds the bands and its body to one vertical layout and may set a design size. A showing then
 * runs prepareToShow, fits the size to the texts and centres the window, in that order, because
 * each step depends on the one before. While the dialog is open, layout requests can make a
 * fixed-size dialog grow but not shrink.
 */
#include "configurator/ui/DialogFrame.h"

#include "configurator/ui/DialogLook.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyleFactory>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QFrame* rule(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// The button order the users know, whatever the desktop's own; everything else as
// the application's style has it.
class FixedButtonOrder final : public QProxyStyle {
public:
    // A proxy style takes ownership of its base style, so it gets a new one made by name; handing
    // it the application's own style object would take that away from the application.
    FixedButtonOrder() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_DialogButtonLayout)
            return QDialogButtonBox::WinLayout;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// QDialogButtonBox makes its first AcceptRole button the dialog's default one at
// each showing when the dialog has none; here each dialog chooses its default
// button itself (most have none, so that Enter in a field or grid closes nothing).
class ButtonBox final : public QDialogButtonBox {
public:
    explicit ButtonBox(QWidget* parent) : QDialogButtonBox(parent) {
        auto* order = new FixedButtonOrder;
        // setStyle does not take ownership; as a child of the box the style is deleted with it.
        order->setParent(this);
        setStyle(order); // not passed on to the buttons: they keep the application's style
    }

protected:
    // Notes which AcceptRole buttons are default before the base class handles the showing, then
    // puts those flags back. With a single accepting button that is not default, the base class
    // makes it default and the loop clears it again; one the dialog chose stays default.
    bool event(QEvent* event) override {
        if (event->type() != QEvent::Show)
            return QDialogButtonBox::event(event);
        QList<QPushButton*> accepting;
        QList<bool> wasDefault;
        for (QAbstractButton* button : buttons()) {
            if (auto* push = qobject_cast<QPushButton*>(button); push && buttonRole(push) == AcceptRole) {
                accepting.append(push);
                wasDefault.append(push->isDefault());
            }
        }
        const bool handled = QDialogButtonBox::event(event);
        for (qsizetype i = 0; i < accepting.size(); ++i)
            accepting.at(i)->setDefault(wasDefault.at(i));
        return handled;
    }
};

} // namespace

DialogFrame::DialogFrame(const char* objectName, QWidget* parent, bool resizable) : QDialog(parent) {
    setObjectName(QLatin1String(objectName));
    Qt::WindowFlags flags =
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    flags |= resizable ? Qt::WindowMaximizeButtonHint : Qt::MSWindowsFixedSizeDialogHint;
    setWindowFlags(flags);
    setModal(true);
    setFont(look::standardFont());
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

// The band goes in at index 0 and its rule at index 1, so both end up above the body even when the
// body was added first.
void DialogFrame::addTitleBand(const TitleBand& band) {
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("titlePanel"));
    panel->setFrameShape(band.framed ? QFrame::StyledPanel : QFrame::NoFrame);
    look::fill(panel, Qt::white);
    if (band.height > 0)
        panel->setFixedHeight(band.height);

    productCodeLabel = new QLabel(panel);
    productCodeLabel->setObjectName(QStringLiteral("productCodeLabel"));
    QFont codeFont = font();
    codeFont.setPointSize(band.codePointSize);
    codeFont.setBold(band.codeBold);
    productCodeLabel->setFont(codeFont);

    productDescriptionLabel = new QLabel(panel);
    productDescriptionLabel->setObjectName(QStringLiteral("productDescriptionLabel"));
    QFont descFont = font();
    descFont.setBold(true);
    productDescriptionLabel->setFont(descFont);

    for (QLabel* label : {productCodeLabel, productDescriptionLabel}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, look::titleGrey());
        label->setPalette(palette);
    }

    QBoxLayout* texts = band.inLine ? static_cast<QBoxLayout*>(new QHBoxLayout(panel))
                                    : static_cast<QBoxLayout*>(new QVBoxLayout(panel));
    texts->setContentsMargins(band.margins);
    texts->setSpacing(band.spacing);
    texts->addWidget(productCodeLabel);
    // Beside the code, the description takes all the width left over; below it, no stretch is
    // needed.
    texts->addWidget(productDescriptionLabel, band.inLine ? 1 : 0);
    if (band.stretchBelow)
        texts->addStretch(1);

    titlePanel = panel;
    m_layout->insertWidget(0, panel);
    if (band.ruleBelow)
        m_layout->insertWidget(1, rule(this));
}

QDialogButtonBox* DialogFrame::addButtonBox(const ButtonBand& band) {
    QHBoxLayout* row = addButtonBand(band);
    auto* box = new ButtonBox(buttonPanel);
    box->setObjectName(QStringLiteral("buttonBox"));
    if (band.spacing >= 0)
        box->layout()->setSpacing(band.spacing);
    row->addWidget(box);
    return box;
}

// Appends to the frame's layout, so the body has to be added before this call to stand above the
// buttons.
QHBoxLayout* DialogFrame::addButtonBand(const ButtonBand& band) {
    if (band.ruleAbove)
        m_layout->addWidget(rule(this));
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("buttonPanel"));
    panel->setFrameShape(QFrame::NoFrame);
    if (band.filled)
        look::fill(panel, look::panelBackground());
    if (band.height > 0)
        panel->setFixedHeight(band.height);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(band.margins);
    if (band.spacing >= 0)
        row->setSpacing(band.spacing);
    buttonPanel = panel;
    m_layout->addWidget(panel);
    return row;
}

// A valid design size is also what switches fitToTexts on; without one it returns at once and the
// user sizes the dialog.
void DialogFrame::setDesignSize(QSize size) {
    m_designSize = size;
    setFixedSize(size);
}

void DialogFrame::fitToTexts(bool fromDesign) {
    if (!m_designSize.isValid())
        return; // the layout keeps a resizable dialog at least as large as its texts
    // Brings the layout up to date first, so that the minimum counts texts changed just before.
    m_layout->activate();
    const QSize least = m_layout->totalMinimumSize();
    // A wanted size of 400 x 300 and a minimum of 450 x 280 give 450 x 300. If the screen has room
    // for only 440 in width, the bound below cuts that to 440, and the last expandedTo brings it
    // back to 450: the texts win over the screen.
    QSize size = (fromDesign ? wantedSize() : this->size()).expandedTo(least);
    if (const QSize room = roomOnScreen(); fromDesign && m_fitsScreen && room.isValid())
        size = size.boundedTo(room).expandedTo(least);
    if (size != this->size())
        setFixedSize(size);
}

QSize DialogFrame::roomOnScreen() const {
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    // A visible owner decides the screen, since centre() will put the dialog over that owner.
    const QScreen* shown = owner && owner->isVisible() ? owner->screen() : screen();
    if (!shown)
        return {};
    // The window manager's frame: this dialog's once it has been shown, else its owner's.
    QSize frame = frameGeometry().size() - geometry().size();
    if (frame.isNull() && owner && owner->isVisible())
        frame = owner->frameGeometry().size() - owner->geometry().size();
    return shown->availableGeometry().size() - frame.expandedTo(QSize(0, 0));
}

// The base class handles the request first; then the fit starts from the present size, so a
// shorter text does not make an open dialog jump smaller.
bool DialogFrame::event(QEvent* event) {
    const bool handled = QDialog::event(event);
    if (event->type() == QEvent::LayoutRequest)
        fitToTexts(false);
    return handled;
}

void DialogFrame::showEvent(QShowEvent* event) {
    // A spontaneous show comes from the window system, such as a restored window; it must not
    // refill the dialog or move it from where the user put it.
    if (!event->spontaneous()) {
        m_showing = true;
        prepareToShow();
        m_showing = false;
        fitToTexts(true);
        centre();
    }
    QDialog::showEvent(event);
}

void DialogFrame::centre() {
    // Over the window it belongs to, or in the middle of the screen.
    QRect area;
    if (QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr; owner && owner->isVisible())
        area = owner->frameGeometry();
    else if (const QScreen* shown = screen())
        area = shown->availableGeometry();
    if (area.isEmpty())
        return;
    QRect frame = frameGeometry();
    frame.moveCenter(area.center());
    if (const QScreen* shown = screen()) {
        const QRect room = shown->availableGeometry();
        // On a screen spanning 0 to 1919, a frame 500 wide gets a left edge of at most 1420. The
        // max is applied last, so a frame larger than the screen starts at the left and top edges,
        // keeping its title bar in reach.
        frame.moveLeft(std::max(room.left(), std::min(frame.left(), room.right() + 1 - frame.width())));
        frame.moveTop(std::max(room.top(), std::min(frame.top(), room.bottom() + 1 - frame.height())));
    }
    move(frame.topLeft());
}
