#include "configurator/updatedialogs/SerialUpdateDialog.h"

#include "configurator/devices/DeviceComparison.h"
#include "configurator/devices/DeviceReader.h"
#include "configurator/devices/SerialUpdaterCommand.h"
#include "configurator/lang/MessageIds.h"
#include "configurator/updatedialogs/DeviceComparisonDialog.h"

#include "configurator/state/Workspace.h"
#include "configurator/ui/InputBlocker.h"
#include "configurator/ui/MessageBoxes.h"
#include "configurator/updatedialogs/UpdateDialogParts.h"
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

using namespace updatedialog;

namespace {

QLabel* makeLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setFixedHeight(19); // the instruction lines stand at 19-pixel spacing
    return label;
}

// What each item of portCombo carries besides its (possibly shortened) text.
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

// A port's description in the user's language where the lister has words of its own
// (a port of the board, a Bluetooth link); an adapter's maker and product stay as the
// kernel names them.
QString portDescription(const MessageTable& texts, const QString& description) {
    if (description == QLatin1String(platform::kOnBoardDescription))
        return texts.text(MessageId::OnBoardSerialPort);
    if (description == QLatin1String(platform::kBluetoothDescription))
        return texts.text(MessageId::BluetoothSerialPort);
    return description;
}

// `consoleMark`: what marks the system's console port, in the user's language.
QString portText(const platform::SerialPortInfo& port, const QString& description,
                 const QString& consoleMark) {
    QString text = port.name;
    if (!description.isEmpty())
        text += kSeparator + description;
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

SerialUpdateDialog::SerialUpdateDialog(AppContext& ctx, QWidget* parent)
    : DialogFrame("serialUpdateDialog", parent), m_ctx(ctx),
      m_realLister(std::make_unique<platform::DevSerialPortLister>()), m_lister(m_realLister.get()),
      m_watcher(new QFileSystemWatcher(this)), m_refreshTimer(new QTimer(this)),
      m_realReader(std::make_unique<UpdaterDeviceReader>()), m_reader(m_realReader.get()),
      m_deviceDialog(std::make_unique<DeviceComparisonDialog>(ctx)) {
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
    step1Label = makeLabel(portPage, "step1Label");
    step2Label = makeLabel(portPage, "step2Label");
    step3Label = makeLabel(portPage, "step3Label");
    step4Label = makeLabel(portPage, "step4Label");
    step5Label = makeLabel(portPage, "step5Label");
    column->addWidget(step1Label);
    addIndented(column, step2Label, 16);
    addIndented(column, step3Label, 16);
    addIndented(column, step4Label, 16);

    portCombo = new QComboBox(portPage);
    portCombo->setObjectName(QStringLiteral("portCombo"));
    // Any path may be typed: a pseudo-terminal, a by-id name, a device the list does not know.
    portCombo->setEditable(true);
    portCombo->setInsertPolicy(QComboBox::NoInsert);
    portCombo->setItemDelegate(new FullTextDelegate(portCombo));
    portCombo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    portCombo->lineEdit()->installEventFilter(this);
    refreshPortsButton = new QPushButton(portPage);
    refreshPortsButton->setObjectName(QStringLiteral("refreshPortsButton"));
    refreshPortsButton->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    refreshPortsButton->setFixedSize(24, 24);
    refreshPortsButton->setAutoDefault(false);
    auto* portRow = new QHBoxLayout;
    portRow->setContentsMargins(32, 2, 0, 2);
    portRow->setSpacing(4);
    portRow->addWidget(portCombo);
    portRow->addWidget(refreshPortsButton);
    column->addLayout(portRow);
    addIndented(column, step5Label, 16);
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
    backButton = makeButton(body, "backButton");
    buttons->addButton(backButton, QDialogButtonBox::ActionRole);
    readConfigurationButton = makeButton(optionsPage, "readConfigurationButton");
    auto* readRow = new QHBoxLayout;
    readRow->setContentsMargins(16, 0, 0, 4);
    readRow->addWidget(readConfigurationButton);
    readRow->addStretch(1);
    options->addLayout(readRow);
    m_pages->addWidget(optionsPage);
    connect(readConfigurationButton, &QPushButton::clicked, this, &SerialUpdateDialog::compareWithDevice);
    // Tab as the page reads: the boxes, the read-out below them, then the band from the left.
    setTabOrder(m_update.readConfigurationCheck, readConfigurationButton);
    setTabOrder(readConfigurationButton, m_update.updateButton);
    setTabOrder(m_update.updateButton, backButton);
    setTabOrder(backButton, m_update.cancelButton);
    setTabOrder(m_update.cancelButton, m_update.nextButton);

    connect(refreshPortsButton, &QPushButton::clicked, this, &SerialUpdateDialog::refreshPortList);
    connect(portCombo, &QComboBox::currentIndexChanged, this, &SerialUpdateDialog::showCurrentPort);
    m_refreshTimer->setSingleShot(true);
    m_refreshTimer->setInterval(kRefreshDelayMs);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, m_refreshTimer, qOverload<>(&QTimer::start));
    connect(m_refreshTimer, &QTimer::timeout, this, [this] {
        refreshPorts();
        watchPorts(isVisible()); // the by-id folder may have come or gone
    });
    connect(m_update.cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_update.nextButton, &QPushButton::clicked, this, &SerialUpdateDialog::goToNextPage);
    connect(backButton, &QPushButton::clicked, this, &SerialUpdateDialog::goBack);
    connect(m_update.updateButton, &QPushButton::clicked, this, &SerialUpdateDialog::startUpdate);

    productCodeLabel->setText(m_ctx.state.productCode);
    retranslate();
    showPage(1);
}

