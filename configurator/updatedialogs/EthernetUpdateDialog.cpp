/*
 * Leads the user through an Ethernet update in two pages: first an address that must answer a
 * connection check, then the choice of what to update. checkConnection runs the echoes and keeps
 * the result with the address it was made for; goToNextPage lets the user on only after a device
 * was found, and editing the address discards that result. startUpdate finds the separate updater
 * program, writes its parameter file into the workspace and then launches it. prepareToShow puts
 * the dialog back to an unchecked first page, so it belongs before each showing.
 */
#include "configurator/updatedialogs/EthernetUpdateDialog.h"

#include "configurator/lang/MessageIds.h"

#include "configurator/devices/ConnectionCheck.h"
#include "configurator/devices/EthernetUpdateFile.h"
#include "configurator/project/AtomicFile.h"
#include "configurator/project/FileError.h"
#include "configurator/project/ParGenFile.h"
#include "configurator/state/Workspace.h"
#include "configurator/ui/InputBlocker.h"
#include "configurator/ui/Ipv4Edit.h"
#include "configurator/ui/MessageBoxes.h"
#include "configurator/updatedialogs/UpdateDialogParts.h"
#include "platform/EchoClient.h"
#include "platform/ProgramLauncher.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>

using namespace updatedialog;

namespace {

const QColor Green(0x00, 0x80, 0x00);
const QColor Red(0xFF, 0x00, 0x00);

// The device's own address in the active configuration (its ParGen.xml); empty when
// the configuration has no such file or it cannot be read.
QString configurationAddress(const AppState& state) {
    // Each octet is a value of its own in the file. A missing one becomes an empty part instead of
    // being skipped, so the others keep their places: 192, none, 0, 10 gives "192..0.10". The
    // caller parses the text before using it.
    try {
        const auto file = project::readParGen(state.parGenFile, project::RootLookup::FirstNode);
        if (!file)
            return {};
        QStringList octets;
        for (const char* name : project::pargen::kIp)
            octets.append(file->value(QLatin1String(name)).value_or(QString()));
        return octets.join(QLatin1Char('.'));
    } catch (const FileError&) {
        return {};
    }
}

} // namespace

