#pragma once

// Message numbers by name, for the texts that came after the first table
// (700 and up). Each block belongs to one feature, so that features add their
// texts at their own place; a number keeps its meaning once released, since
// language files refer to it.
namespace MessageId {

// 700-779: first-day texts (updater window, reasons, boxes, About, station).

// 780-819: field service (reading a device's configuration back, comparison).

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

// 860-899: reserved.

} // namespace MessageId
