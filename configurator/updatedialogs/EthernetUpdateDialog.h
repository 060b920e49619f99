#pragma once

#include "configurator/devices/ConnectionCheck.h"
#include "configurator/state/AppContext.h"
#include "configurator/ui/LangAware.h"
#include "configurator/updatedialogs/UpdateDialogParts.h"

#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class CheckClock;
class Ipv4Edit;
class QStackedWidget;

namespace platform {
class EchoClient;
}

// The update over Ethernet: page 1 takes the device's address and checks by
// ping that it answers, page 2 picks what to update, writes the parameter file
// "Ethernet_Update.xml" and starts the Ethernet updater.
class EthernetUpdateDialog : public DialogFrame, public LangAware {
    Q_OBJECT
public:
    explicit EthernetUpdateDialog(AppContext& ctx, QWidget* parent = nullptr);
    ~EthernetUpdateDialog() override;

    void retranslate() override;

    // The echo client and the clock of the connection check; nullptr restores the
    // real ones. The dialog does not take ownership.
    void setEchoClient(platform::EchoClient* client);
    void setCheckClock(CheckClock* clock);

    void prepareToShow() override;
    void checkConnection(); // pingButton: the connection check
    void goToNextPage();    // nextButton
    void startUpdate();     // updateButton
    // Writes the parameter file into the workspace folder; throws FileError.
    void compileForEthernetUpdate();

    bool pingRequested() const { return m_pingRequested; }
    int ping_() const { return m_ping; }
    // The four edit texts joined by ".".
    QString ipAddressText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPage(int page);
    void showPingResult(int message, const QColor& colour);
    // Why the last check failed, in the dialog below its result; empty: it did not fail.
    QString failureReason() const;
    // What the error box of Next adds to message 72: what was tried, or that nothing was.
    QString notFoundDetail() const;
    void forgetCheck();
    // A wrapped label asks the layout for one line only: it is given the height its text
    // takes at its width, and the dialog grows to show it whole.
    void fitReasonHeight();

    AppContext& m_ctx;
    std::unique_ptr<platform::EchoClient> m_realClient;
    std::unique_ptr<CheckClock> m_realClock;
    platform::EchoClient* m_client;
    CheckClock* m_clock;
    bool m_pingRequested = false;
    int m_ping = 0;
    // The last check of this showing and the address it checked; none after an edit.
    std::optional<ConnectionCheckResult> m_lastCheck;
    QString m_checkedAddress;

    // The options page and the buttons, shared with the other update dialog.
    updatedialog::UpdateControls m_update;
    QStackedWidget* m_pages;
    QLabel* ipAddressCaption;
    Ipv4Edit* m_address;
    QLabel* pingLabel;
    QPushButton* pingButton;
    QLabel* LPing;
    QLabel* pingReasonLabel; // why a check failed, whole and selectable
};
