#include "tools/lumaro-station/TerminalText.h"

namespace station {

namespace {
// C0 and C1 controls and DEL, the invisible format characters (a right-to-left override
// turns what follows around) and the line and paragraph separators.
bool shownAsCode(QChar c) {
    switch (c.category()) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}
} // namespace

QString terminalText(const QString& text) {
    qsizetype first = 0;
    while (first < text.size() && !shownAsCode(text[first]))
        ++first;
    if (first == text.size())
        return text;
    QString shown = text.left(first);
    for (qsizetype i = first; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!shownAsCode(c))
            shown += c;
        else if (c.unicode() <= 0xff)
            shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            shown += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    return shown;
}

QString shortened(const QString& text, qsizetype maxChars) {
    return text.size() > maxChars ? text.left(maxChars - 1) + QChar(u'…') : text;
}

} // namespace station
