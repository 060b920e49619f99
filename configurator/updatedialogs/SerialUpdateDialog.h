#pragma once

#include "configurator/state/AppContext.h"
#include "configurator/ui/LangAware.h"
#include "configurator/updatedialogs/UpdateDialogParts.h"

#include <memory>

class DeviceReader;
class QCheckBox;
class QComboBox;
class QFileSystemWatcher;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;
class DeviceComparisonDialog;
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
class SerialUpdateDialog : public DialogFrame, public LangAware {
    Q_OBJECT
public:
    explicit SerialUpdateDialog(AppContext& ctx, QWidget* parent = nullptr);
    ~SerialUpdateDialog() override;

    void retranslate() override;

    // Where the port list comes from; nullptr restores the machine's serial devices.
    // The dialog does not take ownership.
    void setPortLister(platform::SerialPortLister* lister);

    void prepareToShow() override;
    // A fresh list, the last port used (else the first) selected.
    void fillPortList();
    // Lists again, keeping the user's choice (a port by its path, or typed text).
    void refreshPorts();
    void refreshPortList();
    void goToNextPage();
    // Back to page 1, the port choice kept.
    void goBack();
    void startUpdate();
    // Reads the configuration out of the device on the chosen port (writing nothing
    // into it) and shows how it differs from the active configuration.
    void compareWithDevice();

    // Where device reads go; nullptr restores the serial updater. Not owned.
    void setDeviceReader(DeviceReader* reader);
    DeviceComparisonDialog* deviceDialog() const { return m_deviceDialog.get(); }

    // The path the updater gets for what portCombo holds; empty when it holds nothing.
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
    updatedialog::UpdateControls m_update;
    QStackedWidget* m_pages; // the port page and the options page
    QLabel* step1Label;
    QLabel* step2Label;
    QLabel* step3Label;
    QLabel* step4Label;
    QLabel* step5Label;
    QComboBox* portCombo;
    QPushButton* refreshPortsButton;

    std::unique_ptr<UpdaterDeviceReader> m_realReader;
    DeviceReader* m_reader;
    // A window of its own, not a child: the update dialog's children keep their names to themselves.
    std::unique_ptr<DeviceComparisonDialog> m_deviceDialog;
    QPushButton* readConfigurationButton;
    QPushButton* backButton;
};
