#pragma once

// Texts and colours of the three status labels, by code.

#include <QString>

namespace updater {

// INIT codes
constexpr int kInitWaiting = 0;
constexpr int kInitOk = 1;
constexpr int kInitDeviceNotFound = 2;
constexpr int kInitProtection = 3;

// FIRMWARE and PROJECT codes (PROTECTION is 8 for FIRMWARE, 9 for PROJECT)
constexpr int kStageNotUsed = 0;
constexpr int kStageWaiting = 1;
constexpr int kStageOk = 2;
constexpr int kStageWriting = 3;
constexpr int kStageReading = 4;
constexpr int kStageError = 5;
constexpr int kStageErrorAfterRead = 6;
constexpr int kStageFileNotFound = 7;
constexpr int kFirmwareProtection = 8;
constexpr int kProjectProtection = 9;

// Colours as 0xRRGGBB.
constexpr unsigned kBlack = 0x000000;
constexpr unsigned kLimeGreen = 0x32CD32;
constexpr unsigned kGreen = 0x008000;
constexpr unsigned kBlue = 0x0000FF;
constexpr unsigned kRed = 0xFF0000;
constexpr unsigned kGrey = 0x808080;

struct StatusLook {
    QString text;
    unsigned colour = kBlack;
};

enum class StatusLabel { Init, Firmware, Project };

StatusLook statusLook(StatusLabel label, int code);

} // namespace updater
