#pragma once

#include "configurator/state/AppContext.h"
#include "configurator/ui/LangAware.h"
#include "configurator/update/UpdateDialogParts.h"

#include <memory>

class DeviceReader;
class QCheckBox;
class QComboBox;
class QFileSystemWatcher;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;
class TFDeviceConfiguration;
class UpdaterDeviceReader;
struct SerialUpdaterProblem;

namespace platform {
class SerialPortLister;
}

// The update over a serial port: page 1 tells how to put the device into boot
// mode and picks the port, page 2 picks what to update and starts the serial
// updater (its command line comes from SerialUpdaterCommand), or reads the device
// and shows how it differs (DeviceComparison). The four check boxes keep the user's choice for the whole run.
// The port list names each port with what the kernel knows of it, takes a typed
// path too, and follows devices plugged in or out while the dialog is open.
class TFBootSer : public DialogFrame, public LangAware {
    Q_OBJECT
public:
    explicit TFBootSer(AppContext& ctx, QWidget* parent = nullptr);
    ~TFBootSer() override;

    void Set_Lang() override;

    // Where the port list comes from; nullptr restores the machine's serial devices.
    // The dialog does not take ownership.
    void setPortLister(platform::SerialPortLister* lister);

    void FormShow() override;
    // A fresh list, the last port used (else the first) selected.
    void update_ComPort();
    // Lists again, keeping the user's choice (a port by its path, or typed text).
    void refreshPorts();
    void Btn_COM_ListClick();
    void Btn_NextClick();
    // Back to page 1, the port choice kept.
    void Btn_BackClick();
    void Btn_UpdateClick();
    // Reads the configuration out of the device on the chosen port (writing nothing
    // into it) and shows how it differs from the active configuration.
    void Btn_Read_ConfClick();

    // Where device reads go; nullptr restores the serial updater. Not owned.
    void setDeviceReader(DeviceReader* reader);
    TFDeviceConfiguration* deviceDialog() const { return m_deviceDialog.get(); }

    // The path the updater gets for what CB_Com holds; empty when it holds nothing.
    QString chosenPortPath() const;

protected:
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Choice {
        QString path;
        int index = -1; // the list item chosen; -1 for a typed path
        bool typed = false;
    };
    Choice choice() const;
    // The serial updater's path; empty, after an error box, when it is nowhere.
    QString findUpdater();
    // The error box's text for why the updater's command line was refused.
    QString problemText(const SerialUpdaterProblem& problem) const;
    void showPage(int page);
    void fillPorts(const QString& keepPath, const QString& keepText);
    void elideItems();
    void showCurrentPort();
    void watchPorts(bool on);

    AppContext& m_ctx;
    std::unique_ptr<platform::SerialPortLister> m_realLister;
    platform::SerialPortLister* m_lister;
    QFileSystemWatcher* m_watcher;
    QTimer* m_refreshTimer;
    QString m_portPath; // the port chosen on page 1, handed to the updater from page 2

    // The options page and the buttons, shared with the other update dialog.
    update_ui::UpdateControls m_update;
    QStackedWidget* m_pages; // the port page and the options page
    QLabel* L_Steps1;
    QLabel* L_Steps2;
    QLabel* L_Steps3;
    QLabel* L_Steps4;
    QLabel* L_Steps5;
    QComboBox* CB_Com;
    QPushButton* Btn_COM_List;

    std::unique_ptr<UpdaterDeviceReader> m_realReader;
    DeviceReader* m_reader;
    // A window of its own, not a child: the update dialog's children keep their names to themselves.
    std::unique_ptr<TFDeviceConfiguration> m_deviceDialog;
    QPushButton* Btn_Read_Conf;
    QPushButton* Btn_Back;
};
