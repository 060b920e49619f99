/*
 * Runs the gateway emulator as a child process on the open configuration and lists the requests it
 * handles. start() checks the input, builds the command line and launches the program, which
 * writes one JSON record per line to a trace file in a temporary folder. A timer calls
 * readTrace(), which passes each complete request record to addRequest() for the table and the
 * counters. finished() reads what is left and shows how the run ended. The trace path, offset and
 * partial line belong to one run and are reset together in start(). Closing, ending or destroying
 * the dialog stops the process first.
 */
#include "configurator/updatedialogs/DeskTestDialog.h"

#include "configurator/lang/MessageIds.h"
#include "configurator/state/AppContext.h"
#include "configurator/state/Workspace.h"
#include "platform/SerialPortList.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The list keeps the latest requests; a test left running for a day must not fill memory.
constexpr int kMaxListedRequests = 5000;
// The trace is polled: new requests appear at most about a tenth of a second after they reach the
// file, as long as the event loop is free.
constexpr int kTracePollMs = 100;
// Applies to each of the two waits in stop(), so the window can block for about 10 seconds at
// worst.
constexpr int kStopWaitMs = 5000;

QPushButton* makeButton(const char* name, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

// Tells a missing value from a real 0: a field that is absent or not a number gives an empty cell,
// while 0 gives "0".
QString numberOrEmpty(const QJsonValue& value) {
    return value.isDouble() ? QString::number(value.toInt()) : QString();
}

// "127.0.0.2:502 unit 1 @405" and where a redirect sent it.
QString targetText(const QJsonObject& target) {
    // An empty object means the record has no single target; addRequest() tests for the empty text
    // and then looks at the list of targets.
    if (target.isEmpty())
        return {};
    QString text = QStringLiteral("%1:%2 unit %3 @%4")
                       .arg(target.value("ip").toString())
                       .arg(target.value("port").toInt())
                       .arg(target.value("unit").toInt())
                       .arg(target.value("address").toInt());
    if (target.value("udp").toBool())
        text += QStringLiteral(" UDP");
    const QString redirected = target.value("redirected_to").toString();
    if (!redirected.isEmpty())
        text += QStringLiteral(" \u2192 ") + redirected;
    return text;
}

} // namespace

