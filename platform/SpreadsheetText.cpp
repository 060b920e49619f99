#include "platform/SpreadsheetText.h"

namespace platform {

namespace {

constexpr QChar kMark = QLatin1Char('\'');

// True when `text`, past its leading apostrophes, begins with what starts a formula.
bool beginsLikeAFormula(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && text[i] == kMark)
        ++i;
    return i < text.size() && QStringView(u"=+-@\t\r").contains(text[i]);
}

} // namespace

QString asSpreadsheetText(const QString& text) {
    return beginsLikeAFormula(text) ? kMark + text : text;
}

QString fromSpreadsheetText(const QString& cell) {
    return cell.startsWith(kMark) && beginsLikeAFormula(cell) ? cell.mid(1) : cell;
}

} // namespace platform
