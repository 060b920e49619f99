#pragma once

// The sequence's host without a window: every change of a status label becomes a line
// "INIT: <text>", "FIRMWARE: <text>" or "PROJECT: <text>" on the output, the reasons
// behind a failure go to the error output, and waits simply block.

#include "updater/UpdateSequence.h"

#include <QString>

#include <cstdio>

namespace updater {

class ConsoleHost final : public SequenceHost {
public:
    ConsoleHost(std::FILE* out = stdout, std::FILE* err = stderr) : m_out(out), m_err(err) {}

    void showStatus(int init, int firmware, int project) override;
    void pause(int ms) override;
    void resetProgress() override {}
    void waitForOperation(boot::BootLink& link) override;
    void reportDetail(const QString& text) override;

private:
    void printIfChanged(const char* caption, QString& last, const QString& text);

    std::FILE* m_out;
    std::FILE* m_err;
    bool m_first = true;
    QString m_init, m_firmware, m_project;
};

// The whole headless run: arguments after "--headless". Returns the exit code:
// 0 every requested stage "OK", 1 otherwise, 2 nothing to do or unusable arguments.
int runHeadless(const QStringList& arguments, std::FILE* out = stdout, std::FILE* err = stderr);

} // namespace updater
