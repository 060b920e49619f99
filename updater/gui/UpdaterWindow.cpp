/*
 * Shows an automatic update in a fixed-border window, or a plain yellow panel when there are no
 * parameters. The update runs on the GUI thread: a timer calls runUpdate(), which blocks in the
 * sequence while the sequence calls back through SequenceHost to paint states, wait and collect
 * reasons. Nested event loops and processEvents() keep the window alive meanwhile, so close, key
 * and timer events can arrive in the middle of a run. The flags m_running and m_done decide what
 * such events may do, and the last painted states are kept so that the texts can be rebuilt in
 * another language at any time.
 */
#include "updater/gui/UpdaterWindow.h"

#include "updater/LinkWorker.h"
#include "updater/StatusCodes.h"

#include "configurator/lang/MessageIds.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The classic client areas: a short language keeps the window users know; a longer one,
// a larger font or the reasons of a failed run make it grow.
constexpr QSize kAutoClientSize(402, 162);
constexpr QSize kButtonClientSize(442, 237);
// The captions' column keeps at least this width, so that the status texts start where
// they always have in the short languages.
constexpr int kCaptionColumnMinWidth = 100;
constexpr int kSideMargin = 20;
constexpr int kTopMargin = 6;
constexpr int kBottomMargin = 16;
constexpr int kGroupSpacing = 10;
constexpr int kStartDelayMs = 300;
// The same tick also notices that the link has gone idle, so a wait can last up to about this much
// longer than the operation itself.
constexpr int kProgressIntervalMs = 100;

// Falls back to the family of the system's general font when Verdana is not installed; the size is
// 8 points either way.
QFont windowFont() {
    const QString family = QFontDatabase::families().contains(QStringLiteral("Verdana"))
                               ? QStringLiteral("Verdana")
                               : QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    QFont font(family);
    font.setPointSize(8);
    return font;
}

// The look decides the colour and whether anything shows at all: if its own text is empty, the
// label is blanked even though a translated text was passed.
void applyLook(QLabel* label, const updater::StatusLook& look, const QString& text) {
    label->setText(look.text.isEmpty() ? QString() : text);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgb(look.colour));
    label->setPalette(palette);
}

} // namespace

