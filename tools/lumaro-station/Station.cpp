#include "tools/lumaro-station/Station.h"

#include "tools/lumaro-station/TerminalText.h"

#include "platform/SerialPortList.h"
#include "program/ReasonText.h"

#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace station {

namespace {
constexpr int kSettleMs = 300; // a new device node gets its permissions a moment after it appears
constexpr int kRedrawMs = 200; // the table on a terminal
constexpr int kMaxTableRows = 40;
constexpr qint64 kStartSpacingMs = 150; // between two updaters' starts

QString cell(const QString& text, int width) {
    return shortened(text, width).leftJustified(width);
}
} // namespace

Station::Station(StationOptions options, StationSetup setup, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_setup(std::move(setup)),
      m_slotMap(m_setup.bench, m_setup.devDir) {
    m_rescanTimer.setSingleShot(true);
    m_rescanTimer.setInterval(kSettleMs);
    connect(&m_rescanTimer, &QTimer::timeout, this, &Station::rescan);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { m_rescanTimer.start(); });
    m_redrawTimer.setInterval(kRedrawMs);
    connect(&m_redrawTimer, &QTimer::timeout, this, &Station::redraw);
}

Station::~Station() = default;

bool Station::start(QString& error) {
    if (!m_options.logFile.isEmpty()) {
        const StationLog::Opened opened = m_log.open(m_options.logFile, error);
        if (opened != StationLog::Opened::Yes) {
            // A record that cannot be a file is a command line that cannot be used.
            m_startFailure = opened == StationLog::Opened::NotRegular ? 2 : 1;
            return false;
        }
    }
    if (m_setup.terminal && !m_options.quiet)
        m_redrawTimer.start();
    if (m_options.watch) {
        // What is there already is left alone unless it was named: a machine's own
        // serial ports are no devices to flash.
        rescan(); // also starts watching the folders the port list names
    }
    QSet<QString> devices;
    QString slotsNote;
    for (const QString& port : m_options.ports) {
        // Two names of one device (say its by-id link and its /dev name) would make two
        // updaters fight over one port.
        const QString device = QFileInfo(port).canonicalFilePath();
        if (!device.isEmpty() && devices.contains(device)) {
            show(QStringLiteral("%1: the same device as a port before it, left out").arg(port));
            continue;
        }
        devices.insert(device);
        startDevice(port);
    }
    if (!m_slotMap.isEmpty()) {
        // The slot file names the bench's connectors: whatever is plugged in there now
        // is updated, in the file's order.
        QStringList present;
        for (const platform::SerialPortInfo& info :
             platform::DevSerialPortLister(m_setup.devDir, m_setup.sysTtyDir).list())
            present.append(info.devicePath);
        QStringList empty; // the labels of the slots nothing is plugged into
        for (const Slot& slot : m_slotMap.all()) {
            const QString device = m_slotMap.deviceAt(slot);
            if (!device.isEmpty() && devices.contains(device))
                continue; // named on the command line
            bool found = false;
            for (const QString& port : std::as_const(present)) {
                if (!device.isEmpty() && QFileInfo(port).canonicalFilePath() == device) {
                    devices.insert(device);
                    startDevice(port);
                    found = true;
                    break;
                }
            }
            if (!found)
                empty.append(slot.label);
        }
        // A board missing from its slot is told, not passed over: the operator sees
        // which connector holds nothing (or a board that did not connect).
        if (m_running.isEmpty() && !m_options.watch)
            show(QStringLiteral("no device at any slot of %1").arg(m_options.slotsFile));
        else if (!empty.isEmpty())
            slotsNote =
                QStringLiteral("no device at slot%1 %2%3")
                    .arg(empty.size() > 1 ? QStringLiteral("s") : QString(), empty.join(QStringLiteral(", ")),
                         m_options.watch ? QStringLiteral(" yet") : QStringLiteral(": not updated"));
    }
    // One line, so that a terminal's footer holds both.
    if (m_options.watch)
        show(QStringLiteral("watching %1 for serial devices").arg(m_setup.devDir) +
             (slotsNote.isEmpty() ? QString() : QStringLiteral("; ") + slotsNote));
    else if (!slotsNote.isEmpty())
        show(slotsNote);
    QTimer::singleShot(0, this, &Station::checkDone);
    return true;
}

