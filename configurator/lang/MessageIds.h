#pragma once

// Message numbers by name, for the texts that came after the first table
// (700 and up). Each block belongs to one feature, so that features add their
// texts at their own place; a number keeps its meaning once released, since
// language files refer to it.
namespace MessageId {

// 700-779: first-day texts (updater window, reasons, boxes, About, station).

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

// 860-899: reserved.

} // namespace MessageId