SerialUpdateDialog::~SerialUpdateDialog() = default;

void SerialUpdateDialog::setDeviceReader(DeviceReader* reader) {
    m_reader = reader ? reader : m_realReader.get();
}

void SerialUpdateDialog::setPortLister(platform::SerialPortLister* lister) {
    m_lister = lister ? lister : m_realLister.get();
    watchPorts(false);
    watchPorts(isVisible());
}

void SerialUpdateDialog::retranslate() {
    setWindowTitle(m_ctx.msg(MessageId::SerialCaption));
    productDescriptionLabel->setText(m_ctx.msg(MessageId::SerialDescription));
    step1Label->setText(m_ctx.msg(MessageId::SerialSteps));
    step2Label->setText(m_ctx.msg(MessageId::SerialStepTurnOff));
    step3Label->setText(m_ctx.msg(MessageId::SerialStepBootMode));
    step4Label->setText(m_ctx.msg(MessageId::SerialStepSelectPort));
    step5Label->setText(m_ctx.msg(MessageId::SerialStepTurnOn));
    refreshPortsButton->setToolTip(m_ctx.msg(MessageId::SerialRefreshPorts));
    setUpdateTexts(m_update, m_ctx.messages,
                   {MessageId::SerialOptions, MessageId::SerialFirmware, MessageId::SerialReadFirmware,
                    MessageId::SerialConfiguration, MessageId::SerialReadConfiguration,
                    MessageId::SerialUpdate, MessageId::SerialCancel, MessageId::SerialNext});
    backButton->setText(m_ctx.msg(MessageId::SerialBack));
    readConfigurationButton->setText(m_ctx.msg(MessageId::ReadDeviceConfiguration));
    m_deviceDialog->retranslate();
}

void SerialUpdateDialog::hideEvent(QHideEvent* event) {
    if (!event->spontaneous())
        watchPorts(false);
    QDialog::hideEvent(event);
}

void SerialUpdateDialog::prepareToShow() {
    fillPortList();
    showPage(1);
    watchPorts(true);
}

void SerialUpdateDialog::showPage(int page) {
    const bool first = page == 1;
    m_pages->setCurrentIndex(first ? 0 : 1);
    // The button band is shared: Next on page 1; Execute and Back on page 2.
    m_update.nextButton->setVisible(first);
    m_update.updateButton->setVisible(!first);
    backButton->setVisible(!first);
    // Cancel stays on both pages: page 2 is no dead end without a window manager's close box.
    m_update.cancelButton->setVisible(true);
}

void SerialUpdateDialog::fillPortList() {
    fillPorts(QString(), QString());
}

void SerialUpdateDialog::refreshPorts() {
    const Choice c = choice();
    if (c.typed)
        fillPorts(QString(), portCombo->currentText());
    else
        fillPorts(portCombo->itemData(c.index, StablePathRole).toString(), QString());
}

