#pragma once

#include "configurator/state/AppContext.h"
#include "configurator/ui/LangAware.h"
#include "configurator/update/UpdateDialogParts.h"

#include <memory>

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
class TFBootTCP : public DialogFrame, public LangAware {
    Q_OBJECT
public:
    explicit TFBootTCP(AppContext& ctx, QWidget* parent = nullptr);
    ~TFBootTCP() override;

    void Set_Lang() override;

    // The echo client and the clock of the connection check; nullptr restores the
    // real ones. The dialog does not take ownership.
    void setEchoClient(platform::EchoClient* client);
    void setCheckClock(CheckClock* clock);

    void FormShow() override;
    void LbButton1Click(); // Btn_Ping: the connection check
    void LbButton2Click(); // Btn_Next
    void LbButton4Click(); // Btn_Update
    // Writes the parameter file into the workspace folder; throws FileError.
    void Compile_XML_Parameter_841();

    bool Esegui_Ping() const { return m_eseguiPing; }
    int ping_() const { return m_ping; }
    // The four edit texts joined by ".".
    QString ipAddressText() const;

private:
    void showPage(int page);
    void showPingResult(int message, const QColor& colour);

    AppContext& m_ctx;
    std::unique_ptr<platform::EchoClient> m_realClient;
    std::unique_ptr<CheckClock> m_realClock;
    platform::EchoClient* m_client;
    CheckClock* m_clock;
    bool m_eseguiPing = false;
    int m_ping = 0;

    // The options page and the buttons, shared with the other update dialog.
    update_ui::UpdateControls m_update;
    QStackedWidget* m_pages;
    QLabel* L_IP_Address;
    Ipv4Edit* m_address;
    QLabel* L_Ping;
    QPushButton* Btn_Ping;
    QLabel* LPing;
};
