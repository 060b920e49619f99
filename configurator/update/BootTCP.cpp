/*
 * Runs the update over Ethernet as two pages in one window. Page 1 takes the device's address and
 * checks by echo that it answers; page 2 picks what to update, writes the choices to a parameter
 * file and starts the external updater. The two are joined by m_eseguiPing, which a successful
 * check sets and an edited address, a new check or a new showing of the dialog clears; without it
 * page 2 stays closed. The echo client and the clock can be exchanged, so the check can run
 * without a network.
 */
#include "configurator/update/BootTCP.h"

#include "configurator/lang/MessageIds.h"

#include "configurator/devices/ConnectionCheck.h"
#include "configurator/devices/EthernetUpdateFile.h"
#include "configurator/project/AtomicFile.h"
#include "configurator/project/FileError.h"
#include "configurator/state/Workspace.h"
#include "configurator/ui/InputBlocker.h"
#include "configurator/ui/MessageBoxes.h"
#include "configurator/update/UpdateDialogParts.h"
#include "platform/EchoClient.h"
#include "platform/ProgramLauncher.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

using namespace update_ui;

namespace {

// The colours of the check's result: green for a device that answered, red for both kinds of
// failure.
const QColor Green(0x00, 0x80, 0x00);
const QColor Red(0xFF, 0x00, 0x00);

} // namespace

// Builds the controls of both pages into one column; showPage then decides which of them are seen.
// The real echo client and clock are created here and kept for the dialog's whole life, so the
// setters can return to them.
TFBootTCP::TFBootTCP(AppContext& ctx, QWidget* parent)
    : DialogFrame("FBootTCP", parent), m_ctx(ctx), m_realClient(std::make_unique<platform::IcmpEchoClient>()),
      m_realClock(std::make_unique<RealCheckClock>()), m_client(m_realClient.get()),
      m_clock(m_realClock.get()) {
    setDesignSize({ClientWidth, ClientHeight});
    addTitleBand(titleBand());

    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(12, 10, 12, 4);
    column->setSpacing(4);

    L_IP_Address = new QLabel(body);
    L_IP_Address->setObjectName(QStringLiteral("L_IP_Address"));
    column->addWidget(L_IP_Address);

    auto* addressRow = new QHBoxLayout;
    addressRow->setContentsMargins(16, 0, 0, 0);
    addressRow->setSpacing(3);
    // Pointers to the members let the loop below create each box and store it in its own field.
    // Dots stand only between boxes, so there is one fewer of them.
    QLineEdit** edits[] = {&E_IP1, &E_IP2, &E_IP3, &E_IP4};
    QLabel** dots[] = {&Label2, &Label3, &Label4};
    for (int i = 0; i < 4; ++i) {
        auto* edit = new QLineEdit(QStringLiteral("0"), body);
        edit->setObjectName(QStringLiteral("E_IP%1").arg(i + 1));
        edit->setFixedWidth(40);
        edit->setAlignment(Qt::AlignCenter);
        *edits[i] = edit;
        addressRow->addWidget(edit);
        if (i < 3) {
            auto* dot = new QLabel(QStringLiteral("."), body);
            // The dots count from Label2: i = 0 gives Label2, i = 2 gives Label4.
            dot->setObjectName(QStringLiteral("Label%1").arg(i + 2));
            *dots[i] = dot;
            addressRow->addWidget(dot);
        }
    }
    addressRow->addStretch(1);
    column->addLayout(addressRow);
    // E_IP4 is left out because it has no box after it to move to.
    for (QLineEdit* edit : {E_IP1, E_IP2, E_IP3})
        edit->installEventFilter(this);
    // A checked address that the user then changes is no longer checked.
    for (QLineEdit* edit : {E_IP1, E_IP2, E_IP3, E_IP4})
        connect(edit, &QLineEdit::textEdited, this, [this] {
            // textEdited comes only from the user's typing, not from setText, so FormShow filling
            // in the last address does not pass here. The message of a failed check stays until
            // the next check or showing.
            if (m_eseguiPing) {
                m_eseguiPing = false;
                LPing->clear();
            }
        });

    column->addSpacing(8);
    L_Ping = new QLabel(body);
    L_Ping->setObjectName(QStringLiteral("L_Ping"));
    column->addWidget(L_Ping);
    Btn_Ping = makeButton(body, "Btn_Ping");
    LPing = new QLabel(body);
    LPing->setObjectName(QStringLiteral("LPing"));
    QFont bold = LPing->font();
    bold.setBold(true);
    LPing->setFont(bold);
    auto* pingRow = new QHBoxLayout;
    pingRow->setContentsMargins(16, 0, 0, 0);
    pingRow->setSpacing(10);
    pingRow->addWidget(Btn_Ping);
    pingRow->addWidget(LPing, 1);
    column->addLayout(pingRow);

    frameLayout()->addWidget(body, 1);
    m_update = addUpdateControls(body, column, addButtonBand(buttonBand()));

    connect(Btn_Ping, &QPushButton::clicked, this, &TFBootTCP::LbButton1Click);
    connect(m_update.Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_update.Btn_Next, &QPushButton::clicked, this, &TFBootTCP::LbButton2Click);
    connect(m_update.Btn_Update, &QPushButton::clicked, this, &TFBootTCP::LbButton4Click);

    L_SW_Code->setText(m_ctx.state.SW_Code);
    // Has to follow addUpdateControls, since it also sets the texts of the controls held in
    // m_update.
    Set_Lang();
    showPage(1);
}