UpdaterWindow::UpdaterWindow(const updater::UpdateOptions& options, std::unique_ptr<boot::BootLink> link,
                             QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_options(options),
      m_link(std::move(link)) {
    setObjectName(QStringLiteral("FUpdate"));
    setFont(windowFont());
    m_texts.setDefaultMessages();
    if (!m_link)
        m_link = std::make_unique<boot::LinkWorker>();
    // The cast has to stand here: SequenceHost is a private base, so make_unique could not convert
    // the window itself. The sequence receives the link by reference, and m_link is declared
    // before m_sequence, so the link outlives it on destruction.
    m_sequence = std::make_unique<updater::UpdateSequence>(m_options, *m_link,
                                                           static_cast<updater::SequenceHost&>(*this));

    startTimer = new QTimer(this);
    startTimer->setObjectName(QStringLiteral("startTimer"));
    startTimer->setInterval(kStartDelayMs);
    startTimer->setSingleShot(true);
    connect(startTimer, &QTimer::timeout, this, &UpdaterWindow::startUpdateOnce);

    refreshTimer = new QTimer(this);
    refreshTimer->setObjectName(QStringLiteral("refreshTimer"));
    refreshTimer->setInterval(kProgressIntervalMs);
    connect(refreshTimer, &QTimer::timeout, this, &UpdaterWindow::refreshStatus);

    buildAutoPanel();
    buildButtonPanel();
    // One of the two panels shows; the window is always as large as it asks (the fixed
    // dialog border), and grows when the sequence has ended and the reasons appear.
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->setSizeConstraint(QLayout::SetFixedSize);
    root->addWidget(statusPanel);
    root->addWidget(buttonPanel);

    // Needs both panels and the root layout, because it writes to their labels and activates the
    // layout. It comes before createControls(), so that the window is centred at the size its
    // texts ask for.
    retranslate(m_texts);
    createControls();
}

UpdaterWindow::~UpdaterWindow() = default;

// Builds the panel from top to bottom. The window's font must be set before, since the bold copy
// and the blank lines are derived from it. The headline, the reasons and the Close button are
// created hidden, and showEnd() reveals them.
void UpdaterWindow::buildAutoPanel() {
    statusPanel = new QWidget(this);
    statusPanel->setObjectName(QStringLiteral("statusPanel"));
    statusPanel->setMinimumSize(kAutoClientSize);

    versionLabel = new QLabel(statusPanel);
    versionLabel->setObjectName(QStringLiteral("versionLabel"));
    versionLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* versionRow = new QHBoxLayout;
    versionRow->addStretch(1);
    versionRow->addWidget(versionLabel);
    // The row keeps its height before the version is given.
    versionRow->addStrut(versionLabel->fontMetrics().height());

    const QString names[] = {QStringLiteral("LInit"), QStringLiteral("LFirm"), QStringLiteral("LProj")};
    // Addresses of the members, so that one loop can fill all three. The order must match the
    // names above and the captions that retranslate() sets: row 0 is the start of the link, row 1
    // the firmware, row 2 the project.
    QLabel** labels[] = {&LInit, &LFirm, &LProj};
    QFont bold = font();
    bold.setBold(true);
    auto* statusRows = new QGridLayout;
    statusRows->setHorizontalSpacing(kGroupSpacing);
    // A blank line between the status lines, whatever the font's size.
    statusRows->setVerticalSpacing(fontMetrics().height());
    statusRows->setColumnMinimumWidth(0, kCaptionColumnMinWidth);
    statusRows->setColumnStretch(1, 1);
    for (int row = 0; row < 3; ++row) {
        auto* caption = new QLabel(statusPanel);
        caption->setObjectName(QStringLiteral("L_Caption%1").arg(row + 1));
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        captionLabels[row] = caption;
        auto* status = new QLabel(statusPanel);
        status->setObjectName(names[row]);
        status->setFont(bold);
        status->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        *labels[row] = status;
        statusRows->addWidget(caption, row, 0);
        statusRows->addWidget(status, row, 1);
    }

    GPB = new QProgressBar(statusPanel);
    GPB->setObjectName(QStringLiteral("GPB"));
    GPB->setRange(0, 100);
    GPB->setValue(0);
    // The percentage stands in percentLabel instead, together with the time left.
    GPB->setTextVisible(false);
    percentLabel = new QLabel(statusPanel);
    percentLabel->setObjectName(QStringLiteral("percentLabel"));
    percentLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* progressRow = new QHBoxLayout;
    progressRow->setSpacing(8);
    progressRow->addWidget(GPB, 1);
    progressRow->addWidget(percentLabel);

    headlineLabel = new QLabel(statusPanel);
    headlineLabel->setObjectName(QStringLiteral("headlineLabel"));
    headlineLabel->setFont(bold);
    headlineLabel->setWordWrap(true);
    headlineLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    headlineLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // The headline can contain the port's path; as plain text, a character such as "<" in it is
    // shown and not read as markup.
    headlineLabel->setTextFormat(Qt::PlainText);
    QSizePolicy headlinePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // A newly made policy lacks this flag; with it the layout asks how tall the wrapped text gets
    // at the width it is given.
    headlinePolicy.setHeightForWidth(true);
    headlineLabel->setSizePolicy(headlinePolicy);
    headlineLabel->hide();

    reasonLabel = new QLabel(statusPanel);
    reasonLabel->setObjectName(QStringLiteral("reasonLabel"));
    reasonLabel->setWordWrap(true);
    reasonLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Selectable, so that a path or the advice can be copied into a terminal or a report.
    reasonLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // showEnd() joins the reasons with line feeds, which plain text keeps as line breaks and rich
    // text would fold into spaces.
    reasonLabel->setTextFormat(Qt::PlainText);
    // Wrapped at the width the status lines give the window: a long reason makes the
    // window taller, never wider.
    QSizePolicy reasonPolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    reasonPolicy.setHeightForWidth(true);
    reasonLabel->setSizePolicy(reasonPolicy);
    reasonLabel->hide();

    closeButton = new QPushButton(statusPanel);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->hide();
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    closeRow->addWidget(closeButton);

    auto* panel = new QVBoxLayout(statusPanel);
    panel->setContentsMargins(kSideMargin, kTopMargin, kSideMargin, kBottomMargin);
    panel->setSpacing(kGroupSpacing);
    panel->addLayout(versionRow);
    panel->addLayout(statusRows);
    panel->addSpacing(fontMetrics().height());
    panel->addLayout(progressRow);
    panel->addWidget(headlineLabel);
    panel->addWidget(reasonLabel);
    panel->addLayout(closeRow);
    // Room to spare stays at the bottom, so that nothing above moves when the sequence ends
    // and the reason and the Close button take that room.
    panel->addStretch(1);
}

void UpdaterWindow::buildButtonPanel() {
    buttonPanel = new QWidget(this);
    buttonPanel->setObjectName(QStringLiteral("buttonPanel"));
    buttonPanel->setMinimumSize(kButtonClientSize);
    // A child widget does not paint its own background by default, so the yellow of the palette
    // would not show without this.
    buttonPanel->setAutoFillBackground(true);
    QPalette yellow = buttonPanel->palette();
    yellow.setColor(QPalette::Window, Qt::yellow);
    buttonPanel->setPalette(yellow);
}

// Can be called before, during or after a run: the status lines are repainted from the remembered
// states and the end is rebuilt. Reasons already collected are finished strings and keep the
// language they were reported in.
void UpdaterWindow::retranslate(const MessageTable& texts) {
    // The constructor passes m_texts itself, so this may be a self-assignment. Everything below
    // reads the member, hence it is set first.
    m_texts = texts;
    setWindowTitle(m_texts.text(MessageId::UpdaterCaption));
    captionLabels[0]->setText(m_texts.text(MessageId::UpdaterInitCaption));
    captionLabels[1]->setText(m_texts.text(MessageId::UpdaterFirmwareCaption));
    captionLabels[2]->setText(m_texts.text(MessageId::UpdaterProjectCaption));
    closeButton->setText(m_texts.text(MessageId::UpdaterClose));
    buttonPanel->setToolTip(m_texts.text(MessageId::UpdaterAlone));
    paintStatus(m_shownInit, m_shownFirm, m_shownProj);
    if (m_done)
        showEnd();
    reserveTextWidths();
    // Brings the size up to date at once, because centre() reads it. A window already on the
    // screen is not moved, so it stays where the user put it.
    layout()->activate();
    if (!isVisible())
        centre();
}

void UpdaterWindow::setProgramVersion(const QString& version) {
    versionLabel->setText(version.isEmpty() ? QString() : QStringLiteral("Ver. ") + version);
}

void UpdaterWindow::reserveTextWidths() {
    // Measured as the labels measure themselves, so that no text of the run asks for more.
    QLabel probe;
    // The status labels share one bold font, so measuring with the first one's is enough for all
    // three.
    probe.setFont(LInit->font());
    int statusWidth = 0;
    // A status text that the run can show but that is not listed here could still widen the window
    // halfway through, so a new status message belongs in this list too.
    for (int number : {MessageId::StatusWaiting, MessageId::StatusOk, MessageId::StatusDeviceNotFound,
                       MessageId::StatusProtection, MessageId::StatusNotUsed, MessageId::StatusWriting,
                       MessageId::StatusReading, MessageId::StatusError, MessageId::StatusErrorAfterRead,
                       MessageId::StatusFirmwareNotFound, MessageId::StatusProjectNotFound,
                       MessageId::UpdaterNotStarted}) {
        probe.setText(m_texts.text(number));
        statusWidth = std::max(statusWidth, probe.sizeHint().width());
    }
    for (QLabel* status : {LInit, LFirm, LProj})
        status->setMinimumWidth(statusWidth);
    probe.setFont(percentLabel->font());
    // Room for a three-digit percentage and a three-digit number of seconds.
    probe.setText(QStringLiteral("100 %  ") + m_texts.text(MessageId::UpdaterTimeLeft).arg(999));
    percentLabel->setMinimumWidth(probe.sizeHint().width());
}

// Only the outcomes that concern the port put its path into the message. An empty result makes
// showEnd() hide the label.
QString UpdaterWindow::headline() const {
    const QString port = m_options.portPath;
    switch (m_sequence->outcome()) {
    case updater::RunOutcome::NotEnded:
        return {};
    case updater::RunOutcome::Done:
        return m_texts.text(MessageId::HeadlineDone);
    case updater::RunOutcome::NoPermission:
        return m_texts.text(MessageId::HeadlineNoPermission).arg(port);
    case updater::RunOutcome::PortBusy:
        return m_texts.text(MessageId::HeadlinePortBusy).arg(port);
    case updater::RunOutcome::PortNotFound:
        return m_texts.text(MessageId::HeadlinePortNotFound).arg(port);
    case updater::RunOutcome::PortUnusable:
        return m_texts.text(MessageId::HeadlinePortUnusable).arg(port);
    case updater::RunOutcome::NoAnswer:
        return m_texts.text(MessageId::HeadlineNoAnswer).arg(port);
    case updater::RunOutcome::Protection:
        return m_texts.text(MessageId::HeadlineProtection);
    case updater::RunOutcome::FirmwareFailed:
        return m_texts.text(MessageId::HeadlineFirmwareFailed);
    case updater::RunOutcome::ConfigurationFailed:
        return m_texts.text(MessageId::HeadlineConfigurationFailed);
    }
    // Only a value outside the listed outcomes gets here. Without a default label in the switch, a
    // compiler can warn when a new outcome is not handled.
    return {};
}

// Called at the end of the run and again by each later retranslate(), so it sets the texts anew
// from the outcome and m_details and never appends to what is shown.
void UpdaterWindow::showEnd() {
    const bool done = m_sequence->outcome() == updater::RunOutcome::Done;
    headlineLabel->setText(headline());
    QPalette palette = headlineLabel->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgb(done ? updater::kGreen : updater::kRed));
    headlineLabel->setPalette(palette);
    headlineLabel->setVisible(!headlineLabel->text().isEmpty());
    reasonLabel->setText(m_details.join(QLatin1Char('\n')));
    reasonLabel->setVisible(!reasonLabel->text().isEmpty());
    closeButton->show();
    // The window takes its new height now rather than at the next turn of the event loop.
    layout()->activate();
}

