#include "updater/ConsoleHost.h"

#include "updater/StatusCodes.h"
#include "updater/Tarm_SER.h"

#include <chrono>
#include <thread>

namespace updater {

void ConsoleHost::printIfChanged(const char* caption, QString& last, const QString& text) {
    if (!m_first && last == text)
        return;
    last = text;
    std::fprintf(m_out, "%s: %s\n", caption, text.toUtf8().constData());
}

void ConsoleHost::showStatus(int init, int firmware, int project) {
    printIfChanged("INIT", m_init, statusLook(StatusLabel::Init, init).text);
    printIfChanged("FIRMWARE", m_firmware, statusLook(StatusLabel::Firmware, firmware).text);
    printIfChanged("PROJECT", m_project, statusLook(StatusLabel::Project, project).text);
    m_first = false;
    std::fflush(m_out);
}

void ConsoleHost::pause(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void ConsoleHost::waitForOperation(boot::BootLink& link) {
    // The link bounds every request itself; this only sleeps until it is done.
    while (!link.waitIdle(1000)) {
    }
}

void ConsoleHost::reportDetail(const QString& text) {
    if (text.isEmpty())
        return;
    std::fprintf(m_err, "%s\n", text.toLocal8Bit().constData());
    std::fflush(m_err);
}

int runHeadless(const QStringList& arguments, std::FILE* out, std::FILE* err) {
    if (arguments.size() != 7 || arguments.first().isEmpty()) {
        std::fprintf(err,
                     "usage: Ser_94863_Update --headless PORT FW FR PW PR MASTER_DIR BIN_DIR/\n"
                     "  FW, FR, PW, PR: the option word to switch the step on, anything else (NO) for off\n");
        return 2;
    }
    const UpdateOptions options = parseUpdateArguments(arguments);
    if (!options.anyWrite()) {
        std::fprintf(err, "Error!!! No update must do into device.\n");
        return 2;
    }
    boot::Tarm_SER link;
    ConsoleHost host(out, err);
    UpdateSequence sequence(options, link, host);
    sequence.Run_Auto_Update();
    return sequence.succeeded() ? 0 : 1;
}

} // namespace updater
