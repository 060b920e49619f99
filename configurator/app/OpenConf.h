#pragma once

#include "configurator/ui/DialogFrame.h"
#include "configurator/ui/LangAware.h"

#include <QStringList>

struct AppContext;
class QLabel;
class QListWidget;
class QPushButton;

// Chooses one of the configurations under PROJECTS; OK opens the chosen one,
// `Name_Conf`, in the session.
class TFOpenConf : public DialogFrame, public LangAware {
    Q_OBJECT
public:
    TFOpenConf(AppContext& ctx, QWidget* parent = nullptr);

    void Set_Lang() override;

    // Fills SL with the names of the folders under PROJECTS (hidden ones left out).
    void Load_Existing_Configuration();
    // Position in SL of the first name equal to `snc` ignoring the case of A-Z, or -1.
    int Search_Open_Conf(const QString& snc) const;
    // Rebuilds the list and preselects the active configuration (runs at every showing).
    void FormShow() override;

    QStringList SL;
    QString Name_Conf;

    QLabel* Label1;
    QListWidget* ListBox1;
    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;

private:
    void ListBox1Click();
    void Btn_OKClick();

    AppContext& m_ctx;
};
