#pragma once

#include "configurator/lang/MessageTable.h"
#include "configurator/state/AppState.h"
#include "configurator/state/Session.h"

#include <functional>

class ProgramLauncher;
class HttpClient;

// What the main window shares with its dialogs: the state (read-only: it changes
// only through the session's calls), the message table, the program launcher, the
// HTTP client and the call that re-applies every dialog's texts.
struct AppContext {
    AppContext() = default;
    AppContext(const AppContext&) = delete; // `state` and the session refer to this one's fields
    AppContext& operator=(const AppContext&) = delete;

private:
    AppState m_state;
    friend struct AppContextTestAccess; // tests set up odd states directly (tests/support)

public:
    const AppState& state = m_state;
    Session session{m_state};
    MessageTable messages;
    ProgramLauncher* launcher = nullptr;
    HttpClient* http = nullptr; // the version check's client
    std::function<void()> applyLanguage;
    // Writes Lumaro.xml now, telling the user when it cannot be written; empty: not written.
    std::function<void()> saveSettings;

    QString msg(int number) const { return messages.text(number); }
};
