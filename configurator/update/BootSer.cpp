#include "configurator/update/BootSer.h"

#include "configurator/devices/DeviceComparison.h"
#include "configurator/devices/DeviceReader.h"
#include "configurator/devices/SerialUpdaterCommand.h"
#include "configurator/lang/MessageIds.h"
#include "configurator/update/TFDeviceConfiguration.h"

#include "configurator/state/Workspace.h"
#include "configurator/ui/InputBlocker.h"
#include "configurator/ui/MessageBoxes.h"
#include "configurator/update/UpdateDialogParts.h"
#include "platform/ProgramLauncher.h"
#include "platform/SerialPortList.h"

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

using namespace update_ui;

namespace {

QLabel* makeLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setFixedHeight(19); // the instruction lines stand at 19-pixel spacing
    return label;
}

// What each item of CB_Com carries besides its (possibly shortened) text.
enum PortRole {
    StablePathRole = Qt::UserRole, // the path handed to the updater
    DevicePathRole,
    NameRole,
    DescriptionRole,
    FullTextRole, // name, description and console mark, never shortened
    ConsoleRole,
};

// Devices come and go in bursts (the node, then its by-id link): list once they settled.
constexpr int kRefreshDelayMs = 250;
// The open list may grow wider than the box, up to this, to show whole descriptions.
constexpr int kMaxPopupWidth = 560;

// The open list shows each port's whole text; the box itself shows it shortened.
class FullTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const QString full = index.data(FullTextRole).toString();
        if (!full.isEmpty())
            option->text = full;
    }
};

const QString kSeparator = QStringLiteral(" - ");

// `consoleMark`: what marks the system's console port, in the user's language.
QString portText(const platform::SerialPortInfo& port, const QString& consoleMark) {
    QString text = port.name;
    if (!port.description.isEmpty())
        text += kSeparator + port.description;
    if (port.console)
        text += consoleMark;
    return text;
}

// The text within `width`: the name and the console mark stay whole, the
// description gives way.
QString shortPortText(const QFontMetrics& metrics, int width, const QString& name, const QString& description,
                      bool console, const QString& consoleMark) {
    const QString mark = console ? consoleMark : QString();
    const QString full = name + (description.isEmpty() ? QString() : kSeparator + description) + mark;
    if (description.isEmpty() || metrics.horizontalAdvance(full) <= width)
        return full;
    const int room = width - metrics.horizontalAdvance(name + kSeparator + mark);
    return name + kSeparator + metrics.elidedText(description, Qt::ElideRight, std::max(room, 0)) + mark;
}

// Why a typed path cannot be a serial port; empty when it can.
QString typedPathProblem(const MessageTable& texts, const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return texts.text(MessageId::PortDoesNotExist).arg(path);
        return texts.text(MessageId::PortCannotBeUsed)
            .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    }
    if (!S_ISCHR(info.st_mode))
        return texts.text(MessageId::PortNotCharacterDevice).arg(path);
    return {};
}

} // namespace