void SerialUpdateDialog::fillPorts(const QString& keepPath, const QString& keepText) {
    const std::vector<platform::SerialPortInfo> ports = m_lister->list();
    const int cursor = portCombo->lineEdit()->cursorPosition();
    portCombo->clear();
    int widest = 0;
    for (const platform::SerialPortInfo& port : ports) {
        const QString description = portDescription(m_ctx.messages, port.description);
        const QString text = portText(port, description, m_ctx.msg(MessageId::ConsoleMark));
        const int i = portCombo->count();
        portCombo->addItem(text);
        portCombo->setItemData(i, port.stablePath, StablePathRole);
        portCombo->setItemData(i, port.devicePath, DevicePathRole);
        portCombo->setItemData(i, port.name, NameRole);
        portCombo->setItemData(i, description, DescriptionRole);
        portCombo->setItemData(i, text, FullTextRole);
        portCombo->setItemData(i, port.console, ConsoleRole);
        portCombo->setItemData(i, text + QLatin1Char('\n') + port.stablePath, Qt::ToolTipRole);
        widest = std::max(widest, portCombo->fontMetrics().horizontalAdvance(text));
    }
    portCombo->view()->setMinimumWidth(std::min(widest + 32, kMaxPopupWidth));
    elideItems();

    if (!keepText.isEmpty()) {
        portCombo->setCurrentIndex(-1);
        portCombo->setEditText(keepText);
        portCombo->lineEdit()->setCursorPosition(cursor);
        return;
    }
    auto indexOf = [this](const QString& path) {
        for (int i = 0; !path.isEmpty() && i < portCombo->count(); ++i)
            if (portCombo->itemData(i, StablePathRole).toString() == path ||
                portCombo->itemData(i, DevicePathRole).toString() == path)
                return i;
        return -1;
    };
    int index = indexOf(keepPath);
    if (index < 0)
        index = indexOf(m_ctx.state.lastSerialPort);
    if (index < 0 && portCombo->count() > 0)
        index = 0;
    portCombo->setCurrentIndex(index);
    showCurrentPort();
}

void SerialUpdateDialog::elideItems() {
    // The box is as wide as the dialog allows; a long description is shortened
    // there, and shown whole in the open list and the tooltip.
    const int width = portCombo->lineEdit()->width() - 6;
    if (width < 40)
        return; // not laid out yet: the first resize comes back here
    const Choice before = choice();
    const QString typed = before.typed ? portCombo->currentText() : QString();
    for (int i = 0; i < portCombo->count(); ++i)
        portCombo->setItemText(i, shortPortText(portCombo->fontMetrics(), width,
                                                portCombo->itemData(i, NameRole).toString(),
                                                portCombo->itemData(i, DescriptionRole).toString(),
                                                portCombo->itemData(i, ConsoleRole).toBool(),
                                                m_ctx.msg(MessageId::ConsoleMark)));
    if (!typed.isEmpty())
        portCombo->setEditText(typed);
}

void SerialUpdateDialog::showCurrentPort() {
    // The start of the text (the port's name) is what must show.
    portCombo->lineEdit()->setCursorPosition(0);
    portCombo->setToolTip(portCombo->currentIndex() >= 0
                              ? portCombo->itemData(portCombo->currentIndex(), Qt::ToolTipRole).toString()
                              : QString());
}

bool SerialUpdateDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == portCombo->lineEdit() && event->type() == QEvent::Resize)
        elideItems();
    return QDialog::eventFilter(watched, event);
}

