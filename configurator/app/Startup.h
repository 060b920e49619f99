#pragma once

#include "configurator/state/Workspace.h"

#include <memory>

class DialogFactory;
class ProgramLauncher;
class MainWindow;

// Opens the workspace chosen from `places` (seeding it from `templateDir` on first
// use), creates the main window on it with every dialog and shows it. A workspace
// that cannot be used, or a template file left out, is told in one error box once
// the window is up: the user can still read the About box and close the program.
// Without a launcher or dialog factory the real ones are used.
std::unique_ptr<MainWindow> showMainWindow(const workspace::Places& places, const QString& templateDir,
                                           ProgramLauncher* launcher = nullptr,
                                           DialogFactory* dialogs = nullptr);