QString Station::portKey(const QString& port) const {
    return QFileInfo(port).absoluteFilePath();
}

QString Station::nameOf(const DeviceJob* job) const {
    return job->slot.isEmpty() ? job->port : QStringLiteral("slot %1 (%2)").arg(job->slot, job->port);
}

QJsonObject Station::recordOf(const DeviceJob* job) const {
    QJsonObject record = job->record();
    record.insert(QStringLiteral("slot"), job->slot);
    record.insert(QStringLiteral("batch"), m_options.batch);
    record.insert(QStringLiteral("operator"), m_options.operatorName);
    record.insert(QStringLiteral("attempt"), job->attempt);
    return record;
}

void Station::startDevice(const QString& port, int attempt) {
    auto* job = new DeviceJob(port, m_setup.updater, m_options.updaterWords, this);
    job->attempt = attempt;
    job->slot = m_slotMap.labelOf(port);
    job->byId = stableName(port);
    // The adapter behind the port, whatever name (by-id link, /dev name) it was given by.
    job->serial = platform::DevSerialPortLister(m_setup.devDir, m_setup.sysTtyDir)
                      .adapterSerial(QFileInfo(QFileInfo(port).canonicalFilePath()).fileName());
    m_jobs.append(job);
    m_running.insert(portKey(port), job);
    connect(job, &DeviceJob::changed, this, [this, job](const QString& line) {
        if (!m_setup.terminal && !m_options.quiet)
            printLine(QStringLiteral("%1: %2").arg(nameOf(job), line));
    });
    connect(job, &DeviceJob::finished, this, [this, job] { onJobFinished(job); });
    if (!m_setup.terminal && !m_options.quiet) {
        if (attempt > 1)
            printLine(
                QStringLiteral("%1: started, attempt %2 of %3")
                    .arg(nameOf(job), QString::number(attempt), QString::number(m_options.retries + 1)));
        else
            printLine(QStringLiteral("%1: started").arg(nameOf(job)));
    }
    // Updaters started together would all read the protection word in the same moment,
    // 1.2 s later, and that read is judged after a fixed 100 ms: spread out, a busy
    // machine does not make a device miss it.
    const qint64 now = m_clock.isValid() ? m_clock.elapsed() : (m_clock.start(), 0);
    const qint64 at = std::max(now, m_nextStartMs);
    m_nextStartMs = at + kStartSpacingMs;
    QTimer::singleShot(static_cast<int>(at - now), job, [this, job] {
        if (m_interrupts > 0)
            job->cancel(); // stopped before its turn: not a device updated
        else
            job->start();
    });
}

void Station::onJobFinished(DeviceJob* job) {
    const QString key = portKey(job->port);
    m_running.remove(key);
    // A failure that another attempt may cure gets one, with a fresh updater, while the
    // device is still there and the operator has not stopped the station.
    const bool retry = !job->ok() && job->retryable() && job->attempt <= m_options.retries &&
                       !job->vanished && m_interrupts == 0;
    if (!retry)
        ++(job->ok() ? m_okCount : m_failedCount);
    if (m_log.isOpen()) {
        QString error;
        if (!m_log.append(recordOf(job), error)) {
            m_logFailed = true;
            printLine(QStringLiteral("lumaro-station: the record of %1 could not be written to %2: %3")
                          .arg(job->port, m_options.logFile, error),
                      stderr);
        }
    }
    // Off a terminal, and in the quiet mode, each result is a line of its own; on a
    // terminal the table shows it.
    if (!m_setup.terminal || m_options.quiet) {
        const QString time = QString::number(job->seconds(), 'f', 1);
        if (job->ok())
            printLine(QStringLiteral("%1: OK (%2 s)").arg(nameOf(job), time));
        else
            printLine(QStringLiteral("%1: failed (%2 s): %3")
                          .arg(nameOf(job), time,
                               retry ? program::joinReasons({job->reason(), QStringLiteral("trying again")})
                                     : job->reason()));
    }
    if (retry) {
        startDevice(job->port, job->attempt + 1);
        redraw();
        return;
    }
    if (job->vanished && m_options.watch && m_interrupts == 0) {
        // Unplugged during its update: whatever is plugged in there now is new.
        if (m_present.contains(key))
            QTimer::singleShot(kSettleMs, this, [this, key] {
                if (m_interrupts == 0 && m_present.contains(key) && !m_running.contains(key) &&
                    !m_done.contains(key))
                    startDevice(key);
            });
    } else {
        m_done.insert(key);
    }
    // A station that runs all day keeps only the rows the table can show.
    while (m_jobs.size() > 2 * kMaxTableRows && m_jobs.first()->isFinished())
        m_jobs.takeFirst()->deleteLater();
    redraw();
    checkDone();
}

