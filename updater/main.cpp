// Ser_94863_Update PORT FW FR PW PR MASTER_DIR BIN_DIR/   (window)
// Ser_94863_Update --headless [--quiet] PORT FW FR PW PR MASTER_DIR BIN_DIR/   (no window)
#include "updater/ConsoleHost.h"
#include "updater/TFUpdate.h"
#include "updater/UpdateOptions.h"
#include "platform/gui/SafeApplication.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QStringList>

#include <cstring>

namespace {
QStringList argumentsFrom(int argc, char** argv, int first) {
    // The arguments arrive already split; they are taken as they stand.
    QStringList arguments;
    for (int i = first; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}
} // namespace

int main(int argc, char** argv) {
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
