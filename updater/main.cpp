// Ser_94863_Update [--language FILE] PORT FW FR PW PR MASTER_DIR BIN_DIR/   (window)
// Ser_94863_Update --headless [--quiet] [--status-fd FD] PORT FW FR PW PR MASTER_DIR BIN_DIR/
// Ser_94863_Update --headless [--quiet] --read-project PORT OUT_FILE                (no window)
// Ser_94863_Update --help | --version
#include "platform/gui/SafeApplication.h"
#include "program/CommandLineHelp.h"
#include "updater/ConsoleHost.h"
#include "updater/UpdateOptions.h"
#include "updater/gui/UpdaterWindow.h"

#include "configurator/lang/MessageIds.h"
#include "configurator/lang/MessageTable.h"

#include <QCoreApplication>
#include <QFile>
#include <QMessageBox>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <cstdlib>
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

// A window needs one; without it a line the window would refuse is told on the terminal.
bool hasDisplay() {
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
}

int usageError(const QString& error) {
    std::fprintf(stderr, "Ser_94863_Update: %s\n%s", error.toLocal8Bit().constData(),
                 updater::updaterHelp().toLocal8Bit().constData());
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    surviveAVanishedReader();
    // The one version of the program: --version prints it, and the window shows it from here.
    const QString version = QLatin1String(program::kVersion);
    QCoreApplication::setApplicationName(QStringLiteral("Ser_94863_Update"));
    QCoreApplication::setApplicationVersion(version);

    // Parsed before any application object exists, so that help, version, the headless
    // run and a usage error need no display.
    const QStringList arguments = argumentsFrom(argc, argv, 0);
    updater::UpdaterCommandLine line = updater::parseUpdaterCommandLine(arguments);
    if (line.help) {
        QCoreApplication app(argc, argv);
        std::fputs(updater::updaterHelp().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (line.version) {
        program::printVersion("Ser_94863_Update");
        return 0;
    }
    if (line.headless) {
        // The headless run tells its own usage errors, on its own streams.
        QCoreApplication app(argc, argv);
        return updater::runHeadless(arguments.mid(1));
    }
    if (!line.error.isEmpty() && !hasDisplay()) {
        QCoreApplication app(argc, argv);
        return usageError(line.error);
    }

    SafeApplication app(argc, argv);
    // Qt's own options (-platform, -style, ...) are gone from the line once the application
    // exists: the window's line is what remains.
    line = updater::parseUpdaterCommandLine(QCoreApplication::arguments());
    if (!line.error.isEmpty())
        return usageError(line.error);
    const QString& languageFile = line.languageFile;
    // Started alone (or with a file that has gone), the window keeps English.
    MessageTable texts;
    texts.setDefaultMessages();
    if (!languageFile.isEmpty() && QFile::exists(languageFile))
        texts.readLanguageFile(languageFile);

    const updater::UpdateOptions options = updater::parseUpdateArguments(line.parameters);
    if (options.hasParameters && !options.anyWrite()) {
        QMessageBox box(QMessageBox::Critical, texts.text(MessageId::UpdaterCaption),
                        texts.text(MessageId::NothingToUpdate));
        box.addButton(texts.text(MessageId::BoxOk), QMessageBox::AcceptRole);
        box.exec();
        return 2;
    }
    UpdaterWindow window(options);
    window.setProgramVersion(version);
    window.retranslate(texts);
    window.show();
    return app.exec();
}
