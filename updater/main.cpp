// Ser_94863_Update PORT FW FR PW PR MASTER_DIR BIN_DIR/   (window)
// Ser_94863_Update --headless [--quiet] PORT FW FR PW PR MASTER_DIR BIN_DIR/   (no window)
#include "updater/ConsoleHost.h"
#include "updater/TFUpdate.h"
#include "updater/UpdateOptions.h"
#include "platform/gui/SafeApplication.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QStringList>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
QStringList argumentsFrom(int argc, char** argv, int first) {
    // The arguments arrive already split; they are taken as they stand.
    QStringList arguments;
    for (int i = first; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

// Whoever started the updater may be gone before the device is done (a station that was
// ended, a terminal that was closed): its output then goes nowhere, and the device is
// still finished. A write to a pipe without a reader fails instead of ending the program,
// and a standard descriptor that was closed is given /dev/null, so that the serial port
// opened later can never take its number and receive the progress lines.
void surviveAVanishedReader() {
    std::signal(SIGPIPE, SIG_IGN);
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1)
            continue;
        const int null = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
}
} // namespace

int main(int argc, char** argv) {
    surviveAVanishedReader();
    if (argc > 1 && std::strcmp(argv[1], "--headless") == 0) {
        QCoreApplication app(argc, argv);
        return updater::runHeadless(argumentsFrom(argc, argv, 2));
    }

    SafeApplication app(argc, argv);
    const updater::UpdateOptions options = updater::parseUpdateArguments(argumentsFrom(argc, argv, 1));
    if (options.hasParameters && !options.anyWrite()) {
        QMessageBox::critical(nullptr, QStringLiteral("DI94863 Serial Update"),
                              QStringLiteral("Error!!! No update must do into device."), QMessageBox::Ok);
        return 2;
    }
    TFUpdate window(options);
    window.show();
    return app.exec();
}
