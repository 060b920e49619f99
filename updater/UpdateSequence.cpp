#include "updater/UpdateSequence.h"

#include "updater/MemoryMap.h"
#include "updater/StatusCodes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace updater {

using boot::BootLink;
using boot::RequestResult;

UpdateSequence::UpdateSequence(const UpdateOptions& options, BootLink& link, SequenceHost& host)
    : m_options(options), m_link(link), m_host(host) {
    Master_Folder = options.Master_Folder;
}

bool UpdateSequence::succeeded() const {
    return m_init == InitStatus::Ok && m_options.anyWrite() &&
           (!m_options.Write_Firm || m_firm == StageStatus::Ok) &&
           (!m_options.Write_Proj || m_proj == StageStatus::Ok);
}

void UpdateSequence::show() {
    m_host.showStatus(m_init, m_firm, m_proj);
}

void UpdateSequence::Init_Link() {
    m_link.Start_Link(m_options.Port_Param);
    m_host.pause(kLinkStartPauseMs);
    // Opening never blocks, so the attempt is over by now; should it not be, it gets a
    // short grace rather than being taken for a missing device.
    for (int waited = 0; m_link.portOpen() == boot::PortState::Opening && waited < kPortOpenGraceMs;
         waited += 100)
        m_host.pause(100);
}

bool UpdateSequence::Check_Protection() {
    // The word is sampled after a fixed 100 ms on purpose: a read that failed decodes to
    // 0, which variant A accepts, so waiting for the read to end would take a dead device
    // for variant A.
    m_link.Read_Protection(boot::VariantA);
    m_host.pause(kProtectionSampleMs);
    m_wordA = m_link.protectionWord();
    m_wordK = boot::kProtectionUnread;
    if (boot::acceptedForA(m_wordA)) {
        Protection_OK = true;
        Variant = boot::VariantA;
        return true;
    }
    m_link.Read_Protection(boot::VariantK); // refused while the first read still runs
    m_host.pause(kProtectionSampleMs);
    m_wordK = m_link.protectionWord();
    Protection_OK = boot::acceptedForK(m_wordK);
    if (Protection_OK)
        Variant = boot::VariantK;
    return Protection_OK;
}

QString UpdateSequence::protectionProblem() const {
    // A word still unread is no word the device gave: it did not answer in time (the
    // second read is refused while the first still runs, so the first one tells).
    if (m_wordA == boot::kProtectionUnread)
        return QStringLiteral("The device did not answer the protection read within %1 ms.")
            .arg(kProtectionSampleMs);
    const auto hex = [](std::uint32_t word) {
        return QStringLiteral("0x%1").arg(word, 8, 16, QLatin1Char('0'));
    };
    if (m_wordK == boot::kProtectionUnread)
        return QStringLiteral("The device's protection word %1 is not accepted.").arg(hex(m_wordA));
    return QStringLiteral("The device's protection words %1 and %2 are not accepted.")
        .arg(hex(m_wordA), hex(m_wordK));
}

StageStatus& UpdateSequence::stageStatus(int kind) {
    return kind == boot::FirmwareRegion ? m_firm : m_proj;
}

void UpdateSequence::judgeFailure(bool retryable) {
    m_retryable = retryable;
    m_host.failureRetryable(retryable);
}

StageStatus UpdateSequence::failStage(int kind, StageStatus status, bool retryable, const QString& detail) {
    if (!detail.isEmpty())
        m_host.reportDetail(detail);
    judgeFailure(retryable);
    stageStatus(kind) = status;
    show();
    return status;
}

StageStatus UpdateSequence::writeStage(int kind, const QString& path, bool readBack,
                                       const QString& readBackPath, bool keepSum) {
    StageStatus& status = stageStatus(kind);
    const QFileInfo info(path);
    if (!info.isFile()) {
        return failStage(kind, StageStatus::FileNotFound, false,
                         QStringLiteral("%1 does not exist.").arg(path));
    }
    const boot::Region& target = boot::region(kind, Variant);
    if (static_cast<std::uint64_t>(info.size()) > target.size()) {
        // Written on, it would overwrite whatever lies past the region's end.
        return failStage(kind, StageStatus::Error, false,
                         QStringLiteral("%1 holds %2 bytes; its memory region holds only %3.")
                             .arg(path)
                             .arg(info.size())
                             .arg(target.size()));
    }

    m_host.writingFile(kind, path, static_cast<std::uint64_t>(info.size()));
    std::uint64_t size = 0;
    const boot::Answer accepted = m_link.Start_Write(kind, Variant, keepSum, path, &size);
    if (accepted != boot::Answer::Accepted)
        return failStage(kind, StageStatus::Error, accepted != boot::Answer::FileProblem,
                         accepted == boot::Answer::FileProblem
                             ? QStringLiteral("%1 cannot be read.").arg(path)
                             : QString());
    status = StageStatus::Writing;
    show();
    m_host.waitForOperation(m_link);
    if (m_link.lastResult() != RequestResult::Done) {
        return failStage(kind, StageStatus::Error, m_link.lastResult() != RequestResult::FileFailed,
                         m_link.lastResult() == RequestResult::FileFailed
                             ? QStringLiteral("%1 could not be read to the end.").arg(path)
                             : QStringLiteral("The device did not accept %1.").arg(path));
    }
    m_host.pause(kStagePauseMs);

    if (!readBack) {
        status = StageStatus::Ok;
        return status;
    }
    m_host.resetProgress();
    const boot::Answer reading =
        m_link.Start_Read(kind, Variant, static_cast<std::uint32_t>(size), readBackPath);
    if (reading == boot::Answer::FileProblem) {
        // Nowhere to keep the device's content: that is a difference, not a success.
        return failStage(kind, StageStatus::ErrorAfterRead, false,
                         QStringLiteral("The read-back file %1 cannot be created.").arg(readBackPath));
    }
    if (reading != boot::Answer::Accepted) {
        return failStage(kind, StageStatus::Error, true);
    }
    status = StageStatus::Reading;
    show();
    m_host.waitForOperation(m_link);
    switch (m_link.lastResult()) {
    case RequestResult::Done:
        status = Compare_Files(path, readBackPath) ? StageStatus::Ok : StageStatus::ErrorAfterRead;
        if (status == StageStatus::ErrorAfterRead) {
            judgeFailure(true);
            m_host.reportDetail(QStringLiteral("The device's content differs from %1.").arg(path));
        }
        break;
    case RequestResult::FileFailed:
        QFile::remove(readBackPath);
        m_host.reportDetail(QStringLiteral("The read-back file %1 could not be written.").arg(readBackPath));
        judgeFailure(false);
        status = StageStatus::ErrorAfterRead;
        break;
    case RequestResult::DeviceFailed:
        QFile::remove(readBackPath);
        m_host.reportDetail(QStringLiteral("The device did not answer the read-back of %1.").arg(path));
        judgeFailure(true);
        status = StageStatus::Error;
        break;
    }
    return status;
}