DeskTestDialog::DeskTestDialog(AppContext& ctx, QWidget* parent)
    : DialogFrame("deskTestDialog", parent, true), m_ctx(ctx),
      m_realLister(std::make_unique<platform::DevSerialPortLister>()), m_lister(m_realLister.get()) {
    // Modeless, so the rest of the configurator stays usable while a test runs.
    setModal(false);
    addTitleBand({.inLine = true, .codePointSize = 14, .codeBold = true, .spacing = 12});
    productCodeLabel->setText(ctx.state.productCode);

    auto* body = new QWidget(this);
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(10, 8, 10, 4);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);

    m_portLabel = new QLabel(body);
    m_portCombo = new QComboBox(body);
    m_portCombo->setObjectName(QStringLiteral("deskPortCombo"));
    // The width follows the minimum of 30 characters rather than the longest entry, so a long
    // device path does not widen the dialog.
    m_portCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_portCombo->setMinimumContentsLength(30);
    m_linkLabel = new QLabel(body);
    m_linkEdit = new QLineEdit(body);
    m_linkEdit->setObjectName(QStringLiteral("deskLinkPath"));
    // Per user, and the same at every start, so that the SCADA program keeps its port.
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Qt returns an empty path when there is no runtime folder; the temporary folder then holds
    // the link.
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    m_linkEdit->setText(QDir(runtime).filePath(QStringLiteral("lumaro-converter")));

    m_redirectsLabel = new QLabel(body);
    m_redirectsLabel->setWordWrap(true);
    m_redirects = new QTableWidget(0, 2, body);
    m_redirects->setObjectName(QStringLiteral("deskRedirects"));
    m_redirects->horizontalHeader()->setStretchLastSection(true);
    // Together with the stretched last section, both columns share the width of the table.
    m_redirects->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_redirects->verticalHeader()->setDefaultSectionSize(22);
    m_redirects->setMaximumHeight(110);
    m_addRedirect = makeButton("deskAddRedirect", body);
    m_removeRedirect = makeButton("deskRemoveRedirect", body);
    auto* redirectButtons = new QVBoxLayout;
    redirectButtons->addWidget(m_addRedirect);
    redirectButtons->addWidget(m_removeRedirect);
    redirectButtons->addStretch(1);

    m_startButton = makeButton("deskStartButton", body);
    m_stopButton = makeButton("deskStopButton", body);
    m_status = new QLabel(body);
    m_status->setObjectName(QStringLiteral("deskStatus"));
    m_status->setWordWrap(true);
    // Lets the user copy an error text out of the dialog.
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* run = new QHBoxLayout;
    run->addWidget(m_startButton);
    run->addWidget(m_stopButton);
    run->addWidget(m_status, 1);

    m_requests = new QTableWidget(0, ColumnCount, body);
    m_requests->setObjectName(QStringLiteral("deskRequests"));
    m_requests->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_requests->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_requests->verticalHeader()->setVisible(false);
    m_requests->verticalHeader()->setDefaultSectionSize(20);
    m_requests->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Has to follow the line above, which sets the mode for every column and would undo this one.
    m_requests->horizontalHeader()->setSectionResizeMode(TargetColumn, QHeaderView::Stretch);
    m_countersLabel = new QLabel(body);
    m_countersLabel->setObjectName(QStringLiteral("deskCounters"));

    grid->addWidget(m_portLabel, 0, 0);
    grid->addWidget(m_portCombo, 0, 1, 1, 2);
    grid->addWidget(m_linkLabel, 1, 0);
    grid->addWidget(m_linkEdit, 1, 1, 1, 2);
    grid->addWidget(m_redirectsLabel, 2, 0, 1, 3);
    grid->addWidget(m_redirects, 3, 0, 1, 2);
    grid->addLayout(redirectButtons, 3, 2);
    grid->addLayout(run, 4, 0, 1, 3);
    grid->addWidget(m_requests, 5, 0, 1, 3);
    grid->addWidget(m_countersLabel, 6, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(5, 1);
    frameLayout()->addWidget(body, 1);

    m_closeButton = makeButton("deskCloseButton", this);
    QDialogButtonBox* buttons = addButtonBox({.filled = false});
    buttons->addButton(m_closeButton, QDialogButtonBox::RejectRole);

    m_process = new QProcess(this);
    // finished() shows what the emulator wrote to standard error, so that must not be mixed with
    // standard output.
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    m_tracePoll = new QTimer(this);
    m_tracePoll->setInterval(kTracePollMs);

    // Entry 0 is the virtual port, as fillPortList() adds it first. Only that one uses a link
    // path, so the field is hidden for real ports.
    connect(m_portCombo, &QComboBox::currentIndexChanged, this, [this] {
        const bool virtualPort = m_portCombo->currentIndex() == 0;
        m_linkLabel->setVisible(virtualPort);
        m_linkEdit->setVisible(virtualPort);
    });
    connect(m_addRedirect, &QPushButton::clicked, this, [this] {
        addRedirect({}, {});
        m_redirects->setCurrentCell(m_redirects->rowCount() - 1, 0);
        // Opens the editor at once in the new row. The item exists because addRedirect() creates
        // both cells, even for empty texts.
        m_redirects->editItem(m_redirects->item(m_redirects->rowCount() - 1, 0));
    });
    connect(m_removeRedirect, &QPushButton::clicked, this, [this] {
        if (m_redirects->currentRow() >= 0)
            m_redirects->removeRow(m_redirects->currentRow());
    });
    connect(m_startButton, &QPushButton::clicked, this, &DeskTestDialog::start);
    connect(m_stopButton, &QPushButton::clicked, this, &DeskTestDialog::stop);
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);
    connect(m_tracePoll, &QTimer::timeout, this, &DeskTestDialog::readTrace);
    connect(m_process, &QProcess::finished, this, [this] { finished(); });
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // QProcess does not emit finished() for a program that never started, so the buttons must
        // be reset here. Other errors, such as a crash, are followed by finished(), which does it.
        if (error == QProcess::FailedToStart) {
            showStatus(m_ctx.msg(MessageId::DeskStartFailed) + m_process->errorString(), true);
            setRunningLook(false);
        }
    });

    setRunningLook(false);
    // The port list comes before retranslate(), and it also sets the first visibility of the link
    // field, because it blocks the signal that would do so.
    fillPortList();
    resize(820, 560);
    retranslate();
}

