#pragma once

#include "configurator/ui/DialogFrame.h"
#include "configurator/ui/LangAware.h"

struct AppContext;
class QLabel;
class QLineEdit;
class QPushButton;

// Creates a configuration: a folder under PROJECTS with its "bin" sub-folder.
// On success the new configuration becomes the active one.
class TFNew_Project : public DialogFrame, public LangAware {
    Q_OBJECT
public:
    TFNew_Project(AppContext& ctx, QWidget* parent = nullptr);

    void Set_Lang() override;

    // Tries to create the configuration named in E_New_Proj; ends the dialog with
    // OK on success, shows an error box and stays open otherwise.
    void Btn_OKClick();

    QLabel* Label1;
    QLineEdit* E_New_Proj;
    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;

    void FormShow() override;

private:
    AppContext& m_ctx;
};