void UpdaterWindow::showProgress(int percent) {
    GPB->setValue(percent);
    // Zero percent must not reach the division below, and without a started clock there is no rate
    // to work from, so the percentage then stands alone.
    if (percent <= 0 || !m_operationClock.isValid()) {
        percentLabel->setText(percent > 0 ? QStringLiteral("%1 %").arg(percent) : QString());
        return;
    }
    // The rate so far, not a guess of the line speed: it holds for slow adapters too.
    const qint64 elapsedMs = m_operationClock.elapsed();
    // Time so far multiplied by the share left over the share done, rounded up to whole seconds.
    // After 5000 ms at 30 %: 5000 * 70 / 30 = 11666 ms, plus 999 and divided by 1000 gives 12 s.
    // At 100 % the result is 0.
    const qint64 leftSeconds = (elapsedMs * (100 - percent) / percent + 999) / 1000;
    percentLabel->setText(QStringLiteral("%1 %  ").arg(percent) +
                          m_texts.text(MessageId::UpdaterTimeLeft).arg(leftSeconds));
}

// Picks the panel and arms the start timer only if there is something to write. main() turns away
// a line with parameters but nothing to write before it makes a window.
void UpdaterWindow::createControls() {
    if (!m_options.hasParameters) {
        statusPanel->hide();
        buttonPanel->show();
    } else {
        buttonPanel->hide();
        statusPanel->show();
        GPB->setValue(0);
        if (m_options.anyWrite())
            startTimer->start();
    }
    layout()->activate();
    centre();
}

