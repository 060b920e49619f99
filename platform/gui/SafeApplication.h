#pragma once

#include <QApplication>
#include <QString>

#include <functional>

// The application object of both programs. Any exception that escapes an event
// handler (a click, a timer, a paint, ...) ends here: its text is shown in an
// error box and the action that was running is abandoned; the program goes on.
class SafeApplication : public QApplication {
public:
    // Shows one error text to the user.
    using ErrorReporter = std::function<void(const QString& text)>;

    SafeApplication(int& argc, char** argv);

    // Replaces the way errors are shown (the default is a critical QMessageBox over
    // the active window). An empty reporter restores the default.
    void setErrorReporter(ErrorReporter reporter);

    // The text shown for the exception being handled (call from a catch block).
    static QString textOfCurrentException();

    bool notify(QObject* receiver, QEvent* event) override;

private:
    void report(const QString& text);

    ErrorReporter m_reporter;
    bool m_reporting = false;
};