void SerialUpdateDialog::watchPorts(bool on) {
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

SerialUpdateDialog::Choice SerialUpdateDialog::choice() const {
    Choice c;
    const QString shown = portCombo->currentText();
    const QString text = shown.trimmed();
    if (text.isEmpty())
        return c;
    const int current = portCombo->currentIndex();
    if (current >= 0 && portCombo->itemText(current) == shown) {
        c.index = current;
    } else {
        // Typed: a port of the list by its text, name or either path is that port.
        for (int i = 0; i < portCombo->count() && c.index < 0; ++i)
            for (int role : {int(Qt::DisplayRole), int(FullTextRole), int(NameRole), int(DevicePathRole),
                             int(StablePathRole)})
                if (portCombo->itemData(i, role).toString() == text)
                    c.index = i;
    }
    if (c.index >= 0) {
        c.path = portCombo->itemData(c.index, StablePathRole).toString();
        return c;
    }
    c.typed = true;
    // A bare name is a device under /dev, as the list names them.
    c.path = text.startsWith(QLatin1Char('/')) ? QDir::cleanPath(text) : QStringLiteral("/dev/") + text;
    return c;
}

QString SerialUpdateDialog::chosenPortPath() const {
    return choice().path;
}

void SerialUpdateDialog::refreshPortList() {
    refreshPorts();
}

void SerialUpdateDialog::goToNextPage() {
    const Choice c = choice();
    if (c.path.isEmpty()) {
        showError(this, m_ctx.msg(MessageId::SerialSelectPort));
        return;
    }
    // A listed port is handed on as it is: if it vanished meanwhile, the updater
    // says so. A typed one is checked here, while it can still be corrected.
    if (c.typed) {
        const QString problem = typedPathProblem(m_ctx.messages, c.path);
        if (!problem.isEmpty()) {
            showError(this, problem);
            return;
        }
    } else if (portCombo->itemData(c.index, ConsoleRole).toBool()) {
        const QString name = portCombo->itemData(c.index, NameRole).toString();
        if (!askQuestion(this, m_ctx.msg(MessageId::ConsolePortQuestion).arg(name)))
            return;
    }
    m_portPath = c.path;
    // Kept at once: the next showing offers this port again even if the program does
    // not end normally.
    if (m_ctx.state.lastSerialPort != m_portPath) {
        m_ctx.session.setLastSerialPort(m_portPath);
        if (m_ctx.saveSettings)
            m_ctx.saveSettings();
    }
    showPage(2);
}

void SerialUpdateDialog::goBack() {
    showPage(1);
}

void SerialUpdateDialog::startUpdate() {
    SerialUpdateRequest request;
    request.portPath = m_portPath;
    request.firmware = m_update.firmwareCheck->isChecked();
    request.readFirmware = m_update.readFirmwareCheck->isChecked();
    request.configuration = m_update.configurationCheck->isChecked();
    request.readConfiguration = m_update.readConfigurationCheck->isChecked();
    request.dirMaster = m_ctx.state.masterDir;
    request.dirConf = m_ctx.state.configurationDir;
    request.language = m_ctx.state.currentLanguage;
    request.dirLanguage = m_ctx.state.languageDir;
    const auto command = serialUpdaterCommand(request);
    if (const auto* problem = std::get_if<SerialUpdaterProblem>(&command)) {
        showError(this, problemText(*problem));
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
        m_ctx.launcher->startProgram(updater, std::get<SerialUpdaterCommand>(command).commandLine, 0);
    }
}

QString SerialUpdateDialog::problemText(const SerialUpdaterProblem& problem) const {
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

QString SerialUpdateDialog::findUpdater() {
    // Ours is installed beside the configurator; a portable copy keeps it in the workspace.
    const QString updater = QStringLiteral("Ser_94863_Update");
    const workspace::ProgramSearch search =
        workspace::findProgram(updater, {m_ctx.state.executableDir, m_ctx.state.workspaceDir});
    if (search.path.isEmpty())
        showError(this,
                  workspace::programNotFoundText(updater, search, m_ctx.msg(MessageId::ProgramNotFound)));
    return search.path;
}

void SerialUpdateDialog::compareWithDevice() {
    // The port passed the typed-path and console checks on the way to this page.
    const QString updater = findUpdater();
    if (updater.isEmpty())
        return;
    DeviceComparison result;
    {
        // As during an update: the windows repaint, no click gets through.
        UserInputBlocker blockInput;
        result = readAndCompare(*m_reader, updater, m_portPath, m_ctx.state.configurationDir);
    }
    if (result.deviceAnswered())
        m_ctx.session.setLastSerialPort(m_portPath);
    switch (result.outcome) {
    case DeviceComparison::Outcome::NoConfiguration:
        showError(this, m_ctx.msg(MessageId::NoConfigurationInDevice) + QLatin1Char('\n') + result.detail);
        return;
    case DeviceComparison::Outcome::ReadFailed:
        showError(this, m_ctx.msg(MessageId::ReadFailed) + result.detail);
        return;
    case DeviceComparison::Outcome::ImageRefused:
        showError(this, m_ctx.msg(MessageId::DeviceImageRefused) + result.detail);
        return;
    case DeviceComparison::Outcome::Compared:
        break;
    }
    m_deviceDialog->showComparison(result.device, result.differences);
    m_deviceDialog->exec();
    // Another configuration is active now: this dialog's update was for the one before.
    if (!m_deviceDialog->openedConfiguration().isEmpty())
        reject();
}
