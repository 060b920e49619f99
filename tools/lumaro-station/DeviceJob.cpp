#include "tools/lumaro-station/DeviceJob.h"

#include "tools/lumaro-station/TerminalText.h"

#include "program/ReasonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace station {

namespace {

// The descriptor the updater finds its machine channel on.
constexpr int kChannelFd = 3;
// A channel line longer than this is no event of ours; it is dropped, not stored. The
// same holds for a line of the updater's output.
constexpr qsizetype kMaxChannelLine = 64 * 1024;
// What the station keeps of one updater's messages, whatever it sends: the first reasons
// (each cut at a length a person reads), a stage's last text and the files it wrote.
// The rest is counted and the record says so; the record line stays far below what the
// report reads.
constexpr qsizetype kMaxReasons = 20;
constexpr qsizetype kMaxReasonChars = 1000;
constexpr qsizetype kMaxFiles = 4;
constexpr qsizetype kMaxPathChars = 4096;
const QStringList kLabels{QStringLiteral("INIT"), QStringLiteral("FIRMWARE"), QStringLiteral("PROJECT")};

bool isStage(const QString& stage) {
    return stage == QLatin1String("FIRMWARE") || stage == QLatin1String("PROJECT");
}

bool isSha256(const QString& text) {
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    return hex.match(text).hasMatch();
}

QString isoTime(const QDateTime& t) {
    return t.toUTC().toString(Qt::ISODateWithMs);
}

} // namespace

DeviceJob::DeviceJob(QString port, QString updater, QStringList words, QObject* parent)
    : QObject(parent), port(std::move(port)), m_updater(std::move(updater)), m_words(std::move(words)) {
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &DeviceJob::readOutput);
    connect(&m_process, &QProcess::finished, this, &DeviceJob::onFinished);
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            m_startError = m_process.errorString();
            onFinished(-1, QProcess::CrashExit);
        }
    });
}

void DeviceJob::start() {
    m_startedAt = QDateTime::currentDateTimeUtc();
    m_clock.start();
    // Its own process group: a Ctrl-C at the terminal reaches the station only, which
    // lets running writes end; the updater is ended only when the station says so.
    // What the station records comes over the channel; the updater's error output is
    // text for people, and a path in it could pass for a line of its own.
    QStringList arguments{QStringLiteral("--headless"), QStringLiteral("--quiet")};
    if (openChannel())
        arguments << QStringLiteral("--status-fd") << QString::number(kChannelFd);
    m_process.setStandardErrorFile(QProcess::nullDevice());
    const int channelWrite = m_channelWrite;
    m_process.setChildProcessModifier([channelWrite] {
        ::setpgid(0, 0);
        if (channelWrite >= 0) {
            // Only async-signal-safe calls here: the child between fork and exec.
            if (channelWrite == kChannelFd)
                ::fcntl(kChannelFd, F_SETFD, 0);
            else
                ::dup2(channelWrite, kChannelFd); // the copy has no close-on-exec
        }
    });
    m_process.start(m_updater, arguments + QStringList{port} + m_words);
    // The child holds its own copy now; ours would keep the pipe open after it ends.
    if (m_channelWrite >= 0) {
        ::close(m_channelWrite);
        m_channelWrite = -1;
    }
}

bool DeviceJob::openChannel() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    // The updater's end blocks: an event is never dropped because the station was busy.
    ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) & ~O_NONBLOCK);
    m_channelRead = fds[0];
    m_channelWrite = fds[1];
    m_channelNotifier = std::make_unique<QSocketNotifier>(m_channelRead, QSocketNotifier::Read);
    connect(m_channelNotifier.get(), &QSocketNotifier::activated, this, &DeviceJob::readChannel);
    return true;
}

void DeviceJob::readChannel() {
    if (m_channelRead < 0)
        return;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_channelRead, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0 || errno != EAGAIN)
                closeChannel(); // the updater ended, and with it its end of the pipe
            break;
        }
        m_channel.append(buffer, n);
        for (qsizetype end; (end = m_channel.indexOf('\n')) >= 0;) {
            const QByteArray line = m_channel.left(end);
            m_channel.remove(0, end + 1);
            const QJsonDocument document = QJsonDocument::fromJson(line);
            if (document.isObject())
                takeStatus(document.object());
        }
        if (m_channel.size() > kMaxChannelLine) {
            m_channel.clear();
            ++m_cut;
        }
    }
}

DeviceJob::~DeviceJob() {
    closeChannel();
}

void DeviceJob::closeChannel() {
    if (m_channelNotifier) {
        // Possibly inside the notifier's own signal: it goes when control returns.
        m_channelNotifier->setEnabled(false);
        m_channelNotifier.release()->deleteLater();
    }
    if (m_channelRead >= 0)
        ::close(m_channelRead);
    m_channelRead = -1;
    if (m_channelWrite >= 0)
        ::close(m_channelWrite);
    m_channelWrite = -1;
    m_channel.clear();
}

