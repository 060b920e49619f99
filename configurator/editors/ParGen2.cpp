/*
 * Moves the communication settings between the ParGen file and three stacked panels of controls,
 * with a ParGenForm as the carrier in both directions. FormShow reads the file into a form and
 * setControls spreads it over the widgets; on OK, formFromControls gathers it again,
 * Controllo_Dati checks it and Btn_OKClick writes it. The operation-mode list decides which rows
 * show. Changes of the controls set m_isChange, a load clears it at its end, and cancelling asks
 * first while it is set. An event filter on the scroll area and its children turns the wheel into
 * scrolling and keeps the area wide enough for its rows.
 */
#include "configurator/editors/ParGen2.h"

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

using editors::ParGenForm;

namespace {

// The design's sizes: a label column of 150 pixels at least, lists and fields
// of these widths at least, rows 6 pixels apart, the dialog 460 by 600.
constexpr int kLabelColumnWidth = 150;
constexpr int kModeListWidth = 250;
constexpr int kSerialListWidth = 120;
constexpr int kDeviceIdWidth = 60;
constexpr int kPortWidth = 70;
constexpr int kTimeOutWidth = 100;
constexpr QMargins kRowMargins(16, 9, 16, 12);
constexpr int kRowSpacing = 6;
constexpr int kColumnSpacing = 6;

constexpr int kClientWidth = 460;
constexpr int kClientHeight = 600;

// Gives each panel the same margins and spacing, which alignColumns relies on to line the fields
// up across the panels. Rows never wrap, so a long label widens its row instead of pushing the
// field below it. The layout belongs to client.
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

// The list is still empty here, so its width starts at designWidth. The property keeps that number
// for alignColumns, which works out the minimum again once the items have their texts.
QComboBox* makeList(QWidget* parent, const char* name, int designWidth) {
    auto* list = new QComboBox(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setEditable(false);
    // A closed list shows its whole item, whichever is chosen, in any language.
    list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    list->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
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

// In index order, so that Tab steps through an address octet by octet.
QList<QWidget*> octetFields(const Ipv4Edit* edit) {
    return {edit->octetField(0), edit->octetField(1), edit->octetField(2), edit->octetField(3)};
}

} // namespace

// The order of the steps matters. The panels must exist before the build methods put rows on them,
// the rows before connectHandlers searches for their controls, and FormCreate comes last because
// it stacks, labels and hides what the others made. The file is not read here; FormShow does that.
TFParGen2::TFParGen2(AppContext& ctx, QWidget* parent) : DialogFrame("FParGen2", parent), m_ctx(ctx) {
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
    // Without a sideways scroll bar a row wider than the area would be cut off, so fitGroupWidth
    // keeps the area's minimum width large enough.
    CPG->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    CPG->setFrameShape(QFrame::NoFrame);
    // In pixels. FormMouseWheel scrolls by these steps, so three wheel lines move the panels 24
    // pixels.
    CPG->verticalScrollBar()->setSingleStep(8);
    // Created without a parent; setWidget below hands it to the scroll area, which then owns it.
    m_groupContent = new QWidget;
    m_groupContent->setObjectName(QStringLiteral("CPG_Content"));
    auto* stack = new QVBoxLayout(m_groupContent);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    CPG->setWidget(m_groupContent);
    outer->addWidget(CPG, 1);

    Btn_OK = new QPushButton(this);
    Btn_OK->setObjectName(QStringLiteral("Btn_OK"));
    Btn_Cancel = new QPushButton(this);
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    for (QPushButton* b : {Btn_OK, Btn_Cancel}) {
        // Enter in a field must not save behind the user's back.
        b->setAutoDefault(false);
        b->setMinimumWidth(90);
    }
    QDialogButtonBox* buttons = addButtonBox({.filled = false, .height = 44, .margins = {12, 8, 12, 8}});
    // The roles let the button box place the buttons in the platform's order; the clicks are
    // connected in connectHandlers.
    buttons->addButton(Btn_OK, QDialogButtonBox::AcceptRole);
    buttons->addButton(Btn_Cancel, QDialogButtonBox::RejectRole);

    CP_Operation_Mode_863 = new CategoryPanel(m_groupContent);
    CP_Operation_Mode_863->setObjectName(QStringLiteral("CP_Operation_Mode_863"));
    CP_Modbus_Slave = new CategoryPanel(m_groupContent);
    CP_Modbus_Slave->setObjectName(QStringLiteral("CP_Modbus_Slave"));
    CP_Modbus_TCP_Master = new CategoryPanel(m_groupContent);
    CP_Modbus_TCP_Master->setObjectName(QStringLiteral("CP_Modbus_TCP_Master"));

    buildPanelOperationMode();
    buildPanelModbusSlave();
    buildPanelModbusTcpMaster();
    connectHandlers();
    FormCreate();
}

// The list gets its items in Set_Lang, as they consist of translated text only.
void TFParGen2::buildPanelOperationMode() {
    QWidget* c = CP_Operation_Mode_863->client();
    m_operationRows = addRows(c);
    L_OperationMode_OperationMode_863 = makeLabel(c, "L_OperationMode_OperationMode_863");
    CB_OperationMode_OperationMode_863 = makeList(c, "CB_OperationMode_OperationMode_863", kModeListWidth);
    m_operationRows->addRow(L_OperationMode_OperationMode_863, CB_OperationMode_OperationMode_863);
    m_operationTabs = {CB_OperationMode_OperationMode_863};
}

void TFParGen2::buildPanelModbusSlave() {
    QWidget* c = CP_Modbus_Slave->client();
    m_slaveRows = addRows(c);
    L_Modbus_Slave_Serial = makeLabel(c, "L_Modbus_Slave_Serial");
    CB_Modbus_Slave_Serial = makeList(c, "CB_Modbus_Slave_Serial", kSerialListWidth);
    L_Modbus_Slave_Baudrate = makeLabel(c, "L_Modbus_Slave_Baudrate");
    CB_Modbus_Slave_Baudrate = makeList(c, "CB_Modbus_Slave_Baudrate", kSerialListWidth);
    L_Modbus_Slave_Parity = makeLabel(c, "L_Modbus_Slave_Parity");
    CB_Modbus_Slave_Parity = makeList(c, "CB_Modbus_Slave_Parity", kSerialListWidth);
    L_Modbus_Slave_StopBits = makeLabel(c, "L_Modbus_Slave_StopBits");
    CB_Modbus_Slave_StopBits = makeList(c, "CB_Modbus_Slave_StopBits", kSerialListWidth);
    L_Modbus_Slave_ID_Device = makeLabel(c, "L_Modbus_Slave_ID_Device");
    E_Modbus_Slave_ID_Device = makeField(c, "E_Modbus_Slave_ID_Device", kDeviceIdWidth);
    CB_Modbus_Slave_En_Broadcast = makeCheck(c, "CB_Modbus_Slave_En_Broadcast");
    CB_Modbus_Slave_NoException = makeCheck(c, "CB_Modbus_Slave_NoException");

    m_slaveRows->addRow(L_Modbus_Slave_Serial, CB_Modbus_Slave_Serial);
    m_slaveRows->addRow(L_Modbus_Slave_Baudrate, CB_Modbus_Slave_Baudrate);
    m_slaveRows->addRow(L_Modbus_Slave_Parity, CB_Modbus_Slave_Parity);
    m_slaveRows->addRow(L_Modbus_Slave_StopBits, CB_Modbus_Slave_StopBits);
    // ID Device and the broadcast box share the place under Stop Bits: one of
    // the two rows shows, by operation mode.
    m_slaveRows->addRow(L_Modbus_Slave_ID_Device, E_Modbus_Slave_ID_Device);
    // A row added with one widget spans both columns and has no label item, so alignColumns leaves
    // it out of the label width.
    m_slaveRows->addRow(CB_Modbus_Slave_En_Broadcast);
    m_slaveRows->addRow(CB_Modbus_Slave_NoException);
    // Both the device ID field and the broadcast box are listed although one of them is hidden at
    // a time; Qt passes over hidden widgets when tabbing.
    m_slaveTabs = {CB_Modbus_Slave_Serial,   CB_Modbus_Slave_Baudrate,     CB_Modbus_Slave_Parity,
                   CB_Modbus_Slave_StopBits, E_Modbus_Slave_ID_Device,     CB_Modbus_Slave_En_Broadcast,
                   CB_Modbus_Slave_NoException};

    // Saved by position: Set_Lang gives the items their texts in the user's language.
    CB_Modbus_Slave_Serial->addItems({QStringLiteral("RS232"), QStringLiteral("RS485")});
    // The form holds the position in this list and not the rate itself, so the items must keep the
    // order of project::baudRates().
    for (int baud : project::baudRates())
        CB_Modbus_Slave_Baudrate->addItem(QString::number(baud));
    // Each item has to stand at the position equal to its enum value, because Set_Lang and
    // setControls cast a Parity to an index.
    for (auto parity : {project::Parity::None, project::Parity::Odd, project::Parity::Even})
        CB_Modbus_Slave_Parity->addItem(project::parityName(parity));
    // Position 0 stands for one stop bit and position 1 for two; the form carries the position.
    CB_Modbus_Slave_StopBits->addItems({QStringLiteral("1"), QStringLiteral("2")});
}

void TFParGen2::buildPanelModbusTcpMaster() {
    QWidget* c = CP_Modbus_TCP_Master->client();
    m_masterRows = addRows(c);
    L_ModbusTCPMaster_IP = makeLabel(c, "L_ModbusTCPMaster_IP");
    m_address = new Ipv4Edit(QStringLiteral("E_ModbusTCPMaster_IP"), c);
    L_ModbusTCPMaster_SM = makeLabel(c, "L_ModbusTCPMaster_SM");
    m_subnetMask = new Ipv4Edit(QStringLiteral("E_ModbusTCPMaster_SM"), c);
    CB_ModbusTCPMaster_GAT = makeCheck(c, "CB_ModbusTCPMaster_GAT");
    m_gateway = new Ipv4Edit(QStringLiteral("E_ModbusTCPMaster_GAT"), c);
    L_ModbusTCPMaster_Port = makeLabel(c, "L_ModbusTCPMaster_Port");
    E_ModbusTCPMaster_Port = makeField(c, "E_ModbusTCPMaster_Port", kPortWidth);
    L_ModbusTCPMaster_TimeOut = makeLabel(c, "L_ModbusTCPMaster_TimeOut");
    E_ModbusTCPMaster_TimeOut = makeField(c, "E_ModbusTCPMaster_TimeOut", kTimeOutWidth);
    CB_ModbusTCPMaster_DontDisconnect = makeCheck(c, "CB_ModbusTCPMaster_DontDisconnect");
    L_ModbusTCPMaster_FixIP = makeLabel(c, "L_ModbusTCPMaster_FixIP");
    m_fixedAddress = new Ipv4Edit(QStringLiteral("E_ModbusTCPMaster_FixIP"), c);

    m_masterRows->addRow(L_ModbusTCPMaster_IP, m_address);
    m_masterRows->addRow(L_ModbusTCPMaster_SM, m_subnetMask);
    // The gateway's check box stands in the label column, before its address.
    m_masterRows->addRow(CB_ModbusTCPMaster_GAT, m_gateway);
    m_masterRows->addRow(L_ModbusTCPMaster_Port, E_ModbusTCPMaster_Port);
    m_masterRows->addRow(L_ModbusTCPMaster_TimeOut, E_ModbusTCPMaster_TimeOut);
    m_masterRows->addRow(CB_ModbusTCPMaster_DontDisconnect);
    m_masterRows->addRow(L_ModbusTCPMaster_FixIP, m_fixedAddress);

    // Follows the rows from top to bottom, with the gateway's check box before the octets it
    // stands beside.
    m_masterTabs = octetFields(m_address) + octetFields(m_subnetMask);
    m_masterTabs += CB_ModbusTCPMaster_GAT;
    m_masterTabs += octetFields(m_gateway);
    m_masterTabs += {E_ModbusTCPMaster_Port, E_ModbusTCPMaster_TimeOut, CB_ModbusTCPMaster_DontDisconnect};
    m_masterTabs += octetFields(m_fixedAddress);

    // The address octets run on from one address into the next; the gateway's last
    // octet and the fixed address stand on their own.
    m_address->setNext(m_subnetMask);
    m_subnetMask->setNext(m_gateway);
}

// Finds the controls by type, so the rows must be complete when this runs, and a control added
// later would not be noticed as a change. The search is recursive and takes in the line edits
// nested in the address editors. Only the panels' clients are searched, which keeps the panels'
// headers out of it.
void TFParGen2::connectHandlers() {
    const QList<QWidget*> clients = {CP_Operation_Mode_863->client(), CP_Modbus_Slave->client(),
                                     CP_Modbus_TCP_Master->client()};
    for (QWidget* client : clients) {
        // These signals also fire when the program changes a value, not just the user. That is why
        // FormShow clears m_isChange after filling the controls.
        for (QComboBox* list : client->findChildren<QComboBox*>())
            connect(list, &QComboBox::currentIndexChanged, this, [this, list] { On_Change(list); });
        for (QLineEdit* field : client->findChildren<QLineEdit*>())
            connect(field, &QLineEdit::textChanged, this, [this, field] { On_Change(field); });
        for (QCheckBox* box : client->findChildren<QCheckBox*>())
            connect(box, &QCheckBox::toggled, this, [this] { On_Click(); });
    }
    connect(Btn_OK, &QPushButton::clicked, this, [this] { Btn_OKClick(); });
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { Btn_CancelClick(); });

    // The window sees the wheel before the controls under the pointer, as the
    // panel group is to scroll rather than a list change its choice.
    CPG->installEventFilter(this);
    // Event filters are not inherited by children, so each widget needs its own. The content
    // widget is among them, and eventFilter depends on that for its layout requests.
    for (QWidget* w : CPG->findChildren<QWidget*>())
        w->installEventFilter(this);
}

// The mode list is still empty when showRowsForMode runs here. Set_Lang then fills it, and the
// index change that follows brings On_Change to set the rows again.
void TFParGen2::FormCreate() {
    L_SW_Code->setText(m_ctx.state.SW_Code);
    setDesignSize({kClientWidth, kClientHeight});
    Order_TAB_Panels_863();
    showRowsForMode();
    Set_Lang();
}

// Can be called repeatedly: it empties the layout first and then adds the same panels again, which
// remain children of the content widget throughout.
void TFParGen2::Order_TAB_Panels_863() {
    auto* stack = static_cast<QVBoxLayout*>(m_groupContent->layout());
    // Start from an empty stack, so that stacking again keeps one item per panel.
    while (QLayoutItem* item = stack->takeAt(0))
        delete item; // the layout item only, never the panel
    // This order has to match the numbers 1 to 3 that Set_Lang puts in the captions.
    for (CategoryPanel* panel : {CP_Operation_Mode_863, CP_Modbus_Slave, CP_Modbus_TCP_Master}) {
        stack->addWidget(panel);
        panel->show();
    }
    // The stretch takes up spare height at the bottom, so the panels stay together at the top.
    stack->addStretch(1);
    // Each panel's header, then its controls.
    QWidget* previous = nullptr;
    const std::pair<CategoryPanel*, const QList<QWidget*>*> panels[] = {
        {CP_Operation_Mode_863, &m_operationTabs},
        {CP_Modbus_Slave, &m_slaveTabs},
        {CP_Modbus_TCP_Master, &m_masterTabs}};
    // setTabOrder links just two widgets, so each call starts from the widget the last one ended
    // with. The chain runs from the first header to the mode list, on to the second header and its
    // controls, and so on to OK and Cancel.
    for (const auto& [panel, controls] : panels) {
        if (previous)
            QWidget::setTabOrder(previous, panel->header());
        previous = panel->header();
        for (QWidget* w : *controls) {
            QWidget::setTabOrder(previous, w);
            previous = w;
        }
    }
    QWidget::setTabOrder(previous, Btn_OK);
    QWidget::setTabOrder(Btn_OK, Btn_Cancel);
}

void TFParGen2::Set_Lang() {
    setWindowTitle(m_ctx.msg(MessageId::CommCaption));
    L_SW_Desc->setText(m_ctx.msg(MessageId::CommDescription));
    Btn_OK->setText(m_ctx.msg(MessageId::CommOk));
    Btn_Cancel->setText(m_ctx.msg(MessageId::CommCancel));

    CP_Operation_Mode_863->setCaption(QStringLiteral("1. ") + m_ctx.msg(MessageId::CommOperationModePanel));
    CP_Modbus_Slave->setCaption(QStringLiteral("2. ") + m_ctx.msg(MessageId::CommSlavePanel));
    CP_Modbus_TCP_Master->setCaption(QStringLiteral("3. ") + m_ctx.msg(MessageId::CommTcpMasterPanel));

    L_OperationMode_OperationMode_863->setText(m_ctx.msg(MessageId::OperationModeLabel));
    // Replacing an item's text in place keeps the list's chosen position.
    CB_Modbus_Slave_Serial->setItemText(0, m_ctx.msg(MessageId::SerialRs232));
    CB_Modbus_Slave_Serial->setItemText(1, m_ctx.msg(MessageId::SerialRs485));
    CB_Modbus_Slave_Parity->setItemText(static_cast<int>(project::Parity::None),
                                        m_ctx.msg(MessageId::ParityNone));
    CB_Modbus_Slave_Parity->setItemText(static_cast<int>(project::Parity::Odd),
                                        m_ctx.msg(MessageId::ParityOdd));
    CB_Modbus_Slave_Parity->setItemText(static_cast<int>(project::Parity::Even),
                                        m_ctx.msg(MessageId::ParityEven));
    CB_OperationMode_OperationMode_863->clear();
    // The items must stand in the order of the mode codes: selectedMode reads the index as a code,
    // and setControls sets it from one.
    CB_OperationMode_OperationMode_863->addItems({m_ctx.msg(MessageId::CommModeNormal),
                                                  m_ctx.msg(MessageId::CommModeFixedIp),
                                                  m_ctx.msg(MessageId::CommModeRouting)});
    // The refilled list starts at the first mode; setControls selects the file's mode when
    // FormShow loads it.
    CB_OperationMode_OperationMode_863->setCurrentIndex(0);

    L_Modbus_Slave_Serial->setText(m_ctx.msg(MessageId::CommSerial));
    L_Modbus_Slave_Baudrate->setText(m_ctx.msg(MessageId::CommBaudRate));
    L_Modbus_Slave_Parity->setText(m_ctx.msg(MessageId::CommParity));
    L_Modbus_Slave_StopBits->setText(m_ctx.msg(MessageId::CommStopBits));
    L_Modbus_Slave_ID_Device->setText(m_ctx.msg(MessageId::CommDeviceId));
    CB_Modbus_Slave_En_Broadcast->setText(m_ctx.msg(MessageId::CommEnableBroadcast));
    CB_Modbus_Slave_NoException->setText(m_ctx.msg(MessageId::CommNoException));

    L_ModbusTCPMaster_IP->setText(m_ctx.msg(MessageId::CommIpAddress));
    L_ModbusTCPMaster_SM->setText(m_ctx.msg(MessageId::CommSubnetMask));
    CB_ModbusTCPMaster_GAT->setText(m_ctx.msg(MessageId::CommGateway));
    L_ModbusTCPMaster_Port->setText(m_ctx.msg(MessageId::CommPort));
    L_ModbusTCPMaster_TimeOut->setText(m_ctx.msg(MessageId::CommTimeOut));
    CB_ModbusTCPMaster_DontDisconnect->setText(m_ctx.msg(MessageId::CommDontDisconnect));
    L_ModbusTCPMaster_FixIP->setText(m_ctx.msg(MessageId::CommFixedIp));
    // Has to follow the texts, since the column and list widths are measured from them.
    alignColumns();
}

// Works in two passes, because the common width is known only after the labels of all three forms
// have been measured. It starts from kLabelColumnWidth each time, so a column widened by one
// language can shrink again in the next. If the widest label needs 180 pixels, all get 180; if it
// needs 120, all get 150.
void TFParGen2::alignColumns() {
    // The fields of all three panels start at one column: the widest label's,
    // hidden rows included, so that it stays put when the mode changes.
    const QList<QFormLayout*> forms = {m_operationRows, m_slaveRows, m_masterRows};
    QList<QWidget*> labels;
    int labelWidth = kLabelColumnWidth;
    for (QFormLayout* form : forms) {
        for (int row = 0; row < form->rowCount(); ++row) {
            // The gateway's check box stands in the label role, so it counts here like a label.
            if (QLayoutItem* item = form->itemAt(row, QFormLayout::LabelRole); item && item->widget()) {
                labels.append(item->widget());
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
        // A list with a design width of 120 stays at 120 when its items need 90, and grows to 160
        // when they need 160.
        list->setMinimumWidth(qMax(list->property("designWidth").toInt(), list->sizeHint().width()));
    }
    // ID Device and the broadcast box take turns in one place: the same height
    // for both keeps the rows below where they are.
    CB_Modbus_Slave_En_Broadcast->setMinimumHeight(E_Modbus_Slave_ID_Device->sizeHint().height());
    fitGroupWidth();
}

// The scroll bar's width is always included, so the rows still fit beside it when it appears.
void TFParGen2::fitGroupWidth() {
    // The group scrolls only up and down: it is as wide as its widest row, or caption.
    const int width = m_groupContent->minimumSizeHint().width() + CPG->verticalScrollBar()->sizeHint().width() +
                      2 * CPG->frameWidth();
    // eventFilter calls this on each layout request of the content, so the minimum is touched only
    // when it really differs.
    if (CPG->minimumWidth() != width)
        CPG->setMinimumWidth(width);
}

void TFParGen2::FormShow() {
    ParGenForm form; // the fallbacks, kept when there is no file or it cannot be read
    try {
        // The form is replaced only after both reading and converting have succeeded, so the
        // controls show either the file's settings or the untouched fallbacks, never a mixture.
        if (const auto file = project::readParGen(m_ctx.state.File_ParGen, project::RootLookup::FirstNode))
            form = editors::parGenFormFromFile(*file);
    } catch (const FileError& e) {
        // The file stays as it is; only a confirmed OK replaces it.
        Show_Error(this, e.text() + QStringLiteral("\n\n") + m_ctx.msg(MessageId::DefaultsShownOkReplaces));
    }
    setControls(form);
    // Must come after setControls, whose changes reach On_Change and On_Click and set the flag.
    m_isChange = false;
    // Called directly because setting the mode list to the index it already has emits no signal.
    showRowsForMode();
}

// The index is -1 while the list is empty; a code that matches no mode counts as Normal.
project::OperationMode TFParGen2::selectedMode() const {
    return project::operationModeFromCode(CB_OperationMode_OperationMode_863->currentIndex())
        .value_or(project::OperationMode::Normal);
}

// Takes texts as typed and does no checking; that is left to Controllo_Dati. Hidden rows are read
// as well, so a fixed address typed earlier stays in the form after switching to another mode.
ParGenForm TFParGen2::formFromControls() const {
    ParGenForm f;
    f.mode = selectedMode();
    f.ip = m_address->octetTexts();
    f.subnet = m_subnetMask->octetTexts();
    f.gateway = m_gateway->octetTexts();
    f.port = E_ModbusTCPMaster_Port->text();
    f.gatewayEnabled = CB_ModbusTCPMaster_GAT->isChecked();
    f.timeOut = E_ModbusTCPMaster_TimeOut->text();
    f.noDisconnect = CB_ModbusTCPMaster_DontDisconnect->isChecked();
    f.fixIp = m_fixedAddress->octetTexts();
    f.serial = CB_Modbus_Slave_Serial->currentIndex();
    f.baud = CB_Modbus_Slave_Baudrate->currentIndex();
    // The list position is used as the device code. A code without a parity, such as the huge
    // number an index of -1 becomes in the cast, gives None.
    f.parity =
        project::parityFromDeviceCode(static_cast<std::uint32_t>(CB_Modbus_Slave_Parity->currentIndex()))
            .value_or(project::Parity::None);
    f.stopBits = CB_Modbus_Slave_StopBits->currentIndex();
    f.idDevice = E_Modbus_Slave_ID_Device->text();
    f.broadcast = CB_Modbus_Slave_En_Broadcast->isChecked();
    f.noException = CB_Modbus_Slave_NoException->isChecked();
    return f;
}

// The counterpart of formFromControls: a setting added to one must be added to the other, or its
// control would keep its previous value when a file is loaded. Values that differ from the current
// ones trigger the change handlers, so a caller that wants a clean state has to clear m_isChange
// afterwards.
void TFParGen2::setControls(const ParGenForm& f) {
    CB_OperationMode_OperationMode_863->setCurrentIndex(project::operationModeCode(f.mode));
    m_address->setOctetTexts(f.ip);
    m_subnetMask->setOctetTexts(f.subnet);
    m_gateway->setOctetTexts(f.gateway);
    E_ModbusTCPMaster_Port->setText(f.port);
    CB_ModbusTCPMaster_GAT->setChecked(f.gatewayEnabled);
    E_ModbusTCPMaster_TimeOut->setText(f.timeOut);
    CB_ModbusTCPMaster_DontDisconnect->setChecked(f.noDisconnect);
    m_fixedAddress->setOctetTexts(f.fixIp);
    CB_Modbus_Slave_Serial->setCurrentIndex(f.serial);
    CB_Modbus_Slave_Baudrate->setCurrentIndex(f.baud);
    CB_Modbus_Slave_Parity->setCurrentIndex(static_cast<int>(f.parity));
    CB_Modbus_Slave_StopBits->setCurrentIndex(f.stopBits);
    E_Modbus_Slave_ID_Device->setText(f.idDevice);
    CB_Modbus_Slave_En_Broadcast->setChecked(f.broadcast);
    CB_Modbus_Slave_NoException->setChecked(f.noException);
}

// Normal shows the device ID, FixedIp the device ID and the fixed address, Routing the broadcast
// box alone. Naming the field hides its whole row, label included, and the hidden control keeps
// its value.
void TFParGen2::showRowsForMode() {
    const project::OperationMode mode = selectedMode();
    const bool routing = mode == project::OperationMode::Routing;
    m_slaveRows->setRowVisible(E_Modbus_Slave_ID_Device, !routing);
    m_slaveRows->setRowVisible(CB_Modbus_Slave_En_Broadcast, routing);
    m_masterRows->setRowVisible(m_fixedAddress, mode == project::OperationMode::FixedIp);
}

// The flag is not cleared when a value is changed back, so cancelling then still asks.
void TFParGen2::On_Change(QObject* sender) {
    m_isChange = true;
    if (sender == CB_OperationMode_OperationMode_863)
        showRowsForMode();
}

void TFParGen2::On_Click() {
    m_isChange = true;
}

// A result of 0 means that no check failed; any other number is the id of the message to show. One
// problem is reported at a time.
bool TFParGen2::Controllo_Dati() {
    const int message = editors::firstParGenError(formFromControls());
    if (message == 0)
        return true;
    Show_Error(this, m_ctx.msg(message));
    return false;
}

// The dialog closes only after a successful write. A failed check or a FileError leaves it open
// with the entries and m_isChange as they were, so the user can correct them and try again.
void TFParGen2::Btn_OKClick() {
    if (!Controllo_Dati())
        return;
    try {
        project::writeParGen(m_ctx.state.File_ParGen, editors::parGenFileFromForm(formFromControls()));
    } catch (const FileError& e) {
        Show_Error(this, e.text());
        return;
    }
    done(QDialog::Accepted);
}

// The question is asked only after a change, and a "no" keeps the dialog open. The controls need
// no resetting, as FormShow loads them again.
void TFParGen2::Btn_CancelClick() {
    if (m_isChange && !Ask_Question(this, m_ctx.msg(MessageId::CommExitWithoutSaving)))
        return;
    done(QDialog::Rejected);
}

// Keys other than the dot pass through unchanged. A field whose parent is not an Ipv4Edit, such as
// the port, just loses the dot, because the cast then gives null.
void TFParGen2::KeyPress(QLineEdit* sender, QChar& key) {
    if (key != QLatin1Char('.'))
        return;
    key = QChar();
    if (auto* address = qobject_cast<Ipv4Edit*>(sender->parentWidget()))
        address->takeDot(sender);
}

// Uses only the sign of wheelDelta: 120 and 15 both scroll up by the same number of lines. Zero
// would count as downwards, so the caller filters it out.
bool TFParGen2::FormMouseWheel(int wheelDelta, const QPoint& globalPos) {
    QWidget* client = CPG->viewport();
    // The pointer position is global and has to be converted to the viewport's coordinates before
    // the comparison.
    if (!client->rect().contains(client->mapFromGlobal(globalPos)))
        return false;
    QScrollBar* bar = CPG->verticalScrollBar();
    const int lines = QApplication::wheelScrollLines();
    for (int i = 0; i < lines; ++i)
        bar->triggerAction(wheelDelta > 0 ? QAbstractSlider::SliderSingleStepSub
                                          : QAbstractSlider::SliderSingleStepAdd);
    // True even when the bar is already at its end, so the wheel does not go on to change the list
    // under the pointer.
    return true;
}

void TFParGen2::keyPressEvent(QKeyEvent* event) {
    // Escape is the Cancel button, with its question after edits.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Btn_CancelClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Layout requests are only observed and still reach the content widget, while a wheel event that
// scrolled the panels is consumed.
bool TFParGen2::eventFilter(QObject* watched, QEvent* event) {
    // A "." in an octet field is the address editor's own (its event filter).
    if (watched == m_groupContent && event->type() == QEvent::LayoutRequest) {
        // Rows that got wider (a language, a font) widen the group with them.
        fitGroupWidth();
    } else if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint delta = wheel->angleDelta();
        // A purely sideways wheel movement has a y of 0 and takes its normal course.
        if (delta.y() != 0 && FormMouseWheel(delta.y(), wheel->globalPosition().toPoint())) {
            wheel->accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
