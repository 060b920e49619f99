/*
 * Brings the program up in a fixed order: the workspace is opened first, because the window is
 * built on its path, and the dialogs exist before the window is shown.
 */
#include "configurator/app/Startup.h"

#include "configurator/app/MainWindow.h"
#include "configurator/ui/MessageBoxes.h"

#include <QTimer>

std::unique_ptr<MainWindow> showMainWindow(const workspace::Places& places, const QString& templateDir,
                                           ProgramLauncher* launcher, DialogFactory* dialogs) {
    const workspace::Opened ws = workspace::open(places, templateDir);
    auto window = std::make_unique<MainWindow>(ws.path, launcher, nullptr, dialogs);
    window->session().setProgramFolder(places.programDir);
    window->createDialogs();
    window->show();
    if (!ws.problem.isEmpty()) {
        MainWindow* shown = window.get();
        // Waits for the event loop to run. The text is captured by value because `ws` ends with
        // this function, and the window as context drops the call if it is destroyed first.
        QTimer::singleShot(0, shown, [shown, problem = ws.problem] { showError(shown, problem); });
    }
    return window;
}
