#pragma once

// The help and version texts every program prints for --help and --version.

#include "program/Version.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QString>

#include <cstdio>

namespace program {

// The parser's help, its first line naming `name` where Qt puts the path the program was
// started by, and `epilogue` (notes on exit codes and the like) after the options.
inline QString helpText(const QCommandLineParser& parser, const QString& name, const QString& epilogue = {}) {
    QString text = parser.helpText();
    const QString started = QCoreApplication::arguments().value(0);
    const QString usage = QStringLiteral("Usage: ");
    if (text.startsWith(usage + started))
        text.replace(usage.size(), started.size(), name);
    if (!epilogue.isEmpty())
        text += QLatin1Char('\n') + epilogue;
    return text;
}

inline void printHelp(const QCommandLineParser& parser, const QString& name, const QString& epilogue = {},
                      std::FILE* to = stdout) {
    std::fputs(helpText(parser, name, epilogue).toLocal8Bit().constData(), to);
}

// "<name> <version>" on standard output.
inline void printVersion(const char* name) {
    std::printf("%s %s\n", name, kVersion);
}

} // namespace program