void DeviceJob::takeStatus(const QJsonObject& event) {
    const QString kind = event.value(QStringLiteral("event")).toString();
    // Values are taken by type: anything else the updater might send counts as not given.
    const auto number = [&](const char* key) {
        const QJsonValue value = event.value(QLatin1String(key));
        return value.isDouble() ? value : QJsonValue();
    };
    if (kind == QLatin1String("file")) {
        // The updater hashed the bytes it read and wrote; the station opens nothing.
        const QString stage = event.value(QStringLiteral("stage")).toString();
        const QString sha256 = event.value(QStringLiteral("sha256")).toString();
        const QJsonValue size = event.value(QStringLiteral("size"));
        const QString path = event.value(QStringLiteral("path")).toString();
        if (!isStage(stage) || path.isEmpty() || !size.isDouble() || size.toDouble() < 0 || !isSha256(sha256))
            return;
        if (m_files.size() >= kMaxFiles || path.size() > kMaxPathChars)
            ++m_cut;
        else
            m_files.append(WrittenFile{stage, path, size.toInteger(), sha256});
    } else if (kind == QLatin1String("progress")) {
        const QString stage = event.value(QStringLiteral("stage")).toString();
        const QString operation = event.value(QStringLiteral("operation")).toString();
        if (!isStage(stage) || (operation != QLatin1String("write") && operation != QLatin1String("read")))
            return;
        m_stage = stage + QLatin1Char(' ') + operation;
        m_percent = std::clamp(event.value(QStringLiteral("percent")).toInt(), 0, 100);
        Q_EMIT changed(QStringLiteral("%1 %2%").arg(m_stage).arg(m_percent));
    } else if (kind == QLatin1String("stage")) {
        const QString why = event.value(QStringLiteral("reason")).toString().trimmed();
        if (!why.isEmpty())
            keepReason(why);
        // The updater judges its own failures: the last word on it counts.
        if (const QJsonValue retryable = event.value(QStringLiteral("retryable")); retryable.isBool())
            m_retryable = retryable.toBool();
    } else if (kind == QLatin1String("port")) {
        const QJsonValue lowLatency = event.value(QStringLiteral("lowLatency"));
        m_port = QJsonObject{
            {QStringLiteral("driver"), event.value(QStringLiteral("driver")).toString()},
            {QStringLiteral("latency_timer_before"), number("latencyTimerBefore")},
            {QStringLiteral("latency_timer_after"), number("latencyTimerAfter")},
            {QStringLiteral("low_latency"), lowLatency.isBool() ? lowLatency : QJsonValue()},
        };
    } else if (kind == QLatin1String("timing")) {
        const QString stage = event.value(QStringLiteral("stage")).toString();
        if (!isStage(stage))
            return;
        m_timing.insert(stage, QJsonObject{{QStringLiteral("exchanges"), number("exchanges")},
                                           {QStringLiteral("mean_ms"), number("meanMs")},
                                           {QStringLiteral("worst_ms"), number("worstMs")},
                                           {QStringLiteral("chars_per_s"), number("charsPerSecond")}});
    }
}

void DeviceJob::cancel() {
    if (m_finished || m_process.state() != QProcess::NotRunning)
        return;
    m_cancelled = true;
    m_startedAt = QDateTime::currentDateTimeUtc();
    onFinished(-1, QProcess::CrashExit);
}

void DeviceJob::end() {
    if (m_finished || m_process.state() == QProcess::NotRunning)
        return;
    if (m_endedByOperator) {
        m_process.kill(); // asked again: SIGKILL
        return;
    }
    m_endedByOperator = true;
    m_process.terminate(); // SIGTERM to this child's process id
}

void DeviceJob::readOutput() {
    if (!m_process.isOpen())
        return; // never started: the station was stopped first
    m_out += m_process.readAllStandardOutput();
    for (qsizetype end; (end = m_out.indexOf('\n')) >= 0;) {
        const QString line = QString::fromUtf8(m_out.left(end));
        m_out.remove(0, end + 1);
        const qsizetype colon = line.indexOf(QLatin1String(": "));
        if (colon <= 0)
            continue;
        // The updater's three labels; a line of anything else is none of its status.
        const QString label = line.left(colon);
        if (!kLabels.contains(label))
            continue;
        QString text = line.mid(colon + 2);
        if (text.size() > kMaxReasonChars) {
            text = shortened(text, kMaxReasonChars);
            ++m_cut;
        }
        m_status[label] = text;
        if (text == QLatin1String("Write in Progress...") || text == QLatin1String("Read in Progress...")) {
            m_stage = label + (text.startsWith(QLatin1Char('W')) ? QStringLiteral(" write")
                                                                 : QStringLiteral(" read"));
            m_percent = 0;
        } else if (text != QLatin1String("Waiting...") && text != QLatin1String("Not Used")) {
            m_stage = label;
            m_percent = -1;
        }
        Q_EMIT changed(label + QStringLiteral(": ") + text);
    }
    if (m_out.size() > kMaxChannelLine) {
        m_out.clear();
        ++m_cut;
    }
}

