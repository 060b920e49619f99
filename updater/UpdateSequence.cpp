#include "updater/UpdateSequence.h"

#include "updater/MemoryMap.h"
#include "updater/StatusCodes.h"
#include "updater/UpdateFile.h"

#include "configurator/lang/MessageIds.h"
#include "configurator/lang/MessageTable.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace updater {

using boot::BootLink;
using boot::RequestResult;

QString SequenceHost::text(int number) const {
    return MessageTable::defaultText(number);
}

UpdateSequence::UpdateSequence(const UpdateOptions& options, BootLink& link, SequenceHost& host)
    : m_options(options), m_link(link), m_host(host) {
    masterFolder = options.masterFolder;
}

bool UpdateSequence::succeeded() const {
    return m_init == InitStatus::Ok && m_options.anyWrite() &&
           (!m_options.writeFirmware || m_firm == StageStatus::Ok) &&
           (!m_options.writeConfiguration || m_proj == StageStatus::Ok);
}

void UpdateSequence::show() {
    m_host.showStatus(m_init, m_firm, m_proj);
}

void UpdateSequence::openLink() {
    // The adapter's latency timer as the port was found, before the link asks for low latency.
    platform::DevSerialPortLister lister = adapterLister();
    m_port = readAdapterFacts(lister, m_options.portPath);
    m_link.startLink(m_options.portPath);
    m_host.pause(kLinkStartPauseMs);
    // Opening never blocks, so the attempt is over by now; should it not be, it gets a
    // short grace rather than being taken for a missing device.
    for (int waited = 0; m_link.portOpen() == boot::PortState::Opening && waited < kPortOpenGraceMs;
         waited += 100)
        m_host.pause(100);
    if (m_link.portOpen() != boot::PortState::Open)
        return;
    if (!m_port.name.isEmpty())
        m_port.timerAfterMs = lister.latencyTimer(m_port.name);
    m_port.lowLatency = m_link.lowLatency();
    m_port.lowLatencyRefusal = m_link.lowLatencyRefusal();
    m_host.portOpened(m_port);
}

void UpdateSequence::reportTiming(device::Region region) {
    const boot::ExchangeTiming timing = m_link.takeTiming();
    if (timing.exchanges > 0)
        m_host.stageTiming(region, timing);
}

boot::ProtectionRead UpdateSequence::readProtection(const device::VariantRow& row) {
    boot::ProtectionRead none;
    none.address = row.protectionAddress;
    if (m_link.readProtection(row.variant) != boot::Answer::Accepted)
        return none; // refused: another read still runs, so there is no word of this one
    // The link decides what came in time; the read is over within its reply limits.
    for (int waited = 0; !m_link.isIdle() && waited < kProtectionReadLimitMs; waited += 10)
        m_host.pause(10);
    if (!m_link.isIdle())
        return none;
    const boot::ProtectionRead read = m_link.protectionRead();
    // A word counts for the address it was read at, and for nothing else.
    return read.address == row.protectionAddress ? read : none;
}

bool UpdateSequence::checkProtection() {
    // A failed read leaves the word unread, never the zeros of an empty block: those
    // would pass for variant A and put A's firmware into whatever device this is.
    // Each variant's word is read at its own address; a word counts only for the row
    // that keeps it there. A read that got no answer in time ends the check: nothing
    // that begins later counts, and a further read could meet that late answer.
    m_reads.clear();
    protectionOk = false;
    Variant.reset();
    for (const device::VariantRow& row : device::variantRows()) {
        const boot::ProtectionRead read = readProtection(row);
        m_reads.append(read);
        if (!read.answered)
            return false;
        if (row.accepts(read.word)) {
            protectionOk = true;
            Variant = row.variant;
            return true;
        }
    }
    return false;
}

QString UpdateSequence::protectionProblem() const {
    const auto hex = [](std::uint32_t word) {
        return QStringLiteral("0x%1").arg(word, 8, 16, QLatin1Char('0'));
    };
    if (protectionUnanswered()) {
        // A reply came but never with its check right: there was no word to judge.
        if (!m_reads.isEmpty() && m_reads.last().garbledReplies > 0)
            return m_host.text(MessageId::ReasonProtectionGarbled)
                .arg(QStringLiteral("0x") + QString::number(m_reads.last().address, 16).toUpper());
        return m_host.text(MessageId::ReasonNoProtectionAnswer).arg(kProtectionWindowMs);
    }
    // Every read was answered, with words no row accepts.
    QStringList given;
    for (const boot::ProtectionRead& read : m_reads)
        given.append(hex(read.word));
    if (given.size() == 1)
        return m_host.text(MessageId::ReasonProtectionWord).arg(given.first());
    const QString last = given.takeLast();
    return m_host.text(MessageId::ReasonProtectionWords).arg(given.join(QStringLiteral(", ")), last);
}

