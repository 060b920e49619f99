#pragma once

// Message numbers by name. Each block belongs to one dialog or feature, so that
// features add their texts at their own place; a number keeps its meaning once
// released, since language files refer to it.
namespace MessageId {

// 0-699: the first table. Only the numbers the program shows have a name; the
// others keep their place for the language files that carry them.

// Main window.
inline constexpr int MainBegin = 0;
inline constexpr int MainStep1 = 1;
inline constexpr int MainStep2 = 2;
inline constexpr int MainStep3 = 3;
inline constexpr int MainStep4 = 4;
inline constexpr int MainNoConfiguration = 9;
inline constexpr int MainNoConfigurationHint = 10;
inline constexpr int MainOpenedConfiguration = 11; // + the configuration's name
inline constexpr int MainInformation = 12;
inline constexpr int MainOptions = 13;
inline constexpr int MainClose = 14;
inline constexpr int MainNewConfiguration = 15;
inline constexpr int MainOpenConfiguration = 16;
inline constexpr int MainUpdateViaUdp = 17;
inline constexpr int MainProjectNotValid = 18;
inline constexpr int MainNewVersionAvailable = 19;
inline constexpr int MainSetCommunication = 20;
inline constexpr int MainUpdateViaSerial = 21;
inline constexpr int MainTranslateTable = 22;

// New configuration.
inline constexpr int NewCaption = 25;
inline constexpr int NewDescription = 26;
inline constexpr int NewNameLabel = 27;
inline constexpr int NewOk = 28;
inline constexpr int NewCancel = 29;
inline constexpr int NewNameNotValid = 30;
inline constexpr int NewFolderExists = 31;
inline constexpr int NewNameEmpty = 32;

// Open configuration.
inline constexpr int OpenCaption = 33;
inline constexpr int OpenDescription = 34;
inline constexpr int OpenListLabel = 35;
inline constexpr int OpenOk = 36;
inline constexpr int OpenCancel = 37;

// Software options.
inline constexpr int OptionsCaption = 38;
inline constexpr int OptionsDescription = 39;
inline constexpr int OptionsLanguageTab = 40;
inline constexpr int OptionsConnectionTab = 41;
inline constexpr int OptionsSelectedLanguage = 42; // + the language
inline constexpr int OptionsPage = 43;             // + page + OptionsPageOf + pages
inline constexpr int OptionsPageOf = 44;
inline constexpr int OptionsPrevious = 45;
inline constexpr int OptionsNext = 46;
inline constexpr int OptionsEnableInternet = 47;
inline constexpr int OptionsCheckAtStart = 48;
inline constexpr int OptionsCheckUpdate = 49;
inline constexpr int OptionsOk = 50;
inline constexpr int OptionsCancel = 51;
inline constexpr int OptionsNewVersionAvailable = 52;
inline constexpr int OptionsNoUpdate = 53;
inline constexpr int OptionsChangeLanguage = 54; // + from + OptionsChangeLanguageTo + to + ..End
inline constexpr int OptionsChangeLanguageTo = 55;
inline constexpr int OptionsChangeLanguageEnd = 56;

// Update via Ethernet.
inline constexpr int EthernetCaption = 57;     // also its description
inline constexpr int EthernetIpAddressOf = 58; // + the device's name
inline constexpr int EthernetCheckConnection = 59;
inline constexpr int EthernetPing = 60;
inline constexpr int EthernetCancel = 61;
inline constexpr int EthernetNext = 62;
inline constexpr int EthernetOptions = 63;
inline constexpr int EthernetFirmware = 64;
inline constexpr int EthernetReadFirmware = 65;
inline constexpr int EthernetConfiguration = 66;
inline constexpr int EthernetReadConfiguration = 67;
inline constexpr int EthernetUpdate = 68;
inline constexpr int EthernetDeviceFound = 69;
inline constexpr int EthernetDeviceNotFound = 70;
inline constexpr int EthernetCheckIpAddress = 71;
inline constexpr int EthernetNotInNetwork = 72;

// Update via serial.
inline constexpr int SerialCaption = 73;
inline constexpr int SerialDescription = 74;
inline constexpr int SerialSteps = 75;
inline constexpr int SerialStepTurnOff = 76;
inline constexpr int SerialStepBootMode = 77;
inline constexpr int SerialStepSelectPort = 78;
inline constexpr int SerialStepTurnOn = 79;
inline constexpr int SerialRefreshPorts = 80;
inline constexpr int SerialOptions = 81;
inline constexpr int SerialFirmware = 82;
inline constexpr int SerialReadFirmware = 83;
inline constexpr int SerialConfiguration = 84;
inline constexpr int SerialReadConfiguration = 85;
inline constexpr int SerialCancel = 86;
inline constexpr int SerialNext = 87;
inline constexpr int SerialUpdate = 88;
inline constexpr int SerialSelectPort = 224;

// Communication settings.
inline constexpr int CommCaption = 89;
inline constexpr int CommDescription = 90;
inline constexpr int CommOperationModePanel = 94;
inline constexpr int CommModeNormal = 95; // the three modes in list order
inline constexpr int CommModeFixedIp = 96;
inline constexpr int CommModeRouting = 97;
inline constexpr int CommTcpMasterPanel = 115;
inline constexpr int CommIpAddress = 116;
inline constexpr int CommSubnetMask = 117;
inline constexpr int CommGateway = 118;
inline constexpr int CommPort = 119;
inline constexpr int CommTimeOut = 120;
inline constexpr int CommDontDisconnect = 121;
inline constexpr int CommFixedIp = 122;
inline constexpr int CommSlavePanel = 123;
inline constexpr int CommSerial = 124;
inline constexpr int CommBaudRate = 125;
inline constexpr int CommParity = 126;
inline constexpr int CommDeviceId = 127;
inline constexpr int CommOk = 225;
inline constexpr int CommCancel = 226;
inline constexpr int CommEnableBroadcast = 260;
inline constexpr int CommStopBits = 264;
inline constexpr int CommNoException = 266;
inline constexpr int CommExitWithoutSaving = 316;
// The checks of its values: each octet's message follows the one before.
inline constexpr int CommErrorIp1 = 143;      // .. 146
inline constexpr int CommErrorSubnet1 = 147;  // .. 150
inline constexpr int CommErrorGateway1 = 151; // .. 154
inline constexpr int CommErrorPort = 155;
inline constexpr int CommErrorTimeOut = 156;
inline constexpr int CommErrorFixedIp1 = 157; // .. 160
inline constexpr int CommErrorDeviceId = 161;
inline constexpr int CommErrorStopBits = 265;

// Translate table.
inline constexpr int TranslateCaption = 185;
inline constexpr int TranslateDescription = 186;
inline constexpr int TranslateOk = 187;
inline constexpr int TranslateCancel = 188;
inline constexpr int TranslateDeleteRow = 189;
inline constexpr int TranslateInsertRow = 190;
inline constexpr int TranslateNumbering = 191;
inline constexpr int TranslateDataType = 192;
inline constexpr int TranslateAddress = 193;
inline constexpr int TranslateIpAddressTcp = 194;
inline constexpr int TranslateAddressTcp = 195;
inline constexpr int TranslatePoints = 196;
inline constexpr int TranslateMnemonic = 197;
inline constexpr int TranslateErrorInRow = 198; // + row + one of the errors below
inline constexpr int TranslateErrorDataType = 199;
inline constexpr int TranslateErrorAddress = 200;
inline constexpr int TranslateErrorIpAddressTcp = 201;
inline constexpr int TranslateErrorAddressTcp = 202;
inline constexpr int TranslateErrorRegisterPoints = 203;
inline constexpr int TranslateErrorBitPoints = 204;
inline constexpr int TranslateDeleteQuestion = 205; // + row

// Routing slave address table.
inline constexpr int RoutingCaption = 206;
inline constexpr int RoutingDescription = 207;
inline constexpr int RoutingOk = 208;
inline constexpr int RoutingCancel = 209;
inline constexpr int RoutingDeleteRow = 210;
inline constexpr int RoutingInsertRow = 211;
inline constexpr int RoutingNumbering = 212;
inline constexpr int RoutingSlaveId = 213;
inline constexpr int RoutingIpAddressTcp = 214;
inline constexpr int RoutingSlaveIdTcp = 215;
inline constexpr int RoutingMnemonic = 216;
inline constexpr int RoutingReservedSocket = 253;
inline constexpr int RoutingSocketErrors = 254;
inline constexpr int RoutingUdp = 262;
inline constexpr int RoutingBroadcast = 263;
inline constexpr int RoutingErrorInRow = 217; // + row + one of the errors below
inline constexpr int RoutingErrorSlaveId = 218;
inline constexpr int RoutingErrorSlaveIdUsed = 219; // + id + RoutingAlreadyUsedInRow + row
inline constexpr int RoutingAlreadyUsedInRow = 220;
inline constexpr int RoutingErrorIpAddressTcp = 221;
inline constexpr int RoutingErrorSlaveIdTcp = 222;
inline constexpr int RoutingErrorSocketErrors = 255;
inline constexpr int RoutingTooManyReserved = 256; // + most + RoutingTooManyReservedEnd
inline constexpr int RoutingTooManyReservedEnd = 257;
inline constexpr int RoutingErrorReservedSlaveZero = 258;
inline constexpr int RoutingErrorSlaveIdZeroAllowed = 259;
inline constexpr int RoutingDeleteQuestion = 223; // + row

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
// The updater window once its sequence has ended: a stage that never ran, and the
// headline that says what became of the update.
inline constexpr int UpdaterNotStarted = 731;
inline constexpr int HeadlineDone = 732;
inline constexpr int HeadlineNoPermission = 733; // %1: the port
inline constexpr int HeadlinePortBusy = 734;     // %1: the port
inline constexpr int HeadlinePortNotFound = 735; // %1: the port
inline constexpr int HeadlinePortUnusable = 736; // %1: the port
inline constexpr int HeadlineNoAnswer = 737;     // %1: the port
inline constexpr int HeadlineProtection = 738;
inline constexpr int HeadlineFirmwareFailed = 739;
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
inline constexpr int HeadlineConfigurationFailed = 776;
// What to do instead: a step without a configuration, a name that is no folder name,
// a device that did not answer the connection check.
inline constexpr int CreateOrOpenFirst = 777;     // %1, %2: the two buttons of Step 1
inline constexpr int ConfigurationNameRule = 778; // after message 30
inline constexpr int EthernetCheckTried = 779;    // %1 address, %2 seconds, %3 replies, %4 echoes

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
inline constexpr int OpenSavedConfiguration = 803; // %1: the new configuration's name
// What an image does not hold (the decoder's notes).
inline constexpr int NoteMnemonicEmpty = 804;
inline constexpr int NoteStopBits = 805;
inline constexpr int NoteBroadcast = 806; // %1: on or off
inline constexpr int NoteNoException = 807;
inline constexpr int NoteTimeOutLowBits = 808;
inline constexpr int NoteRoutingColumnsA = 809;
inline constexpr int NoteGatewayOff = 810;
inline constexpr int NoteErrorsSockEmpty = 811;
inline constexpr int NoteSlaveZeroRowsLast = 812;
inline constexpr int NoteSlaveZeroRowsDropped = 813;
inline constexpr int NoteSlaveZeroRowsCounted = 814; // %1: how many rows
// The connection check and the port list, told in the user's words.
inline constexpr int EthernetNotChecked = 815; // %1 address, %2 the Ping button
inline constexpr int OnBoardSerialPort = 816;
inline constexpr int EthernetPingNotAllowed = 817;
inline constexpr int EthernetAllowPing = 818;
inline constexpr int BluetoothSerialPort = 819;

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
inline constexpr int CsvReadAsWindows1252 = 857;
inline constexpr int CsvNotText = 858;

// 860-879: files the configurator refuses to read or to write.
inline constexpr int LanguageFileRefused = 860; // the box text starts with it, the reason follows
inline constexpr int SettingsNotSaved = 861;    // likewise, when Lumaro.xml is not written

// 880-889: reserved.

// 890-899: the table editors' grid.
inline constexpr int DataTypeCoilStatus = 890; // the four data types as the grid shows them
inline constexpr int DataTypeInputStatus = 891;
inline constexpr int DataTypeHoldingRegister = 892;
inline constexpr int DataTypeInputRegister = 893;
inline constexpr int UnsavedSave = 894; // the button that saves before leaving an editor

// 900-959: trying a configuration on the desk: the table editors' "Where does a request go?"
// box and the "Test on the Desk" window.
inline constexpr int RouteBoxTitle = 900;
inline constexpr int RouteBoxSlave = 901;
inline constexpr int RouteBoxFunction = 902;
inline constexpr int RouteBoxAddress = 903;
inline constexpr int RouteBoxCount = 904;
inline constexpr int RouteBoxNotCompiled = 905; // + the reason
inline constexpr int DeskButton = 906;
inline constexpr int DeskCaption = 907;
inline constexpr int DeskPort = 908;
inline constexpr int DeskVirtualPort = 909;
inline constexpr int DeskLinkCaption = 910;
inline constexpr int DeskRedirects = 911;
inline constexpr int DeskRedirectIp = 912;
inline constexpr int DeskRedirectTarget = 913;
inline constexpr int DeskAddRedirect = 914;
inline constexpr int DeskRemoveRedirect = 915;
inline constexpr int DeskStart = 916;
inline constexpr int DeskStop = 917;
inline constexpr int DeskTime = 918;
inline constexpr int DeskRow = 919;
inline constexpr int DeskTarget = 920;
inline constexpr int DeskResult = 921;
inline constexpr int DeskMs = 922;
inline constexpr int DeskRequests = 923; // each counter + its number
inline constexpr int DeskAnswered = 924;
inline constexpr int DeskExceptions = 925;
inline constexpr int DeskNoAnswer = 926;
inline constexpr int DeskRunning = 927;
inline constexpr int DeskStopped = 928;
inline constexpr int DeskStartFailed = 929; // + what the emulator said
inline constexpr int DeskNoConfiguration = 930;
inline constexpr int DeskBadRedirect = 931; // + the row number
inline constexpr int DeskClose = 932;
inline constexpr int DeskEnded = 933; // + the status and what the emulator said

// 960-999: reserved.

} // namespace MessageId
