#pragma once

#include <QString>

// Starts another program and waits for it, boundedly. startProgram returns when
// the program has ended, when 150 s have passed since it started (it is left
// running), or at once when it could not be started; it reports nothing.
class ProgramLauncher {
public:
    virtual ~ProgramLauncher() = default;
    // NomeSW: path of the program; Parameter: its whole command line, split with the
    // updater's rules (blanks separate, double quotes group); tipo 0: window shown,
    // anything else: hidden where the platform allows.
    virtual void startProgram(const QString& NomeSW, const QString& Parameter, quint8 tipo) = 0;
};
