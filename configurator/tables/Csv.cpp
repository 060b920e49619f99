/*
 * Splits separated text into records, writes records back as comma separated text, and finds the
 * line where bytes stop being UTF-8. Reader goes through the text once: each call to next()
 * resumes at the position where the last one stopped, and a line counter moves along with it so
 * that records and faults can name their line. parse() drives a Reader until the text ends, a
 * fault stops it or its limit is reached, then copies the fault out.
 */
#include "configurator/tables/Csv.h"

#include <QStringDecoder>

namespace tables::csv {

namespace {

constexpr QChar kQuote = QLatin1Char('"');
constexpr QChar kCr = QLatin1Char('\r');
constexpr QChar kLf = QLatin1Char('\n');

bool needsQuotes(const QString& field) {
    // Returns before front() and back(), which must not be called on an empty string.
    if (field.isEmpty())
        return false;
    for (QChar c : field)
        if (c == QLatin1Char(',') || c == kQuote || c == kCr || c == kLf)
            return true;
    return field.front().isSpace() || field.back().isSpace();
}

} // namespace

Reader::Reader(const QString& text, QChar separator) : m_text(text), m_separator(separator) {}

bool Reader::next(Record& record, qsizetype keep) {
    const QString& text = m_text;
    const qsizetype n = text.size();
    record = Record();
    // A final line end leaves the position at the end of the text, so "a\r\n" gives one record. A
    // fault sticks: every later call returns false.
    if (m_pos >= n || m_fault != SyntaxFault::None)
        return false;
    record.line = m_line;
    auto take = [&](QString&& field) {
        // The index counts dropped fields too: with keep = 1 the record a,b,c leaves one entry in
        // fields, but fieldCount is 3 and lastNonEmpty is 2.
        const qsizetype index = record.fieldCount++;
        if (!field.isEmpty()) {
            record.lastNonEmpty = index;
            if (!field.trimmed().isEmpty())
                record.lastNonBlank = index;
        }
        if (keep < 0 || index < keep)
            record.fields.append(std::move(field));
    };
    auto fail = [&](SyntaxFault fault, int line) {
        m_fault = fault;
        m_faultLine = line;
        record = Record();
        return false;
    };
    for (;;) {
        QString field;
        if (m_pos < n && text.at(m_pos) == kQuote) {
            const int quoteLine = m_line;
            ++m_pos;
            bool closed = false;
            while (m_pos < n) {
                const QChar c = text.at(m_pos);
                if (c == kQuote) {
                    if (m_pos + 1 < n && text.at(m_pos + 1) == kQuote) {
                        field += kQuote;
                        m_pos += 2;
                        continue;
                    }
                    ++m_pos;
                    closed = true;
                    break;
                }
                // Line breaks inside a quoted field stay as they are; only the count moves.
                if (c == kLf || (c == kCr && !(m_pos + 1 < n && text.at(m_pos + 1) == kLf)))
                    ++m_line;
                field += c;
                ++m_pos;
            }
            // Reports the line of the opening quote, since the search for its partner has run to
            // the end of the text.
            if (!closed)
                return fail(SyntaxFault::UnclosedQuote, quoteLine);
            if (m_pos < n && text.at(m_pos) != m_separator && text.at(m_pos) != kCr && text.at(m_pos) != kLf)
                return fail(SyntaxFault::TextAfterQuote, m_line);
        } else {
            // A quote further inside an unquoted field is ordinary text: ab"c is read as it
            // stands.
            const qsizetype start = m_pos;
            while (m_pos < n && text.at(m_pos) != m_separator && text.at(m_pos) != kCr &&
                   text.at(m_pos) != kLf)
                ++m_pos;
            field = text.mid(start, m_pos - start);
        }
        take(std::move(field));
        // Going round again even at the end of the text gives "a," two fields, the second one
        // empty.
        if (m_pos < n && text.at(m_pos) == m_separator) {
            ++m_pos;
            continue;
        }
        // A line end: CR LF counts once, so do a lone CR and a lone LF.
        if (m_pos < n) {
            if (text.at(m_pos) == kCr && m_pos + 1 < n && text.at(m_pos + 1) == kLf)
                ++m_pos;
            ++m_pos;
            ++m_line;
        }
        return true;
    }
}

Parsed parse(const QString& text, QChar separator, int maxRecords) {
    Parsed parsed;
    Reader reader(text, separator);
    Record record;
    // The limit is tested before reading, so a fault beyond the last wanted record goes unnoticed,
    // and a limit of 0 reads nothing. The moved-from record can be reused because next() resets it
    // first.
    while ((maxRecords < 0 || static_cast<int>(parsed.records.size()) < maxRecords) && reader.next(record))
        parsed.records.push_back(std::move(record));
    parsed.fault = reader.fault();
    parsed.faultLine = reader.faultLine();
    return parsed;
}

bool isEmptyRecord(const Record& record) {
    return record.lastNonEmpty < 0;
}

QByteArray write(const std::vector<QStringList>& records) {
    QString text;
    for (const QStringList& record : records) {
        for (qsizetype i = 0; i < record.size(); ++i) {
            if (i > 0)
                text += QLatin1Char(',');
            const QString& field = record.at(i);
            if (needsQuotes(field)) {
                text += kQuote;
                text += QString(field).replace(kQuote, QStringLiteral("\"\""));
                text += kQuote;
            } else {
                text += field;
            }
        }
        text += QStringLiteral("\r\n");
    }
    return text.toUtf8();
}

int firstLineNotUtf8(const QByteArray& bytes) {
    int line = 1;
    qsizetype start = 0;
    // Cutting at the LF byte never splits a character, because UTF-8 uses that byte for nothing
    // else.
    while (start <= bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = decoder.decode(QByteArrayView(bytes).sliced(start, end - start));
        Q_UNUSED(decoded);
        if (decoder.hasError())
            return line;
        start = end + 1;
        ++line;
    }
    return 0;
}

} // namespace tables::csv
