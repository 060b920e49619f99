#pragma once

#include "platform/ProgramLauncher.h"

#include <QList>
#include <QString>

// Records the programs the code under test would start.
class FakeLauncher : public ProgramLauncher {
public:
    struct Call {
        QString program;
        QString parameter;
        quint8 tipo;
    };
    void startProgram(const QString& NomeSW, const QString& Parameter, quint8 tipo) override {
        calls.append({NomeSW, Parameter, tipo});
    }
    QList<Call> calls;
};
