#pragma once

#include <QObject>
#include <QSet>

// While it lives, no keyboard, mouse or close request reaches the windows that
// were open when it started; paint and timer events still run. A window opened
// meanwhile (an error box, say) takes input as usual, so it can be answered.
class UserInputBlocker : public QObject {
public:
    UserInputBlocker();
    ~UserInputBlocker() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isBlocked(QObject* receiver) const;

    QSet<const QObject*> m_windows; // top-level widgets and their window handles
};
