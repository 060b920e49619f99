#pragma once

#include "configurator/ui/DialogFrame.h"
#include "configurator/ui/LangAware.h"

#include <functional>

struct AppContext;
class QLabel;
class QPushButton;
class QUrl;

// The About box: its captions follow the language; the facts (code, version) do not.
class TFAbout : public DialogFrame, public LangAware {
    Q_OBJECT
public:
    TFAbout(AppContext& ctx, QWidget* parent = nullptr);

    void Set_Lang() override;

    void FormShow() override;

    // Opens the home page (a click on the web address or on the logo).
    void Label4Click();

    // How web addresses are opened; tests replace it.
    std::function<void(const QUrl&)> openUrl;

    QLabel* Image2;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label6;
    QLabel* Label8;
    QLabel* Label9;
    QLabel* Label10;
    QLabel* Label12;
    // Which folder is the workspace, so the user knows where MASTER and PROJECTS are.
    QLabel* L_Workspace;
    QLabel* L_Workspace_Dir;
    QPushButton* LbButton1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AppContext& m_ctx;
};

// The logo: a simple emblem of two opposite arrows (a converter between two lines).
QPixmap drawLogo(int size);
