#include "configurator/editors/ParGen2.h"

#include "configurator/lang/MessageIds.h"
#include "configurator/ui/DialogLook.h"

#include "configurator/project/FileError.h"
#include "configurator/project/ParGenFile.h"
#include "configurator/state/AppContext.h"
#include "configurator/ui/CategoryPanel.h"
#include "configurator/ui/MessageBoxes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>
#include <QWheelEvent>

using editors::ParGenForm;

namespace {

// Geometry of the panels' client areas: rows 28 pixels apart, a label at the
// row's top and its field or list 3 pixels higher.
constexpr int kRowPitch = 28;
constexpr int kFirstRow = 12;
constexpr int kFieldRaise = 3;
constexpr int kLabelX = 16;
constexpr int kLabelWidth = 150;
constexpr int kFieldX = 172;
constexpr int kLabelHeight = 16;
constexpr int kCheckHeight = 19;
constexpr int kFieldHeight = 22;
constexpr int kPanelBottomMargin = 12;
constexpr int kOctetWidth = 40;
constexpr int kDotWidth = 10;

constexpr int kClientWidth = 460;
constexpr int kClientHeight = 600;

int rowTop(int row) {
    return kFirstRow + row * kRowPitch;
}
int bottomOf(const QWidget* w) {
    return w->y() + w->height();
}

} // namespace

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
    CPG->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    CPG->setFrameShape(QFrame::NoFrame);
    CPG->verticalScrollBar()->setSingleStep(8);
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
    QHBoxLayout* buttons = addButtonBand({.filled = false, .height = 44, .margins = {12, 8, 12, 8}});
    buttons->addStretch(1);
    buttons->addWidget(Btn_OK);
    buttons->addWidget(Btn_Cancel);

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

QLabel* TFParGen2::addLabel(QWidget* parent, const char* name, int row) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(kLabelX, rowTop(row), kLabelWidth, kLabelHeight);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

QComboBox* TFParGen2::addList(QWidget* parent, const char* name, int row, int width) {
    auto* list = new QComboBox(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setEditable(false);
    list->setGeometry(kFieldX, rowTop(row) - kFieldRaise, width, kFieldHeight);
    list->setProperty("designWidth", width);
    return list;
}

QLineEdit* TFParGen2::addField(QWidget* parent, const char* name, int row, int width) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setGeometry(kFieldX, rowTop(row) - kFieldRaise, width, kFieldHeight);
    return field;
}

QCheckBox* TFParGen2::addCheck(QWidget* parent, const char* name, int row) {
    auto* box = new QCheckBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(kLabelX, rowTop(row), 400, kCheckHeight);
    return box;
}

