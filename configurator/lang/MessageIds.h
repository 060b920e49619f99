#pragma once

// Message numbers by name, for the texts that came after the first table
// (700 and up). Each block belongs to one feature, so that features add their
// texts at their own place; a number keeps its meaning once released, since
// language files refer to it.
namespace MessageId {

// 700-779: first-day texts (updater window, reasons, boxes, About, station).

// 780-819: field service (reading a device's configuration back, comparison).

// 820-859: tables to and from spreadsheets (CSV in the table editors).

// 860-879: files the configurator refuses to read or to write.
inline constexpr int LanguageFileRefused = 860; // the box text starts with it, the reason follows
inline constexpr int SettingsNotSaved = 861;    // likewise, when Lumaro.xml is not written

// 880-899: reserved.

} // namespace MessageId
