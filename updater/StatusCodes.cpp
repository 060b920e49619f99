#include "updater/StatusCodes.h"

namespace updater {

namespace {

StatusLook initLook(int code) {
    switch (code) {
    case kInitWaiting:
        return {QStringLiteral("Waiting..."), kBlack};
    case kInitOk:
        return {QStringLiteral("OK"), kLimeGreen};
    case kInitDeviceNotFound:
        return {QStringLiteral("Device Not Found"), kRed};
    case kInitProtection:
        return {QStringLiteral("PROTECTION"), kRed};
    default:
        return {};
    }
}

StatusLook stageLook(int code, bool firmware) {
    switch (code) {
    case kStageNotUsed:
        return {QStringLiteral("Not Used"), kGrey};
    case kStageWaiting:
        return {QStringLiteral("Waiting..."), kBlack};
    case kStageOk:
        return {QStringLiteral("OK"), kLimeGreen};
    case kStageWriting:
        return {QStringLiteral("Write in Progress..."), kGreen};
    case kStageReading:
        return {QStringLiteral("Read in Progress..."), kBlue};
    case kStageError:
        return {QStringLiteral("Error"), kRed};
    case kStageErrorAfterRead:
        return {QStringLiteral("Error After Read"), kRed};
    case kStageFileNotFound:
        return {firmware ? QStringLiteral("File Firmware not found")
                         : QStringLiteral("File Project not found"),
                kRed};
    case kFirmwareProtection:
        return firmware ? StatusLook{QStringLiteral("PROTECTION"), kRed} : StatusLook{};
    case kProjectProtection:
        return firmware ? StatusLook{} : StatusLook{QStringLiteral("PROTECTION"), kRed};
    default:
        return {};
    }
}

} // namespace

StatusLook statusLook(StatusLabel label, int code) {
    switch (label) {
    case StatusLabel::Init:
        return initLook(code);
    case StatusLabel::Firmware:
        return stageLook(code, true);
    case StatusLabel::Project:
        return stageLook(code, false);
    }
    return {};
}

} // namespace updater