bool UpdateSequence::protectionUnanswered() const {
    return m_reads.isEmpty() || !m_reads.last().answered;
}

StageStatus& UpdateSequence::stageStatus(device::Region region) {
    return region == device::Region::Firmware ? m_firm : m_proj;
}

void UpdateSequence::judgeFailure(bool retryable) {
    m_retryable = retryable;
    m_host.failureRetryable(retryable);
}

StageStatus UpdateSequence::failStage(device::Region region, StageStatus status, bool retryable,
                                      const QString& detail) {
    if (!detail.isEmpty())
        m_host.reportDetail(detail);
    judgeFailure(retryable);
    stageStatus(region) = status;
    show();
    return status;
}

StageStatus UpdateSequence::writeStage(device::Region region, const QString& path, bool readBack,
                                       bool keepSum) {
    StageStatus& status = stageStatus(region);
    const device::AddressRange& target = device::variantRow(*Variant).range(region);
    // Read once: these bytes are what is written, compared and reported, whatever
    // happens to the file meanwhile.
    const UpdateFile file = loadUpdateFile(path, target.size());
    switch (file.problem) {
    case UpdateFile::Problem::None:
        break;
    case UpdateFile::Problem::Missing:
        return failStage(region, StageStatus::FileNotFound, false,
                         m_host.text(MessageId::ReasonFileMissing).arg(QFileInfo(path).absoluteFilePath()));
    case UpdateFile::Problem::NotRegular:
        return failStage(region, StageStatus::FileNotFound, false,
                         m_host.text(MessageId::ReasonNotRegularFile).arg(path));
    case UpdateFile::Problem::TooLarge:
        // Written on, it would overwrite whatever lies past the region's end.
        return failStage(
            region, StageStatus::Error, false,
            m_host.text(MessageId::ReasonFileTooLarge).arg(path).arg(file.size).arg(target.size()));
    case UpdateFile::Problem::Unreadable:
        return failStage(region, StageStatus::Error, false,
                         m_host.text(MessageId::ReasonFileUnreadable).arg(path, file.error));
    }

    m_host.writingFile(region, path, file.bytes);
    if (m_link.startWrite(region, *Variant, keepSum, file.bytes) != boot::Answer::Accepted)
        return failStage(region, StageStatus::Error, true); // the link was busy
    status = StageStatus::Writing;
    show();
    m_host.waitForOperation(m_link);
    if (m_link.lastResult() != RequestResult::Done)
        return failStage(region, StageStatus::Error, true,
                         m_host.text(MessageId::ReasonDeviceRefused).arg(path));
    m_host.pause(kStagePauseMs);

    if (!readBack) {
        status = StageStatus::Ok;
        return status;
    }
    m_host.resetProgress();
    if (m_link.startRead(region, *Variant, static_cast<std::uint32_t>(file.bytes.size())) !=
        boot::Answer::Accepted) {
        return failStage(region, StageStatus::Error, true);
    }
    status = StageStatus::Reading;
    show();
    m_host.waitForOperation(m_link);
    if (m_link.lastResult() != RequestResult::Done) {
        m_host.reportDetail(m_host.text(MessageId::ReasonReadBackUnanswered).arg(path));
        judgeFailure(true);
        status = StageStatus::Error;
        return status;
    }
    status = sameBytes(file.bytes, m_link.readBack()) ? StageStatus::Ok : StageStatus::ErrorAfterRead;
    if (status == StageStatus::ErrorAfterRead) {
        judgeFailure(true);
        m_host.reportDetail(m_host.text(MessageId::ReasonReadBackDiffers).arg(path));
    }
    return status;
}

