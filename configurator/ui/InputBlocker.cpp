#include "configurator/ui/InputBlocker.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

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
