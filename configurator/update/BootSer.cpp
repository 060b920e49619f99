#include "configurator/update/BootSer.h"

#include "configurator/state/Workspace.h"
#include "configurator/ui/MessageBoxes.h"
#include "configurator/update/SerialUpdateCommand.h"
#include "configurator/update/UpdateDialogParts.h"
#include "platform/CommandLine.h"
#include "platform/ProgramLauncher.h"
#include "platform/SerialPortList.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>

using namespace update_ui;

namespace {

QLabel* makeLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setFixedHeight(19); // the instruction lines stand at 19-pixel spacing
    return label;
}

} // namespace

TFBootSer::TFBootSer(AppContext& ctx, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_realLister(std::make_unique<platform::DevSerialPortLister>()),
      m_lister(m_realLister.get()) {
    setObjectName(QStringLiteral("FBootSer"));
    QVBoxLayout* top = setUpDialog(this);
    top->addWidget(makeTitlePanel(this, &L_SW_Code, &L_SW_Desc));

    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(12, 8, 12, 4);
    column->setSpacing(0);

    L_Steps1 = makeLabel(body, "L_Steps1");
    L_Steps2 = makeLabel(body, "L_Steps2");
    L_Steps3 = makeLabel(body, "L_Steps3");
    L_Steps4 = makeLabel(body, "L_Steps4");
    L_Steps5 = makeLabel(body, "L_Steps5");
    column->addWidget(L_Steps1);
    addIndented(column, L_Steps2, 16);
    addIndented(column, L_Steps3, 16);
    addIndented(column, L_Steps4, 16);

    CB_Com = new QComboBox(body);
    CB_Com->setObjectName(QStringLiteral("CB_Com"));
    CB_Com->setEditable(false);
    CB_Com->setMinimumWidth(130);
    Btn_COM_List = new QPushButton(body);
    Btn_COM_List->setObjectName(QStringLiteral("Btn_COM_List"));
    Btn_COM_List->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    Btn_COM_List->setFixedSize(24, 24);
    Btn_COM_List->setAutoDefault(false);
    auto* portRow = new QHBoxLayout;
    portRow->setContentsMargins(32, 2, 0, 2);
    portRow->setSpacing(4);
    portRow->addWidget(CB_Com);
    portRow->addWidget(Btn_COM_List);
    portRow->addStretch(1);
    column->addLayout(portRow);
    addIndented(column, L_Steps5, 16);

    static_cast<UpdateControls&>(*this) = addUpdateControls(this, top, body, column);

    connect(Btn_COM_List, &QPushButton::clicked, this, &TFBootSer::Btn_COM_ListClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Btn_Next, &QPushButton::clicked, this, &TFBootSer::Btn_NextClick);
    connect(Btn_Update, &QPushButton::clicked, this, &TFBootSer::Btn_UpdateClick);

    L_SW_Code->setText(m_ctx.state.SW_Code);
    Set_Lang();
    showPage(1);
}

TFBootSer::~TFBootSer() = default;

void TFBootSer::setPortLister(platform::SerialPortLister* lister) {
    m_lister = lister ? lister : m_realLister.get();
}

void TFBootSer::Set_Lang() {
    setWindowTitle(m_ctx.msg(73));
    L_SW_Desc->setText(m_ctx.msg(74));
    L_Steps1->setText(m_ctx.msg(75));
    L_Steps2->setText(m_ctx.msg(76));
    L_Steps3->setText(m_ctx.msg(77));
    L_Steps4->setText(m_ctx.msg(78));
    L_Steps5->setText(m_ctx.msg(79));
    Btn_COM_List->setToolTip(m_ctx.msg(80));
    L_Options->setText(m_ctx.msg(81));
    CB_Firmware->setText(m_ctx.msg(82));
    CB_Read_Firm->setText(m_ctx.msg(83));
    CB_Conf->setText(m_ctx.msg(84));
    CB_Read_Conf->setText(m_ctx.msg(85));
    Btn_Cancel->setText(m_ctx.msg(86));
    Btn_Next->setText(m_ctx.msg(87));
    Btn_Update->setText(m_ctx.msg(88));
}

void TFBootSer::showEvent(QShowEvent* event) {
    // Only our own show, not the window system restoring a minimised window.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TFBootSer::FormShow() {
    update_ComPort();
    showPage(1);
}

void TFBootSer::showPage(int page) {
    const bool first = page == 1;
    for (QWidget* w : std::initializer_list<QWidget*>{L_Steps1, L_Steps2, L_Steps3, L_Steps4, L_Steps5,
                                                      CB_Com, Btn_COM_List, Btn_Cancel, Btn_Next})
        w->setVisible(first);
    for (QWidget* w : std::initializer_list<QWidget*>{L_Options, CB_Firmware, CB_Read_Firm, CB_Conf,
                                                      CB_Read_Conf, Btn_Update})
        w->setVisible(!first);
}

void TFBootSer::update_ComPort() {
    CB_Com->clear();
    CB_Com->addItems(m_lister->EnumPorts());
    CB_Com->setCurrentIndex(CB_Com->count() > 0 ? 0 : -1);
}

void TFBootSer::Btn_COM_ListClick() {
    update_ComPort();
}

void TFBootSer::Btn_NextClick() {
    if (CB_Com->currentText().isEmpty()) {
        Show_Error(this, m_ctx.msg(224));
        return;
    }
    showPage(2);
}

void TFBootSer::Btn_UpdateClick() {
    SerialUpdateRequest request;
    request.portName = CB_Com->currentText();
    request.firmware = CB_Firmware->isChecked();
    request.readFirmware = CB_Read_Firm->isChecked();
    request.configuration = CB_Conf->isChecked();
    request.readConfiguration = CB_Read_Conf->isChecked();
    request.dirMaster = m_ctx.state.Dir_Master;
    request.dirConf = m_ctx.state.Dir_Conf;
    // Folders with blanks stay one parameter each: the launcher splits with the updater's rules.
    const QStringList arguments = serialUpdaterArguments(request);
    for (const QString& argument : arguments) {
        if (argument.contains(QLatin1Char('"'))) {
            // Those rules have no way to pass a double quote: the updater would get other folders.
            Show_Error(this, QStringLiteral("\"%1\" holds a double quote, which the serial updater's command "
                                            "line cannot pass on. Rename the folder and try again.")
                                 .arg(argument));
            return;
        }
    }
    const QString commandLine = platform::joinCommandLine(arguments);
    // Ours is installed beside the configurator; a portable copy keeps it in the workspace.
    const QString updater = QStringLiteral("Ser_94863_Update");
    const workspace::ProgramSearch search =
        workspace::findProgram(updater, {m_ctx.state.Dir_Executable, m_ctx.state.Dir_Program});
    if (search.path.isEmpty()) {
        Show_Error(this, workspace::programNotFoundText(updater, search));
        return;
    }
    if (m_ctx.launcher) {
        // The windows repaint while the updater runs, but neither a click nor the
        // close box gets through until it has ended.
        UserInputBlocker blockInput;
        m_ctx.launcher->Start_Program(search.path, commandLine, 0);
    }
}