DeskTestDialog::~DeskTestDialog() {
    // Ends the emulator while the widgets and the trace folder still exist, since finished() runs
    // inside stop() and uses both.
    stop();
}

void DeskTestDialog::retranslate() {
    setWindowTitle(m_ctx.msg(MessageId::DeskCaption));
    productDescriptionLabel->setText(m_ctx.msg(MessageId::DeskCaption));
    m_portLabel->setText(m_ctx.msg(MessageId::DeskPort));
    // Only the virtual port has a translated name. The other entries are device paths and stay as
    // they are, and so does the current choice.
    if (m_portCombo->count() > 0)
        m_portCombo->setItemText(0, m_ctx.msg(MessageId::DeskVirtualPort));
    m_linkLabel->setText(m_ctx.msg(MessageId::DeskLinkCaption));
    m_redirectsLabel->setText(m_ctx.msg(MessageId::DeskRedirects));
    m_redirects->setHorizontalHeaderLabels(
        {m_ctx.msg(MessageId::DeskRedirectIp), m_ctx.msg(MessageId::DeskRedirectTarget)});
    m_addRedirect->setText(m_ctx.msg(MessageId::DeskAddRedirect));
    m_removeRedirect->setText(m_ctx.msg(MessageId::DeskRemoveRedirect));
    m_startButton->setText(m_ctx.msg(MessageId::DeskStart));
    m_stopButton->setText(m_ctx.msg(MessageId::DeskStop));
    m_closeButton->setText(m_ctx.msg(MessageId::DeskClose));
    m_requests->setHorizontalHeaderLabels(
        {m_ctx.msg(MessageId::DeskTime), m_ctx.msg(MessageId::RouteBoxSlave), m_ctx.msg(MessageId::RouteBoxFunction),
         m_ctx.msg(MessageId::RouteBoxAddress), m_ctx.msg(MessageId::DeskRow), m_ctx.msg(MessageId::DeskTarget),
         m_ctx.msg(MessageId::DeskResult), m_ctx.msg(MessageId::DeskMs)});
    // The counter labels are part of the text, so the line is built again. The status and the rows
    // already listed keep the language they were written in.
    showCounters();
}

void DeskTestDialog::prepareToShow() {
    // Picks up adapters plugged in since the last time. During a run the list stays untouched, so
    // it keeps showing the port in use.
    if (!isRunning())
        fillPortList();
}

// Replaces the source of the port list; nullptr goes back to the real one. The lister is not owned
// and must outlive its use here, as each later refill calls it again.
void DeskTestDialog::setPortLister(platform::SerialPortLister* lister) {
    m_lister = lister ? lister : m_realLister.get();
    fillPortList();
}

