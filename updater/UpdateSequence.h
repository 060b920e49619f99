#pragma once

// The automatic update: protection check, firmware stage, project stage. It runs on the
// thread of whoever shows the result (window or console) and talks to the device only
// through the link; how it shows status and waits is the host's business.

#include "updater/AdapterFacts.h"
#include "updater/BootLink.h"
#include "updater/StatusCodes.h"
#include "updater/UpdateOptions.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace updater {

class SequenceHost {
public:
    virtual ~SequenceHost() = default;
    // paintStatus: the three labels' statuses; shown at once.
    virtual void showStatus(InitStatus init, StageStatus firmware, StageStatus project) = 0;
    // A fixed pause of the sequence; a window stays alive during it.
    virtual void pause(int ms) = 0;
    virtual void resetProgress() = 0;
    // Shows the progress of the running link request until the link is idle again.
    virtual void waitForOperation(boot::BootLink& link) = 0;
    // Why the last status is what it is, in words for the user (port, file, size).
    virtual void reportDetail(const QString& text) { (void)text; }
    // The text of a message number in the host's language; English unless the host has another.
    virtual QString text(int number) const;
    // The file a stage is about to write into `region`: its path and the bytes the
    // updater read from it, which are what goes into the device.
    virtual void writingFile(device::Region region, const QString& path, const QByteArray& bytes) {
        (void)region, (void)path, (void)bytes;
    }
    // The port is open: its adapter, driver and latency timer before and after the open.
    virtual void portOpened(const AdapterFacts& port) { (void)port; }
    // The stage that writes `region` has ended: how long its answers took.
    virtual void stageTiming(device::Region region, const boot::ExchangeTiming& timing) {
        (void)region, (void)timing;
    }
    // Whether another run may cure the failure about to be shown; told before it is shown.
    virtual void failureRetryable(bool retryable) { (void)retryable; }
};

// The fixed pauses of the sequence.
constexpr int kLinkStartPauseMs = 1200;
constexpr int kStagePauseMs = 500;
using boot::kProtectionWindowMs;
// How long the sequence waits for a protection read to end: three attempts, each bounded
// by the reply limit, and a late reply read to its end (about 2 s), with room to spare.
constexpr int kProtectionReadLimitMs = 4000;
// How long past kLinkStartPauseMs the port's open attempt may still take.
constexpr int kPortOpenGraceMs = 5000;

// How a run ended, in the terms of the one line that sums it up for the user.
enum class RunOutcome {
    NotEnded,     // not run, or nothing was asked of it
    Done,         // every requested stage ended "OK"
    NoPermission, // the port is closed to this user
    PortBusy,
    PortNotFound,
    PortUnusable, // no serial port, or it failed otherwise
    NoAnswer,     // no device answered the protection read
    Protection,   // the device's protection word is not one of ours
    FirmwareFailed,
    ConfigurationFailed,
};

class UpdateSequence {
public:
    UpdateSequence(const UpdateOptions& options, boot::BootLink& link, SequenceHost& host);

    void runUpdate();

    InitStatus initStatus() const { return m_init; }
    StageStatus firmwareStatus() const { return m_firm; }
    StageStatus projectStatus() const { return m_proj; }
    // Every requested stage ended "OK".
    bool succeeded() const;
    // The run failed in a way another run may cure: the port or the link, a device that
    // did not answer, a read-back that differed. False for a missing or unreadable file,
    // a file too large for its region, a device of no accepted variant, and for success.
    bool retryable() const { return m_retryable; }
    RunOutcome outcome() const;

    bool protectionOk = false;
    // The variant the protection check found; none before it or when it refused the device.
    std::optional<device::Variant> Variant;
    QString masterFolder; // after the protection check: the firmware file's full path
    QString bankName;

private:
    friend class ProjectReadout; // reads the configuration back after the same start and check
    void openLink();
    // Tells the host the timing of the stage of `region` that has just ended.
    void reportTiming(device::Region region);
    // Reads the protection word of each variant in the order of the table until one is
    // accepted by its own row.
    bool checkProtection();
    // Reads the protection word at `row`'s address and waits for the read to end; not
    // answered when the link refused the read, it did not end, or it was another address's.
    boot::ProtectionRead readProtection(const device::VariantRow& row);
    // Why the protection check failed, from the words it sampled.
    QString protectionProblem() const;
    // The last protection read got no word in time: the link, not the device, may be at fault.
    bool protectionUnanswered() const;
    void show();
    // The status label of the stage that writes `region`.
    StageStatus& stageStatus(device::Region region);
    // Writes `path` into `region`, reads it back and compares when asked, and returns the
    // status the stage ended with. Shows each change of it.
    StageStatus writeStage(device::Region region, const QString& path, bool readBack, bool keepSum);
    // Notes whether another run may cure the failure and tells the host.
    void judgeFailure(bool retryable);
    // Ends a stage that failed: tells why (when `detail` says), notes whether another run
    // may cure it, sets and shows `status`.
    StageStatus failStage(device::Region region, StageStatus status, bool retryable,
                          const QString& detail = QString());

    UpdateOptions m_options;
    boot::BootLink& m_link;
    SequenceHost& m_host;
    InitStatus m_init = InitStatus::Waiting;
    StageStatus m_firm = StageStatus::NotUsed;
    StageStatus m_proj = StageStatus::NotUsed;
    bool m_retryable = false;
    platform::SerialPort::OpenError m_portOpenError = platform::SerialPort::OpenError::None;
    // The protection reads of the check, one per row read so far.
    QList<boot::ProtectionRead> m_reads;
    AdapterFacts m_port;
};

// True when the device's copy begins with every byte of `written`. The copy is held in
// memory by the updater that read it, so updaters sharing a folder never see each other's.
bool sameBytes(const QByteArray& written, const QByteArray& copy);

// `path` itself when it exists, else the one entry of its folder whose name equals its
// name without regard to case, else `path` unchanged.
QString findFileIgnoringCase(const QString& path);

} // namespace updater
