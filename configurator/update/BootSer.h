#pragma once

#include "configurator/state/AppContext.h"
#include "configurator/ui/LangAware.h"
#include "configurator/update/UpdateDialogParts.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace platform {
class SerialPortLister;
}

// The update over a serial port: page 1 tells how to put the device into boot
// mode and picks the port, page 2 picks what to update and starts the serial
// updater. The four check boxes keep the user's choice for the whole run.
// The options page and the buttons (L_Options, CB_Firmware … Btn_Next) come from
// update_ui::UpdateControls, shared with the other update dialog.
class TFBootSer : public QDialog, public LangAware, private update_ui::UpdateControls {
    Q_OBJECT
public:
    explicit TFBootSer(AppContext& ctx, QWidget* parent = nullptr);
    ~TFBootSer() override;

    void Set_Lang() override;

    // Where the port list comes from; nullptr restores the machine's serial devices.
    // The dialog does not take ownership.
    void setPortLister(platform::SerialPortLister* lister);

    void FormShow();
    void update_ComPort();
    void Btn_COM_ListClick();
    void Btn_NextClick();
    void Btn_UpdateClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showPage(int page);

    AppContext& m_ctx;
    std::unique_ptr<platform::SerialPortLister> m_realLister;
    platform::SerialPortLister* m_lister;

    QLabel* L_SW_Code;
    QLabel* L_SW_Desc;
    QLabel* L_Steps1;
    QLabel* L_Steps2;
    QLabel* L_Steps3;
    QLabel* L_Steps4;
    QLabel* L_Steps5;
    QComboBox* CB_Com;
    QPushButton* Btn_COM_List;
};