// Rebuilds the list and keeps the user's choice if that port is still there; otherwise the choice
// falls back to the virtual port.
void DeskTestDialog::fillPortList() {
    const QString kept = m_portCombo->currentData().toString();
    // Clearing and refilling would fire currentIndexChanged for passing states. Since the handler
    // is silenced, the visibility of the link field is set by hand at the end.
    const QSignalBlocker block(m_portCombo);
    m_portCombo->clear();
    // Empty data marks the virtual port; start() relies on this to choose between "--pty" and
    // "--port".
    m_portCombo->addItem(m_ctx.msg(MessageId::DeskVirtualPort), QString());
    for (const platform::SerialPortInfo& port : m_lister->list()) {
        const QString text = port.description.isEmpty() ? port.devicePath
                                                        : port.devicePath + QStringLiteral(" (") +
                                                              port.description + QLatin1Char(')');
        // The text shows the device path, but the stored value is the stable path where there is
        // one, so the choice can survive a change of device number.
        m_portCombo->addItem(text, port.stablePath.isEmpty() ? port.devicePath : port.stablePath);
    }
    const int index = kept.isEmpty() ? 0 : m_portCombo->findData(kept);
    // findData() gives -1 for a port that has gone, which becomes entry 0.
    m_portCombo->setCurrentIndex(index < 0 ? 0 : index);
    const bool virtualPort = m_portCombo->currentIndex() == 0;
    m_linkLabel->setVisible(virtualPort);
    m_linkEdit->setVisible(virtualPort);
}

// An empty path selects the virtual port. A path that matches no stored value leaves the choice
// unchanged.
void DeskTestDialog::choosePort(const QString& devicePath) {
    const int index = devicePath.isEmpty() ? 0 : m_portCombo->findData(devicePath);
    if (index >= 0)
        m_portCombo->setCurrentIndex(index);
}

void DeskTestDialog::setLinkPath(const QString& path) {
    m_linkEdit->setText(path);
}

QString DeskTestDialog::linkPath() const {
    return m_linkEdit->text().trimmed();
}

void DeskTestDialog::addRedirect(const QString& from, const QString& to) {
    const int row = m_redirects->rowCount();
    m_redirects->insertRow(row);
    m_redirects->setItem(row, 0, new QTableWidgetItem(from));
    m_redirects->setItem(row, 1, new QTableWidgetItem(to));
}

// Turns the table into argument pairs: a row with "A" and "B:502" gives "--redirect" and
// "A=B:502". Incomplete rows are left out and the first of them is reported through badRow, which
// is 0 when there is none and may be nullptr.
QStringList DeskTestDialog::redirectArguments(int* badRow) const {
    if (badRow)
        *badRow = 0;
    QStringList arguments;
    for (int row = 0; row < m_redirects->rowCount(); ++row) {
        const auto text = [&](int column) {
            const QTableWidgetItem* item = m_redirects->item(row, column);
            // A cell without an item counts as empty.
            return item ? item->text().trimmed() : QString();
        };
        const QString from = text(0);
        const QString to = text(1);
        if (from.isEmpty() && to.isEmpty())
            continue; // a row added and never filled
        // The emulator checks the addresses themselves; here only what would make
        // another argument of the pair.
        if (from.isEmpty() || to.isEmpty() || from.contains(QLatin1Char('=')) || !to.contains(QLatin1Char(':'))) {
            // Rows are counted from 1 for the user, so index 2 is reported as 3. Later bad rows do
            // not replace the first.
            if (badRow && *badRow == 0)
                *badRow = row + 1;
            continue;
        }
        arguments << QStringLiteral("--redirect") << from + QLatin1Char('=') + to;
    }
    return arguments;
}

