/*
 * Shows the communication settings in three foldable panels inside one scrolling group, and
 * carries them between the ParGen file, a ParGenForm and the controls. Opening loads the file into
 * the controls, or the form's defaults when it cannot be had. OK reads the controls back into a
 * form, checks it, writes it and closes the dialog if both went well. A single change flag, set by
 * the signals of the controls, decides whether leaving without saving needs a question. The chosen
 * operation mode shows or hides rows, but hidden controls keep their values and are still read
 * into the form.
 */
#include "configurator/editors/CommunicationSettingsDialog.h"

#include "configurator/lang/MessageIds.h"
#include "configurator/ui/DialogLook.h"

#include "configurator/project/FileError.h"
#include "configurator/project/ParGenFile.h"
#include "configurator/state/AppContext.h"
#include "configurator/ui/CategoryPanel.h"
#include "configurator/ui/Ipv4Edit.h"
#include "configurator/ui/MessageBoxes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

using tables::ParGenForm;

namespace {

// The design's sizes: a label column of 150 pixels at least, lists and fields
// of these widths at least, rows 6 pixels apart, the dialog 460 by 600.
constexpr int kLabelColumnWidth = 150;
constexpr int kModeListWidth = 250;
constexpr int kSerialListWidth = 120;
// The edit fields take these widths exactly, whereas a list's width is a minimum that alignColumns
// raises when an item needs more room.
constexpr int kDeviceIdWidth = 60;
constexpr int kPortWidth = 70;
constexpr int kTimeOutWidth = 100;
constexpr QMargins kRowMargins(16, 9, 16, 12);
constexpr int kRowSpacing = 6;
constexpr int kColumnSpacing = 6;

constexpr int kClientWidth = 460;
constexpr int kClientHeight = 600;

// All three panels get their form layout here. Equal margins and spacing, together with the common
// label width set by alignColumns, are what line the fields up from one panel to the next.
QFormLayout* addRows(QWidget* client) {
    auto* rows = new QFormLayout(client);
    rows->setContentsMargins(kRowMargins);
    rows->setHorizontalSpacing(kColumnSpacing);
    rows->setVerticalSpacing(kRowSpacing);
    rows->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    rows->setRowWrapPolicy(QFormLayout::DontWrapRows);
    rows->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    rows->setFormAlignment(Qt::AlignLeft | Qt::AlignTop);
    return rows;
}

QLabel* makeLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

QComboBox* makeList(QWidget* parent, const char* name, int designWidth) {
    auto* list = new QComboBox(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setEditable(false);
    // A closed list shows its whole item, whichever is chosen, in any language.
    list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    list->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The design width is kept as a property because alignColumns overwrites the minimum width and
    // needs the original value again each time the texts change.
    list->setProperty("designWidth", designWidth);
    list->setMinimumWidth(designWidth);
    return list;
}

QLineEdit* makeField(QWidget* parent, const char* name, int width) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setFixedWidth(width);
    return field;
}

QCheckBox* makeCheck(QWidget* parent, const char* name) {
    auto* box = new QCheckBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// The four octet fields in index order, so that an address enters the tab order field by field.
QList<QWidget*> octetFields(const Ipv4Edit* edit) {
    return {edit->octetField(0), edit->octetField(1), edit->octetField(2), edit->octetField(3)};
}

} // namespace

CommunicationSettingsDialog::CommunicationSettingsDialog(AppContext& ctx, QWidget* parent)
    : DialogFrame("communicationSettingsDialog", parent), m_ctx(ctx) {
    TitleBand title;
    title.inLine = true;
    title.codeBold = true;
    title.height = 46;
    title.margins = {12, 4, 12, 4};
    title.spacing = 14;
    addTitleBand(title);
    QVBoxLayout* outer = frameLayout();

    CPG = new QScrollArea(this);
    CPG->setObjectName(QStringLiteral("CPG"));
    CPG->setWidgetResizable(true);
    // Without a horizontal bar a row wider than the group would be cut off, so fitGroupWidth keeps
    // the group's minimum width large enough.
    CPG->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    CPG->setFrameShape(QFrame::NoFrame);
    // The wheel moves the group by this step too: wheelOverField takes one step per wheel line, so
    // with 3 lines a notch scrolls 24 pixels.
    CPG->verticalScrollBar()->setSingleStep(8);
    // Made without a parent; setWidget below gives it to the scroll area, which then owns it.
    m_groupContent = new QWidget;
    m_groupContent->setObjectName(QStringLiteral("CPG_Content"));
    auto* stack = new QVBoxLayout(m_groupContent);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    CPG->setWidget(m_groupContent);
    outer->addWidget(CPG, 1);

    okButton = new QPushButton(this);
    okButton->setObjectName(QStringLiteral("okButton"));
    cancelButton = new QPushButton(this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    for (QPushButton* b : {okButton, cancelButton})
        b->setMinimumWidth(90);
    // Enter confirms, as in any dialog of settings; on Cancel, when it has the focus, it cancels.
    okButton->setDefault(true);
    QDialogButtonBox* buttons = addButtonBox({.filled = false, .height = 44, .margins = {12, 8, 12, 8}});
    buttons->addButton(okButton, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancelButton, QDialogButtonBox::RejectRole);

    operationModePanel = new CategoryPanel(m_groupContent);
    operationModePanel->setObjectName(QStringLiteral("operationModePanel"));
    modbusSlavePanel = new CategoryPanel(m_groupContent);
    modbusSlavePanel->setObjectName(QStringLiteral("modbusSlavePanel"));
    modbusTcpMasterPanel = new CategoryPanel(m_groupContent);
    modbusTcpMasterPanel->setObjectName(QStringLiteral("modbusTcpMasterPanel"));

    // The order matters: connectHandlers finds the controls by searching the finished panels, and
    // createControls then fills and measures them.
    buildPanelOperationMode();
    buildPanelModbusSlave();
    buildPanelModbusTcpMaster();
    connectHandlers();
    createControls();
}

void CommunicationSettingsDialog::buildPanelOperationMode() {
    QWidget* c = operationModePanel->client();
    m_operationRows = addRows(c);
    operationModeLabel = makeLabel(c, "operationModeLabel");
    operationModeCombo = makeList(c, "operationModeCombo", kModeListWidth);
    m_operationRows->addRow(operationModeLabel, operationModeCombo);
    // The order of focus inside the panel. orderTabs strings these lists together, so a new
    // control has to be added to its panel's list as well as to its form.
    m_operationTabs = {operationModeCombo};
}

void CommunicationSettingsDialog::buildPanelModbusSlave() {
    QWidget* c = modbusSlavePanel->client();
    m_slaveRows = addRows(c);
    serialLabel = makeLabel(c, "serialLabel");
    serialCombo = makeList(c, "serialCombo", kSerialListWidth);
    baudRateLabel = makeLabel(c, "baudRateLabel");
    baudRateCombo = makeList(c, "baudRateCombo", kSerialListWidth);
    parityLabel = makeLabel(c, "parityLabel");
    parityCombo = makeList(c, "parityCombo", kSerialListWidth);
    stopBitsLabel = makeLabel(c, "stopBitsLabel");
    stopBitsCombo = makeList(c, "stopBitsCombo", kSerialListWidth);
    slaveIdLabel = makeLabel(c, "slaveIdLabel");
    slaveIdEdit = makeField(c, "slaveIdEdit", kDeviceIdWidth);
    broadcastCheck = makeCheck(c, "broadcastCheck");
    noExceptionCheck = makeCheck(c, "noExceptionCheck");

    m_slaveRows->addRow(serialLabel, serialCombo);
    m_slaveRows->addRow(baudRateLabel, baudRateCombo);
    m_slaveRows->addRow(parityLabel, parityCombo);
    m_slaveRows->addRow(stopBitsLabel, stopBitsCombo);
    // ID Device and the broadcast box share the place under Stop Bits: one of
    // the two rows shows, by operation mode.
    m_slaveRows->addRow(slaveIdLabel, slaveIdEdit);
    m_slaveRows->addRow(broadcastCheck);
    m_slaveRows->addRow(noExceptionCheck);
    m_slaveTabs = {serialCombo, baudRateCombo,  parityCombo,     stopBitsCombo,
                   slaveIdEdit, broadcastCheck, noExceptionCheck};

    // Saved by position: retranslate gives the items their texts in the user's language.
    serialCombo->addItems({QStringLiteral("RS232"), QStringLiteral("RS485")});
    // The form holds the position in this list, not the rate, so setControls and formFromControls
    // depend on the order of baudRates().
    for (int baud : project::baudRates())
        baudRateCombo->addItem(QString::number(baud));
    // Each item's position must equal the value of its enumerator: retranslate and setControls
    // cast the Parity to an index, and formFromControls turns the index back into a Parity.
    for (auto parity : {project::Parity::None, project::Parity::Odd, project::Parity::Even})
        parityCombo->addItem(project::parityName(parity));
    // Also kept by position: the item "1" is 0 in the form and "2" is 1.
    stopBitsCombo->addItems({QStringLiteral("1"), QStringLiteral("2")});
}

void CommunicationSettingsDialog::buildPanelModbusTcpMaster() {
    QWidget* c = modbusTcpMasterPanel->client();
    m_masterRows = addRows(c);
    ipLabel = makeLabel(c, "ipLabel");
    m_address = new Ipv4Edit(QStringLiteral("ipEdit"), c);
    subnetMaskLabel = makeLabel(c, "subnetMaskLabel");
    m_subnetMask = new Ipv4Edit(QStringLiteral("subnetMaskEdit"), c);
    gatewayCheck = makeCheck(c, "gatewayCheck");
    m_gateway = new Ipv4Edit(QStringLiteral("gatewayEdit"), c);
    portLabel = makeLabel(c, "portLabel");
    portEdit = makeField(c, "portEdit", kPortWidth);
    timeoutLabel = makeLabel(c, "timeoutLabel");
    timeoutEdit = makeField(c, "timeoutEdit", kTimeOutWidth);
    keepConnectedCheck = makeCheck(c, "keepConnectedCheck");
    ipAddressLabel = makeLabel(c, "ipAddressLabel");
    m_fixedAddress = new Ipv4Edit(QStringLiteral("ipAddressEdit"), c);

    m_masterRows->addRow(ipLabel, m_address);
    m_masterRows->addRow(subnetMaskLabel, m_subnetMask);
    // The gateway's check box stands in the label column, before its address.
    m_masterRows->addRow(gatewayCheck, m_gateway);
    m_masterRows->addRow(portLabel, portEdit);
    m_masterRows->addRow(timeoutLabel, timeoutEdit);
    m_masterRows->addRow(keepConnectedCheck);
    m_masterRows->addRow(ipAddressLabel, m_fixedAddress);

    m_masterTabs = octetFields(m_address) + octetFields(m_subnetMask);
    m_masterTabs += gatewayCheck;
    m_masterTabs += octetFields(m_gateway);
    m_masterTabs += {portEdit, timeoutEdit, keepConnectedCheck};
    m_masterTabs += octetFields(m_fixedAddress);

    // The address octets run on from one address into the next; the gateway's last
    // octet and the fixed address stand on their own.
    m_address->setNext(m_subnetMask);
    m_subnetMask->setNext(m_gateway);
}

// Controls are found by their type and not by name, so one added to a panel while it is built is
// tracked without further code here. The search goes through all depths and so reaches fields
// nested inside an address editor.
void CommunicationSettingsDialog::connectHandlers() {
    const QList<QWidget*> clients = {operationModePanel->client(), modbusSlavePanel->client(),
                                     modbusTcpMasterPanel->client()};
    for (QWidget* client : clients) {
        for (QComboBox* list : client->findChildren<QComboBox*>())
            connect(list, &QComboBox::currentIndexChanged, this, [this, list] { markChanged(list); });
        for (QLineEdit* field : client->findChildren<QLineEdit*>())
            connect(field, &QLineEdit::textChanged, this, [this, field] { markChanged(field); });
        for (QCheckBox* box : client->findChildren<QCheckBox*>())
            connect(box, &QCheckBox::toggled, this, [this] { onModeClicked(); });
    }
    // The two handlers decide for themselves whether to close: a failed check, a failed write or a
    // refused question leaves the dialog open.
    connect(okButton, &QPushButton::clicked, this, [this] { confirm(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { cancel(); });

    // The window sees the wheel before the controls under the pointer, as the
    // panel group is to scroll rather than a list change its choice.
    CPG->installEventFilter(this);
    // This covers the widgets that exist now, m_groupContent among them, whose layout requests
    // eventFilter watches. A widget put into the group later needs the filter installed
    // separately, or the wheel over it would not scroll the group.
    for (QWidget* w : CPG->findChildren<QWidget*>())
        w->installEventFilter(this);
}

// Finishes the dialog once its controls and handlers are in place. The product code is set here
// and not in retranslate, since it does not depend on the language.
void CommunicationSettingsDialog::createControls() {
    productCodeLabel->setText(m_ctx.state.productCode);
    setDesignSize({kClientWidth, kClientHeight});
    // The panels scroll: on a small screen the dialog shrinks to it, OK and Cancel stay
    // on it; a folded panel takes its room along.
    setFitsScreen(true);
    for (CategoryPanel* panel : {operationModePanel, modbusSlavePanel, modbusTcpMasterPanel}) {
        connect(panel, &CategoryPanel::expandedChanged, this, [this] {
            if (isVisible())
                refit();
        });
    }
    orderTabs();
    // The mode list is still empty at this point. When retranslate fills it, the change of index
    // comes back through markChanged and sets the rows again.
    showRowsForMode();
    retranslate();
}

void CommunicationSettingsDialog::orderTabs() {
    auto* stack = static_cast<QVBoxLayout*>(m_groupContent->layout());
    // Start from an empty stack, so that stacking again keeps one item per panel.
    while (QLayoutItem* item = stack->takeAt(0))
        delete item; // the layout item only, never the panel
    for (CategoryPanel* panel : {operationModePanel, modbusSlavePanel, modbusTcpMasterPanel}) {
        stack->addWidget(panel);
        panel->show();
    }
    // The stretch takes up the spare height, so the panels stay together at the top when some are
    // folded.
    stack->addStretch(1);
    // Each panel's header, then its controls.
    QWidget* previous = nullptr;
    const std::pair<CategoryPanel*, const QList<QWidget*>*> panels[] = {
        {operationModePanel, &m_operationTabs},
        {modbusSlavePanel, &m_slaveTabs},
        {modbusTcpMasterPanel, &m_masterTabs}};
    for (const auto& [panel, controls] : panels) {
        if (previous)
            QWidget::setTabOrder(previous, panel->header());
        previous = panel->header();
        for (QWidget* w : *controls) {
            // setTabOrder puts the second widget directly after the first, so the chain is built
            // from front to back, each pair starting where the last one ended. A break in
            // `previous` would leave the following controls out of turn.
            QWidget::setTabOrder(previous, w);
            previous = w;
        }
    }
    QWidget::setTabOrder(previous, okButton);
    QWidget::setTabOrder(okButton, cancelButton);
}

// Sets the texts that depend on the language, and calls alignColumns last because label and list
// widths follow from the new texts.
void CommunicationSettingsDialog::retranslate() {
    setWindowTitle(m_ctx.msg(MessageId::CommCaption));
    productDescriptionLabel->setText(m_ctx.msg(MessageId::CommDescription));
    okButton->setText(m_ctx.msg(MessageId::CommOk));
    cancelButton->setText(m_ctx.msg(MessageId::CommCancel));

    operationModePanel->setCaption(QStringLiteral("1. ") + m_ctx.msg(MessageId::CommOperationModePanel));
    modbusSlavePanel->setCaption(QStringLiteral("2. ") + m_ctx.msg(MessageId::CommSlavePanel));
    modbusTcpMasterPanel->setCaption(QStringLiteral("3. ") + m_ctx.msg(MessageId::CommTcpMasterPanel));

    operationModeLabel->setText(m_ctx.msg(MessageId::OperationModeLabel));
    // These items are renamed in place, which keeps the user's choice and the positions that the
    // form stores.
    serialCombo->setItemText(0, m_ctx.msg(MessageId::SerialRs232));
    serialCombo->setItemText(1, m_ctx.msg(MessageId::SerialRs485));
    parityCombo->setItemText(static_cast<int>(project::Parity::None), m_ctx.msg(MessageId::ParityNone));
    parityCombo->setItemText(static_cast<int>(project::Parity::Odd), m_ctx.msg(MessageId::ParityOdd));
    parityCombo->setItemText(static_cast<int>(project::Parity::Even), m_ctx.msg(MessageId::ParityEven));
    // Refilling the list loses the chosen mode: it returns to the first item, and the signals set
    // m_isChange on the way. Values are therefore to be loaded by prepareToShow after this, not
    // before. The order of the items must match the mode codes, as selectedMode reads the position
    // as a code.
    operationModeCombo->clear();
    operationModeCombo->addItems({m_ctx.msg(MessageId::CommModeNormal), m_ctx.msg(MessageId::CommModeFixedIp),
                                  m_ctx.msg(MessageId::CommModeRouting)});
    operationModeCombo->setCurrentIndex(0);

    serialLabel->setText(m_ctx.msg(MessageId::CommSerial));
    baudRateLabel->setText(m_ctx.msg(MessageId::CommBaudRate));
    parityLabel->setText(m_ctx.msg(MessageId::CommParity));
    stopBitsLabel->setText(m_ctx.msg(MessageId::CommStopBits));
    slaveIdLabel->setText(m_ctx.msg(MessageId::CommDeviceId));
    broadcastCheck->setText(m_ctx.msg(MessageId::CommEnableBroadcast));
    noExceptionCheck->setText(m_ctx.msg(MessageId::CommNoException));

    ipLabel->setText(m_ctx.msg(MessageId::CommIpAddress));
    subnetMaskLabel->setText(m_ctx.msg(MessageId::CommSubnetMask));
    gatewayCheck->setText(m_ctx.msg(MessageId::CommGateway));
    portLabel->setText(m_ctx.msg(MessageId::CommPort));
    timeoutLabel->setText(m_ctx.msg(MessageId::CommTimeOut));
    keepConnectedCheck->setText(m_ctx.msg(MessageId::CommDontDisconnect));
    ipAddressLabel->setText(m_ctx.msg(MessageId::CommFixedIp));
    alignColumns();
}

void CommunicationSettingsDialog::alignColumns() {
    // The fields of all three panels start at one column: the widest label's,
    // hidden rows included, so that it stays put when the mode changes.
    const QList<QFormLayout*> forms = {m_operationRows, m_slaveRows, m_masterRows};
    QList<QWidget*> labels;
    // The design's width is the floor. Labels wanting 120, 180 and 90 pixels all get 180; if none
    // wanted more than 150, all would get 150.
    int labelWidth = kLabelColumnWidth;
    for (QFormLayout* form : forms) {
        for (int row = 0; row < form->rowCount(); ++row) {
            // Rows that span both columns, such as the broadcast box, have no item in the label
            // role and do not widen the column. The gateway's check box stands in that role and
            // does count.
            if (QLayoutItem* item = form->itemAt(row, QFormLayout::LabelRole); item && item->widget()) {
                labels.append(item->widget());
                // The minimum set by an earlier call is lifted first, so that the label is
                // measured by its present text.
                item->widget()->setMinimumWidth(0);
                labelWidth = qMax(labelWidth, item->widget()->sizeHint().width());
            }
        }
    }
    for (QWidget* label : std::as_const(labels))
        label->setMinimumWidth(labelWidth);
    // A closed list shows its whole item, whichever is chosen: the form gives a
    // field no more than its least width when the group is narrow.
    for (QComboBox* list : m_groupContent->findChildren<QComboBox*>()) {
        list->setMinimumWidth(0);
        // The larger of design and content wins: a list designed for 120 pixels whose longest item
        // needs 145 gets 145, while one that needs 90 stays at 120.
        list->setMinimumWidth(qMax(list->property("designWidth").toInt(), list->sizeHint().width()));
    }
    // ID Device and the broadcast box take turns in one place: the same height
    // for both keeps the rows below where they are.
    broadcastCheck->setMinimumHeight(slaveIdEdit->sizeHint().height());
    fitGroupWidth();
}

// Takes the client height of each folded panel off the size the frame asks for. With 600 from the
// frame and one folded client of 200, the dialog wants 400.
QSize CommunicationSettingsDialog::wantedSize() const {
    QSize size = DialogFrame::wantedSize();
    for (const CategoryPanel* panel : {operationModePanel, modbusSlavePanel, modbusTcpMasterPanel}) {
        if (!panel->isExpanded())
            size.rheight() -= panel->client()->sizeHint().height();
    }
    return size;
}

// The scroll bar's width is counted whether or not the bar is showing, so its appearance does not
// take room from the rows. Content of 380 pixels and a bar of 14 make 394, as a group without a
// frame adds nothing.
void CommunicationSettingsDialog::fitGroupWidth() {
    // The group scrolls only up and down: it is as wide as its widest row, or caption.
    const int width = m_groupContent->minimumSizeHint().width() +
                      CPG->verticalScrollBar()->sizeHint().width() + 2 * CPG->frameWidth();
    // This runs on each layout request of the content, so a width that already fits is left alone.
    if (CPG->minimumWidth() != width)
        CPG->setMinimumWidth(width);
}

// Loads the controls afresh, replacing whatever they held. An absent file leads to the defaults
// without a word, while one that cannot be read is reported first, because a later OK would
// overwrite it.
void CommunicationSettingsDialog::prepareToShow() {
    ParGenForm form; // the fallbacks, kept when there is no file or it cannot be read
    try {
        if (const auto file = project::readParGen(m_ctx.state.parGenFile, project::RootLookup::FirstNode))
            form = tables::parGenFormFromFile(*file);
    } catch (const FileError& e) {
        // The file stays as it is; only a confirmed OK replaces it.
        showError(this, e.text() + QStringLiteral("\n\n") + m_ctx.msg(MessageId::DefaultsShownOkReplaces));
    }
    setControls(form);
    // Has to follow setControls, whose changes reach markChanged and onModeClicked just as the
    // user's do. Cleared any earlier, the flag would make an untouched dialog ask before closing.
    m_isChange = false;
    // Needed even though a change of mode updates the rows by itself: a list set to the index it
    // already has sends no signal.
    showRowsForMode();
}

// The position in the list is taken as the mode's code. A position that is no code counts as
// Normal, so callers get a usable mode even while the list is being refilled.
project::OperationMode CommunicationSettingsDialog::selectedMode() const {
    return project::operationModeFromCode(operationModeCombo->currentIndex())
        .value_or(project::OperationMode::Normal);
}

// The counterpart of setControls; a new setting has to be added to both. Texts are taken as typed,
// without any check, because tables::firstParGenError judges the finished form.
ParGenForm CommunicationSettingsDialog::formFromControls() const {
    ParGenForm f;
    f.mode = selectedMode();
    f.ip = m_address->octetTexts();
    f.subnet = m_subnetMask->octetTexts();
    f.gateway = m_gateway->octetTexts();
    f.port = portEdit->text();
    f.gatewayEnabled = gatewayCheck->isChecked();
    f.timeOut = timeoutEdit->text();
    f.noDisconnect = keepConnectedCheck->isChecked();
    f.fixIp = m_fixedAddress->octetTexts();
    f.serial = serialCombo->currentIndex();
    f.baud = baudRateCombo->currentIndex();
    // A position that is no parity code falls back to None. With nothing chosen the index -1 would
    // arrive here as 4294967295.
    f.parity = project::parityFromDeviceCode(static_cast<std::uint32_t>(parityCombo->currentIndex()))
                   .value_or(project::Parity::None);
    f.stopBits = stopBitsCombo->currentIndex();
    f.idDevice = slaveIdEdit->text();
    f.broadcast = broadcastCheck->isChecked();
    f.noException = noExceptionCheck->isChecked();
    return f;
}

// Sets the controls through their normal setters, so the change signals fire: m_isChange becomes
// true if anything differs, and a new mode updates the visible rows at once.
void CommunicationSettingsDialog::setControls(const ParGenForm& f) {
    operationModeCombo->setCurrentIndex(project::operationModeCode(f.mode));
    m_address->setOctetTexts(f.ip);
    m_subnetMask->setOctetTexts(f.subnet);
    m_gateway->setOctetTexts(f.gateway);
    portEdit->setText(f.port);
    gatewayCheck->setChecked(f.gatewayEnabled);
    timeoutEdit->setText(f.timeOut);
    keepConnectedCheck->setChecked(f.noDisconnect);
    m_fixedAddress->setOctetTexts(f.fixIp);
    serialCombo->setCurrentIndex(f.serial);
    baudRateCombo->setCurrentIndex(f.baud);
    parityCombo->setCurrentIndex(static_cast<int>(f.parity));
    stopBitsCombo->setCurrentIndex(f.stopBits);
    slaveIdEdit->setText(f.idDevice);
    broadcastCheck->setChecked(f.broadcast);
    noExceptionCheck->setChecked(f.noException);
}

// Routing shows the broadcast box in place of the device ID, and the fixed address row appears in
// FixedIp alone; Normal shows the ID without the fixed address. Naming the field hides its whole
// row, label included, and leaves the value in it untouched.
void CommunicationSettingsDialog::showRowsForMode() {
    const project::OperationMode mode = selectedMode();
    const bool routing = mode == project::OperationMode::Routing;
    m_slaveRows->setRowVisible(slaveIdEdit, !routing);
    m_slaveRows->setRowVisible(broadcastCheck, routing);
    m_masterRows->setRowVisible(m_fixedAddress, mode == project::OperationMode::FixedIp);
}

// Receives the changes of lists and edit fields. The sender is compared because the mode list is
// the one control whose change affects other rows.
void CommunicationSettingsDialog::markChanged(QObject* sender) {
    m_isChange = true;
    if (sender == operationModeCombo)
        showRowsForMode();
}

// Serves the check boxes of all panels, none of which affects the visible rows, so setting the
// flag is enough.
void CommunicationSettingsDialog::onModeClicked() {
    m_isChange = true;
}

// Checks the form and writes nothing; the file is written in confirm. The check yields the id of
// the first error's message, or 0 when there is none, so the user sees one error at a time.
bool CommunicationSettingsDialog::checkAndSave() {
    const int message = tables::firstParGenError(formFromControls());
    if (message == 0)
        return true;
    showError(this, m_ctx.msg(message));
    return false;
}

// Accepted is reported after writeParGen has returned without an error. When it throws, the dialog
// stays open with the edits in place, and the change flag is left as it was, so Cancel still asks
// about them.
void CommunicationSettingsDialog::confirm() {
    if (!checkAndSave())
        return;
    try {
        project::writeParGen(m_ctx.state.parGenFile, tables::parGenFileFromForm(formFromControls()));
    } catch (const FileError& e) {
        showError(this, e.text());
        return;
    }
    done(QDialog::Accepted);
}

// An unedited dialog closes without a question. The flag records that something was changed, not
// that it differs now: a value altered and then put back still brings the question.
void CommunicationSettingsDialog::cancel() {
    if (m_isChange && !askQuestion(this, m_ctx.msg(MessageId::CommExitWithoutSaving)))
        return;
    done(QDialog::Rejected);
}

// Turns a "." into a null key, whichever field it comes from, and leaves other keys as they are.
// If the field's parent is an Ipv4Edit, that editor handles the dot; in a field such as the port
// it is simply dropped.
void CommunicationSettingsDialog::filterKey(QLineEdit* sender, QChar& key) {
    if (key != QLatin1Char('.'))
        return;
    key = QChar();
    if (auto* address = qobject_cast<Ipv4Edit*>(sender->parentWidget()))
        address->takeDot(sender);
}

// Scrolls the group and returns true if the pointer is over its visible part; otherwise nothing
// moves and the caller lets the event go on. The sign of the delta gives the direction and its
// size is ignored, so deltas of 120 and 15 scroll equally far.
bool CommunicationSettingsDialog::wheelOverField(int wheelDelta, const QPoint& globalPos) {
    QWidget* client = CPG->viewport();
    if (!client->rect().contains(client->mapFromGlobal(globalPos)))
        return false;
    QScrollBar* bar = CPG->verticalScrollBar();
    const int lines = QApplication::wheelScrollLines();
    for (int i = 0; i < lines; ++i)
        bar->triggerAction(wheelDelta > 0 ? QAbstractSlider::SliderSingleStepSub
                                          : QAbstractSlider::SliderSingleStepAdd);
    return true;
}

void CommunicationSettingsDialog::keyPressEvent(QKeyEvent* event) {
    // Escape is the Cancel button, with its question after edits.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // QDialog's own handling of Escape would reject at once and lose the edits without asking.
        cancel();
        return;
    }
    // The remaining keys keep QDialog's behaviour, including Enter, which presses the default
    // button.
    QDialog::keyPressEvent(event);
}

// Watches the group and its widgets for two things, a changed layout and the wheel. Layout
// requests are noted and passed on, since the content still has to lay itself out.
bool CommunicationSettingsDialog::eventFilter(QObject* watched, QEvent* event) {
    // A "." in an octet field is the address editor's own (its event filter).
    if (watched == m_groupContent && event->type() == QEvent::LayoutRequest) {
        // Rows that got wider (a language, a font) widen the group with them.
        fitGroupWidth();
    } else if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint delta = wheel->angleDelta();
        // Returning true keeps the event from the widget under the pointer, so a list does not
        // change its item while the user scrolls past. A purely sideways movement has a y of 0 and
        // is passed on.
        if (delta.y() != 0 && wheelOverField(delta.y(), wheel->globalPosition().toPoint())) {
            wheel->accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