TFBootSer::TFBootSer(AppContext& ctx, QWidget* parent)
    : DialogFrame("FBootSer", parent), m_ctx(ctx),
      m_realLister(std::make_unique<platform::DevSerialPortLister>()), m_lister(m_realLister.get()),
      m_watcher(new QFileSystemWatcher(this)), m_refreshTimer(new QTimer(this)),
      m_realReader(std::make_unique<UpdaterDeviceReader>()), m_reader(m_realReader.get()),
      m_deviceDialog(std::make_unique<TFDeviceConfiguration>(ctx)) {
    setDesignSize({ClientWidth, ClientHeight});
    addTitleBand(titleBand());

    auto* body = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(12, 8, 12, 4);
    bodyLayout->setSpacing(0);
    m_pages = new QStackedWidget(body);
    m_pages->setObjectName(QStringLiteral("pages"));
    bodyLayout->addWidget(m_pages);

    // Page 1: how to put the device into boot mode, and the port.
    auto* portPage = new QWidget(m_pages);
    portPage->setObjectName(QStringLiteral("portPage"));
    auto* column = new QVBoxLayout(portPage);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    L_Steps1 = makeLabel(portPage, "L_Steps1");
    L_Steps2 = makeLabel(portPage, "L_Steps2");
    L_Steps3 = makeLabel(portPage, "L_Steps3");
    L_Steps4 = makeLabel(portPage, "L_Steps4");
    L_Steps5 = makeLabel(portPage, "L_Steps5");
    column->addWidget(L_Steps1);
    addIndented(column, L_Steps2, 16);
    addIndented(column, L_Steps3, 16);
    addIndented(column, L_Steps4, 16);

    CB_Com = new QComboBox(portPage);
    CB_Com->setObjectName(QStringLiteral("CB_Com"));
    // Any path may be typed: a pseudo-terminal, a by-id name, a device the list does not know.
    CB_Com->setEditable(true);
    CB_Com->setInsertPolicy(QComboBox::NoInsert);
    CB_Com->setItemDelegate(new FullTextDelegate(CB_Com));
    CB_Com->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    CB_Com->lineEdit()->installEventFilter(this);
    Btn_COM_List = new QPushButton(portPage);
    Btn_COM_List->setObjectName(QStringLiteral("Btn_COM_List"));
    Btn_COM_List->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    Btn_COM_List->setFixedSize(24, 24);
    Btn_COM_List->setAutoDefault(false);
    auto* portRow = new QHBoxLayout;
    portRow->setContentsMargins(32, 2, 0, 2);
    portRow->setSpacing(4);
    portRow->addWidget(CB_Com);
    portRow->addWidget(Btn_COM_List);
    column->addLayout(portRow);
    addIndented(column, L_Steps5, 16);
    column->addStretch(1);
    m_pages->addWidget(portPage);

    // Page 2: what to update, and the read-out of the device.
    auto* optionsPage = new QWidget(m_pages);
    optionsPage->setObjectName(QStringLiteral("optionsPage"));
    auto* options = new QVBoxLayout(optionsPage);
    options->setContentsMargins(0, 0, 0, 0);
    options->setSpacing(0);
    frameLayout()->addWidget(body, 1);
    QDialogButtonBox* buttons = addButtonBox(buttonBand());
    m_update = addUpdateControls(optionsPage, options, buttons);
    // Page 2 leads back to page 1 (the port may have been the wrong one) and out by
    // Cancel; Back stands just before Cancel.
    Btn_Back = makeButton(body, "Btn_Back");
    buttons->addButton(Btn_Back, QDialogButtonBox::ActionRole);
    Btn_Read_Conf = makeButton(optionsPage, "Btn_Read_Conf");
    auto* readRow = new QHBoxLayout;
    readRow->setContentsMargins(16, 0, 0, 4);
    readRow->addWidget(Btn_Read_Conf);
    readRow->addStretch(1);
    options->addLayout(readRow);
    m_pages->addWidget(optionsPage);
    connect(Btn_Read_Conf, &QPushButton::clicked, this, &TFBootSer::Btn_Read_ConfClick);

    connect(Btn_COM_List, &QPushButton::clicked, this, &TFBootSer::Btn_COM_ListClick);
    connect(CB_Com, &QComboBox::currentIndexChanged, this, &TFBootSer::showCurrentPort);
    m_refreshTimer->setSingleShot(true);
    m_refreshTimer->setInterval(kRefreshDelayMs);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, m_refreshTimer, qOverload<>(&QTimer::start));
    connect(m_refreshTimer, &QTimer::timeout, this, [this] {
        refreshPorts();
        watchPorts(isVisible()); // the by-id folder may have come or gone
    });
    connect(m_update.Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_update.Btn_Next, &QPushButton::clicked, this, &TFBootSer::Btn_NextClick);
    connect(Btn_Back, &QPushButton::clicked, this, &TFBootSer::Btn_BackClick);
    connect(m_update.Btn_Update, &QPushButton::clicked, this, &TFBootSer::Btn_UpdateClick);

    L_SW_Code->setText(m_ctx.state.SW_Code);
    Set_Lang();
    showPage(1);
}

TFBootSer::~TFBootSer() = default;

void TFBootSer::setDeviceReader(DeviceReader* reader) {
    m_reader = reader ? reader : m_realReader.get();
}

void TFBootSer::setPortLister(platform::SerialPortLister* lister) {
    m_lister = lister ? lister : m_realLister.get();
    watchPorts(false);
    watchPorts(isVisible());
}