// Checks everything that can be checked before launching; each failed check shows its reason and
// returns with no process started. A call during a run does nothing.
void DeskTestDialog::start() {
    if (isRunning())
        return;
    if (m_ctx.state.configurationDir.isEmpty()) {
        showStatus(m_ctx.msg(MessageId::DeskNoConfiguration), true);
        return;
    }
    int badRow = 0;
    const QStringList redirects = redirectArguments(&badRow);
    // One bad row stops the start, so a test never runs with part of the redirects the user
    // entered.
    if (badRow != 0) {
        showStatus(m_ctx.msg(MessageId::DeskBadRedirect) + QString::number(badRow), true);
        return;
    }
    // A program set beforehand skips the search.
    QString program = m_program;
    if (program.isEmpty()) {
        // Installed beside the configurator; a portable copy keeps it in the workspace.
        const QString name = QStringLiteral("lumaro-gateway");
        const workspace::ProgramSearch search =
            workspace::findProgram(name, {m_ctx.state.executableDir, m_ctx.state.workspaceDir});
        if (search.path.isEmpty()) {
            showStatus(workspace::programNotFoundText(name, search, m_ctx.msg(MessageId::ProgramNotFound)), true);
            return;
        }
        program = search.path;
    }
    // Each run gets a fresh folder. Replacing the pointer deletes the previous one with its trace,
    // so the last trace stays on disk until the next start or the end of the dialog.
    m_runDir = std::make_unique<QTemporaryDir>();
    if (!m_runDir->isValid()) {
        showStatus(m_ctx.msg(MessageId::DeskStartFailed) + m_runDir->errorString(), true);
        return;
    }
    m_tracePath = m_runDir->filePath(QStringLiteral("trace.jsonl"));
    // Offset, partial line, table and counters start from zero together; an old offset would skip
    // the first records of the new file.
    m_traceOffset = 0;
    m_tracePartial.clear();
    m_requests->setRowCount(0);
    m_counters = {};
    showCounters();

    // The configuration folder comes first, then one port option, the redirects and the trace
    // options.
    QStringList arguments{m_ctx.state.configurationDir};
    const QString port = m_portCombo->currentData().toString();
    if (port.isEmpty())
        arguments << QStringLiteral("--pty") << linkPath();
    else
        arguments << QStringLiteral("--port") << port;
    arguments << redirects << QStringLiteral("--trace") << m_tracePath << QStringLiteral("--quiet");
    // finished() uses this flag to tell a requested stop from an unexpected end, so it must be
    // cleared before the process starts.
    m_stopping = false;
    m_process->start(program, arguments);
    if (!m_process->waitForStarted(10000))
        return; // errorOccurred told it
    showStatus(m_ctx.msg(MessageId::DeskRunning), false);
    setRunningLook(true);
    // The file may not exist at the first ticks; readTrace() then simply returns and tries again
    // at the next one.
    m_tracePoll->start();
}

// Blocks until the process has ended or both waits have run out. QProcess emits finished() during
// the wait, so the last requests and the final status are normally in place on return. Does
// nothing when no process runs, which lets several closing paths call it.
void DeskTestDialog::stop() {
    if (!isRunning())
        return;
    m_stopping = true;
    m_process->terminate(); // SIGTERM: the emulator removes its link and ends with 0
    if (!m_process->waitForFinished(kStopWaitMs)) {
        // For an emulator that ignored SIGTERM. A killed process is reported as CrashExit, which
        // finished() accepts as a normal stop because m_stopping is set.
        m_process->kill();
        m_process->waitForFinished(kStopWaitMs);
    }
}

// Also true while the process is still starting, so a second start() is refused then too.
bool DeskTestDialog::isRunning() const {
    return m_process->state() != QProcess::NotRunning;
}

qint64 DeskTestDialog::processId() const {
    return m_process->processId();
}

QString DeskTestDialog::statusText() const {
    return m_statusText;
}