TFBootTCP::~TFBootTCP() = default;

// The client is not owned: it must outlive its use here, or be taken out again with nullptr.
void TFBootTCP::setEchoClient(platform::EchoClient* client) {
    m_client = client ? client : m_realClient.get();
}

void TFBootTCP::setCheckClock(CheckClock* clock) {
    m_clock = clock ? clock : m_realClock.get();
}

void TFBootTCP::Set_Lang() {
    setWindowTitle(m_ctx.msg(MessageId::EthernetCaption));
    L_SW_Desc->setText(m_ctx.msg(MessageId::EthernetCaption));
    L_Ping->setText(m_ctx.msg(MessageId::EthernetCheckConnection));
    Btn_Ping->setText(m_ctx.msg(MessageId::EthernetPing));
    setUpdateTexts(m_update, m_ctx.messages,
                   {MessageId::EthernetOptions, MessageId::EthernetFirmware, MessageId::EthernetReadFirmware,
                    MessageId::EthernetConfiguration, MessageId::EthernetReadConfiguration,
                    MessageId::EthernetUpdate, MessageId::EthernetCancel, MessageId::EthernetNext});
}

// Starts each showing afresh on page 1 with the check still to be done. The last address is filled
// in only when Valid_IP can split it into four parts; otherwise the boxes keep what they held,
// which is 0 in each at first.
void TFBootTCP::FormShow() {
    showPage(1);
    LPing->clear();
    LPing->setToolTip(QString());
    const QString& last = m_ctx.state.Last_IP_Address;
    QString ip1, ip2, ip3, ip4;
    if (!last.isEmpty() && Valid_IP(last, ip1, ip2, ip3, ip4)) {
        E_IP1->setText(ip1);
        E_IP2->setText(ip2);
        E_IP3->setText(ip3);
        E_IP4->setText(ip4);
    }
    L_IP_Address->setText(m_ctx.msg(MessageId::EthernetIpAddressOf) + QStringLiteral("VI94863"));
    // Needed although the boxes were just filled: setText does not trigger the reset tied to
    // typing, and a check from an earlier showing must not count for this one.
    m_eseguiPing = false;
}

// Pages are sets of visible widgets, not separate containers. A control added to either page must
// go into the matching list, or it shows on both. Any number but 1 means page 2.
void TFBootTCP::showPage(int page) {
    const bool first = page == 1;
    for (QWidget* w :
         std::initializer_list<QWidget*>{L_IP_Address, E_IP1, E_IP2, E_IP3, E_IP4, Label2, Label3, Label4,
                                         L_Ping, Btn_Ping, LPing, m_update.Btn_Cancel, m_update.Btn_Next})
        w->setVisible(first);
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_update.L_Options, m_update.CB_Firmware, m_update.CB_Read_Firm,
                                         m_update.CB_Conf, m_update.CB_Read_Conf, m_update.Btn_Update})
        w->setVisible(!first);
}

bool TFBootTCP::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->text() == QLatin1String(".")) {
        QLineEdit* next = watched == E_IP1   ? E_IP2
                          : watched == E_IP2 ? E_IP3
                          : watched == E_IP3 ? E_IP4
                                             : nullptr;
        if (next) {
            // The tab reason makes the line edit select its whole text, so the next digits replace
            // the old octet instead of being added to it.
            if (next->isVisible() && next->isEnabled() && next->focusPolicy() != Qt::NoFocus)
                next->setFocus(Qt::TabFocusReason);
            return true; // the dot itself is never typed into the first three boxes
        }
    }
    return QDialog::eventFilter(watched, event);
}

