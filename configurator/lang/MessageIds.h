#pragma once

// Message numbers by name, for the texts that came after the first table
// (700 and up). Each block belongs to one feature, so that features add their
// texts at their own place; a number keeps its meaning once released, since
// language files refer to it.
namespace MessageId {

// 700-779: first-day texts (updater window, reasons, boxes, About, station).
inline constexpr int UpdaterCaption = 700;
inline constexpr int UpdaterInitCaption = 701;
inline constexpr int UpdaterFirmwareCaption = 702;
inline constexpr int UpdaterProjectCaption = 703;
inline constexpr int StatusWaiting = 704;
inline constexpr int StatusOk = 705;
inline constexpr int StatusDeviceNotFound = 706;
inline constexpr int StatusProtection = 707;
inline constexpr int StatusNotUsed = 708;
inline constexpr int StatusWriting = 709;
inline constexpr int StatusReading = 710;
inline constexpr int StatusError = 711;
inline constexpr int StatusErrorAfterRead = 712;
inline constexpr int StatusFirmwareNotFound = 713;
inline constexpr int StatusProjectNotFound = 714;
inline constexpr int UpdaterClose = 715;
inline constexpr int UpdaterTimeLeft = 716;
inline constexpr int ReasonNoProtectionAnswer = 717;
inline constexpr int ReasonProtectionWord = 718;
inline constexpr int ReasonProtectionWords = 719;
inline constexpr int ReasonFileMissing = 720;
inline constexpr int ReasonFileTooLarge = 721;
inline constexpr int ReasonFileUnreadable = 722;
inline constexpr int ReasonFileCutShort = 723;
inline constexpr int ReasonDeviceRefused = 724;
inline constexpr int ReasonReadBackNotCreated = 725;
inline constexpr int ReasonReadBackDiffers = 726;
inline constexpr int ReasonReadBackNotWritten = 727;
inline constexpr int ReasonReadBackUnanswered = 728;
inline constexpr int ReasonDescriptorRefused = 729;
inline constexpr int UpdaterAlone = 730;
inline constexpr int SerialBack = 740;
inline constexpr int FirmwareMissing = 741;
inline constexpr int FirmwareFolderCaption = 742;
inline constexpr int FirmwareFilesNamed = 743;
inline constexpr int OpenFirmwareFolder = 744;
inline constexpr int CompiledSign = 745;
inline constexpr int CompilingSign = 746;
inline constexpr int ConsolePortQuestion = 747;
inline constexpr int PortDoesNotExist = 748;
inline constexpr int PortCannotBeUsed = 749;
inline constexpr int PortNotCharacterDevice = 750;
inline constexpr int ArgumentWithQuote = 751;
inline constexpr int BoxOk = 752;
inline constexpr int BoxYes = 753;
inline constexpr int BoxNo = 754;
inline constexpr int AboutCaption = 755;
inline constexpr int AboutSoftware = 756;
inline constexpr int AboutSoftwareCode = 757;
inline constexpr int AboutVersion = 758;
inline constexpr int AboutDocumentCode = 759;
inline constexpr int AboutOk = 760;
inline constexpr int MainSubtitle = 761;
inline constexpr int MainTitle = 762;
inline constexpr int AboutWorkspace = 763;
inline constexpr int OperationModeLabel = 764;
inline constexpr int SerialRs232 = 765;
inline constexpr int SerialRs485 = 766;
inline constexpr int ParityNone = 767;
inline constexpr int ParityOdd = 768;
inline constexpr int ParityEven = 769;
inline constexpr int ConsoleMark = 770;
inline constexpr int ProgramNotFound = 771;
inline constexpr int SuppliedSeparately = 772;
inline constexpr int NothingToUpdate = 773;
inline constexpr int DefaultsShownOkReplaces = 774;
inline constexpr int DefaultSettingsUsed = 775;

// 780-819: field service (reading a device's configuration back, comparison).

// 820-859: tables to and from spreadsheets (CSV in the table editors).

// 860-899: reserved.

} // namespace MessageId
