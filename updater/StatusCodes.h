#pragma once

// Texts and colours of the three status labels, by status.

#include <QString>

namespace updater {

// What the INIT label says.
enum class InitStatus { Waiting, Ok, DeviceNotFound, Protection };

// What the FIRMWARE and PROJECT labels say. Each label shows only its own protection
// status; the other one leaves it blank.
enum class StageStatus {
    NotUsed,
    Waiting,
    Ok,
    Writing,
    Reading,
    Error,
    ErrorAfterRead,
    FileNotFound,
    FirmwareProtection,
    ProjectProtection,
};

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

enum class Stage { Firmware, Project };

StatusLook statusLook(InitStatus status);
StatusLook statusLook(Stage stage, StageStatus status);

// The message number of a label's text, for the window's language; -1 for a blank label.
// The console keeps the English texts above: scripts read them.
int statusMessage(InitStatus status);
int statusMessage(Stage stage, StageStatus status);

} // namespace updater
