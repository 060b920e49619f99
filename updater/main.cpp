// Ser_94863_Update [--language FILE] PORT FW FR PW PR MASTER_DIR BIN_DIR/   (window)
// Ser_94863_Update --headless [--quiet] PORT FW FR PW PR MASTER_DIR BIN_DIR/   (no window)
// Ser_94863_Update --help | --version
#include "platform/gui/SafeApplication.h"
#include "updater/ConsoleHost.h"
#include "updater/gui/TFUpdate.h"
#include "updater/UpdateOptions.h"

#include "configurator/lang/MessageIds.h"
#include "configurator/lang/MessageTable.h"

#include <QCoreApplication>
#include <QFile>
#include <QMessageBox>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

const char kUsage[] =
    "Usage: Ser_94863_Update [--language FILE] PORT FW FR PW PR MASTER_DIR BIN_DIR/\n"
    "       Ser_94863_Update --headless [--quiet] PORT FW FR PW PR MASTER_DIR BIN_DIR/\n"
    "       Ser_94863_Update --help | --version\n"
    "\n"
    "Writes the firmware and the configuration's bank file into a DI94863 converter through\n"
    "its boot loader, reads them back and compares when asked. The configurator starts it.\n"
    "\n"
    "  PORT              the serial device, e.g. /dev/ttyUSB0 (the user must be allowed to\n"
    "                    use it: usually a member of the \"dialout\" group)\n"
    "  FW FR PW PR       write firmware, read it back, write the bank file, read it back;\n"
    "                    any other word (NO) switches a step off\n"
    "  MASTER_DIR        the folder of the firmware files sim94863_A.sim and sim94863_K.sim\n"
    "  BIN_DIR/          the configuration's bin folder (bank_A.bin, bank_k.bin), with its /\n"
    "  --language FILE   the window's texts from this language file (English without it)\n"
    "  --headless        no window: status lines INIT:/FIRMWARE:/PROJECT: on stdout, reasons\n"
    "                    and progress on stderr; exit 0 all OK, 1 a stage failed, 2 usage\n"
    "  --quiet           with --headless: no progress, only failures on stderr\n"
    "  --help            show this text and exit\n"
    "  --version         show the version and exit\n";

QStringList argumentsFrom(int argc, char** argv, int first) {
    // The arguments arrive already split; they are taken as they stand.
    QStringList arguments;
    for (int i = first; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

bool is(const char* argument, const char* option) {
    return std::strcmp(argument, option) == 0;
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
    // Answered before any application object exists, so that no display is needed.
    if (argc > 1 && (is(argv[1], "--help") || is(argv[1], "-h"))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc > 1 && is(argv[1], "--version")) {
        std::printf("Ser_94863_Update %s\n", LUMARO_VERSION);
        return 0;
    }
    if (argc > 1 && is(argv[1], "--headless")) {
        QCoreApplication app(argc, argv);
        return updater::runHeadless(argumentsFrom(argc, argv, 2));
    }

    int first = 1;
    QString languageFile;
    if (argc > 1 && is(argv[1], "--language")) {
        if (argc < 3) {
            std::fprintf(stderr, "Ser_94863_Update: --language needs a file\n%s", kUsage);
            return 2;
        }
        languageFile = QString::fromLocal8Bit(argv[2]);
        first = 3;
    }

    SafeApplication app(argc, argv);
    // Started alone (or with a file that has gone), the window keeps English.
    MessageTable texts;
    texts.Set_Default_Messages();
    if (!languageFile.isEmpty() && QFile::exists(languageFile))
        texts.Read_Lang_File(languageFile);

    const updater::UpdateOptions options = updater::parseUpdateArguments(argumentsFrom(argc, argv, first));
    if (options.hasParameters && !options.anyWrite()) {
        QMessageBox box(QMessageBox::Critical, texts.text(MessageId::UpdaterCaption),
                        texts.text(MessageId::NothingToUpdate));
        box.addButton(texts.text(MessageId::BoxOk), QMessageBox::AcceptRole);
        box.exec();
        return 2;
    }
    TFUpdate window(options);
    window.setProgramVersion(QStringLiteral(LUMARO_VERSION));
    window.Set_Lang(texts);
    window.show();
    return app.exec();
}
