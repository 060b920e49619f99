/*
 * Reports an update's course on three outlets: the stage labels on m_out, progress and
 * explanations on m_err, and JSON events on the status channel. showStatus notes which write or
 * read has just begun, and the next waitForOperation takes that name for its progress reports, so
 * the status has to be shown before the wait. Texts given to reportDetail are likewise held until
 * the next label that changes. runHeadless ties it together: it checks the command line, then
 * creates the link, this host and the sequence that is handed both.
 */
#include "updater/ConsoleHost.h"

#include "updater/LinkReport.h"
#include "updater/LinkWorker.h"
#include "updater/MemoryMap.h"
#include "updater/ProgressLine.h"
#include "updater/ProjectReadout.h"
#include "updater/StatusChannel.h"
#include "updater/StatusCodes.h"

#include "program/ReasonText.h"

#include <QCryptographicHash>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <chrono>
#include <thread>
#include <unistd.h>
#include <utility>

namespace updater {

void ConsoleHost::printIfChanged(const char* caption, QString& last, const QString& text) {
    // While m_first is set a label is printed even if it equals the stored text, so that the first
    // report is complete.
    if (!m_first && last == text)
        return;
    last = text;
    std::fprintf(m_out, "%s: %s\n", caption, text.toUtf8().constData());
    QJsonObject event{{QStringLiteral("event"), QStringLiteral("stage")},
                      {QStringLiteral("stage"), QLatin1String(caption)},
                      {QStringLiteral("status"), text},
                      {QStringLiteral("retryable"), m_retryable}};
    // The reasons reported just before belong to the first label they changed.
    if (!m_reasons.isEmpty())
        event.insert(QStringLiteral("reason"), program::joinReasons(std::exchange(m_reasons, {})));
    status::send(event);
}

namespace {
// The stage a status change starts, when it starts one that the link then runs.
QString stageStarted(const char* caption, std::optional<StageStatus> before, StageStatus now) {
    // An empty `before` equals no status, so a stage whose very first status is Writing or Reading
    // still counts as started.
    if (now == before)
        return {};
    if (now == StageStatus::Writing)
        return QStringLiteral("%1 write").arg(QLatin1String(caption));
    if (now == StageStatus::Reading)
        return QStringLiteral("%1 read").arg(QLatin1String(caption));
    return {};
}
} // namespace

void ConsoleHost::showStatus(InitStatus init, StageStatus firmware, StageStatus project) {
    // Both comparisons need the previous statuses, so they come before m_firmStatus and
    // m_projStatus are overwritten below.
    const QString firmStage = stageStarted("FIRMWARE", m_firmStatus, firmware);
    const QString projStage = stageStarted("PROJECT", m_projStatus, project);
    // A report that starts nothing leaves an earlier name in place for the wait to come; if both
    // stages start at once, the firmware's name is taken.
    if (!firmStage.isEmpty() || !projStage.isEmpty())
        m_runningStage = firmStage.isEmpty() ? projStage : firmStage;
    m_firmStatus = firmware;
    m_projStatus = project;
    printIfChanged("INIT", m_init, statusLook(init).text);
    printIfChanged("FIRMWARE", m_firmware, statusLook(Stage::Firmware, firmware).text);
    printIfChanged("PROJECT", m_project, statusLook(Stage::Project, project).text);
    // Cleared only after all three labels; done any earlier, the later ones could be missing from
    // the first report.
    m_first = false;
    std::fflush(m_out);
}

void ConsoleHost::pause(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Taking the stage name also clears it, so a second wait without a new status change takes the
// silent branch.
void ConsoleHost::waitForOperation(boot::BootLink& link) {
    // The link bounds every request itself; this only sleeps until it is done. Only a
    // write or read that a status change announced shows progress (not the descriptor).
    const QString stage = std::exchange(m_runningStage, QString());
    const bool events = status::isOpen();
    // An open channel needs the sampling loop even in quiet mode; only without a listener, or
    // without a stage name, is it enough to wait.
    if ((m_progress == Progress::Off && !events) || stage.isEmpty()) {
        while (!link.waitIdle(1000)) {
        }
        return;
    }
    // The steady clock, so that a change of the system time cannot distort the elapsed seconds.
    const auto started = std::chrono::steady_clock::now();
    auto sample = [&] {
        const boot::LinkProgress p = link.progress();
        // End is the file's last byte: start + size - 1 (start - 1 for an empty file).
        const std::uint32_t total = p.end - p.start + 1;
        // An address below the start counts as nothing done; the subtraction would wrap to a huge
        // number.
        const std::uint32_t done = p.address >= p.start ? p.address - p.start : 0;
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
        // The address moves in whole blocks: 300 bytes take three of 128, which is 384, so the
        // count is held at the total.
        return ProgressSample{std::min(done, total), total, elapsed.count()};
    };
    ProgressLine line(stage, m_progress == Progress::Terminal);
    auto print = [&](const QString& text) {
        if (text.isEmpty() || m_progress == Progress::Off)
            return;
        std::fputs(text.toUtf8().constData(), m_err);
        std::fflush(m_err);
    };
    // On the channel: "FIRMWARE" and "write" apart, once per tenth, as the lines do.
    const QStringList parts = stage.split(QLatin1Char(' '));
    // No tenth has this value, so the first sample is sent even at 0 percent.
    int tenthSent = -1;
    auto send = [&](const ProgressSample& s) {
        if (!events)
            return;
        // A total of 0 counts as complete, which also avoids dividing by it.
        const int percent = s.total == 0 ? 100 : static_cast<int>(std::min(s.done, s.total) * 100 / s.total);
        // 41 and 47 percent both fall in tenth 4, so only the first of them is sent.
        if (percent / 10 == tenthSent)
            return;
        tenthSent = percent / 10;
        status::send(QJsonObject{{QStringLiteral("event"), QStringLiteral("progress")},
                                 {QStringLiteral("stage"), parts.value(0)},
                                 {QStringLiteral("operation"), parts.value(1)},
                                 {QStringLiteral("percent"), percent}});
    };
    // A terminal line is redrawn five times a second; the tenths are looked for more
    // often, so that one is seldom passed over (a tenth of a small file is quick).
    const int everyMs = m_progress == Progress::Terminal ? 200 : 25;
    while (!link.waitIdle(everyMs)) {
        const ProgressSample s = sample();
        print(line.update(s));
        send(s);
    }
    // Sampled again once the link is idle, since the last block may have ended after the loop's
    // last sample; the result, too, is valid only now.
    ProgressSample last = sample();
    const bool completed = link.lastResult() == boot::RequestResult::Done;
    print(line.finish(last, completed));
    // Lets a completed stage end at 100 percent on the channel; a failed one keeps the point it
    // reached.
    if (completed)
        last.done = last.total;
    send(last);
}

void ConsoleHost::writingFile(device::Region region, const QString& path, const QByteArray& bytes) {
    const char* stage = region == device::Region::Firmware ? "FIRMWARE" : "PROJECT";
    // Size and hash of the very bytes that go into the device, as the updater read them:
    // the path is only a name, and a name proves nothing about what was written.
    status::send(QJsonObject{
        {QStringLiteral("event"), QStringLiteral("file")},
        {QStringLiteral("stage"), QLatin1String(stage)},
        {QStringLiteral("path"), path},
        {QStringLiteral("size"), bytes.size()},
        {QStringLiteral("sha256"),
         QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex())}});
    // Quiet mode silences the error output only, so the event has already gone out by here;
    // portOpened and stageTiming keep the same order.
    if (m_progress == Progress::Off)
        return;
    std::fprintf(m_err, "%s file: %s (%llu bytes)\n", stage, path.toLocal8Bit().constData(),
                 static_cast<unsigned long long>(bytes.size()));
    std::fflush(m_err);
}

namespace {
QJsonValue timerValue(int ms) {
    // No timer becomes JSON null, which a reader can tell from a timer of 0 ms.
    return ms < 0 ? QJsonValue() : QJsonValue(ms);
}
} // namespace

void ConsoleHost::portOpened(const AdapterFacts& port) {
    // Kept for stageTiming, whose latency hint depends on the adapter; the port must therefore be
    // reported before the first timing.
    m_port = port;
    status::send(QJsonObject{{QStringLiteral("event"), QStringLiteral("port")},
                             {QStringLiteral("driver"), port.driver},
                             {QStringLiteral("latencyTimerBefore"), timerValue(port.timerBeforeMs)},
                             {QStringLiteral("latencyTimerAfter"), timerValue(port.timerAfterMs)},
                             {QStringLiteral("lowLatency"), port.lowLatency}});
    if (m_progress == Progress::Off)
        return;
    std::fputs(portText(port).toLocal8Bit().constData(), m_err);
    std::fflush(m_err);
}

void ConsoleHost::stageTiming(device::Region region, const boot::ExchangeTiming& timing) {
    const QString stage =
        region == device::Region::Firmware ? QStringLiteral("FIRMWARE") : QStringLiteral("PROJECT");
    status::send(QJsonObject{{QStringLiteral("event"), QStringLiteral("timing")},
                             {QStringLiteral("stage"), stage},
                             {QStringLiteral("exchanges"), timing.exchanges},
                             {QStringLiteral("meanMs"), timing.meanMs()},
                             {QStringLiteral("worstMs"), timing.worstMs},
                             {QStringLiteral("charsPerSecond"), timing.charsPerSecond()}});
    if (m_progress == Progress::Off)
        return;
    QString text = timingText(stage, timing);
    if (!m_hintShown) {
        const QString hint = latencyHint(m_port, timing);
        // An empty hint leaves the flag unset, so the next stage is examined too; once a hint has
        // been printed, later stages add none.
        m_hintShown = !hint.isEmpty();
        text += hint;
    }
    std::fputs(text.toLocal8Bit().constData(), m_err);
    std::fflush(m_err);
}

void ConsoleHost::reportDetail(const QString& text) {
    if (text.isEmpty())
        return;
    // Held for the next changed label, whose event carries it as the reason. The line below is
    // printed in quiet mode as well.
    m_reasons.append(text);
    std::fprintf(m_err, "%s\n", text.toLocal8Bit().constData());
    std::fflush(m_err);
}

ConsoleHost::Progress ConsoleHost::progressFor(bool quiet, std::FILE* err) {
    if (quiet)
        return Progress::Off;
    // The error stream is the one examined, because progress is written there: with only the
    // normal output redirected, the terminal line remains.
    return ::isatty(::fileno(err)) ? Progress::Terminal : Progress::Lines;
}

// Returns 0 when the update succeeded, 1 when it did not and 2 when the command line is unusable
// or switches no write on; reading a project returns its own code. The parser is given a program
// name and --headless in front of the arguments.
int runHeadless(const QStringList& givenArguments, std::FILE* out, std::FILE* err) {
    // The options stand before the seven parameters, in any order.
    const UpdaterCommandLine line = parseUpdaterCommandLine(
        QStringList{QStringLiteral("Ser_94863_Update"), QStringLiteral("--headless")} + givenArguments);
    const QStringList& arguments = line.parameters;
    const bool quiet = line.quiet;
    const bool readProject = line.readProject;
    bool usable = line.error.isEmpty() && !line.help && !line.version;
    // The channel is opened only for a command line that is otherwise usable; a descriptor that is
    // refused leads to the usage text like any other mistake.
    if (usable && !line.statusFd.isEmpty()) {
        bool isNumber = false;
        const int fd = line.statusFd.toInt(&isNumber);
        // 0 to 2 are the program's own streams, never a channel.
        if (!isNumber || fd < 3 || !status::open(fd))
            usable = false;
    }
    if (!line.error.isEmpty())
        std::fprintf(err, "Ser_94863_Update: %s\n", line.error.toLocal8Bit().constData());
    // Handled before the count of seven is tested, as this form takes only a port and an output
    // file.
    if (readProject && usable)
        return runReadProject(arguments, quiet, out, err);
    if (!usable || arguments.size() != 7 || arguments.first().isEmpty()) {
        std::fprintf(err,
                     "usage: Ser_94863_Update --headless [--quiet] [--status-fd FD] PORT FW FR PW PR "
                     "MASTER_DIR BIN_DIR/\n"
                     "       Ser_94863_Update --headless [--quiet] --read-project PORT OUT_FILE\n"
                     "  --quiet: no progress on the error output\n"
                     "  --status-fd FD: JSON lines for a program that runs many updaters (lumaro-station)\n"
                     "  FW, FR, PW, PR: the option word to switch the step on, anything else (NO) for off\n");
        return 2;
    }
    const UpdateOptions options = parseUpdateArguments(arguments);
    // Checked before the link is created, so the port is left untouched when there is nothing to
    // write.
    if (!options.anyWrite()) {
        std::fprintf(err, "Error!!! Nothing to update in the device.\n");
        return 2;
    }
    // Declared before the sequence that is handed them, the link and the host are destroyed after
    // it.
    boot::LinkWorker link;
    ConsoleHost host(out, err, ConsoleHost::progressFor(quiet, err));
    UpdateSequence sequence(options, link, host);
    sequence.runUpdate();
    return sequence.succeeded() ? 0 : 1;
}

} // namespace updater
