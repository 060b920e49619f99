// The configurator: the workspace is the program's own folder.
#include "configurator/app/LumaroneFirmWare.h"
#include "configurator/ui/DialogLook.h"
#include "configurator/ui/MessageBoxes.h"
#include "platform/gui/SafeApplication.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

bool hasDisplay() {
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
}

} // namespace

int main(int argc, char** argv) {
    if (!hasDisplay()) {
        std::fputs("Lumaro_MTCPs_Mm: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                   "start it on a desktop or under a virtual display, e.g. xvfb-run -a.\n",
                   stderr);
        return 1;
    }
    SafeApplication app(argc, argv);
    app.setErrorReporter([](const QString& text) { Show_Error(QApplication::activeWindow(), text); });
    app.setFont(look::standardFont());

    try {
        TFLumaroneFirmWare mainWindow(QCoreApplication::applicationDirPath());
        mainWindow.createDialogs();
        mainWindow.show();
        return app.exec();
    } catch (...) {
        // Start-up itself failed (nothing is running yet that could carry on).
        Show_Error(nullptr, SafeApplication::textOfCurrentException());
        return 1;
    }
}
