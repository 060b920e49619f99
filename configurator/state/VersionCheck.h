#pragma once

#include "platform/HttpClient.h"

#include <QString>

// The program's own version (project::kProgramVersion), as the About box shows it.
QString Program_Version();
// The path and query of the version page on the maker's web server.
QString Version_Page_Path();

// The version number "x.yyy" as the integer xyyy, or -1.
int Conv_Version(const QString& Ver_str);

// Asks the maker's web server (host, port) for the current version of this
// program; true exactly when it reports a newer one than Program_Version().
bool Check_Version(HttpClient& http, const QString& host, quint16 port);
// The same against the configured web server.
bool Check_Version(HttpClient& http);

// Addresses on the maker's web server (host and port from the build settings).
QString Download_Page_Url();
QString Home_Page_Url();
