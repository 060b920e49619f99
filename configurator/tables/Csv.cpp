#include "configurator/tables/Csv.h"

#include <QStringDecoder>

namespace editors::csv {

namespace {

constexpr QChar kQuote = QLatin1Char('"');
constexpr QChar kCr = QLatin1Char('\r');
constexpr QChar kLf = QLatin1Char('\n');

bool needsQuotes(const QString& field) {
    if (field.isEmpty())
        return false;
    for (QChar c : field)
        if (c == QLatin1Char(',') || c == kQuote || c == kCr || c == kLf)
            return true;
    return field.front().isSpace() || field.back().isSpace();
}

} // namespace

Parsed parse(const QString& text, QChar separator, int maxRecords) {
    Parsed parsed;
    const qsizetype n = text.size();
    qsizetype pos = 0;
    int line = 1;
    // A line end: CR LF counts once, so do a lone CR and a lone LF.
    auto consumeLineEnd = [&] {
        if (text.at(pos) == kCr && pos + 1 < n && text.at(pos + 1) == kLf)
            ++pos;
        ++pos;
        ++line;
    };
    while (pos < n && (maxRecords < 0 || static_cast<int>(parsed.records.size()) < maxRecords)) {
        Record record;
        record.line = line;
        bool recordEnded = false;
        while (!recordEnded) {
            QString field;
            if (pos < n && text.at(pos) == kQuote) {
                const int quoteLine = line;
                ++pos;
                bool closed = false;
                while (pos < n) {
                    const QChar c = text.at(pos);
                    if (c == kQuote) {
                        if (pos + 1 < n && text.at(pos + 1) == kQuote) {
                            field += kQuote;
                            pos += 2;
                            continue;
                        }
                        ++pos;
                        closed = true;
                        break;
                    }
                    // Line breaks inside a quoted field stay as they are; only the count moves.
                    if (c == kLf || (c == kCr && !(pos + 1 < n && text.at(pos + 1) == kLf)))
                        ++line;
                    field += c;
                    ++pos;
                }
                if (!closed) {
                    parsed.fault = SyntaxFault::UnclosedQuote;
                    parsed.faultLine = quoteLine;
                    return parsed;
                }
                if (pos < n && text.at(pos) != separator && text.at(pos) != kCr && text.at(pos) != kLf) {
                    parsed.fault = SyntaxFault::TextAfterQuote;
                    parsed.faultLine = line;
                    return parsed;
                }
            } else {
                const qsizetype start = pos;
                while (pos < n && text.at(pos) != separator && text.at(pos) != kCr && text.at(pos) != kLf)
                    ++pos;
                field = text.mid(start, pos - start);
            }
            record.fields.append(field);
            if (pos < n && text.at(pos) == separator) {
                ++pos;
                continue;
            }
            if (pos < n)
                consumeLineEnd();
            recordEnded = true;
        }
        parsed.records.push_back(std::move(record));
    }
    return parsed;
}

bool isEmptyRecord(const Record& record) {
    for (const QString& field : record.fields)
        if (!field.isEmpty())
            return false;
    return true;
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

} // namespace editors::csv
