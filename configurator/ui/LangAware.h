#pragma once

// A window whose texts come from the message table. retranslate runs when the
// window is created and again from the main window's applyLanguage.
class LangAware {
public:
    virtual ~LangAware() = default;
    virtual void retranslate() = 0;
};