// Runs for every end of a started process, whether requested or not, and picks the status text
// from m_stopping, the exit status and the exit code.
void DeskTestDialog::finished() {
    m_tracePoll->stop();
    // One last read after the timer has stopped, for records written since its last tick.
    readTrace();
    setRunningLook(false);
    const QString said = QString::fromLocal8Bit(m_process->readAllStandardError()).trimmed();
    const bool clean = m_process->exitStatus() == QProcess::NormalExit && m_process->exitCode() == 0;
    // A requested stop counts as stopped after exit code 0 or an end by signal. Another exit code
    // falls through and is shown as an error even though the user pressed Stop.
    if (m_stopping && (clean || m_process->exitStatus() == QProcess::CrashExit)) {
        showStatus(m_ctx.msg(MessageId::DeskStopped), false);
    } else if (m_process->exitStatus() == QProcess::NormalExit && m_process->exitCode() == 2) {
        // A usage error or a configuration that does not compile: the emulator's words.
        showStatus(m_ctx.msg(MessageId::DeskStartFailed) + said, true);
    } else {
        // Exit code 3 with the error output "x" gives the caption followed by "3: x"; without
        // output only the number follows.
        showStatus(m_ctx.msg(MessageId::DeskEnded) + QString::number(m_process->exitCode()) +
                       (said.isEmpty() ? QString() : QStringLiteral(": ") + said),
                   true);
    }
    m_stopping = false;
}

// Reads what was added since the last call. The file is opened anew each time, and m_traceOffset
// remembers how many bytes were already taken.
void DeskTestDialog::readTrace() {
    QFile file(m_tracePath);
    if (m_tracePath.isEmpty() || !file.open(QIODevice::ReadOnly))
        return;
    if (file.size() < m_traceOffset)
        m_traceOffset = 0; // replaced
    file.seek(m_traceOffset);
    const QByteArray more = file.readAll();
    m_traceOffset += more.size();
    m_tracePartial += more;
    // Only whole lines: the emulator flushes each at its end.
    const qsizetype end = m_tracePartial.lastIndexOf('\n');
    if (end < 0)
        return;
    // The rest after the last line break waits for the next call. If two records and half of a
    // third have arrived, two are listed now and the half stays in m_tracePartial. Cutting at
    // bytes also keeps a split UTF-8 character whole.
    const QByteArray lines = m_tracePartial.left(end);
    m_tracePartial.remove(0, end + 1);
    bool added = false;
    for (const QByteArray& line : lines.split('\n')) {
        // A line that is not valid JSON gives an empty object, has no kind and is skipped like the
        // records of other kinds.
        const QJsonObject record = QJsonDocument::fromJson(line).object();
        if (record.value("kind").toString() == QLatin1String("request")) {
            addRequest(record);
            added = true;
        }
    }
    // Updating once per batch avoids redrawing for each record, and without new requests the
    // user's scroll position stays.
    if (added) {
        showCounters();
        m_requests->scrollToBottom();
    }
}