QString TFBootTCP::ipAddressText() const {
    return QStringList{E_IP1->text(), E_IP2->text(), E_IP3->text(), E_IP4->text()}.join(QLatin1Char('.'));
}

void TFBootTCP::showPingResult(int message, const QColor& colour) {
    QPalette palette = LPing->palette();
    // WindowText is the palette role a label draws its text with.
    palette.setColor(QPalette::WindowText, colour);
    LPing->setPalette(palette);
    LPing->setText(m_ctx.msg(message));
}

// Withdraws the earlier result before the echoes start, so page 2 opens only if this very check
// finds the device.
void TFBootTCP::LbButton1Click() {
    m_eseguiPing = false;
    m_ping = 0;
    LPing->setToolTip(QString());
    ConnectionCheckResult result;
    {
        // Up to 10 s of echoes: the windows repaint, the user waits.
        UserInputBlocker blockInput;
        result = runConnectionCheck(*m_client, ipAddressText(), *m_clock);
    }
    m_ping = result.ping_;
    switch (result.outcome) {
    case ConnectionCheckResult::Found:
        // The only place that opens the way to page 2; the other outcomes leave the flag cleared.
        m_eseguiPing = true;
        showPingResult(MessageId::EthernetDeviceFound, Green);
        break;
    case ConnectionCheckResult::NotFound:
        showPingResult(MessageId::EthernetDeviceNotFound, Red);
        break;
    case ConnectionCheckResult::Failed:
        showPingResult(MessageId::EthernetCheckIpAddress, Red);
        LPing->setToolTip(result.error); // the reason, for whoever looks closer
        break;
    }
}

void TFBootTCP::LbButton2Click() {
    if (!m_eseguiPing) {
        Show_Error(this, m_ctx.msg(MessageId::EthernetNotInNetwork));
        return;
    }
    showPage(2);
    // Remembered only once the check has succeeded, so the next showing starts from an address
    // that answered.
    m_ctx.session.setLastIpAddress(ipAddressText());
}

// Gathers page 2's choices and writes them where the updater is to find them. The address boxes
// are hidden by now, so the user cannot have changed the address since it was checked. A FileError
// is not caught here but passes to LbButton4Click.
void TFBootTCP::Compile_XML_Parameter_841() {
    EthernetUpdateRequest request;
    request.ipAddress = ipAddressText();
    request.dirMaster = m_ctx.state.Dir_Master;
    request.dirConf = m_ctx.state.Dir_Conf;
    request.firmware = m_update.CB_Firmware->isChecked();
    request.readFirmware = m_update.CB_Read_Firm->isChecked();
    request.configuration = m_update.CB_Conf->isChecked();
    request.readConfiguration = m_update.CB_Read_Conf->isChecked();
    // The leading :: in the last argument picks the free function that builds the content; without
    // it the name would mean this method.
    project::writeFileAtomically(m_ctx.state.Dir_Program + QLatin1Char('/') +
                                     QLatin1String(EthernetParameterFileName),
                                 ::Compile_XML_Parameter_841(request));
}

// The order matters: the updater is looked for first, so no parameter file is written when there
// is nothing to start, and the file must be in place before the program runs. Without a launcher
// the file is still written, but nothing starts.
void TFBootTCP::LbButton4Click() {
    // Supplied separately, so it is looked for where the user puts files first.
    const QString updater = QStringLiteral("Ethernet_Update");
    const workspace::ProgramSearch search =
        workspace::findProgram(updater, {m_ctx.state.Dir_Program, m_ctx.state.Dir_Executable});
    if (search.path.isEmpty()) {
        Show_Error(this,
                   workspace::programNotFoundText(updater, search, m_ctx.msg(MessageId::ProgramNotFound)) +
                       QLatin1Char('\n') + m_ctx.msg(MessageId::SuppliedSeparately));
        return;
    }
    try {
        Compile_XML_Parameter_841();
    } catch (const FileError& e) {
        // Without its parameter file the Ethernet updater would work from a stale one.
        Show_Error(this, e.text());
        return;
    }
    if (m_ctx.launcher) {
        // As during the check: the windows repaint, nothing the user does gets through.
        UserInputBlocker blockInput;
        // The command line is empty because address and choices travel in the parameter file.
        m_ctx.launcher->Start_Program(search.path, QString(), 0);
    }
}