QString Station::stableName(const QString& port) const {
    // The port list knows each device's /dev/serial/by-id link.
    const QString device = QFileInfo(port).canonicalFilePath();
    platform::DevSerialPortLister lister(m_setup.devDir, m_setup.sysTtyDir);
    for (const platform::SerialPortInfo& info : lister.list()) {
        if (info.stablePath != info.devicePath && QFileInfo(info.devicePath).canonicalFilePath() == device)
            return info.stablePath;
    }
    return {};
}

void Station::rescan() {
    platform::DevSerialPortLister lister(m_setup.devDir, m_setup.sysTtyDir);
    QSet<QString> now;
    for (const platform::SerialPortInfo& info : lister.list()) {
        if (info.console)
            continue; // the kernel's console is no device to flash
        now.insert(portKey(info.devicePath));
    }
    // The by-id folder is made with the first USB serial device: the list says what to watch.
    if (m_interrupts == 0) {
        for (const QString& folder : lister.watchFolders())
            if (!m_watcher.directories().contains(folder))
                m_watcher.addPath(folder);
    }
    for (const QString& gone : m_present - now) {
        m_done.remove(gone); // unplugged: done with it until it comes again
        if (DeviceJob* job = m_running.value(gone))
            job->vanished = true;
    }
    const QSet<QString> appeared = now - m_present;
    m_present = now;
    if (m_firstScan) {
        m_firstScan = false;
        return;
    }
    if (m_interrupts > 0)
        return;
    QStringList ordered(appeared.cbegin(), appeared.cend());
    ordered.sort();
    for (const QString& port : ordered) {
        // On a bench with slots, a device elsewhere (a keyboard's adapter, a modem) is
        // none of the bench's.
        if (!m_slotMap.isEmpty() && m_slotMap.labelOf(port).isEmpty())
            continue;
        if (!m_done.contains(port) && !m_running.contains(port))
            startDevice(port);
    }
}

void Station::interrupt() {
    ++m_interrupts;
    if (m_interrupts == 1) {
        m_rescanTimer.stop();
        if (!m_watcher.directories().isEmpty())
            m_watcher.removePaths(m_watcher.directories());
        if (!m_running.isEmpty())
            show(QStringLiteral("stopping: waiting for %1 running update(s) to end; Ctrl-C again ends them")
                     .arg(m_running.size()));
    } else {
        if (!m_running.isEmpty())
            show(QStringLiteral("ending %1 running update(s)").arg(m_running.size()));
        for (DeviceJob* job : std::as_const(m_running))
            job->end();
    }
    checkDone();
}

void Station::checkDone() {
    if (m_finished || !m_running.isEmpty())
        return;
    if (m_options.watch && m_interrupts == 0)
        return;
    m_finished = true;
    m_redrawTimer.stop();
    m_footer.clear();
    redraw();
    if (m_setup.terminal && !m_options.quiet) {
        // The table cuts a row at the terminal's edge; the reasons are given whole.
        for (const DeviceJob* job : std::as_const(m_jobs))
            if (job->isFinished() && !job->ok())
                printLine(QStringLiteral("%1: %2").arg(job->port, job->reason()));
    }
    printLine(QStringLiteral("%1 device(s): %2 OK, %3 failed")
                  .arg(m_okCount + m_failedCount)
                  .arg(m_okCount)
                  .arg(m_failedCount));
    Q_EMIT done();
}

int Station::exitCode() const {
    if (m_startFailure != 0)
        return m_startFailure;
    return m_logFailed || m_failedCount > 0 ? 1 : 0;
}

void Station::show(const QString& line) {
    if (m_setup.terminal && !m_options.quiet) {
        m_footer = line;
        redraw();
        return;
    }
    if (!m_options.quiet)
        printLine(line);
}

void Station::printLine(const QString& line, std::FILE* to) const {
    std::fprintf(to ? to : m_setup.out, "%s\n", terminalText(line).toLocal8Bit().constData());
    std::fflush(to ? to : m_setup.out);
}