// Uses the area that the desktop leaves free, and the size without the window's border. In a free
// area of 1920 x 1080 at the origin, a window of 402 x 162 gets its top left corner at (759, 459).
// Without a screen the position is left alone.
void UpdaterWindow::centre() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void UpdaterWindow::startUpdateOnce() {
    startTimer->stop();
    runUpdate();
}

// Returns only when the sequence is over. Events handled meanwhile could call it again, so the
// guard allows one run per window, and a finished one is not repeated.
void UpdaterWindow::runUpdate() {
    if (m_running || m_done)
        return;
    m_running = true;
    m_sequence->runUpdate();
    // Both flags change before anything is painted: paintStatus() needs m_done to show "Not
    // started", and it handles events, among them a close request that closeEvent() would still
    // refuse while m_running is set.
    m_running = false;
    m_done = true;
    percentLabel->clear();
    // A stage still waiting now will never run: it says so.
    paintStatus(m_shownInit, m_shownFirm, m_shownProj);
    showEnd();
    closeButton->setFocus();
    // Makes good a close request that was refused during the run; closeEvent() accepts it now that
    // m_running is false.
    if (m_closePending)
        close();
}

void UpdaterWindow::paintStatus(updater::InitStatus init, updater::StageStatus firmware,
                                updater::StageStatus project) {
    // Remembered for the repaints by retranslate() and at the end of runUpdate(), which have no
    // new states of their own.
    m_shownInit = init;
    m_shownFirm = firmware;
    m_shownProj = project;
    applyLook(LInit, updater::statusLook(init), m_texts.text(updater::statusMessage(init)));
    const std::pair<QLabel*, updater::Stage> stages[] = {{LFirm, updater::Stage::Firmware},
                                                         {LProj, updater::Stage::Project}};
    for (const auto& [label, stage] : stages) {
        const updater::StageStatus status = stage == updater::Stage::Firmware ? firmware : project;
        // Only the window says so: the console keeps "Waiting...", which scripts read.
        if (m_done && status == updater::StageStatus::Waiting)
            applyLook(label, {QStringLiteral("Not started"), updater::kGrey},
                      m_texts.text(MessageId::UpdaterNotStarted));
        else
            applyLook(label, updater::statusLook(stage, status),
                      m_texts.text(updater::statusMessage(stage, status)));
    }
    // The sequence holds the GUI thread, so the labels would otherwise be repainted only at its
    // next wait. This also delivers input and timers, so callers must be ready for a close request
    // here.
    QCoreApplication::processEvents();
}