// m_client and m_clock start out pointing at the dialog's own objects. Members are initialised in
// the order of their declaration, so the two owning pointers have to be declared before the two
// plain ones.
EthernetUpdateDialog::EthernetUpdateDialog(AppContext& ctx, QWidget* parent)
    : DialogFrame("ethernetUpdateDialog", parent), m_ctx(ctx),
      m_realClient(std::make_unique<platform::IcmpEchoClient>()),
      m_realClock(std::make_unique<RealCheckClock>()), m_client(m_realClient.get()),
      m_clock(m_realClock.get()) {
    setDesignSize({ClientWidth, ClientHeight});
    addTitleBand(titleBand());

    // Page 1: the address and its check; page 2: what to update.
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("pages"));
    // Shared by both pages so that their contents start at the same margins and do not jump when
    // the page changes.
    auto pageColumn = [](QWidget* page) {
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(12, 10, 12, 4);
        column->setSpacing(4);
        return column;
    };
    auto* addressPage = new QWidget(m_pages);
    addressPage->setObjectName(QStringLiteral("addressPage"));
    QVBoxLayout* column = pageColumn(addressPage);

    ipAddressCaption = new QLabel(addressPage);
    ipAddressCaption->setObjectName(QStringLiteral("ipAddressCaption"));
    column->addWidget(ipAddressCaption);

    m_address = new Ipv4Edit(QStringLiteral("ipAddressEdit"), addressPage);
    m_address->setAlignment(Qt::AlignCenter);
    // "." is typed into the last box, as there is no address after it.
    m_address->setDotTypedAtEnd(true);
    m_address->setOctetTexts(
        {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")});
    auto* addressRow = new QHBoxLayout;
    addressRow->setContentsMargins(16, 0, 0, 0);
    addressRow->addWidget(m_address);
    addressRow->addStretch(1);
    column->addLayout(addressRow);
    // A checked address that the user then changes is no longer checked.
    connect(m_address, &Ipv4Edit::edited, this, [this] {
        // m_pingRequested is true after a device was found, while m_lastCheck is also set after a
        // check that found none or failed. Testing both makes an edit wipe a red verdict as well
        // as a green one.
        if (m_pingRequested || m_lastCheck) {
            m_pingRequested = false;
            LPing->clear();
            forgetCheck();
        }
    });

    column->addSpacing(8);
    pingLabel = new QLabel(addressPage);
    pingLabel->setObjectName(QStringLiteral("pingLabel"));
    column->addWidget(pingLabel);
    pingButton = makeButton(addressPage, "pingButton");
    LPing = new QLabel(addressPage);
    LPing->setObjectName(QStringLiteral("LPing"));
    QFont bold = LPing->font();
    bold.setBold(true);
    LPing->setFont(bold);
    auto* pingRow = new QHBoxLayout;
    pingRow->setContentsMargins(16, 0, 0, 0);
    pingRow->setSpacing(10);
    pingRow->addWidget(pingButton);
    pingRow->addWidget(LPing, 1);
    column->addLayout(pingRow);
    pingReasonLabel = new QLabel(addressPage);
    pingReasonLabel->setObjectName(QStringLiteral("pingReasonLabel"));
    pingReasonLabel->setWordWrap(true);
    pingReasonLabel->setTextFormat(Qt::PlainText);
    // Selectable: the setting it names is typed into a terminal.
    pingReasonLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    pingReasonLabel->setContentsMargins(16, 0, 0, 0);
    pingReasonLabel->hide();
    // The height this wrapped label needs depends on its width, so eventFilter watches its
    // resizes.
    pingReasonLabel->installEventFilter(this);
    column->addWidget(pingReasonLabel);
    column->addStretch(1);

    auto* optionsPage = new QWidget(m_pages);
    optionsPage->setObjectName(QStringLiteral("optionsPage"));
    // The order of these two calls gives the pages their indexes, 0 for the address and 1 for the
    // options, which showPage relies on.
    m_pages->addWidget(addressPage);
    m_pages->addWidget(optionsPage);
    frameLayout()->addWidget(m_pages, 1);
    // Fills m_update with the check boxes and buttons, so it has to run before the connections,
    // retranslate and showPage below, which all use them.
    m_update = addUpdateControls(optionsPage, pageColumn(optionsPage), addButtonBox(buttonBand()));

    connect(pingButton, &QPushButton::clicked, this, &EthernetUpdateDialog::checkConnection);
    connect(m_update.cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_update.nextButton, &QPushButton::clicked, this, &EthernetUpdateDialog::goToNextPage);
    connect(m_update.updateButton, &QPushButton::clicked, this, &EthernetUpdateDialog::startUpdate);

    productCodeLabel->setText(m_ctx.state.productCode);
    retranslate();
    showPage(1);
}

// Defined here, where the echo client and clock classes are complete types, as deleting them
// through unique_ptr requires.
EthernetUpdateDialog::~EthernetUpdateDialog() = default;

// Puts another client in place of the dialog's own; nullptr brings the own one back. The pointer
// is not owned, so the client must outlive its use here.
void EthernetUpdateDialog::setEchoClient(platform::EchoClient* client) {
    m_client = client ? client : m_realClient.get();
}

// Same rule as for the echo client: not owned, and nullptr returns to the real clock.
void EthernetUpdateDialog::setCheckClock(CheckClock* clock) {
    m_clock = clock ? clock : m_realClock.get();
}

void EthernetUpdateDialog::retranslate() {
    setWindowTitle(m_ctx.msg(MessageId::EthernetCaption));
    productDescriptionLabel->setText(m_ctx.msg(MessageId::EthernetCaption));
    pingLabel->setText(m_ctx.msg(MessageId::EthernetCheckConnection));
    pingButton->setText(m_ctx.msg(MessageId::EthernetPing));
    setUpdateTexts(m_update, m_ctx.messages,
                   {MessageId::EthernetOptions, MessageId::EthernetFirmware, MessageId::EthernetReadFirmware,
                    MessageId::EthernetConfiguration, MessageId::EthernetReadConfiguration,
                    MessageId::EthernetUpdate, MessageId::EthernetCancel, MessageId::EthernetNext});
}

// Clears what the last showing left behind: page, verdict, tooltip, reason and the permission to
// go on. An address filled in here therefore still has to be checked.
void EthernetUpdateDialog::prepareToShow() {
    showPage(1);
    LPing->clear();
    LPing->setToolTip(QString());
    forgetCheck();
    // The address the configuration gives the device, else the one used last.
    Ipv4Edit::Octets octets;
    for (const QString& address : {configurationAddress(m_ctx.state), m_ctx.state.lastIpAddress}) {
        if (!address.isEmpty() && parseDialogIpAddress(address, octets[0], octets[1], octets[2], octets[3])) {
            m_address->setOctetTexts(octets);
            break;
        }
    }
    ipAddressCaption->setText(m_ctx.msg(MessageId::EthernetIpAddressOf) + QStringLiteral("VI94863"));
    m_pingRequested = false;
}

// Pages count from 1 here and from 0 in the stack, so page 1 is index 0; any other number shows
// the options.
void EthernetUpdateDialog::showPage(int page) {
    const bool first = page == 1;
    m_pages->setCurrentIndex(first ? 0 : 1);
    // The buttons of the band below belong to one page each.
    for (QWidget* w : {m_update.cancelButton, m_update.nextButton})
        w->setVisible(first);
    m_update.updateButton->setVisible(!first);
}

QString EthernetUpdateDialog::ipAddressText() const {
    return m_address->text();
}

// Colours the text through the label's own palette, which leaves its bold font alone.
void EthernetUpdateDialog::showPingResult(int message, const QColor& colour) {
    QPalette palette = LPing->palette();
    palette.setColor(QPalette::WindowText, colour);
    LPing->setPalette(palette);
    LPing->setText(m_ctx.msg(message));
}

// Drops the stored result and the reason under the button. The verdict in LPing and
// m_pingRequested are left to the callers, which reset them according to their own case.
void EthernetUpdateDialog::forgetCheck() {
    m_lastCheck.reset();
    m_checkedAddress.clear();
    pingReasonLabel->clear();
    pingReasonLabel->hide();
    fitReasonHeight();
}

// Reserves the full height of the wrapped reason so that the layout cannot cut off its last lines;
// no text needs none. The minimum is set only when it differs, because setting it can start
// another layout pass and with it another resize.
void EthernetUpdateDialog::fitReasonHeight() {
    const int wanted =
        pingReasonLabel->text().isEmpty() ? 0 : pingReasonLabel->heightForWidth(pingReasonLabel->width());
    if (pingReasonLabel->minimumHeight() != wanted)
        pingReasonLabel->setMinimumHeight(wanted);
}

// Only reacts to the resize and passes the event on, so the label still handles it itself.
bool EthernetUpdateDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pingReasonLabel && event->type() == QEvent::Resize)
        fitReasonHeight();
    return DialogFrame::eventFilter(watched, event);
}

