#pragma once

#include "configurator/ui/DialogFrame.h"
#include "configurator/ui/LangAware.h"

#include <QStringList>

struct AppContext;
class QLabel;
class QListWidget;
class QPushButton;

// Chooses one of the configurations under PROJECTS; OK opens the chosen one,
// `configurationName`, in the session.
class OpenConfigurationDialog : public DialogFrame, public LangAware {
    Q_OBJECT
public:
    OpenConfigurationDialog(AppContext& ctx, QWidget* parent = nullptr);

    void retranslate() override;

    // Fills SL with the names of the folders under PROJECTS (hidden ones left out).
    void openSelected();
    // Position in SL of the first name equal to `snc` ignoring the case of A-Z, or -1.
    int findConfiguration(const QString& name) const;
    // Rebuilds the list and preselects the active configuration (runs at every showing).
    void prepareToShow() override;

    QStringList configurationNames;
    QString configurationName;

    QLabel* promptLabel;
    QListWidget* configurationList;
    QPushButton* okButton;
    QPushButton* cancelButton;

private:
    void selectConfiguration();
    void confirm();

    AppContext& m_ctx;
};
