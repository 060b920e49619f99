#pragma once

#include "platform/EchoClient.h"

#include <QElapsedTimer>
#include <QString>

// The connection check of the Ethernet update: echoes to the device until two
// replies have come or 10 s have passed; the outcome of the last echo decides.

// Time as the check sees it. The real one lets the windows repaint while it waits.
class CheckClock {
public:
    virtual ~CheckClock() = default;
    virtual qint64 nowMs() = 0;
    // Lets pending window events (not user input) run, then waits `ms`.
    virtual void pause(int ms) = 0;
};

class RealCheckClock : public CheckClock {
public:
    RealCheckClock() { m_timer.start(); }
    qint64 nowMs() override { return m_timer.elapsed(); }
    void pause(int ms) override;

private:
    QElapsedTimer m_timer;
};

struct ConnectionCheckResult {
    enum Outcome { Found, NotFound, Failed };
    Outcome outcome = Failed;
    int ping_ = 0;   // last echo: 0 none, 1 a reply with data, 2 no data within the echo's time
    int echoes = 0;  // echo requests sent
    int replies = 0; // echoes answered with data
    qint64 tookMs = 0;
    QString error; // why the check failed (Failed)
    platform::EchoError::Kind errorKind = platform::EchoError::Kind::Send;
};

inline constexpr int CheckDurationMs = 10000;
inline constexpr int CheckRepliesWanted = 2;
inline constexpr int CheckPollMs = 10;

// `host` is the address text; it is also the data of every echo.
ConnectionCheckResult runConnectionCheck(platform::EchoClient& client, const QString& host,
                                         CheckClock& clock);
