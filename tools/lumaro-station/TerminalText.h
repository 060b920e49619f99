#pragma once

// Text from outside (a record's reason, an updater's line, a port's name) on its way to a
// terminal: a control character in it would be a command to the terminal (set the
// window title, clear the screen, move the cursor, hide what follows), so each is shown
// as its code instead. Files (the record, CSV, HTML) keep their own rules.

#include <QString>

namespace station {

// `text` with every control or format character, line breaks included, written as
// \xHH (or \uHHHH above 0xFF): one line of text that does what it says and nothing else.
QString terminalText(const QString& text);

// `text` cut to at most `maxChars` characters, its end marked with "…" when cut: what
// the station keeps or shows of a text from outside.
QString shortened(const QString& text, qsizetype maxChars);

} // namespace station
