#pragma once

#include <QString>

namespace platform {

// Spreadsheets run a cell of a CSV file that begins with "=", "+", "-" or "@" (or a tab
// or a carriage return in front of one) as a formula; a leading apostrophe makes them
// show it as text. Texts from outside (descriptions, reasons, batch names) go into a
// CSV file through asSpreadsheetText.
//
// The mark is an apostrophe in front of a text that, once its own leading apostrophes
// are set aside, begins with one of those characters. So a text that already begins
// with apostrophes before "=" gets one more, and fromSpreadsheetText gives back every
// text exactly: fromSpreadsheetText(asSpreadsheetText(t)) == t for any t.
QString asSpreadsheetText(const QString& text);

// Takes the mark of asSpreadsheetText off a cell read from a CSV file; any other
// cell comes back as it is.
QString fromSpreadsheetText(const QString& cell);

} // namespace platform
