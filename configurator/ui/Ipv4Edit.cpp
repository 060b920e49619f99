/*
 * Edits an IPv4 address in four line edits with dots between them. The fields' own signals are
 * passed on as the widget's, and an event filter on each field turns a typed dot into a move to
 * the next one, or on to a following editor when m_next is set. The texts go in and out as typed,
 * with no range check here.
 */
#include "configurator/ui/Ipv4Edit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QStyle>

#include <algorithm>

namespace {

constexpr int kOctetDesignWidth = 40;
constexpr int kDotWidth = 10;

bool canTakeFocus(const QWidget* w) {
    // isVisibleTo asks whether the field would show along with its window, so the answer also
    // holds before the window is shown.
    return w->isVisibleTo(w->window()) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
}

} // namespace

Ipv4Edit::Ipv4Edit(const QString& namePrefix, QWidget* parent) : QWidget(parent) {
    setObjectName(namePrefix);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < 4; ++i) {
        auto* field = new QLineEdit(this);
        field->setObjectName(namePrefix + QString::number(i + 1));
        field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        field->installEventFilter(this);
        // textEdited fires only for the user's typing, textChanged for setText as well; so
        // setOctetTexts can raise changed but not edited.
        connect(field, &QLineEdit::textEdited, this, &Ipv4Edit::edited);
        connect(field, &QLineEdit::textChanged, this, &Ipv4Edit::changed);
        m_octets[static_cast<std::size_t>(i)] = field;
        row->addWidget(field);
        if (i < 3) {
            auto* dot = new QLabel(QStringLiteral("."), this);
            dot->setObjectName(namePrefix + QStringLiteral("_Dot") + QString::number(i + 1));
            dot->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
            dot->setFixedWidth(kDotWidth);
            m_dots[static_cast<std::size_t>(i)] = dot;
            row->addWidget(dot);
        }
    }
    // Tab runs through the octets in their order.
    for (int i = 0; i < 3; ++i)
        setTabOrder(m_octets[static_cast<std::size_t>(i)], m_octets[static_cast<std::size_t>(i + 1)]);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    fitOctetWidth();
}

void Ipv4Edit::fitOctetWidth() {
    // Three digits whatever the font, the design's width at least.
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, m_octets[0]);
    // With digits 8 pixels wide and a frame of 1 the need is 24 + 2 + 8 = 34, so the design's 40
    // holds; digits of 12 pixels need 46.
    const int need = m_octets[0]->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 2 * frame + 8;
    for (QLineEdit* field : m_octets)
        field->setFixedWidth(qMax(kOctetDesignWidth, need));
}

void Ipv4Edit::changeEvent(QEvent* event) {
    // The width depends on the font and the style's frame, so a change of either means measuring
    // again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitOctetWidth();
    QWidget::changeEvent(event);
}

Ipv4Edit::Octets Ipv4Edit::octetTexts() const {
    Octets texts;
    for (int i = 0; i < 4; ++i)
        texts[static_cast<std::size_t>(i)] = m_octets[static_cast<std::size_t>(i)]->text();
    return texts;
}

void Ipv4Edit::setOctetTexts(const Octets& texts) {
    for (int i = 0; i < 4; ++i)
        m_octets[static_cast<std::size_t>(i)]->setText(texts[static_cast<std::size_t>(i)]);
}

QString Ipv4Edit::text() const {
    const Octets texts = octetTexts();
    // Empty octets keep their dots: four empty fields give "...", not an empty text.
    return QStringList(texts.begin(), texts.end()).join(QLatin1Char('.'));
}

void Ipv4Edit::setAlignment(Qt::Alignment alignment) {
    for (QLineEdit* field : m_octets)
        field->setAlignment(alignment);
}

// Returns true when the dot is used up and must not reach the field. After the last octet the
// focus goes to m_next's first field; without m_next, m_dotTypedAtEnd decides whether the dot is
// left for the field to type.
bool Ipv4Edit::takeDot(QLineEdit* field) {
    const auto at = std::find(m_octets.begin(), m_octets.end(), field);
    if (at == m_octets.end())
        return false;
    const auto index = at - m_octets.begin();
    QLineEdit* next = nullptr;
    if (index < 3)
        next = m_octets[static_cast<std::size_t>(index + 1)];
    else if (m_next)
        next = m_next->octetField(0);
    else if (m_dotTypedAtEnd)
        return false;
    // A next field that cannot take the focus leaves it where it is, but the dot is still
    // swallowed.
    if (next && canTakeFocus(next))
        next->setFocus(Qt::TabFocusReason);
    return true;
}

bool Ipv4Edit::eventFilter(QObject* watched, QEvent* event) {
    // Goes by the key's text rather than its code, so a dot from the number pad counts too.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->text() == QLatin1String(".")) {
        if (takeDot(qobject_cast<QLineEdit*>(watched)))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}
