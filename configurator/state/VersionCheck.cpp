/*
 * Finds out whether the web server reports a newer program version, and builds the addresses of
 * its pages. The reply is decoded, trimmed and turned into an integer, which is compared with the
 * program's own version put through the same conversion. A reply that yields no number counts as
 * nothing newer.
 */
#include "configurator/state/VersionCheck.h"

#include "configurator/project/Product.h"

#include <QStringDecoder>

namespace {

const QString kProgramVersion = QLatin1String(project::kProgramVersion);
const QString kSoftwareCode = QLatin1String(project::kProductCode);

// Blanks and control characters come off both ends, as the server's reply may
// carry a line end.
QString trimBlanks(const QString& s) {
    // Blanks inside the text stay, since versionNumber splits at the first of them. Text made only
    // of blanks comes out empty.
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && s.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && s.at(end - 1).unicode() <= 0x20)
        --end;
    return s.mid(begin, end - begin);
}

// The server declares no character set; the reply is plain ASCII in practice,
// so take it as UTF-8 and fall back to Latin-1 for anything else.
QString decodeReply(const QByteArray& body) {
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8.decode(body);
    // The error state is known only after decoding. Latin-1 maps every byte to a character, so the
    // fallback cannot fail.
    if (utf8.hasError())
        text = QString::fromLatin1(body);
    return text;
}

// A sign alone is refused, and only ASCII digits pass.
bool isDecimalInteger(const QString& s) {
    qsizetype i = (s.startsWith(QLatin1Char('+')) || s.startsWith(QLatin1Char('-'))) ? 1 : 0;
    if (i >= s.size())
        return false;
    for (; i < s.size(); ++i)
        if (s.at(i) < QLatin1Char('0') || s.at(i) > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

QString programVersion() {
    return kProgramVersion;
}

QString versionPagePath() {
    return QStringLiteral("/home/download/GetversionSW.asp?nomesw=") + kSoftwareCode;
}

int versionNumber(const QString& versionText) {
    // Whatever precedes the first blank is dropped: "Ver. 1.234" leaves "1.234", which gives the
    // digits "1234" and the result 1234. "1.23" is too short and gives -1; characters after the
    // fifth are ignored.
    const qsizetype blank = versionText.indexOf(QLatin1Char(' '));
    const QString version = trimBlanks(blank < 0 ? versionText : versionText.mid(blank + 1));
    if (version.size() < 5)
        return -1;
    // "x.yyy": the second character is the point and is skipped.
    const QString digits = QString(version.at(0)) + version.at(2) + version.at(3) + version.at(4);
    if (!isDecimalInteger(digits))
        return -1;
    return digits.toInt();
}

bool checkForNewerVersion(HttpClient& http, const QString& host, quint16 port) {
    const QString reply = trimBlanks(decodeReply(http.get(host, port, versionPagePath())));
    const QString upper = reply.toUpper();
    // "Ver. 0.000" in any letter case is treated like an empty reply.
    if (upper.isEmpty() || upper == QLatin1String("VER. 0.000"))
        return false;
    const int own = versionNumber(kProgramVersion);
    const int remote = versionNumber(reply);
    // Without the test of own, an unreadable own version (-1) would make every readable reply look
    // newer.
    return own != -1 && remote != -1 && remote > own;
}

bool checkForNewerVersion(HttpClient& http) {
    return checkForNewerVersion(http, QStringLiteral(LUMARO_WEB_HOST), LUMARO_WEB_PORT);
}

namespace {
QString webRoot() {
    const quint16 port = LUMARO_WEB_PORT;
    // Port 80 is the default for http, so it is left out of the address.
    return port == 80 ? QStringLiteral("http://%1").arg(QStringLiteral(LUMARO_WEB_HOST))
                      : QStringLiteral("http://%1:%2").arg(QStringLiteral(LUMARO_WEB_HOST)).arg(port);
}
} // namespace

QString downloadPageUrl() {
    return webRoot() + QStringLiteral("/Home/download/download.asp#VI94863");
}
QString homePageUrl() {
    return webRoot() + QStringLiteral("/HOME/default.asp?frompg=") + kSoftwareCode;
}
