#include "platform/gui/SafeApplication.h"

#include <QMessageBox>

#include <exception>

namespace {

void showCriticalBox(const QString& text) {
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationDisplayName(), text,
                          QMessageBox::Ok);
}

} // namespace

SafeApplication::SafeApplication(int& argc, char** argv) : QApplication(argc, argv) {}

void SafeApplication::setErrorReporter(ErrorReporter reporter) {
    m_reporter = std::move(reporter);
}

QString SafeApplication::textOfCurrentException() {
    try {
        throw;
    } catch (const std::exception& e) {
        // Our exceptions carry UTF-8 texts (FileError builds its what() from a QString).
        const QString text = QString::fromUtf8(e.what());
        return text.isEmpty() ? QStringLiteral("An unexpected error occurred.") : text;
    } catch (...) {
        return QStringLiteral("An unexpected error occurred.");
    }
}

bool SafeApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        report(textOfCurrentException());
    }
    return false;
}

void SafeApplication::report(const QString& text) {
    // An error raised while an error box is up (a paint of the box itself, say)
    // would open box after box; the first one is what the user needs to see.
    if (m_reporting)
        return;
    m_reporting = true;
    try {
        if (m_reporter)
            m_reporter(text);
        else
            showCriticalBox(text);
    } catch (...) {
        // Showing the error must never be what brings the program down.
    }
    m_reporting = false;
}
