#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

namespace lang {

// Decodes the bytes of a language file: a UTF-8 or UTF-16 byte-order mark
// selects that encoding, anything else is read as Windows-1252.
QString decodeLanguageFile(const QByteArray& bytes);

// Windows-1252, the code page of Western European Windows systems: Latin-1 with
// printable characters in 0x80..0x9F. The five bytes it leaves undefined (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) become U+FFFD; `firstUndefined`, when given, receives the
// offset of the first of them (-1 when there is none).
QString decodeWindows1252(QByteArrayView bytes, qsizetype* firstUndefined = nullptr);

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
