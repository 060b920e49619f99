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
inline constexpr int ReasonNotRegularFile = 723;
inline constexpr int ReasonDeviceRefused = 724;
inline constexpr int ReasonProtectionGarbled = 725;
inline constexpr int ReasonReadBackDiffers = 726;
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
inline constexpr int ReadDeviceConfiguration = 780;
inline constexpr int DeviceConfigurationTitle = 781;
inline constexpr int DeviceConfigurationDesc = 782;
inline constexpr int DeviceHoldsThisConfiguration = 783;
inline constexpr int DifferencesFound = 784;
inline constexpr int SaveAsNewConfiguration = 785;
inline constexpr int CloseButton = 786;
inline constexpr int TheProject = 787;
inline constexpr int TheDevice = 788;
inline constexpr int SettingDiffers = 789;
inline constexpr int CellDiffers = 790;
inline constexpr int RowOnlyIn = 791;
inline constexpr int TranslateTable = 792;
inline constexpr int RoutingTable = 793;
inline constexpr int On = 794;
inline constexpr int Off = 795;
inline constexpr int ReadFailed = 796;
inline constexpr int NoConfigurationInDevice = 797;
inline constexpr int NotInImage = 798;
inline constexpr int NewConfigurationName = 799;
inline constexpr int ConfigurationSaved = 800;
inline constexpr int DeviceImageRefused = 801;
inline constexpr int EmptyValue = 802;

// 820-859: tables to and from spreadsheets (CSV in the table editors).
inline constexpr int CsvExportButton = 820;
inline constexpr int CsvImportButton = 821;
inline constexpr int CsvExportTitle = 822;
inline constexpr int CsvImportTitle = 823;
inline constexpr int CsvFileFilter = 824;
inline constexpr int CsvErrorsTitle = 825;
inline constexpr int CsvNotImported = 826;
inline constexpr int CsvImportedWithErrors = 827;
inline constexpr int CsvCopy = 828;
inline constexpr int CsvClose = 829;
inline constexpr int CsvLine = 830;     // "Line " + number
inline constexpr int CsvColumnAt = 831; // ", column " + number
inline constexpr int CsvTooLarge = 832; // + limit + CsvTooLargeEnd
inline constexpr int CsvTooLargeEnd = 833;
inline constexpr int CsvNotUtf8 = 834;
inline constexpr int CsvNoHeader = 835;
inline constexpr int CsvUnclosedQuote = 836;
inline constexpr int CsvTextAfterQuote = 837;
inline constexpr int CsvUnknownColumn = 838; // + the header text
inline constexpr int CsvColumnTwice = 839;   // + the header text
inline constexpr int CsvMissingColumn = 840; // + the column's name
inline constexpr int CsvTooManyRows = 841;   // + rows + CsvTooManyRowsEnd + table rows
inline constexpr int CsvTooManyRowsEnd = 842;
inline constexpr int CsvFieldCount = 843; // + fields + CsvFieldCountEnd + header fields
inline constexpr int CsvFieldCountEnd = 844;
inline constexpr int CsvEmptyKey = 845;
inline constexpr int CsvCannotRead = 846;   // + the reason
inline constexpr int CsvImportedRows = 847; // + rows: what a passing import says
// Warnings of the configuration check, each after "Row " + number.
inline constexpr int WarnRow = 848;
inline constexpr int WarnInsideRow = 849; // + earlier row + WarnInsideRowEnd
inline constexpr int WarnInsideRowEnd = 850;
inline constexpr int WarnOverlapRow = 851; // + earlier row + WarnOverlapRowEnd
inline constexpr int WarnOverlapRowEnd = 852;
inline constexpr int WarnPastLastAddress = 853;
inline constexpr int WarnBlankKey = 854;
inline constexpr int WarnBroadcastDropped = 855;
inline constexpr int WarnOddCheckText = 856; // + the cell text

// 860-879: files the configurator refuses to read or to write.
inline constexpr int LanguageFileRefused = 860; // the box text starts with it, the reason follows
inline constexpr int SettingsNotSaved = 861;    // likewise, when Lumaro.xml is not written

// 880-899: reserved.

} // namespace MessageId
