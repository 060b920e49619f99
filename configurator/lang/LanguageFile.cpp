/*
 * Turns the bytes of a language file into message numbers and texts. decodeLanguageFile picks the
 * encoding, splitLines cuts the text and parseLangLine reads a single line; they share no state,
 * and the caller runs them in that order. A line that sets no message gives nullopt, not an error.
 */
#include "configurator/lang/LanguageFile.h"
#include "configurator/lang/MessageTable.h"

#include <QStringDecoder>

namespace lang {

namespace {

// Windows-1252 bytes 0x80..0x9F; the rest of the upper half equals Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

QString decodeWith(QStringConverter::Encoding encoding, const QByteArray& bytes) {
    QStringDecoder decoder(encoding, QStringConverter::Flag::Default);
    return decoder.decode(bytes);
}

// Blanks and control characters, as trimmed at both ends of a line.
bool isTrimmed(QChar c) { return c.unicode() <= 0x20; }

// Unlike QString::trimmed, this removes all control characters up to 0x20 and keeps a no-break
// space.
QString trimmed(const QString& s) {
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && isTrimmed(s.at(begin)))
        ++begin;
    while (end > begin && isTrimmed(s.at(end - 1)))
        --end;
    return s.mid(begin, end - begin);
}

bool parseDecimal(const QString& s, int& value) {
    if (s.isEmpty())
        return false;
    bool ok = false;
    const long long v = s.toLongLong(&ok, 10);
    // The limits keep the value within an int before the cast: 3000000000 parses as a long long
    // but is refused here.
    if (!ok || v < -1000000000LL || v > 1000000000LL)
        return false;
    value = static_cast<int>(v);
    return true;
}

} // namespace

QString decodeWindows1252(QByteArrayView bytes, qsizetype* firstUndefined) {
    if (firstUndefined)
        *firstUndefined = -1;
    QString out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // Byte 0x80 takes entry 0, U+20AC, and 0x9F takes entry 31, U+0178. Each byte gives one
        // character, so offsets in the bytes and in the text agree.
        const QChar c = b >= 0x80 && b < 0xA0 ? QChar(kCp1252High[b - 0x80]) : QChar(b);
        if (c == QChar::ReplacementCharacter && firstUndefined && *firstUndefined < 0)
            *firstUndefined = i;
        out.append(c);
    }
    return out;
}

QString decodeLanguageFile(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return decodeWith(QStringConverter::Utf8, bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE"))
        return decodeWith(QStringConverter::Utf16LE, bytes.mid(2));
    if (bytes.startsWith("\xFE\xFF"))
        return decodeWith(QStringConverter::Utf16BE, bytes.mid(2));
    return decodeWindows1252(bytes);
}

QStringList splitLines(const QString& text) {
    QString normalised = text;
    // CR LF has to go first; otherwise "a\r\nb" would give an empty line between a and b.
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return normalised.split(QLatin1Char('\n'));
}

std::optional<LangEntry> parseLangLine(const QString& rawLine) {
    static const QChar kPilcrow(0x00B6);
    const QString line = trimmed(rawLine);
    if (!line.startsWith(QLatin1String("STR")))
        return std::nullopt;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return std::nullopt;
    // The number runs from the fourth character and ends two characters before
    // the "=": the character right before "=" is a separator, whatever it is.
    const qsizetype numberEnd = eq - 1;
    // "STR12 =Open" has its "=" at 6, so the number ends before 5 and reads 12. "STR=" ends before
    // 2 and is turned away.
    if (numberEnd < 3)
        return std::nullopt;
    int number = 0;
    if (!parseDecimal(line.mid(3, numberEnd - 3).trimmed(), number))
        return std::nullopt;
    if (number < 0 || number >= MessageTable::Count)
        return std::nullopt;

    QString text = trimmed(line.mid(eq + 1));
    if (text.isEmpty())
        return std::nullopt;
    // The comment is cut off before the pilcrows are looked at, so a pilcrow inside it has no
    // effect.
    const qsizetype comment = text.indexOf(QLatin1String("/#/"));
    if (comment >= 0) {
        text = trimmed(text.left(comment));
        if (text.isEmpty())
            return std::nullopt;
    }
    // Pilcrows keep blanks that trimming would remove: "¶ Open ¶ rest" gives " Open ". "¶¶" gives
    // an entry with an empty text, not nullopt.
    if (text.startsWith(kPilcrow))
        text.remove(0, 1);
    const qsizetype pilcrow = text.indexOf(kPilcrow);
    if (pilcrow >= 0)
        text.truncate(pilcrow);
    return LangEntry{number, text};
}

} // namespace lang
