#pragma once

#include "configurator/state/AppContext.h"

// The program changes its state only through the session; tests that need a state
// the program would never make (a MASTER folder elsewhere, a workspace that was
// deleted) set its fields here.
struct AppContextTestAccess {
    static AppState& state(AppContext& ctx) { return ctx.m_state; }
};

inline AppState& testState(AppContext& ctx) {
    return AppContextTestAccess::state(ctx);
}
