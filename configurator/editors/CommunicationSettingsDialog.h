#pragma once

#include "configurator/tables/ParGenForm.h"
#include "configurator/ui/DialogFrame.h"
#include "configurator/ui/LangAware.h"

#include <QList>

struct AppContext;
class CategoryPanel;
class Ipv4Edit;
class QFormLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QWidget;

// The communication settings dialog: operation mode, the serial (Modbus slave)
// side and the Ethernet (Modbus TCP master) side of the active configuration's
// ParGen.xml. Created once, shown modally; every showing reloads the file. Its
// panels scroll between the title and the buttons: the dialog keeps to the screen,
// and Enter confirms it.
class CommunicationSettingsDialog : public DialogFrame, public LangAware {
    Q_OBJECT
public:
    explicit CommunicationSettingsDialog(AppContext& ctx, QWidget* parent = nullptr);

    void retranslate() override;

    // Loads ParGen.xml into the controls (fallbacks per element), clears
    // isChanged and shows the rows of the loaded operation mode.
    void prepareToShow() override;
    // Stacks the panels in their order and sets the tab order through them.
    void orderTabs();

    // First failing check in an error box; false when one failed.
    bool checkAndSave();
    void confirm();
    void cancel();

    // Change of any list or text field of the panels; the operation-mode list
    // also shows and hides the rows that depend on it.
    void markChanged(QObject* sender);
    // Click of any check box of the panels.
    void onModeClicked();

    // A "." is swallowed (key becomes null); typed into an octet field it moves
    // the focus to the next octet field, if there is one that can take it.
    void filterKey(QLineEdit* sender, QChar& key);
    // Scrolls the panel group when globalPos lies over it; true when handled.
    bool wheelOverField(int wheelDelta, const QPoint& globalPos);

    bool isChanged() const { return m_isChange; }

    // The values the controls hold, and setting them all at once.
    tables::ParGenForm formFromControls() const;
    void setControls(const tables::ParGenForm& form);

protected:
    // The design's size, less the rows of the folded panels.
    QSize wantedSize() const override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    // The list's choice; the list holds the modes in their code order.
    project::OperationMode selectedMode() const;
    void buildPanelOperationMode();
    void buildPanelModbusSlave();
    void buildPanelModbusTcpMaster();
    void connectHandlers();
    // Shows the rows the selected operation mode uses and hides the others.
    void showRowsForMode();
    // One label column width across the three panels, and a panel group wide
    // enough for its rows.
    void alignColumns();
    void fitGroupWidth();

    AppContext& m_ctx;
    bool m_isChange = false;

    QScrollArea* CPG;
    QWidget* m_groupContent;
    QPushButton* okButton;
    QPushButton* cancelButton;

    CategoryPanel* operationModePanel;
    QLabel* operationModeLabel;
    QComboBox* operationModeCombo;

    CategoryPanel* modbusSlavePanel;
    QLabel* serialLabel;
    QComboBox* serialCombo;
    QLabel* baudRateLabel;
    QComboBox* baudRateCombo;
    QLabel* parityLabel;
    QComboBox* parityCombo;
    QLabel* stopBitsLabel;
    QComboBox* stopBitsCombo;
    QLabel* slaveIdLabel;
    QLineEdit* slaveIdEdit;
    QCheckBox* broadcastCheck;
    QCheckBox* noExceptionCheck;

    CategoryPanel* modbusTcpMasterPanel;
    QLabel* ipLabel;
    Ipv4Edit* m_address;
    QLabel* subnetMaskLabel;
    Ipv4Edit* m_subnetMask;
    QCheckBox* gatewayCheck;
    Ipv4Edit* m_gateway;
    QLabel* portLabel;
    QLineEdit* portEdit;
    QLabel* timeoutLabel;
    QLineEdit* timeoutEdit;
    QCheckBox* keepConnectedCheck;
    QLabel* ipAddressLabel;
    Ipv4Edit* m_fixedAddress;

    QFormLayout* m_operationRows;
    QFormLayout* m_slaveRows;
    QFormLayout* m_masterRows;
    // The focusable controls of each panel in their tab order.
    QList<QWidget*> m_operationTabs;
    QList<QWidget*> m_slaveTabs;
    QList<QWidget*> m_masterTabs;
};
