#include "configurator/update/UpdateDialogParts.h"
#include "configurator/ui/DialogLook.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QWindow>

namespace update_ui {

UpdateControls addUpdateControls(QDialog* dialog, QVBoxLayout* top, QWidget* body, QVBoxLayout* column) {
    UpdateControls c{};
    c.L_Options = new QLabel(body);
    c.L_Options->setObjectName(QStringLiteral("L_Options"));
    QFont bold = c.L_Options->font();
    bold.setBold(true);
    c.L_Options->setFont(bold);
    auto checkBox = [body](const char* name) {
        auto* box = new QCheckBox(body);
        box->setObjectName(QLatin1String(name));
        box->setChecked(true);
        return box;
    };
    c.CB_Firmware = checkBox("CB_Firmware");
    c.CB_Read_Firm = checkBox("CB_Read_Firm");
    c.CB_Conf = checkBox("CB_Conf");
    c.CB_Read_Conf = checkBox("CB_Read_Conf");
    column->addWidget(c.L_Options);
    column->addSpacing(4);
    addIndented(column, c.CB_Firmware, 16);
    addIndented(column, c.CB_Read_Firm, 36);
    addIndented(column, c.CB_Conf, 16);
    addIndented(column, c.CB_Read_Conf, 36);
    column->addStretch(1);
    top->addWidget(body, 1);

    QBoxLayout* buttons = nullptr;
    top->addWidget(makeButtonPanel(dialog, &buttons));
    c.Btn_Update = makeButton(dialog, "Btn_Update");
    c.Btn_Cancel = makeButton(dialog, "Btn_Cancel");
    c.Btn_Next = makeButton(dialog, "Btn_Next");
    buttons->addWidget(c.Btn_Update);
    buttons->addStretch(1);
    buttons->addWidget(c.Btn_Cancel);
    buttons->addWidget(c.Btn_Next);
    return c;
}

QVBoxLayout* setUpDialog(QDialog* dialog) {
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    dialog->setModal(true);
    dialog->setFont(look::standardFont());
    dialog->setFixedSize(ClientWidth, ClientHeight);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

QWidget* makeTitlePanel(QWidget* parent, QLabel** swCode, QLabel** swDesc) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("P_Title"));
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Qt::white);
    panel->setPalette(palette);
    panel->setFixedHeight(50);

    auto* code = new QLabel(panel);
    code->setObjectName(QStringLiteral("L_SW_Code"));
    QFont big = code->font();
    big.setPointSize(15);
    big.setBold(true);
    code->setFont(big);
    QPalette grey = code->palette();
    grey.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    code->setPalette(grey);

    auto* desc = new QLabel(panel);
    desc->setObjectName(QStringLiteral("L_SW_Desc"));
    QFont bold = desc->font();
    bold.setBold(true);
    desc->setFont(bold);
    desc->setPalette(grey);

    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(10, 4, 10, 4);
    column->setSpacing(0);
    column->addWidget(code);
    column->addWidget(desc);

    // A thin line under the title, as between the panels of the main window.
    auto* outer = new QWidget(parent);
    auto* stack = new QVBoxLayout(outer);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(panel);
    auto* line = new QFrame(outer);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    stack->addWidget(line);
    *swCode = code;
    *swDesc = desc;
    return outer;
}

QWidget* makeButtonPanel(QWidget* parent, QBoxLayout** buttons) {
    auto* outer = new QWidget(parent);
    auto* stack = new QVBoxLayout(outer);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    auto* line = new QFrame(outer);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    stack->addWidget(line);
    auto* panel = new QWidget(outer);
    panel->setObjectName(QStringLiteral("P_Button"));
    panel->setFixedHeight(40);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(8);
    stack->addWidget(panel);
    *buttons = row;
    return outer;
}

QPushButton* makeButton(QWidget* parent, const char* objectName) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(objectName));
    button->setAutoDefault(false);
    button->setMinimumWidth(75);
    return button;
}

void addIndented(QVBoxLayout* column, QWidget* widget, int indent) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (indent > 0)
        row->addSpacing(indent);
    row->addWidget(widget);
    row->addStretch(1);
    column->addLayout(row);
}

UserInputBlocker::UserInputBlocker() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        m_windows.insert(top);
        if (QWindow* handle = top->windowHandle())
            m_windows.insert(handle);
    }
    qApp->installEventFilter(this);
}

bool UserInputBlocker::isBlocked(QObject* receiver) const {
    if (receiver->isWidgetType())
        return m_windows.contains(static_cast<QWidget*>(receiver)->window());
    return m_windows.contains(receiver);
}

UserInputBlocker::~UserInputBlocker() {
    // Waits that let windows repaint hold user input back rather than drop it; let
    // what the user clicked meanwhile arrive now, while the filter still swallows
    // it, so that a click on a button during an update does not start it again.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    qApp->removeEventFilter(this);
}

bool UserInputBlocker::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return isBlocked(watched);
    case QEvent::Close:
        if (!isBlocked(watched))
            return false;
        event->ignore(); // the window stays open
        return true;
    default:
        return false;
    }
}

} // namespace update_ui