// Withdraws the earlier result before the new check begins, so nothing from a previous address
// counts while the echoes run. Of the three outcomes, Found alone sets m_pingRequested and so
// opens the way to page 2.
void EthernetUpdateDialog::checkConnection() {
    m_pingRequested = false;
    m_ping = 0;
    LPing->setToolTip(QString());
    forgetCheck();
    ConnectionCheckResult result;
    {
        // Up to 10 s of echoes: the windows repaint, the user waits.
        UserInputBlocker blockInput;
        // The blocker lives for this inner block alone: its destructor gives input back before the
        // verdict is shown, and would do so on an exception too.
        result = runConnectionCheck(*m_client, ipAddressText(), *m_clock);
    }
    m_ping = result.ping_;
    m_lastCheck = result;
    // Remembered so that notFoundDetail can tell a result for the present address from one for
    // another.
    m_checkedAddress = ipAddressText();
    switch (result.outcome) {
    case ConnectionCheckResult::Found:
        m_pingRequested = true;
        showPingResult(MessageId::EthernetDeviceFound, Green);
        break;
    case ConnectionCheckResult::NotFound:
        showPingResult(MessageId::EthernetDeviceNotFound, Red);
        break;
    case ConnectionCheckResult::Failed:
        // "Check the IP Address" only where the address is at fault.
        showPingResult(result.errorKind == platform::EchoError::Kind::NoSocket
                           ? MessageId::EthernetPingNotAllowed
                           : MessageId::EthernetCheckIpAddress,
                       Red);
        LPing->setToolTip(result.error);
        pingReasonLabel->setText(failureReason());
        pingReasonLabel->show();
        // Needed after the text is set: if the label's width stays the same, no resize arrives to
        // trigger the fit.
        fitReasonHeight();
        break;
    }
}

