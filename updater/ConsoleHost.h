#pragma once

// The sequence's host without a window: every change of a status label becomes a line
// "INIT: <text>", "FIRMWARE: <text>" or "PROJECT: <text>" on the output, the reasons
// behind a failure go to the error output, and waits simply block. Unless switched off,
// the error output also shows the file each stage writes and the progress of every
// write and read (ProgressLine: self-updating on a terminal, one line per tenth elsewhere),
// each stage's answer times when it ends, and once a hint when the answers come late.
// With a machine channel (--status-fd) the same goes there as JSON: "stage" events with
// their reasons, the "file" each stage writes with the size and hash of its bytes,
// "progress" per tenth, the "port" once it is open and each stage's "timing".

#include "updater/UpdateSequence.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>

namespace updater {

class ConsoleHost final : public SequenceHost {
public:
    enum class Progress { Off, Lines, Terminal };
    // Off when quiet, else redrawn in place on a terminal and in lines elsewhere.
    static Progress progressFor(bool quiet, std::FILE* err);

    ConsoleHost(std::FILE* out = stdout, std::FILE* err = stderr, Progress progress = Progress::Off)
        : m_out(out), m_err(err), m_progress(progress) {}

    void showStatus(InitStatus init, StageStatus firmware, StageStatus project) override;
    void pause(int ms) override;
    void resetProgress() override {}
    void waitForOperation(boot::BootLink& link) override;
    void reportDetail(const QString& text) override;
    void writingFile(device::Region region, const QString& path, const QByteArray& bytes) override;
    void portOpened(const AdapterFacts& port) override;
    void stageTiming(device::Region region, const boot::ExchangeTiming& timing) override;
    void failureRetryable(bool retryable) override { m_retryable = retryable; }

private:
    void printIfChanged(const char* caption, QString& last, const QString& text);

    std::FILE* m_out;
    std::FILE* m_err;
    Progress m_progress;
    bool m_first = true;
    QString m_init, m_firmware, m_project;
    std::optional<StageStatus> m_firmStatus, m_projStatus; // none before the first showing
    QString m_runningStage; // "FIRMWARE write", ...: shown by the next wait, then cleared
    QStringList m_reasons;  // reported since the last label changed: the channel sends them with it
    AdapterFacts m_port;
    bool m_hintShown = false; // the latency hint is given once a run
    bool m_retryable = false; // goes with every stage event on the machine channel
};

// The whole headless run: arguments after "--headless" ("--quiet" first switches the
// progress off). Returns the exit code: 0 every requested stage "OK", 1 otherwise,
// 2 nothing to do or unusable arguments.
int runHeadless(const QStringList& arguments, std::FILE* out = stdout, std::FILE* err = stderr);

} // namespace updater
