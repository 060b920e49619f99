// Placeholder until the version check lands: never reports a newer version.
#include "configurator/shell/VersionCheck.h"

int Conv_Version(const QString&) { return -1; }
bool Check_Version(HttpClient&, const QString&, quint16) { return false; }
bool Check_Version(HttpClient& http) { return Check_Version(http, QStringLiteral(LUMARO_WEB_HOST), LUMARO_WEB_PORT); }
QString Download_Page_Url() { return QStringLiteral("http://%1/Home/download/download.asp#VI94863").arg(LUMARO_WEB_HOST); }
QString Home_Page_Url() { return QStringLiteral("http://%1/HOME/default.asp?frompg=DI94863").arg(LUMARO_WEB_HOST); }
