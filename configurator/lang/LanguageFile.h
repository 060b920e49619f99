#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace lang {

// Decodes the bytes of a language file: a UTF-8 or UTF-16 byte-order mark
// selects that encoding, anything else is read as Windows-1252.
QString decodeLanguageFile(const QByteArray& bytes);

// Splits text into lines at CR LF, LF or a lone CR.
QStringList splitLines(const QString& text);

struct LangEntry {
    int number;
    QString text;
};

// Parses one line of a language file: "STR<number><one skipped char>=<text>"
// with the "/#/" comment and pilcrow markers. Lines that set nothing give nullopt.
std::optional<LangEntry> parseLangLine(const QString& line);

} // namespace lang
