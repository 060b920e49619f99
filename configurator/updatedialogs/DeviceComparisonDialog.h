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
    void saveAs();

    // Asks for the new configuration's name; nullopt when the user cancels. Tests
    // put their own answer here.
    std::function<std::optional<QString>()> askName;

private:
    void fillTexts();

    AppContext& m_ctx;
    compiler::DecodedConfiguration m_device;
    std::vector<compiler::Difference> m_differences;
    QVBoxLayout* m_column;
    QLabel* resultLabel;
    QListWidget* differencesList;
    QLabel* notInImageLabel;
    QLabel* savedLabel;
    QPushButton* saveAsButton;
    QPushButton* closeButton;
};
