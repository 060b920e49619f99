/*
 * Supplies the shared colours and font of the windows, and fills a widget's background through its
 * palette.
 */
#include "configurator/ui/DialogLook.h"

#include <QFontDatabase>
#include <QWidget>

namespace look {

QColor background() {
    return QColor(248, 247, 237);
}
QColor panelBackground() {
    return QColor(236, 234, 220);
}
QColor titleGrey() {
    return QColor(110, 110, 110);
}

QFont standardFont() {
    QFont font;
    if (QFontDatabase::hasFamily(QStringLiteral("Verdana")))
        font.setFamily(QStringLiteral("Verdana"));
    else
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setStyleHint(QFont::SansSerif);
    // Set after the family is chosen, because the system font brings its own size.
    font.setPointSize(8);
    return font;
}

void fill(QWidget* widget, const QColor& colour) {
    // Changing a copy of the widget's palette keeps its other colours; auto-fill is needed for a
    // plain child widget to paint its Window colour.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void applyBackground(QWidget* window) {
    fill(window, background());
}

} // namespace look