// One tick of the refresh timer: turns the link's address range into a percentage and, when the
// link is idle, ends the wait in waitForOperation().
void UpdaterWindow::refreshStatus() {
    const boot::LinkProgress p = m_link->progress();
    int value = 0;
    // An operation that has not moved yet stays at 0, and an empty range never becomes a divisor.
    if (p.address != p.start && p.end != p.start) {
        const double done =
            double(qint64(p.address) - qint64(p.start)) / double(qint64(p.end) - qint64(p.start));
        // Truncated, so that 100 appears only when the end is reached: from 1000 to 3000, address
        // 1500 gives 25 and address 2999 gives 99. An address outside the range is held at 0 or
        // 100.
        value = std::clamp(static_cast<int>(std::trunc(done * 100.0)), 0, 100);
    }
    showProgress(value);
    QCoreApplication::processEvents();
    if (m_link->isIdle()) {
        refreshTimer->stop();
        percentLabel->clear();
        if (m_waitLoop)
            m_waitLoop->quit();
    }
}

// Waits in an event loop of its own instead of sleeping, so the window still repaints and answers.
// The loop is also the timer's context object, so the timer cannot call it after it is gone.
void UpdaterWindow::pause(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void UpdaterWindow::resetProgress() {
    GPB->setValue(0);
    percentLabel->clear();
}

// The operation must already be under way: a link that is idle at the first tick ends the wait.
// Progress is read from m_link, the same link the sequence was given, so the parameter is not
// needed.
void UpdaterWindow::waitForOperation(boot::BootLink& link) {
    (void)link;
    QEventLoop loop;
    // Points to a local object, so it must be cleared again before this function returns;
    // refreshStatus() checks it before use.
    m_waitLoop = &loop;
    // Started afresh for each operation, so that the time left reflects the current one's rate and
    // not the pauses or stages before it.
    m_operationClock.start();
    refreshTimer->start();
    loop.exec();
    m_waitLoop = nullptr;
}

// Keeps the reasons in the order they are reported; they become visible when showEnd() joins them.
// An empty one would leave a blank line and is dropped.
void UpdaterWindow::reportDetail(const QString& text) {
    if (!text.isEmpty())
        m_details.append(text);
}

void UpdaterWindow::keyPressEvent(QKeyEvent* event) {
    // Once the sequence has ended, Enter (the Close button's) and Escape end the window,
    // as they would a dialog's; before, a key never cuts a write short.
    const int key = event->key();
    // Key_Return is the main Enter key and Key_Enter the one on the keypad.
    if (m_done && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void UpdaterWindow::closeEvent(QCloseEvent* event) {
    // A running write is never cut off: the window closes when the sequence has ended.
    if (m_running) {
        // runUpdate() reads this once the sequence has returned and closes the window itself, so
        // the user need not ask again.
        m_closePending = true;
        event->ignore();
        return;
    }
    event->accept();
}
