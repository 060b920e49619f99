#pragma once

// The help and version texts every program prints for --help and --version.

#include "program/Version.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QString>
#include <QStringList>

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

// `text` with its first line (Qt's "Usage: NAME [options] ...") replaced by `usage`, for a
// program whose usage line scripts and manuals already quote.
inline QString withUsage(QString text, const QString& usage) {
    const qsizetype end = text.indexOf(QLatin1Char('\n'));
    return usage + (end < 0 ? QString(QLatin1Char('\n')) : text.mid(end));
}

// Why `parser` refused `arguments` (the program's name first), told as our programs tell
// it: "unknown option --x", or "--log needs a file" where `valueName` names what an
// option at the end of the line lacks ("a file"); else the parser's own words.
template <typename ValueName>
QString parseProblem(const QCommandLineParser& parser, const QStringList& arguments, ValueName valueName) {
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
        const QString& name = unknown.first();
        return QStringLiteral("unknown option %1%2").arg(name.size() > 1 ? QStringLiteral("--") : QStringLiteral("-"), name);
    }
    const QString last = arguments.size() > 1 ? arguments.last() : QString();
    if (last.startsWith(QLatin1Char('-')) && !last.contains(QLatin1Char('='))) {
        const QString what = valueName(last);
        if (!what.isEmpty())
            return QStringLiteral("%1 needs %2").arg(last, what);
    }
    return parser.errorText();
}

// "<name> <version>" on standard output.
inline void printVersion(const char* name) {
    std::printf("%s %s\n", name, kVersion);
}

} // namespace program
