#pragma once

#include <QObject>
#include <QTimer>

class HttpClient;

// Asks the maker's web server for a newer version: the first time one minute after
// it is switched on, then every two hours, whatever the answer (or none) was.
class VersionCheckTimer : public QObject {
    Q_OBJECT
public:
    static constexpr int kFirstInterval = 60000;    // one minute after start
    static constexpr int kRepeatInterval = 7200000; // then every two hours

    // Without a client every check finds nothing newer.
    explicit VersionCheckTimer(HttpClient* http, QObject* parent = nullptr);

    // Runs while `wanted`; switching it on again while it runs keeps its schedule.
    void setWanted(bool wanted);
    bool isActive() const { return m_timer.isActive(); }
    int interval() const { return m_timer.interval(); }

    // One check now, then the next in two hours.
    void checkNow();

Q_SIGNALS:
    // After every check: whether a newer version is available.
    void checked(bool newer);

private:
    HttpClient* m_http;
    QTimer m_timer;
};
