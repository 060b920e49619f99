#pragma once

// The station: starts one updater per device, shows them in a table (or as plain lines
// off a terminal), appends each finished device to the record, watches for devices that
// appear, and stops in two steps on Ctrl-C.

#include "tools/lumaro-station/DeviceJob.h"
#include "tools/lumaro-station/Slots.h"
#include "tools/lumaro-station/StationLog.h"
#include "tools/lumaro-station/StationOptions.h"

#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <cstdio>

class QSocketNotifier;

namespace station {

struct StationSetup {
    QString updater;   // path of Ser_94863_Update
    QString devDir;    // where serial devices appear
    QString sysTtyDir; // what the kernel says of them
    bool terminal = false;
    std::FILE* out = stdout;
    QList<Slot> bench; // the slot file's slots; empty: devices are named by port
};

class Station : public QObject {
    Q_OBJECT
public:
    Station(StationOptions options, StationSetup setup, QObject* parent = nullptr);
    ~Station() override;

    // Opens the record and starts the ports given; false when the record cannot be opened.
    bool start(QString& error);
    // Exit code once the station has finished: 0 every device OK, 1 any failed; after a
    // start that failed, 2 for a record that is no regular file, else 1.
    int exitCode() const;

    // First call: no new updates, the running ones end; second: they are ended.
    void interrupt();

Q_SIGNALS:
    void done();

private:
    void startDevice(const QString& port, int attempt = 1);
    // The record line of a finished attempt: the job's own, with the bench's fields.
    QJsonObject recordOf(const DeviceJob* job) const;
    // "PORT", or "slot LABEL (PORT)" on a bench with slots.
    QString nameOf(const DeviceJob* job) const;
    void onJobFinished(DeviceJob* job);
    void rescan();
    void checkDone();
    void show(const QString& line);
    // One line to the output (or `to`), its control characters shown as codes.
    void printLine(const QString& line, std::FILE* to = nullptr) const;
    void redraw();
    QString portKey(const QString& port) const;
    QString stableName(const QString& port) const;

    StationOptions m_options;
    StationSetup m_setup;
    StationLog m_log;
    SlotMap m_slotMap;
    QList<DeviceJob*> m_jobs; // in the order started; finished ones stay for the table
    QMap<QString, DeviceJob*> m_running;
    QSet<QString> m_done;    // ports updated since they last appeared
    QSet<QString> m_present; // devices under devDir at the last look
    bool m_firstScan = true;
    int m_interrupts = 0;
    bool m_logFailed = false;
    int m_startFailure = 0;
    QElapsedTimer m_clock;
    qint64 m_nextStartMs = 0;
    int m_okCount = 0;
    int m_failedCount = 0;
    bool m_finished = false;
    QFileSystemWatcher m_watcher;
    QTimer m_rescanTimer;
    QTimer m_redrawTimer;
    int m_drawnLines = 0;
    QString m_footer;
};

// Ctrl-C, SIGTERM and SIGHUP delivered into the event loop: the handler only writes the signal's
// number into a pipe, read here.
class SignalPipe : public QObject {
    Q_OBJECT
public:
    explicit SignalPipe(QObject* parent = nullptr);
    ~SignalPipe() override;

Q_SIGNALS:
    void signalled(int signal);

private:
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace station