void UpdateSequence::Run_Auto_Update() {
    m_init = InitStatus::Waiting;
    m_firm = m_options.Write_Firm ? StageStatus::Waiting : StageStatus::NotUsed;
    m_proj = m_options.Write_Proj ? StageStatus::Waiting : StageStatus::NotUsed;
    show();

    Init_Link();
    // The port is looked at before anything is asked of the device, so that a port that
    // cannot be opened is reported as such and not as a protected device.
    if (m_link.portOpen() != boot::PortState::Open) {
        m_host.reportDetail(m_link.portError());
        judgeFailure(true); // a port busy or gone for a moment (a re-plug, a modem manager)
        m_init = InitStatus::DeviceNotFound;
        show();
        return;
    }

    if (!Check_Protection()) {
        m_host.reportDetail(protectionProblem());
        // No answer in time may be the link; a word no variant accepts is the device.
        judgeFailure(m_wordA == boot::kProtectionUnread);
        m_init = InitStatus::Protection;
        m_firm = StageStatus::FirmwareProtection;
        m_proj = StageStatus::ProjectProtection;
        show();
        return;
    }

    const boot::VariantMap& map = boot::variantMap(Variant);
    Bank_Name = QString::fromLatin1(map.bankFile);
    Master_Folder =
        findFileIgnoringCase(m_options.Master_Folder + QLatin1Char('/') + QLatin1String(map.firmwareFile));
    m_link.setVariant(Variant);

    m_init = InitStatus::Ok;
    show();
    m_host.pause(kStagePauseMs);

    if (m_options.Write_Firm) {
        // The read-back file goes to the MASTER folder as given, not beside a firmware
        // file that was found under another spelling.
        const QString readBackPath =
            firmwareReadBackName(m_options.Master_Folder, readBackStamp(QDateTime::currentDateTime()));
        const StageStatus firmware =
            writeStage(boot::FirmwareRegion, Master_Folder, m_options.Read_Firm, readBackPath, true);
        if (firmware == StageStatus::Ok && Variant == boot::VariantK) {
            // Waited for, so that a descriptor the device never took is reported and the
            // project's request does not meet a busy link.
            if (m_link.Start_Write_Descriptor() != boot::Answer::Accepted) {
                judgeFailure(true);
                m_firm = StageStatus::Error;
            } else {
                m_host.waitForOperation(m_link);
                if (m_link.lastResult() != RequestResult::Done) {
                    m_host.reportDetail(QStringLiteral("The device did not accept the firmware descriptor."));
                    judgeFailure(true);
                    m_firm = StageStatus::Error;
                }
            }
        }
        show();
    }

    m_host.pause(kStagePauseMs);
    if (m_firm != StageStatus::NotUsed && m_firm != StageStatus::Ok)
        return;

    if (m_options.Write_Proj) {
        m_host.resetProgress();
        const QString bankPath = findFileIgnoringCase(m_options.Bin_Folder + Bank_Name);
        const QString readBackPath =
            bankReadBackName(m_options.Bin_Folder, readBackStamp(QDateTime::currentDateTime()));
        writeStage(boot::ProjectRegion, bankPath, m_options.Read_Proj, readBackPath, false);
        show();
    }
}

QString readBackStamp(const QDateTime& when) {
    const QDate d = when.date();
    const QTime t = when.time();
    QString stamp;
    for (const int part : {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec()})
        stamp += QString::number(part);
    return stamp;
}

QString firmwareReadBackName(const QString& masterFolder, const QString& stamp) {
    return masterFolder + QStringLiteral("/USB") + stamp + QStringLiteral(".b79");
}

QString bankReadBackName(const QString& binFolder, const QString& stamp) {
    return binFolder + QStringLiteral("ParGen_") + stamp + QStringLiteral(".b79");
}

bool Compare_Files(const QString& written, const QString& copy) {
    constexpr qint64 kPass = 200;
    bool equal = true;
    {
        QFile original(written);
        QFile readBack(copy);
        if (!original.open(QIODevice::ReadOnly) || !readBack.open(QIODevice::ReadOnly)) {
            equal = false;
        } else {
            qint64 remaining = original.size();
            while (equal && remaining > 0) {
                const QByteArray mine = original.read(kPass);
                const QByteArray theirs = readBack.read(kPass);
                if (mine.isEmpty() || theirs.size() < mine.size() || !theirs.startsWith(mine))
                    equal = false;
                remaining -= kPass;
            }
        }
    }
    QFile::remove(copy);
    return equal;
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