// Empty unless the last check failed. When no socket could be had, the advice comes first and the
// system's error on the line below it; other failures give the error alone.
QString EthernetUpdateDialog::failureReason() const {
    if (!m_lastCheck || m_lastCheck->outcome != ConnectionCheckResult::Failed)
        return {};
    // The system's own words stay below what to do about them.
    if (m_lastCheck->errorKind == platform::EchoError::Kind::NoSocket)
        return m_ctx.msg(MessageId::EthernetAllowPing) + QLatin1Char('\n') + m_lastCheck->error;
    return m_lastCheck->error;
}

// Explains why Next was refused, in order of what is known: this address was not checked, its
// check could not be carried out, or it ran without finding the device.
QString EthernetUpdateDialog::notFoundDetail() const {
    const QString address = ipAddressText();
    if (!m_lastCheck || m_checkedAddress != address)
        return m_ctx.msg(MessageId::EthernetNotChecked).arg(address, m_ctx.msg(MessageId::EthernetPing));
    if (m_lastCheck->outcome == ConnectionCheckResult::Failed)
        return LPing->text() + QLatin1Char('\n') + failureReason();
    // The time goes from milliseconds to seconds with one decimal in the user's locale: 9800 ms
    // becomes 9.8 or 9,8. The first call fills two place markers at once; each later one fills the
    // lowest marker left, so replies must come before echoes.
    return m_ctx.msg(MessageId::EthernetCheckTried)
        .arg(address, QLocale().toString(double(m_lastCheck->tookMs) / 1000.0, 'f', 1))
        .arg(m_lastCheck->replies)
        .arg(m_lastCheck->echoes);
}

// Page 2 is reached through this test. The address is stored only after passing it, so the one
// prepareToShow later falls back on is an address where a device was found.
void EthernetUpdateDialog::goToNextPage() {
    if (!m_pingRequested) {
        showError(this, m_ctx.msg(MessageId::EthernetNotInNetwork) + QLatin1Char('\n') + notFoundDetail());
        return;
    }
    showPage(2);
    m_ctx.session.setLastIpAddress(ipAddressText());
}

// Gathers the address, the two directories and the four check boxes into a request and writes the
// resulting text to the workspace. It does not catch FileError; startUpdate does, and stops there.
void EthernetUpdateDialog::compileForEthernetUpdate() {
    EthernetUpdateRequest request;
    request.ipAddress = ipAddressText();
    request.dirMaster = m_ctx.state.masterDir;
    request.dirConf = m_ctx.state.configurationDir;
    request.firmware = m_update.firmwareCheck->isChecked();
    request.readFirmware = m_update.readFirmwareCheck->isChecked();
    request.configuration = m_update.configurationCheck->isChecked();
    request.readConfiguration = m_update.readConfigurationCheck->isChecked();
    // The leading :: picks the free function that makes the file's contents; without it the name
    // would mean this method, which takes no argument.
    project::writeFileAtomically(m_ctx.state.workspaceDir + QLatin1Char('/') +
                                     QLatin1String(EthernetParameterFileName),
                                 ::compileForEthernetUpdate(request));
}

// The order matters: the program is looked for first, so a missing updater leaves the parameter
// file untouched, and the file is complete before the program that reads it starts.
void EthernetUpdateDialog::startUpdate() {
    // Supplied separately, so it is looked for where the user puts files first.
    const QString updater = QStringLiteral("Ethernet_Update");
    // The workspace is listed before the configurator's own directory. The search result also goes
    // into the error text when nothing is found.
    const workspace::ProgramSearch search =
        workspace::findProgram(updater, {m_ctx.state.workspaceDir, m_ctx.state.executableDir});
    if (search.path.isEmpty()) {
        showError(this,
                  workspace::programNotFoundText(updater, search, m_ctx.msg(MessageId::ProgramNotFound)) +
                      QLatin1Char('\n') + m_ctx.msg(MessageId::SuppliedSeparately));
        return;
    }
    try {
        compileForEthernetUpdate();
    } catch (const FileError& e) {
        // Without its parameter file the Ethernet updater would work from a stale one.
        showError(this, e.text());
        return;
    }
    // Without a launcher the parameter file is still written and nothing is started.
    if (m_ctx.launcher) {
        // As during the check: the windows repaint, nothing the user does gets through.
        UserInputBlocker blockInput;
        m_ctx.launcher->startProgram(search.path, QString(), 0);
    }
}