// Counts one record and appends it to the table. Each request raises the total and exactly one of
// the other three counters; every result other than "data" and "exception" counts as no answer.
void DeskTestDialog::addRequest(const QJsonObject& record) {
    const QString result = record.value("result").toString();
    ++m_counters.requests;
    if (result == QLatin1String("data"))
        ++m_counters.answered;
    else if (result == QLatin1String("exception"))
        ++m_counters.exceptions;
    else
        ++m_counters.noAnswer;

    const QDateTime when = QDateTime::fromString(record.value("time").toString(), Qt::ISODateWithMs);
    // The default of -1 tells a missing address from address 0, which is valid.
    const int address = record.value("address").toInt(-1);
    const int count = record.value("count").toInt(-1);
    QString addressText = numberOrEmpty(record.value("address"));
    // Shows the last address, not the count: address 405 with count 3 gives "405..407", and count
    // 1 gives just "405".
    if (address >= 0 && count > 1)
        addressText += QStringLiteral("..%1").arg(address + count - 1);
    // The row, or why there is none ("crosses row", "other slave" ...).
    QString rowText = numberOrEmpty(record.value("row"));
    const QString reason = record.value("reason").toString();
    // Without a row, the reason stands alone. With row 7, "crosses row" gives "7 crosses row",
    // while other reasons are left out and the cell shows "7".
    if (rowText.isEmpty() || reason == QLatin1String("crosses row"))
        rowText = rowText.isEmpty() ? reason : rowText + QLatin1Char(' ') + reason;
    QString target = targetText(record.value("target").toObject());
    // A request can go to several targets, which the record then keeps in a list; they are joined
    // into one cell.
    if (target.isEmpty()) {
        QStringList all;
        for (const QJsonValue& t : record.value("targets").toArray())
            all << targetText(t.toObject());
        target = all.join(QStringLiteral(", "));
    }
    QString resultText = result;
    if (result == QLatin1String("exception"))
        resultText = QStringLiteral("exception %1 (%2)")
                         .arg(record.value("exception").toInt())
                         .arg(record.value("exception_from").toString());
    const QString failure = record.value("failure").toString();
    // Added to any kind of result, so exception 2 from "x" with failure "y" reads "exception 2
    // (x): y".
    if (!failure.isEmpty())
        resultText += QStringLiteral(": ") + failure;

    // The order must match the column numbers and the headers set in retranslate(), with exactly
    // ColumnCount entries, because the loop below reads them by index.
    const QStringList cells{when.isValid() ? when.toLocalTime().toString(QStringLiteral("HH:mm:ss.zzz")) : QString(),
                            numberOrEmpty(record.value("slave")),
                            numberOrEmpty(record.value("function")),
                            addressText,
                            rowText,
                            target,
                            resultText,
                            QString::number(record.value("ms").toDouble(), 'f', 2)};
    // Dropping the oldest row before adding keeps the table at 5000 rows. The counters still
    // include the dropped requests.
    if (m_requests->rowCount() >= kMaxListedRequests)
        m_requests->removeRow(0);
    const int row = m_requests->rowCount();
    m_requests->insertRow(row);
    for (int c = 0; c < ColumnCount; ++c) {
        auto* item = new QTableWidgetItem(cells.at(c));
        // Numbers and times are aligned right; the three columns with words keep the default.
        if (c != TargetColumn && c != ResultColumn && c != RowColumn)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The full text of the record is on every cell, so it appears wherever the mouse rests in
        // the row.
        item->setToolTip(record.value("text").toString());
        m_requests->setItem(row, c, item);
    }
}

void DeskTestDialog::showCounters() {
    m_countersLabel->setText(QStringLiteral("%1%2    %3%4    %5%6    %7%8")
                                 .arg(m_ctx.msg(MessageId::DeskRequests))
                                 .arg(m_counters.requests)
                                 .arg(m_ctx.msg(MessageId::DeskAnswered))
                                 .arg(m_counters.answered)
                                 .arg(m_ctx.msg(MessageId::DeskExceptions))
                                 .arg(m_counters.exceptions)
                                 .arg(m_ctx.msg(MessageId::DeskNoAnswer))
                                 .arg(m_counters.noAnswer));
}

void DeskTestDialog::showStatus(const QString& text, bool error) {
    // Kept apart from the label so that statusText() can return it.
    m_statusText = text;
    m_status->setText(text);
    m_status->setStyleSheet(error ? QStringLiteral("color: #b00000;") : QString());
}

// Locks the inputs that start() reads, since a change during a run would have no effect on it.
void DeskTestDialog::setRunningLook(bool running) {
    m_startButton->setEnabled(!running);
    m_stopButton->setEnabled(running);
    m_portCombo->setEnabled(!running);
    // Read-only instead of disabled, so the path can still be selected and copied into the program
    // that connects to it.
    m_linkEdit->setReadOnly(running);
    m_redirects->setEnabled(!running);
    m_addRedirect->setEnabled(!running);
    m_removeRedirect->setEnabled(!running);
}

// Reached through the Close button and the window frame. done() covers the ways that end the
// dialog without a close event, such as Escape; when both run, the second stop() finds nothing to
// do.
void DeskTestDialog::closeEvent(QCloseEvent* event) {
    stop();
    DialogFrame::closeEvent(event);
}

void DeskTestDialog::done(int result) {
    // Stops before the dialog is hidden, so no emulator goes on holding the port without a window
    // to stop it.
    stop();
    DialogFrame::done(result);
}
