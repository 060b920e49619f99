#pragma once

#include "configurator/compiler/ConfigurationComparison.h"
#include "configurator/state/AppContext.h"
#include "configurator/ui/DialogFrame.h"
#include "configurator/ui/LangAware.h"

#include <functional>
#include <optional>

class QLabel;
class QListWidget;
class QPushButton;
class QVBoxLayout;

// What a device holds, compared with the active configuration: the differences in the
// dialogs' words, or that there are none, what the device's image cannot tell, and a
// way to keep the device's configuration as a new configuration.
class DeviceComparisonDialog : public DialogFrame, public LangAware {
    Q_OBJECT
public:
    explicit DeviceComparisonDialog(AppContext& ctx, QWidget* parent = nullptr);

    void retranslate() override;
    // The device's configuration and how the active one differs from it.
    void showComparison(const compiler::DecodedConfiguration& device,
                        const std::vector<compiler::Difference>& differences);
    // Asks for a name until one passes the checks of New or the user cancels; the name
    // saved may then be opened at once (the dialog closes).
    void saveAs();
    // The configuration saveAs opened; empty when none was (this showing).
    QString openedConfiguration() const { return m_opened; }

    // Asks for the new configuration's name, the box holding `proposed` (the name that
    // was refused, to be changed); nullopt when the user cancels. Tests put their own
    // answer here.
    std::function<std::optional<QString>(const QString& proposed)> askName;

private:
    void fillTexts();

    AppContext& m_ctx;
    compiler::DecodedConfiguration m_device;
    std::vector<compiler::Difference> m_differences;
    QString m_opened;
    QVBoxLayout* m_column;
    QLabel* resultLabel;
    QListWidget* differencesList;
    QLabel* notInImageLabel;
    QLabel* savedLabel;
    QPushButton* saveAsButton;
    QPushButton* closeButton;
};