void TFBootSer::Set_Lang() {
    setWindowTitle(m_ctx.msg(MessageId::SerialCaption));
    L_SW_Desc->setText(m_ctx.msg(MessageId::SerialDescription));
    L_Steps1->setText(m_ctx.msg(MessageId::SerialSteps));
    L_Steps2->setText(m_ctx.msg(MessageId::SerialStepTurnOff));
    L_Steps3->setText(m_ctx.msg(MessageId::SerialStepBootMode));
    L_Steps4->setText(m_ctx.msg(MessageId::SerialStepSelectPort));
    L_Steps5->setText(m_ctx.msg(MessageId::SerialStepTurnOn));
    Btn_COM_List->setToolTip(m_ctx.msg(MessageId::SerialRefreshPorts));
    setUpdateTexts(m_update, m_ctx.messages,
                   {MessageId::SerialOptions, MessageId::SerialFirmware, MessageId::SerialReadFirmware,
                    MessageId::SerialConfiguration, MessageId::SerialReadConfiguration,
                    MessageId::SerialUpdate, MessageId::SerialCancel, MessageId::SerialNext});
    Btn_Back->setText(m_ctx.msg(MessageId::SerialBack));
    Btn_Read_Conf->setText(m_ctx.msg(MessageId::ReadDeviceConfiguration));
    m_deviceDialog->Set_Lang();
}

void TFBootSer::hideEvent(QHideEvent* event) {
    if (!event->spontaneous())
        watchPorts(false);
    QDialog::hideEvent(event);
}

void TFBootSer::FormShow() {
    update_ComPort();
    showPage(1);
    watchPorts(true);
}

void TFBootSer::showPage(int page) {
    const bool first = page == 1;
    m_pages->setCurrentIndex(first ? 0 : 1);
    // The button band is shared: Next on page 1; Execute and Back on page 2.
    m_update.Btn_Next->setVisible(first);
    m_update.Btn_Update->setVisible(!first);
    Btn_Back->setVisible(!first);
    // Cancel stays on both pages: page 2 is no dead end without a window manager's close box.
    m_update.Btn_Cancel->setVisible(true);
}

void TFBootSer::update_ComPort() {
    fillPorts(QString(), QString());
}

void TFBootSer::refreshPorts() {
    const Choice c = choice();
    if (c.typed)
        fillPorts(QString(), CB_Com->currentText());
    else
        fillPorts(CB_Com->itemData(c.index, StablePathRole).toString(), QString());
}

void TFBootSer::fillPorts(const QString& keepPath, const QString& keepText) {
    const std::vector<platform::SerialPortInfo> ports = m_lister->list();
    const int cursor = CB_Com->lineEdit()->cursorPosition();
    CB_Com->clear();
    int widest = 0;
    for (const platform::SerialPortInfo& port : ports) {
        const QString text = portText(port, m_ctx.msg(MessageId::ConsoleMark));
        const int i = CB_Com->count();
        CB_Com->addItem(text);
        CB_Com->setItemData(i, port.stablePath, StablePathRole);
        CB_Com->setItemData(i, port.devicePath, DevicePathRole);
        CB_Com->setItemData(i, port.name, NameRole);
        CB_Com->setItemData(i, port.description, DescriptionRole);
        CB_Com->setItemData(i, text, FullTextRole);
        CB_Com->setItemData(i, port.console, ConsoleRole);
        CB_Com->setItemData(i, text + QLatin1Char('\n') + port.stablePath, Qt::ToolTipRole);
        widest = std::max(widest, CB_Com->fontMetrics().horizontalAdvance(text));
    }
    CB_Com->view()->setMinimumWidth(std::min(widest + 32, kMaxPopupWidth));
    elideItems();

    if (!keepText.isEmpty()) {
        CB_Com->setCurrentIndex(-1);
        CB_Com->setEditText(keepText);
        CB_Com->lineEdit()->setCursorPosition(cursor);
        return;
    }
    auto indexOf = [this](const QString& path) {
        for (int i = 0; !path.isEmpty() && i < CB_Com->count(); ++i)
            if (CB_Com->itemData(i, StablePathRole).toString() == path ||
                CB_Com->itemData(i, DevicePathRole).toString() == path)
                return i;
        return -1;
    };
    int index = indexOf(keepPath);
    if (index < 0)
        index = indexOf(m_ctx.state.Last_Serial_Port);
    if (index < 0 && CB_Com->count() > 0)
        index = 0;
    CB_Com->setCurrentIndex(index);
    showCurrentPort();
}

