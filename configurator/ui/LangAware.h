#pragma once

// A window whose texts come from the message table. Set_Lang runs when the
// window is created and again from the main window's Change_Language.
class LangAware {
public:
    virtual ~LangAware() = default;
    virtual void Set_Lang() = 0;
};
