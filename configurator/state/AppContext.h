#pragma once

#include "configurator/lang/MessageTable.h"
#include "configurator/state/AppState.h"

#include <functional>

class ProgramLauncher;
class HttpClient;

// What the main window shares with its dialogs: the state, the message table,
// the program launcher, the HTTP client and the call that re-applies every dialog's texts.
struct AppContext {
    AppState state;
    MessageTable messages;
    ProgramLauncher* launcher = nullptr;
    HttpClient* http = nullptr; // the version check's client
    std::function<void()> Change_Language;

    QString msg(int number) const { return messages.text(number); }
};
