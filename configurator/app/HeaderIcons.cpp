/*
 * Paints the header's button pictures on a transparent 22 by 22 pixmap, one branch per kind, and
 * returns the result as an icon.
 */
#include "configurator/app/HeaderIcons.h"

#include <QPainter>
#include <QPixmap>

QIcon drawHeaderIcon(HeaderIcon kind) {
    const int size = 22;
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(70, 80, 90);
    QPen pen(ink, 2.0, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    switch (kind) {
    case HeaderIcon::Info:
        p.drawEllipse(QRectF(2, 2, 18, 18));
        p.drawLine(QPointF(11, 10), QPointF(11, 15.5));
        p.setBrush(ink);
        // No pen for the dot, or its 2-pixel outline would thicken it; the ring above was drawn
        // before the brush was set and stays hollow.
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(11, 6.5), 1.4, 1.4);
        break;
    case HeaderIcon::Options: // three sliders
        for (int i = 0; i < 3; ++i) {
            // Lines at 5, 11 and 17; the middle knob sits at 14, the others at 8. Each knob is
            // filled over its line.
            const qreal y = 5 + i * 6;
            p.setPen(pen);
            p.drawLine(QPointF(3, y), QPointF(19, y));
            p.setBrush(QColor(248, 247, 237));
            p.drawEllipse(QPointF(i == 1 ? 14 : 8, y), 2.4, 2.4);
        }
        break;
    case HeaderIcon::Close:
        p.drawLine(QPointF(5, 5), QPointF(17, 17));
        p.drawLine(QPointF(17, 5), QPointF(5, 17));
        break;
    }
    return QIcon(pixmap);
}
