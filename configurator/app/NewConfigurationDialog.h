#pragma once

#include "configurator/ui/DialogFrame.h"
#include "configurator/ui/LangAware.h"

struct AppContext;
class QLabel;
class QLineEdit;
class QPushButton;

// Creates a configuration: a folder under PROJECTS with its "bin" sub-folder.
// On success the new configuration becomes the active one.
class NewConfigurationDialog : public DialogFrame, public LangAware {
    Q_OBJECT
public:
    NewConfigurationDialog(AppContext& ctx, QWidget* parent = nullptr);

    void retranslate() override;

    // Tries to create the configuration named in nameEdit; ends the dialog with
    // OK on success, shows an error box and stays open otherwise.
    void confirm();

    QLabel* promptLabel;
    QLineEdit* nameEdit;
    QPushButton* okButton;
    QPushButton* cancelButton;

    void prepareToShow() override;

private:
    AppContext& m_ctx;
};
