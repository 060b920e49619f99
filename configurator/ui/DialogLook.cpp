#include "configurator/ui/DialogLook.h"

#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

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
    font.setPointSize(8);
    return font;
}

static void fill(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void applyBackground(QWidget* window) {
    fill(window, background());
}

QWidget* makeTitlePanel(QWidget* parent, QLabel*& swCode, QLabel*& swDesc) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("P_Title"));
    panel->setFrameShape(QFrame::NoFrame);
    fill(panel, Qt::white);

    swCode = new QLabel(panel);
    swCode->setObjectName(QStringLiteral("L_SW_Code"));
    QFont codeFont = swCode->font();
    codeFont.setPointSize(codeFont.pointSize() * 2);
    swCode->setFont(codeFont);

    swDesc = new QLabel(panel);
    swDesc->setObjectName(QStringLiteral("L_SW_Desc"));
    QFont descFont = swDesc->font();
    descFont.setBold(true);
    swDesc->setFont(descFont);

    for (QLabel* label : {swCode, swDesc}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, titleGrey());
        label->setPalette(palette);
    }

    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(0);
    layout->addWidget(swCode);
    layout->addWidget(swDesc);
    return panel;
}

QWidget* makeButtonPanel(QWidget* parent) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("P_Button"));
    panel->setFrameShape(QFrame::NoFrame);
    fill(panel, panelBackground());
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->addStretch(1);
    return panel;
}

} // namespace look