void TFBootSer::elideItems() {
    // The box is as wide as the dialog allows; a long description is shortened
    // there, and shown whole in the open list and the tooltip.
    const int width = CB_Com->lineEdit()->width() - 6;
    if (width < 40)
        return; // not laid out yet: the first resize comes back here
    const Choice before = choice();
    const QString typed = before.typed ? CB_Com->currentText() : QString();
    for (int i = 0; i < CB_Com->count(); ++i)
        CB_Com->setItemText(
            i, shortPortText(CB_Com->fontMetrics(), width, CB_Com->itemData(i, NameRole).toString(),
                             CB_Com->itemData(i, DescriptionRole).toString(),
                             CB_Com->itemData(i, ConsoleRole).toBool(), m_ctx.msg(MessageId::ConsoleMark)));
    if (!typed.isEmpty())
        CB_Com->setEditText(typed);
}

void TFBootSer::showCurrentPort() {
    // The start of the text (the port's name) is what must show.
    CB_Com->lineEdit()->setCursorPosition(0);
    CB_Com->setToolTip(CB_Com->currentIndex() >= 0
                           ? CB_Com->itemData(CB_Com->currentIndex(), Qt::ToolTipRole).toString()
                           : QString());
}

bool TFBootSer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == CB_Com->lineEdit() && event->type() == QEvent::Resize)
        elideItems();
    return QDialog::eventFilter(watched, event);
}

void TFBootSer::watchPorts(bool on) {
    const QStringList watched = m_watcher->directories();
    QStringList wanted;
    if (on)
        for (const QString& folder : m_lister->watchFolders())
            if (QFileInfo(folder).isDir())
                wanted.append(folder);
    QStringList stale;
    for (const QString& folder : watched)
        if (!wanted.contains(folder))
            stale.append(folder);
    if (!stale.isEmpty())
        m_watcher->removePaths(stale);
    QStringList fresh;
    for (const QString& folder : wanted)
        if (!watched.contains(folder))
            fresh.append(folder);
    if (!fresh.isEmpty())
        m_watcher->addPaths(fresh);
    if (!on)
        m_refreshTimer->stop();
}

TFBootSer::Choice TFBootSer::choice() const {
    Choice c;
    const QString shown = CB_Com->currentText();
    const QString text = shown.trimmed();
    if (text.isEmpty())
        return c;
    const int current = CB_Com->currentIndex();
    if (current >= 0 && CB_Com->itemText(current) == shown) {
        c.index = current;
    } else {
        // Typed: a port of the list by its text, name or either path is that port.
        for (int i = 0; i < CB_Com->count() && c.index < 0; ++i)
            for (int role : {int(Qt::DisplayRole), int(FullTextRole), int(NameRole), int(DevicePathRole),
                             int(StablePathRole)})
                if (CB_Com->itemData(i, role).toString() == text)
                    c.index = i;
    }
    if (c.index >= 0) {
        c.path = CB_Com->itemData(c.index, StablePathRole).toString();
        return c;
    }
    c.typed = true;
    // A bare name is a device under /dev, as the list names them.
    c.path = text.startsWith(QLatin1Char('/')) ? QDir::cleanPath(text) : QStringLiteral("/dev/") + text;
    return c;
}

QString TFBootSer::chosenPortPath() const {
    return choice().path;
}

void TFBootSer::Btn_COM_ListClick() {
    refreshPorts();
}

void TFBootSer::Btn_NextClick() {
    const Choice c = choice();
    if (c.path.isEmpty()) {
        Show_Error(this, m_ctx.msg(MessageId::SerialSelectPort));
        return;
    }
    // A listed port is handed on as it is: if it vanished meanwhile, the updater
    // says so. A typed one is checked here, while it can still be corrected.
    if (c.typed) {
        const QString problem = typedPathProblem(m_ctx.messages, c.path);
        if (!problem.isEmpty()) {
            Show_Error(this, problem);
            return;
        }
    } else if (CB_Com->itemData(c.index, ConsoleRole).toBool()) {
        const QString name = CB_Com->itemData(c.index, NameRole).toString();
        if (!Ask_Question(this, m_ctx.msg(MessageId::ConsolePortQuestion).arg(name)))
            return;
    }
    m_portPath = c.path;
    showPage(2);
}

