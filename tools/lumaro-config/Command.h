#pragma once

#include <QStringList>

#include <cstdio>

// One subcommand of lumaro-config. Each subcommand lives in its own file and
// registers itself in the table of main.cpp; it gets the arguments after its
// name and returns the program's exit code:
//   0  done (for compare and check: no difference, no error),
//   1  refused input or a difference/error found,
//   2  usage error or unreadable input.
namespace lumaro_config {

struct Command {
    const char* name;
    const char* synopsis;    // one line for the usage text, after "lumaro-config "
    const char* summary;     // what it does, one line
    int (*run)(const QStringList& args);
};

// Helpers every subcommand uses, so that messages look alike.
void printError(const QString& text);                          // "lumaro-config: <text>" on stderr
int usageError(const Command& command, const QString& text);   // prints text and the synopsis, returns 2

} // namespace lumaro_config