void Station::redraw() {
    if (!m_setup.terminal || m_options.quiet)
        return;
    int width = 100;
    int height = 50;
    winsize size{};
    if (::ioctl(::fileno(m_setup.out), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        width = size.ws_col;
        height = size.ws_row;
    }
    QStringList lines;
    // With slots the slot leads the port's cell; with retries a column tells the attempt.
    const bool withSlots = !m_slotMap.isEmpty();
    const bool tries = m_options.retries > 0;
    const auto deviceCell = [withSlots](const DeviceJob* job) {
        return withSlots ? QStringLiteral("%1 %2").arg(job->slot.isEmpty() ? QStringLiteral("-") : job->slot,
                                                       QFileInfo(job->port).fileName())
                         : job->port;
    };
    lines << QStringLiteral("%1 %2 %3 %4 %5 %6")
                 .arg(cell(withSlots ? QStringLiteral("SLOT PORT") : QStringLiteral("PORT"), 20) +
                          (tries ? QStringLiteral(" TRY") : QString()),
                      cell(QStringLiteral("ADAPTER"), 14), cell(QStringLiteral("STAGE"), 15),
                      QStringLiteral("   %"), cell(QStringLiteral("RESULT"), 8), QStringLiteral("  TIME"));
    // The latest devices when they do not all fit.
    const qsizetype rows = std::min<qsizetype>({m_jobs.size(), kMaxTableRows, std::max(1, height - 3)});
    for (qsizetype i = m_jobs.size() - rows; i < m_jobs.size(); ++i) {
        const DeviceJob* job = m_jobs[i];
        const QString result = !job->isFinished() ? QStringLiteral("running")
                               : job->ok()        ? QStringLiteral("OK")
                                                  : QStringLiteral("failed");
        QString row =
            QStringLiteral("%1 %2 %3 %4 %5 %6")
                .arg(cell(deviceCell(job), 20) +
                         (tries ? QStringLiteral(" %1").arg(job->attempt, 3) : QString()),
                     cell(job->serial.isEmpty() ? QStringLiteral("-") : job->serial, 14),
                     cell(job->isFinished() ? QString() : job->stage(), 15),
                     job->percent() >= 0 && !job->isFinished() ? QStringLiteral("%1%").arg(job->percent(), 3)
                                                               : QStringLiteral("    "),
                     cell(result, 8), QStringLiteral("%1 s").arg(job->seconds(), 5, 'f', 1));
        if (job->isFinished() && !job->ok())
            row += QStringLiteral("  ") + job->reason();
        lines << row;
    }
    if (!m_footer.isEmpty())
        lines << m_footer;
    QString text;
    if (m_drawnLines > 0)
        text += QStringLiteral("\x1b[%1A").arg(m_drawnLines); // back to the table's first line
    // The table's own control sequences only: what the rows quote is shown as codes.
    for (const QString& line : lines)
        text += QLatin1Char('\r') + terminalText(line).left(width - 1) + QStringLiteral("\x1b[K\n");
    text += QStringLiteral("\x1b[J"); // a table that got shorter leaves nothing below
    m_drawnLines = static_cast<int>(lines.size());
    std::fputs(text.toUtf8().constData(), m_setup.out);
    std::fflush(m_setup.out);
}

// ---- signals into the event loop -------------------------------------------------------

namespace {
int gSignalFds[2] = {-1, -1};

void onSignal(int signal) {
    const int saved = errno;
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t ignored = ::write(gSignalFds[1], &byte, 1);
    errno = saved;
}
} // namespace

SignalPipe::SignalPipe(QObject* parent) : QObject(parent) {
    if (::pipe2(gSignalFds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // A closed terminal or a dropped connection (SIGHUP) and a polite end (SIGTERM) stop
    // the station as Ctrl-C does: running writes finish and their records are written.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signal, &action, nullptr);
    // Output to a reader that went away fails; it does not end the station mid-update.
    ::signal(SIGPIPE, SIG_IGN);
    m_notifier = new QSocketNotifier(gSignalFds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        while (::read(gSignalFds[0], &byte, 1) == 1)
            Q_EMIT signalled(byte);
    });
}

SignalPipe::~SignalPipe() {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        ::signal(signal, SIG_DFL);
}

} // namespace station
