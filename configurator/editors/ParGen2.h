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
// ParGen.xml. Created once, shown modally; every showing reloads the file.
class TFParGen2 : public DialogFrame, public LangAware {
    Q_OBJECT
public:
    explicit TFParGen2(AppContext& ctx, QWidget* parent = nullptr);

    void Set_Lang() override;

    // Loads ParGen.xml into the controls (fallbacks per element), clears
    // Is_Change and shows the rows of the loaded operation mode.
    void FormShow() override;
    // Stacks the panels in their order and sets the tab order through them.
    void Order_TAB_Panels_863();

    // First failing check in an error box; false when one failed.
    bool Controllo_Dati();
    void Btn_OKClick();
    void Btn_CancelClick();

    // Change of any list or text field of the panels; the operation-mode list
    // also shows and hides the rows that depend on it.
    void On_Change(QObject* sender);
    // Click of any check box of the panels.
    void On_Click();

    // A "." is swallowed (key becomes null); typed into an octet field it moves
    // the focus to the next octet field, if there is one that can take it.
    void KeyPress(QLineEdit* sender, QChar& key);
    // Scrolls the panel group when globalPos lies over it; true when handled.
    bool FormMouseWheel(int wheelDelta, const QPoint& globalPos);

    bool Is_Change() const { return m_isChange; }

    // The values the controls hold, and setting them all at once.
    editors::ParGenForm formFromControls() const;
    void setControls(const editors::ParGenForm& form);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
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
    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;

    CategoryPanel* CP_Operation_Mode_863;
    QLabel* L_OperationMode_OperationMode_863;
    QComboBox* CB_OperationMode_OperationMode_863;

    CategoryPanel* CP_Modbus_Slave;
    QLabel* L_Modbus_Slave_Serial;
    QComboBox* CB_Modbus_Slave_Serial;
    QLabel* L_Modbus_Slave_Baudrate;
    QComboBox* CB_Modbus_Slave_Baudrate;
    QLabel* L_Modbus_Slave_Parity;
    QComboBox* CB_Modbus_Slave_Parity;
    QLabel* L_Modbus_Slave_StopBits;
    QComboBox* CB_Modbus_Slave_StopBits;
    QLabel* L_Modbus_Slave_ID_Device;
    QLineEdit* E_Modbus_Slave_ID_Device;
    QCheckBox* CB_Modbus_Slave_En_Broadcast;
    QCheckBox* CB_Modbus_Slave_NoException;

    CategoryPanel* CP_Modbus_TCP_Master;
    QLabel* L_ModbusTCPMaster_IP;
    Ipv4Edit* m_address;
    QLabel* L_ModbusTCPMaster_SM;
    Ipv4Edit* m_subnetMask;
    QCheckBox* CB_ModbusTCPMaster_GAT;
    Ipv4Edit* m_gateway;
    QLabel* L_ModbusTCPMaster_Port;
    QLineEdit* E_ModbusTCPMaster_Port;
    QLabel* L_ModbusTCPMaster_TimeOut;
    QLineEdit* E_ModbusTCPMaster_TimeOut;
    QCheckBox* CB_ModbusTCPMaster_DontDisconnect;
    QLabel* L_ModbusTCPMaster_FixIP;
    Ipv4Edit* m_fixedAddress;

    QFormLayout* m_operationRows;
    QFormLayout* m_slaveRows;
    QFormLayout* m_masterRows;
    // The focusable controls of each panel in their tab order.
    QList<QWidget*> m_operationTabs;
    QList<QWidget*> m_slaveTabs;
    QList<QWidget*> m_masterTabs;
};
