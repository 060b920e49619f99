#pragma once

// One device's update: its own `Ser_94863_Update --headless` process, what that process
// says (status lines on its output; files, progress and reasons on its machine channel),
// and the record of it once it has ended.

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

class QSocketNotifier;

namespace station {

struct WrittenFile {
    QString stage; // "FIRMWARE" or "PROJECT"
    QString path;
    qint64 size = -1;
    QString sha256; // hexadecimal, of the bytes the updater read and wrote
};

class DeviceJob : public QObject {
    Q_OBJECT
public:
    // `words`: FW FR PW PR MASTER_DIR BIN_DIR/ as the station was given them.
    DeviceJob(QString port, QString updater, QStringList words, QObject* parent = nullptr);
    ~DeviceJob() override;

    void start();
    // Ends the job without starting the updater (the station was stopped first).
    void cancel();
    // Ends the updater by its process id (the operator asked for it): SIGTERM, and
    // SIGKILL when asked again.
    void end();

    const QString port;
    QString byId;
    QString serial;
    bool vanished = false; // the device went away while it was being updated
    QString slot;          // the bench's label for the connector, empty without slots
    int attempt = 1;       // 2 and on: a retry with a fresh updater

    bool isFinished() const { return m_finished; }
    bool ok() const;
    QString stage() const { return m_stage; }
    int percent() const { return m_percent; }
    QString reason() const;
    // The failure is one that another attempt may cure: the link, a device that did not
    // answer, a read-back that differed. Not a missing file, a wrong variant or a usage
    // error, and not an updater the operator ended.
    bool retryable() const;
    double seconds() const;
    QJsonObject record() const;

Q_SIGNALS:
    void changed(const QString& line); // a status change or another tenth, as a line of text
    void finished();

private:
    void readOutput();
    // The updater's machine channel (--status-fd): JSON lines on a pipe of its own.
    bool openChannel();
    void readChannel();
    void closeChannel();
    // One event of the channel, dispatched on its "event" member; unknown kinds are
    // ignored, so that an updater newer than the station does no harm.
    void takeStatus(const QJsonObject& event);
    // Keeps a reason while there is room for it.
    void keepReason(const QString& why);
    void onFinished(int exitCode, QProcess::ExitStatus status);

    QString m_updater;
    QStringList m_words;
    QProcess m_process;
    QByteArray m_out, m_channel;
    int m_channelRead = -1, m_channelWrite = -1;
    std::unique_ptr<QSocketNotifier> m_channelNotifier;
    QMap<QString, QString> m_status; // INIT/FIRMWARE/PROJECT: last text shown
    // The port as the updater found it ("port" event; empty until the port was open) and
    // each stage's answer times ("timing" events), as the record keeps them.
    QJsonObject m_port;
    QJsonObject m_timing;
    QList<WrittenFile> m_files;
    QStringList m_details;
    qint64 m_cut = 0; // messages dropped or cut short
    // INIT until the first write starts: the updater announces every label as waiting
    // at once, and that is no stage the device has reached.
    QString m_stage = QStringLiteral("INIT");
    int m_percent = -1;
    QDateTime m_startedAt, m_endedAt;
    QElapsedTimer m_clock;
    qint64 m_durationMs = 0;
    bool m_finished = false;
    bool m_endedByOperator = false;
    bool m_cancelled = false;
    bool m_crashed = false;
    bool m_retryable = false; // as the updater judged its failure
    int m_exitCode = -1;
    QString m_startError;
};

} // namespace station
