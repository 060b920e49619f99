/*
 * Repeats the version check on a timer that each check stops and starts again, so the wait counts
 * from the end of one check to the start of the next.
 */
#include "configurator/state/VersionCheckTimer.h"

#include "configurator/state/VersionCheck.h"

VersionCheckTimer::VersionCheckTimer(HttpClient* http, QObject* parent) : QObject(parent), m_http(http) {
    m_timer.setObjectName(QStringLiteral("Timer_Update"));
    m_timer.setInterval(kFirstInterval);
    connect(&m_timer, &QTimer::timeout, this, &VersionCheckTimer::checkNow);
}

void VersionCheckTimer::setWanted(bool wanted) {
    if (!wanted)
        m_timer.stop();
    else if (!m_timer.isActive())
        m_timer.start();
}

void VersionCheckTimer::checkNow() {
    m_timer.stop();
    // The timer runs again whatever the check does (an exception included).
    struct Restart {
        QTimer& timer;
        // Runs after the signal below has been emitted, or while an exception leaves checkNow.
        ~Restart() {
            timer.setInterval(kRepeatInterval);
            timer.start();
        }
    } restart{m_timer};
    const bool newer = m_http && checkForNewerVersion(*m_http);
    Q_EMIT checked(newer);
}
