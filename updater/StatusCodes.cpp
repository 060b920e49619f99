/*
 * Maps a status to what a label shows: statusLook() gives an English text with its colour,
 * statusMessage() the message number of the same text. The two pairs of switches must be kept in
 * step, since a status that is blank in one has to give -1 in the other. The functions hold no
 * state and depend on their arguments alone.
 */
#include "updater/StatusCodes.h"

#include "configurator/lang/MessageIds.h"

namespace updater {

StatusLook statusLook(InitStatus status) {
    switch (status) {
    case InitStatus::Waiting:
        return {QStringLiteral("Waiting..."), kBlack};
    case InitStatus::Ok:
        return {QStringLiteral("OK"), kLimeGreen};
    case InitStatus::DeviceNotFound:
        return {QStringLiteral("Device Not Found"), kRed};
    case InitStatus::Protection:
        return {QStringLiteral("PROTECTION"), kRed};
    }
    // Reached only by a value outside the enumerators. The switch has no default label, so a
    // compiler that checks switches can name a status added without a case here. The empty look is
    // no text in kBlack, the default of StatusLook.
    return {};
}

StatusLook statusLook(Stage stage, StageStatus status) {
    const bool firmware = stage == Stage::Firmware;
    switch (status) {
    case StageStatus::NotUsed:
        return {QStringLiteral("Not Used"), kGrey};
    case StageStatus::Waiting:
        return {QStringLiteral("Waiting..."), kBlack};
    case StageStatus::Ok:
        return {QStringLiteral("OK"), kLimeGreen};
    case StageStatus::Writing:
        return {QStringLiteral("Write in Progress..."), kGreen};
    case StageStatus::Reading:
        return {QStringLiteral("Read in Progress..."), kBlue};
    case StageStatus::Error:
        return {QStringLiteral("Error"), kRed};
    case StageStatus::ErrorAfterRead:
        return {QStringLiteral("Error After Read"), kRed};
    case StageStatus::FileNotFound:
        return {firmware ? QStringLiteral("File Firmware not found")
                         : QStringLiteral("File Project not found"),
                kRed};
    // With Stage::Project this gives the empty look, so a firmware protection status does not put
    // PROTECTION on the project label; the next case mirrors it.
    case StageStatus::FirmwareProtection:
        return firmware ? StatusLook{QStringLiteral("PROTECTION"), kRed} : StatusLook{};
    case StageStatus::ProjectProtection:
        return firmware ? StatusLook{} : StatusLook{QStringLiteral("PROTECTION"), kRed};
    }
    return {};
}

int statusMessage(InitStatus status) {
    switch (status) {
    case InitStatus::Waiting:
        return MessageId::StatusWaiting;
    case InitStatus::Ok:
        return MessageId::StatusOk;
    case InitStatus::DeviceNotFound:
        return MessageId::StatusDeviceNotFound;
    case InitStatus::Protection:
        return MessageId::StatusProtection;
    }
    return -1;
}

int statusMessage(Stage stage, StageStatus status) {
    const bool firmware = stage == Stage::Firmware;
    switch (status) {
    case StageStatus::NotUsed:
        return MessageId::StatusNotUsed;
    case StageStatus::Waiting:
        return MessageId::StatusWaiting;
    case StageStatus::Ok:
        return MessageId::StatusOk;
    case StageStatus::Writing:
        return MessageId::StatusWriting;
    case StageStatus::Reading:
        return MessageId::StatusReading;
    case StageStatus::Error:
        return MessageId::StatusError;
    case StageStatus::ErrorAfterRead:
        return MessageId::StatusErrorAfterRead;
    case StageStatus::FileNotFound:
        return firmware ? MessageId::StatusFirmwareNotFound : MessageId::StatusProjectNotFound;
    case StageStatus::FirmwareProtection:
        // Stage::Project gives -1 here, matching the empty look that statusLook() returns for the
        // same pair.
        return firmware ? MessageId::StatusProtection : -1;
    case StageStatus::ProjectProtection:
        return firmware ? -1 : MessageId::StatusProtection;
    }
    return -1;
}

} // namespace updater
