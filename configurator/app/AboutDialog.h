#pragma once

#include "configurator/ui/DialogFrame.h"
#include "configurator/ui/LangAware.h"

#include <functional>

struct AppContext;
class QLabel;
class QPushButton;
class QUrl;

// The About box: its captions follow the language; the facts (code, version) do not.
class AboutDialog : public DialogFrame, public LangAware {
    Q_OBJECT
public:
    AboutDialog(AppContext& ctx, QWidget* parent = nullptr);

    void retranslate() override;

    void prepareToShow() override;

    // Opens the home page (a click on the web address or on the logo).
    void openHomePage();

    // How web addresses are opened; tests replace it.
    std::function<void(const QUrl&)> openUrl;

    QLabel* Image2;
    QLabel* titleLabel;
    QLabel* descriptionLabel;
    QLabel* versionCaption;
    QLabel* homePageLink;
    QLabel* softwareCodeCaption;
    QLabel* documentCodeCaption;
    QLabel* softwareCodeLabel;
    QLabel* versionLabel;
    QLabel* documentCodeLabel;
    // Which folder is the workspace, so the user knows where MASTER and PROJECTS are.
    QLabel* workspaceCaption;
    QLabel* workspaceFolderLabel;
    QPushButton* okButton;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AppContext& m_ctx;
};

// The logo: a simple emblem of two opposite arrows (a converter between two lines).
QPixmap drawLogo(int size);
