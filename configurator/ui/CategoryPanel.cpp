/*
 * Draws and runs a collapsible panel: a painted header button above a client widget. A click on
 * the header calls the panel's setExpanded, which holds the state, passes it to the header for the
 * arrow, shows or hides the client and then signals the change. The size policies leave the
 * panel's height to its layout, so hiding the client shrinks it to the header.
 */
#include "configurator/ui/CategoryPanel.h"

#include <QLinearGradient>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QVBoxLayout>

CategoryPanelHeader::CategoryPanelHeader(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

QSize CategoryPanelHeader::sizeHint() const {
    // The bold caption and the margins paintEvent leaves around it (8 left, 28 right).
    QFont bold = font();
    bold.setBold(true);
    const int need = QFontMetrics(bold).horizontalAdvance(text()) + 8 + 28;
    // With a caption 150 pixels wide the need is 186, so the floor of 200 holds; one of 190 gives
    // 228.
    return {qMax(200, need), CategoryPanel::HeaderHeight};
}

void CategoryPanelHeader::setExpanded(bool expanded) {
    m_expanded = expanded;
    update();
}

void CategoryPanelHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    const QPalette& pal = palette();

    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, pal.color(QPalette::Button).lighter(108));
    fill.setColorAt(1, pal.color(QPalette::Button).darker(106));
    p.fillRect(r, fill);
    p.setPen(pal.color(QPalette::Mid));
    p.drawLine(r.bottomLeft(), r.bottomRight());

    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(pal.color(QPalette::ButtonText));
    p.drawText(r.adjusted(8, 0, -28, 0), Qt::AlignVCenter | Qt::AlignLeft, text());

    QStyleOption arrow;
    arrow.initFrom(this);
    // The 12-pixel arrow box lies inside the 28 pixels that the caption leaves free at the right;
    // in a 24-pixel header it starts 6 pixels down.
    arrow.rect = QRect(r.right() - 22, r.top() + (r.height() - 12) / 2, 12, 12);
    style()->drawPrimitive(m_expanded ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown, &arrow,
                           &p, this);

    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = r.adjusted(2, 2, -2, -2);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}

CategoryPanel::CategoryPanel(QWidget* parent)
    : QWidget(parent), m_header(new CategoryPanelHeader(this)), m_client(new QWidget(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    column->addWidget(m_client);
    // The header shows its whole caption; the panel takes the height its rows need.
    m_header->setFixedHeight(HeaderHeight);
    // Minimum makes the size hint's width the least the layout may give, so setCaption has the
    // geometry worked out again.
    m_header->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(m_header, &QAbstractButton::clicked, this, [this] { setExpanded(!m_expanded); });
}

void CategoryPanel::setCaption(const QString& caption) {
    m_header->setText(caption);
    m_header->updateGeometry();
}

QString CategoryPanel::caption() const {
    return m_header->text();
}

// The header and client are set even when the state stays the same, but the signal goes out only
// on a change, and last, so that its receivers find the panel already switched.
void CategoryPanel::setExpanded(bool expanded) {
    const bool changed = expanded != m_expanded;
    m_expanded = expanded;
    m_header->setExpanded(expanded);
    m_client->setVisible(expanded);
    if (changed)
        Q_EMIT expandedChanged(expanded);
}
