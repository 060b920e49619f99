/*
 * Sends one echo at a time and polls the client for its reply, taking all time from the CheckClock
 * it is given. The ten second limit is tested between echoes, so a check can outlast it by the
 * wait for the echo then under way.
 */
#include "configurator/devices/ConnectionCheck.h"

#include <QCoreApplication>
#include <QThread>

void RealCheckClock::pause(int ms) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QThread::msleep(static_cast<unsigned long>(ms));
}

ConnectionCheckResult runConnectionCheck(platform::EchoClient& client, const QString& host,
                                         CheckClock& clock) {
    ConnectionCheckResult r;
    const qint64 start = clock.nowMs();
    try {
        const QByteArray data = host.toLatin1();
        do {
            const qint64 echoStart = clock.nowMs();
            client.sendEcho(host, data);
            ++r.echoes;
            // One echo: its reply, or none within EchoTimeoutMs.
            for (;;) {
                if (client.replyBytes() > 0) {
                    r.ping_ = 1;
                    break;
                }
                if (clock.nowMs() - echoStart > platform::EchoTimeoutMs) {
                    r.ping_ = 2;
                    break;
                }
                clock.pause(CheckPollMs);
            }
            // ping_ holds the last echo's result alone, while replies adds up over the check.
            // Answered, lost, answered gives two replies and Found; one answer followed by lost
            // echoes until the time is up gives NotFound, although replies is 1.
            if (r.ping_ == 1)
                ++r.replies;
        } while (r.replies < CheckRepliesWanted && clock.nowMs() - start <= CheckDurationMs);
    } catch (const platform::EchoError& e) {
        r.outcome = ConnectionCheckResult::Failed;
        r.error = e.text();
        r.errorKind = e.kind();
        r.tookMs = clock.nowMs() - start;
        return r;
    }
    r.tookMs = clock.nowMs() - start;
    r.outcome = r.ping_ == 1 ? ConnectionCheckResult::Found : ConnectionCheckResult::NotFound;
    return r;
}
