#pragma once

#include "platform/HttpClient.h"

#include <QString>

// The program's own version (project::kProgramVersion), as the About box shows it.
QString programVersion();
// The path and query of the version page on the maker's web server.
QString versionPagePath();

// The version number "x.yyy" as the integer xyyy, or -1.
int versionNumber(const QString& versionText);

// Asks the maker's web server (host, port) for the current version of this
// program; true exactly when it reports a newer one than programVersion().
bool checkForNewerVersion(HttpClient& http, const QString& host, quint16 port);
// The same against the configured web server.
bool checkForNewerVersion(HttpClient& http);

// Addresses on the maker's web server (host and port from the build settings).
QString downloadPageUrl();
QString homePageUrl();