void DeviceJob::keepReason(const QString& why) {
    if (m_details.size() >= kMaxReasons) {
        ++m_cut;
        return;
    }
    if (why.size() > kMaxReasonChars)
        ++m_cut;
    m_details.append(shortened(why, kMaxReasonChars));
}

void DeviceJob::onFinished(int exitCode, QProcess::ExitStatus status) {
    if (m_finished)
        return;
    readOutput();
    readChannel();
    closeChannel();
    m_finished = true;
    m_endedAt = QDateTime::currentDateTimeUtc();
    m_durationMs = m_clock.isValid() ? m_clock.elapsed() : 0;
    m_crashed = status != QProcess::NormalExit;
    m_exitCode = m_crashed ? -1 : exitCode;
    m_stage = ok() ? QStringLiteral("done") : QStringLiteral("failed");
    Q_EMIT finished();
}

bool DeviceJob::ok() const {
    return m_finished && !m_crashed && m_exitCode == 0;
}

QString DeviceJob::reason() const {
    if (ok())
        return {};
    if (m_cancelled)
        return QStringLiteral("not started: the station was stopped first");
    if (!m_startError.isEmpty())
        return QStringLiteral("the updater could not be started: %1").arg(m_startError);
    if (m_endedByOperator)
        return QStringLiteral("ended by the operator");
    if (m_crashed)
        return QStringLiteral("the updater ended abnormally");
    QStringList why;
    for (const char* label : {"INIT", "FIRMWARE", "PROJECT"}) {
        const QString text = m_status.value(QLatin1String(label));
        if (!text.isEmpty() && text != QLatin1String("OK") && text != QLatin1String("Not Used")) {
            why.append(QStringLiteral("%1: %2").arg(QLatin1String(label), text));
            break; // the first label that is not OK is where it stopped
        }
    }
    why.append(m_details);
    if (why.isEmpty())
        why.append(QStringLiteral("the updater ended with code %1").arg(m_exitCode));
    if (m_cut > 0)
        why.append(QStringLiteral("%1 message(s) of the updater cut short or left out").arg(m_cut));
    return program::joinReasons(why);
}

bool DeviceJob::retryable() const {
    if (!m_finished || ok() || m_cancelled || m_endedByOperator || m_crashed || !m_startError.isEmpty())
        return false;
    // 2: the updater refused its arguments; nothing else will change that.
    return m_exitCode == 1 && m_retryable;
}

double DeviceJob::seconds() const {
    return double(m_finished ? m_durationMs : (m_clock.isValid() ? m_clock.elapsed() : 0)) / 1000.0;
}

QJsonObject DeviceJob::record() const {
    QJsonArray files;
    for (const WrittenFile& f : m_files) {
        files.append(QJsonObject{{QStringLiteral("stage"), f.stage},
                                 {QStringLiteral("path"), f.path},
                                 {QStringLiteral("size"), f.size},
                                 {QStringLiteral("sha256"), f.sha256}});
    }
    QJsonObject stages;
    for (auto it = m_status.cbegin(); it != m_status.cend(); ++it)
        stages.insert(it.key(), it.value());
    // null while the updater never had the port open
    const auto portValue = [&](const char* key) {
        const QJsonValue value = m_port.value(QLatin1String(key));
        return value.isUndefined() ? QJsonValue() : value;
    };
    return QJsonObject{
        {QStringLiteral("time"), isoTime(m_endedAt)},
        {QStringLiteral("started"), isoTime(m_startedAt)},
        {QStringLiteral("port"), port},
        {QStringLiteral("by_id"), byId},
        {QStringLiteral("adapter_serial"), serial},
        {QStringLiteral("driver"), portValue("driver")},
        {QStringLiteral("latency_timer_before"), portValue("latency_timer_before")},
        {QStringLiteral("latency_timer_after"), portValue("latency_timer_after")},
        {QStringLiteral("low_latency"), portValue("low_latency")},
        {QStringLiteral("timing"), m_timing},
        {QStringLiteral("files"), files},
        {QStringLiteral("stages"), stages},
        {QStringLiteral("result"), ok() ? QStringLiteral("OK") : QStringLiteral("failed")},
        {QStringLiteral("reason"), reason()},
        {QStringLiteral("exit_code"), m_crashed ? QJsonValue() : QJsonValue(m_exitCode)},
        {QStringLiteral("duration_s"), double(m_durationMs) / 1000.0},
        // Messages of the updater dropped or cut short, over the station's bound.
        {QStringLiteral("messages_cut"), m_cut},
    };
}

} // namespace station
