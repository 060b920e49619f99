#pragma once

#include <QMap>
#include <QStringList>

#include <cstdio>
#include <vector>

// One subcommand of lumaro-config. Each subcommand lives in its own file and
// registers itself in the table of main.cpp; main.cpp parses its command line with
// the subcommand's own option and arguments, and `run` gets what was given and
// returns the program's exit code:
//   0  done (for compare and check: no difference, no error),
//   1  refused input or a difference/error found,
//   2  usage error or unreadable input.
namespace lumaro_config {

// A positional argument as the subcommand's help lists it.
struct CommandArgument {
    const char* name;
    const char* description;
    const char* syntax = nullptr; // how the usage line shows it, when not by its name
};

// An option that takes a value ("--slave N").
struct CommandValueOption {
    const char* name;      // without the dashes
    const char* valueName; // "N"
    const char* description;
};

struct CommandLine {
    QStringList positional; // as given, after the options are taken out
    bool optionSet = false; // the subcommand's option was given
    QMap<QString, QString> values; // the value options given, by name
};

struct Command {
    const char* name;
    const char* synopsis;          // one line for the usage text, after "lumaro-config "
    const char* summary;           // what it does, one line
    const char* option;            // its one flag without the dashes ("json"); nullptr: none
    const char* optionDescription; // what that flag does
    std::vector<CommandArgument> arguments;
    int (*run)(const CommandLine& line);
    std::vector<CommandValueOption> valueOptions = {};
};

// Helpers every subcommand uses, so that messages look alike.
void printError(const QString& text);                          // "lumaro-config: <text>" on stderr
int usageError(const Command& command, const QString& text);   // prints text and the synopsis, returns 2

} // namespace lumaro_config