void TFBootSer::Btn_BackClick() {
    showPage(1);
}

void TFBootSer::Btn_UpdateClick() {
    SerialUpdateRequest request;
    request.portPath = m_portPath;
    request.firmware = m_update.CB_Firmware->isChecked();
    request.readFirmware = m_update.CB_Read_Firm->isChecked();
    request.configuration = m_update.CB_Conf->isChecked();
    request.readConfiguration = m_update.CB_Read_Conf->isChecked();
    request.dirMaster = m_ctx.state.Dir_Master;
    request.dirConf = m_ctx.state.Dir_Conf;
    request.language = m_ctx.state.Cur_Language;
    request.dirLanguage = m_ctx.state.Dir_Language;
    const auto command = serialUpdaterCommand(request);
    if (const auto* problem = std::get_if<SerialUpdaterProblem>(&command)) {
        Show_Error(this, problemText(*problem));
        return;
    }
    const QString updater = findUpdater();
    if (updater.isEmpty())
        return;
    m_ctx.session.setLastSerialPort(m_portPath); // written with the other settings
    if (m_ctx.launcher) {
        // The windows repaint while the updater runs, but neither a click nor the
        // close box gets through until it has ended.
        UserInputBlocker blockInput;
        m_ctx.launcher->Start_Program(updater, std::get<SerialUpdaterCommand>(command).commandLine, 0);
    }
}

QString TFBootSer::problemText(const SerialUpdaterProblem& problem) const {
    switch (problem.kind) {
    case SerialUpdaterProblem::Kind::FirmwareMissing:
        return m_ctx.msg(MessageId::FirmwareMissing)
            .arg(QDir::toNativeSeparators(problem.argument), QLatin1String(workspace::kFirmwareFiles[0]),
                 QLatin1String(workspace::kFirmwareFiles[1]));
    case SerialUpdaterProblem::Kind::ArgumentWithQuote:
        return m_ctx.msg(MessageId::ArgumentWithQuote).arg(problem.argument);
    }
    return {};
}

QString TFBootSer::findUpdater() {
    // Ours is installed beside the configurator; a portable copy keeps it in the workspace.
    const QString updater = QStringLiteral("Ser_94863_Update");
    const workspace::ProgramSearch search =
        workspace::findProgram(updater, {m_ctx.state.Dir_Executable, m_ctx.state.Dir_Program});
    if (search.path.isEmpty())
        Show_Error(this,
                   workspace::programNotFoundText(updater, search, m_ctx.msg(MessageId::ProgramNotFound)));
    return search.path;
}

void TFBootSer::Btn_Read_ConfClick() {
    // The port passed the typed-path and console checks on the way to this page.
    const QString updater = findUpdater();
    if (updater.isEmpty())
        return;
    DeviceComparison result;
    {
        // As during an update: the windows repaint, no click gets through.
        UserInputBlocker blockInput;
        result = readAndCompare(*m_reader, updater, m_portPath, m_ctx.state.Dir_Conf);
    }
    if (result.deviceAnswered())
        m_ctx.session.setLastSerialPort(m_portPath);
    switch (result.outcome) {
    case DeviceComparison::Outcome::NoConfiguration:
        Show_Error(this, m_ctx.msg(MessageId::NoConfigurationInDevice) + QLatin1Char('\n') + result.detail);
        return;
    case DeviceComparison::Outcome::ReadFailed:
        Show_Error(this, m_ctx.msg(MessageId::ReadFailed) + result.detail);
        return;
    case DeviceComparison::Outcome::ImageRefused:
        Show_Error(this, m_ctx.msg(MessageId::DeviceImageRefused) + result.detail);
        return;
    case DeviceComparison::Outcome::Compared:
        break;
    }
    m_deviceDialog->showComparison(result.device, result.differences);
    m_deviceDialog->exec();
}