void UpdateSequence::runUpdate() {
    m_init = InitStatus::Waiting;
    m_firm = m_options.writeFirmware ? StageStatus::Waiting : StageStatus::NotUsed;
    m_proj = m_options.writeConfiguration ? StageStatus::Waiting : StageStatus::NotUsed;
    show();

    openLink();
    // The port is looked at before anything is asked of the device, so that a port that
    // cannot be opened is reported as such and not as a protected device.
    m_portOpenError = platform::SerialPort::OpenError::None;
    if (m_link.portOpen() != boot::PortState::Open) {
        m_portOpenError = m_link.portOpenError();
        m_host.reportDetail(m_link.portError());
        judgeFailure(true); // a port busy or gone for a moment (a re-plug, a modem manager)
        m_init = InitStatus::DeviceNotFound;
        show();
        return;
    }

    if (!checkProtection()) {
        m_host.reportDetail(protectionProblem());
        // No answer in time may be the link; a word no variant accepts is the device.
        judgeFailure(protectionUnanswered());
        m_init = InitStatus::Protection;
        m_firm = StageStatus::FirmwareProtection;
        m_proj = StageStatus::ProjectProtection;
        show();
        return;
    }

    const device::VariantRow& row = device::variantRow(*Variant);
    bankName = QString::fromLatin1(row.bankFile);
    masterFolder =
        findFileIgnoringCase(m_options.masterFolder + QLatin1Char('/') + QLatin1String(row.firmwareFile));
    m_link.setVariant(*Variant);

    m_init = InitStatus::Ok;
    show();
    m_host.pause(kStagePauseMs);

    if (m_options.writeFirmware) {
        m_link.takeTiming(); // the protection reads belong to no stage
        const StageStatus firmware =
            writeStage(device::Region::Firmware, masterFolder, m_options.readFirmware, true);
        if (firmware == StageStatus::Ok && row.descriptorAddress) {
            // Waited for, so that a descriptor the device never took is reported and the
            // project's request does not meet a busy link.
            if (m_link.startWriteDescriptor(*Variant) != boot::Answer::Accepted) {
                judgeFailure(true);
                m_firm = StageStatus::Error;
            } else {
                m_host.waitForOperation(m_link);
                if (m_link.lastResult() != RequestResult::Done) {
                    m_host.reportDetail(m_host.text(MessageId::ReasonDescriptorRefused));
                    judgeFailure(true);
                    m_firm = StageStatus::Error;
                }
            }
        }
        reportTiming(device::Region::Firmware);
        show();
    }

    m_host.pause(kStagePauseMs);
    if (m_firm != StageStatus::NotUsed && m_firm != StageStatus::Ok)
        return;

    if (m_options.writeConfiguration) {
        m_host.resetProgress();
        const QString bankPath = findFileIgnoringCase(m_options.binFolder + bankName);
        m_link.takeTiming();
        writeStage(device::Region::Project, bankPath, m_options.readConfiguration, false);
        reportTiming(device::Region::Project);
        show();
    }
}

RunOutcome UpdateSequence::outcome() const {
    using OpenError = platform::SerialPort::OpenError;
    switch (m_init) {
    case InitStatus::Waiting:
        return RunOutcome::NotEnded;
    case InitStatus::DeviceNotFound:
        switch (m_portOpenError) {
        case OpenError::PermissionDenied:
            return RunOutcome::NoPermission;
        case OpenError::Busy:
            return RunOutcome::PortBusy;
        case OpenError::NotFound:
            return RunOutcome::PortNotFound;
        default:
            return RunOutcome::PortUnusable;
        }
    case InitStatus::Protection:
        return protectionUnanswered() ? RunOutcome::NoAnswer : RunOutcome::Protection;
    case InitStatus::Ok:
        break;
    }
    if (succeeded())
        return RunOutcome::Done;
    if (m_options.writeFirmware && m_firm != StageStatus::Ok)
        return RunOutcome::FirmwareFailed;
    if (m_options.writeConfiguration && m_proj != StageStatus::Ok)
        return RunOutcome::ConfigurationFailed;
    return RunOutcome::NotEnded;
}

bool sameBytes(const QByteArray& written, const QByteArray& copy) {
    // The device is read in whole blocks: the copy's bytes past the file's are not looked at.
    return copy.size() >= written.size() && copy.startsWith(written);
}

QString findFileIgnoringCase(const QString& path) {
    const QFileInfo info(path);
    if (info.exists())
        return path;
    const QDir folder = info.dir();
    QStringList entries = folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& entry : entries) {
        if (entry.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return folder.filePath(entry);
    }
    return path;
}

} // namespace updater