std::array<QLineEdit*, 4> TFParGen2::addOctets(QWidget* parent, const char* prefix, int row,
                                               QList<QLabel*>* dots) {
    std::array<QLineEdit*, 4> fields{};
    int x = kFieldX;
    for (int i = 0; i < 4; ++i) {
        const QByteArray name = QByteArray(prefix) + QByteArray::number(i + 1);
        fields[i] = addField(parent, name.constData(), row, kOctetWidth);
        fields[i]->move(x, fields[i]->y());
        fields[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        x += kOctetWidth;
        if (i < 3) {
            auto* dot = new QLabel(QStringLiteral("."), parent);
            dot->setObjectName(QString::fromLatin1(prefix) + QStringLiteral("_Dot") + QString::number(i + 1));
            dot->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
            dot->setGeometry(x, rowTop(row) - kFieldRaise, kDotWidth, kFieldHeight - 4);
            if (dots)
                dots->append(dot);
            x += kDotWidth;
        }
        fields[i]->installEventFilter(this);
    }
    for (int i = 0; i < 3; ++i)
        m_octetSuccessor.insert(fields[i], fields[i + 1]);
    return fields;
}

void TFParGen2::buildPanelOperationMode() {
    QWidget* c = CP_Operation_Mode_863->client();
    L_OperationMode_OperationMode_863 = addLabel(c, "L_OperationMode_OperationMode_863", 0);
    CB_OperationMode_OperationMode_863 = addList(c, "CB_OperationMode_OperationMode_863", 0, 250);
}

void TFParGen2::buildPanelModbusSlave() {
    QWidget* c = CP_Modbus_Slave->client();
    L_Modbus_Slave_Serial = addLabel(c, "L_Modbus_Slave_Serial", 0);
    CB_Modbus_Slave_Serial = addList(c, "CB_Modbus_Slave_Serial", 0, 120);
    L_Modbus_Slave_Baudrate = addLabel(c, "L_Modbus_Slave_Baudrate", 1);
    CB_Modbus_Slave_Baudrate = addList(c, "CB_Modbus_Slave_Baudrate", 1, 120);
    L_Modbus_Slave_Parity = addLabel(c, "L_Modbus_Slave_Parity", 2);
    CB_Modbus_Slave_Parity = addList(c, "CB_Modbus_Slave_Parity", 2, 120);
    L_Modbus_Slave_StopBits = addLabel(c, "L_Modbus_Slave_StopBits", 3);
    CB_Modbus_Slave_StopBits = addList(c, "CB_Modbus_Slave_StopBits", 3, 120);
    L_Modbus_Slave_ID_Device = addLabel(c, "L_Modbus_Slave_ID_Device", 4);
    E_Modbus_Slave_ID_Device = addField(c, "E_Modbus_Slave_ID_Device", 4, 60);
    CB_Modbus_Slave_En_Broadcast = addCheck(c, "CB_Modbus_Slave_En_Broadcast", 4);
    CB_Modbus_Slave_NoException = addCheck(c, "CB_Modbus_Slave_NoException", 5);

    // Saved by position: Set_Lang gives the items their texts in the user's language.
    CB_Modbus_Slave_Serial->addItems({QStringLiteral("RS232"), QStringLiteral("RS485")});
    for (int baud : project::baudRates())
        CB_Modbus_Slave_Baudrate->addItem(QString::number(baud));
    for (auto parity : {project::Parity::None, project::Parity::Odd, project::Parity::Even})
        CB_Modbus_Slave_Parity->addItem(project::parityName(parity));
    CB_Modbus_Slave_StopBits->addItems({QStringLiteral("1"), QStringLiteral("2")});
}

void TFParGen2::buildPanelModbusTcpMaster() {
    QWidget* c = CP_Modbus_TCP_Master->client();
    L_ModbusTCPMaster_IP = addLabel(c, "L_ModbusTCPMaster_IP", 0);
    E_ModbusTCPMaster_IP = addOctets(c, "E_ModbusTCPMaster_IP", 0);
    L_ModbusTCPMaster_SM = addLabel(c, "L_ModbusTCPMaster_SM", 1);
    E_ModbusTCPMaster_SM = addOctets(c, "E_ModbusTCPMaster_SM", 1);
    CB_ModbusTCPMaster_GAT = addCheck(c, "CB_ModbusTCPMaster_GAT", 2);
    CB_ModbusTCPMaster_GAT->setFixedWidth(kFieldX - kLabelX - 4);
    E_ModbusTCPMaster_GAT = addOctets(c, "E_ModbusTCPMaster_GAT", 2);
    L_ModbusTCPMaster_Port = addLabel(c, "L_ModbusTCPMaster_Port", 3);
    E_ModbusTCPMaster_Port = addField(c, "E_ModbusTCPMaster_Port", 3, 70);
    L_ModbusTCPMaster_TimeOut = addLabel(c, "L_ModbusTCPMaster_TimeOut", 4);
    E_ModbusTCPMaster_TimeOut = addField(c, "E_ModbusTCPMaster_TimeOut", 4, 100);
    CB_ModbusTCPMaster_DontDisconnect = addCheck(c, "CB_ModbusTCPMaster_DontDisconnect", 5);
    L_ModbusTCPMaster_FixIP = addLabel(c, "L_ModbusTCPMaster_FixIP", 6);
    E_ModbusTCPMaster_FixIP = addOctets(c, "E_ModbusTCPMaster_FixIP", 6, &m_fixIpDots);

    // The address octets run on from one address into the next; the gateway's last
    // octet and the fixed address stand on their own.
    m_octetSuccessor.insert(E_ModbusTCPMaster_IP[3], E_ModbusTCPMaster_SM[0]);
    m_octetSuccessor.insert(E_ModbusTCPMaster_SM[3], E_ModbusTCPMaster_GAT[0]);
}

void TFParGen2::connectHandlers() {
    const QList<QWidget*> clients = {CP_Operation_Mode_863->client(), CP_Modbus_Slave->client(),
                                     CP_Modbus_TCP_Master->client()};
    for (QWidget* client : clients) {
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
    for (QWidget* w : CPG->findChildren<QWidget*>())
        w->installEventFilter(this);
}

void TFParGen2::FormCreate() {
    L_SW_Code->setText(m_ctx.state.SW_Code);
    setDesignSize({kClientWidth, kClientHeight});
    m_clients = {CP_Operation_Mode_863->client(), CP_Modbus_Slave->client(), CP_Modbus_TCP_Master->client()};
    for (QWidget* client : std::as_const(m_clients))
        for (QWidget* w : client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->x() >= kFieldX)
                m_designX.insert(w, w->x());
    Order_TAB_Panels_863();
    RePosition_Objects_863();
    Set_Lang();
}

void TFParGen2::Order_TAB_Panels_863() {
    auto* stack = static_cast<QVBoxLayout*>(m_groupContent->layout());
    // Start from an empty stack, so that stacking again keeps one item per panel.
    while (QLayoutItem* item = stack->takeAt(0))
        delete item; // the layout item only, never the panel
    for (CategoryPanel* panel : {CP_Operation_Mode_863, CP_Modbus_Slave, CP_Modbus_TCP_Master}) {
        stack->addWidget(panel);
        panel->show();
    }
    stack->addStretch(1);
    QWidget::setTabOrder(CP_Operation_Mode_863->header(), CP_Modbus_Slave->header());
    QWidget::setTabOrder(CP_Modbus_Slave->header(), CP_Modbus_TCP_Master->header());
    // Each panel's controls follow its header.
    QWidget* previous = nullptr;
    for (CategoryPanel* panel : {CP_Operation_Mode_863, CP_Modbus_Slave, CP_Modbus_TCP_Master}) {
        if (previous)
            QWidget::setTabOrder(previous, panel->header());
        previous = panel->header();
        for (QWidget* w : panel->client()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (w->focusPolicy() & Qt::TabFocus) {
                QWidget::setTabOrder(previous, w);
                previous = w;
            }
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
    CB_Modbus_Slave_Serial->setItemText(0, m_ctx.msg(MessageId::SerialRs232));
    CB_Modbus_Slave_Serial->setItemText(1, m_ctx.msg(MessageId::SerialRs485));
    CB_Modbus_Slave_Parity->setItemText(static_cast<int>(project::Parity::None),
                                        m_ctx.msg(MessageId::ParityNone));
    CB_Modbus_Slave_Parity->setItemText(static_cast<int>(project::Parity::Odd),
                                        m_ctx.msg(MessageId::ParityOdd));
    CB_Modbus_Slave_Parity->setItemText(static_cast<int>(project::Parity::Even),
                                        m_ctx.msg(MessageId::ParityEven));
    CB_OperationMode_OperationMode_863->clear();
    CB_OperationMode_OperationMode_863->addItems({m_ctx.msg(MessageId::CommModeNormal),
                                                  m_ctx.msg(MessageId::CommModeFixedIp),
                                                  m_ctx.msg(MessageId::CommModeRouting)});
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
    placeColumns();
}

void TFParGen2::placeColumns() {
    // The label column takes the widest label (the design's width at least); the
    // fields move right by as much, and each check box takes its whole text.
    int labelWidth = kLabelWidth;
    QList<QLabel*> labels;
    QList<QCheckBox*> checks;
    for (QWidget* client : std::as_const(m_clients)) {
        for (QWidget* w : client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (m_designX.contains(w))
                continue;
            if (auto* label = qobject_cast<QLabel*>(w)) {
                labels.append(label);
                labelWidth = qMax(labelWidth, label->sizeHint().width());
            } else if (auto* check = qobject_cast<QCheckBox*>(w)) {
                checks.append(check);
            }
        }
    }
    // The gateway check box stands in the label column, before its address.
    labelWidth =
        qMax(labelWidth, CB_ModbusTCPMaster_GAT->sizeHint().width() + 4 - (kFieldX - kLabelX - kLabelWidth));
    const int shift = labelWidth - kLabelWidth;
    for (QLabel* label : std::as_const(labels))
        label->resize(labelWidth, label->height());
    for (auto it = m_designX.cbegin(); it != m_designX.cend(); ++it)
        it.key()->move(it.value() + shift, it.key()->y());
    // A closed list shows its whole item, whichever is chosen.
    for (QWidget* client : std::as_const(m_clients)) {
        for (QComboBox* list : client->findChildren<QComboBox*>(Qt::FindDirectChildrenOnly)) {
            int widest = 0;
            for (int i = 0; i < list->count(); ++i)
                widest = qMax(widest, list->fontMetrics().horizontalAdvance(list->itemText(i)));
            QStyleOptionComboBox option;
            option.initFrom(list);
            option.editable = false;
            const int needed =
                list->style()
                    ->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(widest + 4, list->height()), list)
                    .width();
            list->resize(qMax(list->property("designWidth").toInt(), needed), list->height());
        }
    }
    for (QCheckBox* check : std::as_const(checks)) {
        if (check == CB_ModbusTCPMaster_GAT)
            check->setFixedWidth(kFieldX + shift - kLabelX - 4);
        else
            check->resize(qMax(400, check->sizeHint().width()), check->height());
    }

    int contentWidth = 0;
    for (QWidget* client : std::as_const(m_clients))
        for (QWidget* w : client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            contentWidth = qMax(contentWidth, w->x() + w->width() + kLabelX);
    for (CategoryPanel* panel : {CP_Operation_Mode_863, CP_Modbus_Slave, CP_Modbus_TCP_Master})
        contentWidth = qMax(contentWidth, panel->header()->sizeHint().width());
    m_groupContent->setMinimumWidth(contentWidth);
    CPG->setMinimumWidth(contentWidth + CPG->verticalScrollBar()->sizeHint().width() + 2 * CPG->frameWidth());
}

void TFParGen2::FormShow() {
    ParGenForm form; // the fallbacks, kept when there is no file or it cannot be read
    try {
        if (const auto file = project::readParGen(m_ctx.state.File_ParGen, project::RootLookup::FirstNode))
            form = editors::parGenFormFromFile(*file);
    } catch (const FileError& e) {
        // The file stays as it is; only a confirmed OK replaces it.
        Show_Error(this, e.text() + QStringLiteral("\n\n") + m_ctx.msg(MessageId::DefaultsShownOkReplaces));
    }
    setControls(form);
    m_isChange = false;
    RePosition_Objects_863();
}

project::OperationMode TFParGen2::selectedMode() const {
    return project::operationModeFromCode(CB_OperationMode_OperationMode_863->currentIndex())
        .value_or(project::OperationMode::Normal);
}

ParGenForm TFParGen2::formFromControls() const {
    ParGenForm f;
    auto octets = [](const std::array<QLineEdit*, 4>& fields) {
        ParGenForm::Octets o;
        for (int i = 0; i < 4; ++i)
            o[i] = fields[i]->text();
        return o;
    };
    f.mode = selectedMode();
    f.ip = octets(E_ModbusTCPMaster_IP);
    f.subnet = octets(E_ModbusTCPMaster_SM);
    f.gateway = octets(E_ModbusTCPMaster_GAT);
    f.port = E_ModbusTCPMaster_Port->text();
    f.gatewayEnabled = CB_ModbusTCPMaster_GAT->isChecked();
    f.timeOut = E_ModbusTCPMaster_TimeOut->text();
    f.noDisconnect = CB_ModbusTCPMaster_DontDisconnect->isChecked();
    f.fixIp = octets(E_ModbusTCPMaster_FixIP);
    f.serial = CB_Modbus_Slave_Serial->currentIndex();
    f.baud = CB_Modbus_Slave_Baudrate->currentIndex();
    f.parity =
        project::parityFromDeviceCode(static_cast<std::uint32_t>(CB_Modbus_Slave_Parity->currentIndex()))
            .value_or(project::Parity::None);
    f.stopBits = CB_Modbus_Slave_StopBits->currentIndex();
    f.idDevice = E_Modbus_Slave_ID_Device->text();
    f.broadcast = CB_Modbus_Slave_En_Broadcast->isChecked();
    f.noException = CB_Modbus_Slave_NoException->isChecked();
    return f;
}

void TFParGen2::setControls(const ParGenForm& f) {
    auto setOctets = [](const std::array<QLineEdit*, 4>& fields, const ParGenForm::Octets& o) {
        for (int i = 0; i < 4; ++i)
            fields[i]->setText(o[i]);
    };
    CB_OperationMode_OperationMode_863->setCurrentIndex(project::operationModeCode(f.mode));
    setOctets(E_ModbusTCPMaster_IP, f.ip);
    setOctets(E_ModbusTCPMaster_SM, f.subnet);
    setOctets(E_ModbusTCPMaster_GAT, f.gateway);
    E_ModbusTCPMaster_Port->setText(f.port);
    CB_ModbusTCPMaster_GAT->setChecked(f.gatewayEnabled);
    E_ModbusTCPMaster_TimeOut->setText(f.timeOut);
    CB_ModbusTCPMaster_DontDisconnect->setChecked(f.noDisconnect);
    setOctets(E_ModbusTCPMaster_FixIP, f.fixIp);
    CB_Modbus_Slave_Serial->setCurrentIndex(f.serial);
    CB_Modbus_Slave_Baudrate->setCurrentIndex(f.baud);
    CB_Modbus_Slave_Parity->setCurrentIndex(static_cast<int>(f.parity));
    CB_Modbus_Slave_StopBits->setCurrentIndex(f.stopBits);
    E_Modbus_Slave_ID_Device->setText(f.idDevice);
    CB_Modbus_Slave_En_Broadcast->setChecked(f.broadcast);
    CB_Modbus_Slave_NoException->setChecked(f.noException);
}

void TFParGen2::RePosition_Objects_863() {
    RePosition_Object_Operation_Mode_863();
    RePosition_Object_Modbus_Slave();
    RePosition_Object_Modbus_TCP_Master();
}

void TFParGen2::RePosition_Object_Operation_Mode_863() {
    CP_Operation_Mode_863->setExpandedHeight(bottomOf(CB_OperationMode_OperationMode_863) +
                                             CategoryPanel::HeaderHeight + kPanelBottomMargin);
}

void TFParGen2::RePosition_Object_Modbus_Slave() {
    const int t = L_Modbus_Slave_StopBits->y();
    const bool routing = selectedMode() == project::OperationMode::Routing;
    if (routing) {
        L_Modbus_Slave_ID_Device->hide();
        E_Modbus_Slave_ID_Device->hide();
        CB_Modbus_Slave_En_Broadcast->move(CB_Modbus_Slave_En_Broadcast->x(), t + kRowPitch);
        CB_Modbus_Slave_En_Broadcast->show();
    } else {
        L_Modbus_Slave_ID_Device->move(L_Modbus_Slave_ID_Device->x(), t + kRowPitch);
        L_Modbus_Slave_ID_Device->show();
        E_Modbus_Slave_ID_Device->move(E_Modbus_Slave_ID_Device->x(), t + kRowPitch - kFieldRaise);
        E_Modbus_Slave_ID_Device->show();
        CB_Modbus_Slave_En_Broadcast->hide();
    }
    CB_Modbus_Slave_NoException->move(CB_Modbus_Slave_NoException->x(), t + 2 * kRowPitch);
    CB_Modbus_Slave_NoException->show();
    CP_Modbus_Slave->setExpandedHeight(bottomOf(CB_Modbus_Slave_NoException) + CategoryPanel::HeaderHeight +
                                       kPanelBottomMargin);
}

void TFParGen2::RePosition_Object_Modbus_TCP_Master() {
    const bool fixIp = selectedMode() == project::OperationMode::FixedIp;
    L_ModbusTCPMaster_FixIP->setVisible(fixIp);
    for (QLineEdit* field : E_ModbusTCPMaster_FixIP)
        field->setVisible(fixIp);
    for (QLabel* dot : m_fixIpDots)
        dot->setVisible(fixIp);
    const QWidget* last = fixIp ? static_cast<QWidget*>(E_ModbusTCPMaster_FixIP[3])
                                : static_cast<QWidget*>(CB_ModbusTCPMaster_DontDisconnect);
    CP_Modbus_TCP_Master->setExpandedHeight(bottomOf(last) + CategoryPanel::HeaderHeight +
                                            kPanelBottomMargin);
}

void TFParGen2::On_Change(QObject* sender) {
    m_isChange = true;
    if (sender == CB_OperationMode_OperationMode_863)
        RePosition_Objects_863();
}

void TFParGen2::On_Click() {
    m_isChange = true;
}

bool TFParGen2::Controllo_Dati() {
    const int message = editors::firstParGenError(formFromControls());
    if (message == 0)
        return true;
    Show_Error(this, m_ctx.msg(message));
    return false;
}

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

void TFParGen2::Btn_CancelClick() {
    if (m_isChange && !Ask_Question(this, m_ctx.msg(MessageId::CommExitWithoutSaving)))
        return;
    done(QDialog::Rejected);
}

void TFParGen2::KeyPress(QLineEdit* sender, QChar& key) {
    if (key != QLatin1Char('.'))
        return;
    key = QChar();
    QLineEdit* next = m_octetSuccessor.value(sender);
    if (next && next->isVisibleTo(this) && next->isEnabled())
        next->setFocus(Qt::TabFocusReason);
}

bool TFParGen2::FormMouseWheel(int wheelDelta, const QPoint& globalPos) {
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

void TFParGen2::keyPressEvent(QKeyEvent* event) {
    // Escape is the Cancel button, with its question after edits.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Btn_CancelClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TFParGen2::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* field = qobject_cast<QLineEdit*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        if (field && key->text() == QStringLiteral(".") &&
            (m_octetSuccessor.contains(field) || field == E_ModbusTCPMaster_GAT[3] ||
             field == E_ModbusTCPMaster_FixIP[3])) {
            QChar typed = QLatin1Char('.');
            KeyPress(field, typed);
            if (typed.isNull())
                return true;
        }
    } else if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint delta = wheel->angleDelta();
        if (delta.y() != 0 && FormMouseWheel(delta.y(), wheel->globalPosition().toPoint())) {
            wheel->accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
