/*
 * Builds the updater's window and acts as the host of the update sequence, which runs on the
 * window's own thread and calls back here to show statuses, pause and wait. Waits are nested event
 * loops, so painting, timers and clicks are still handled while the sequence is on the call stack.
 * During a link operation a repeating timer polls the link, draws the progress and ends the wait
 * once the link is idle. Failure reasons are collected during the run and laid out with the close
 * button only when it is over. Flags for a running, finished and closing state keep a run from
 * starting twice and postpone closing until it ends.
 */
#include "updater/gui/TFUpdate.h"

#include "updater/LinkWorker.h"
#include "updater/StatusCodes.h"

#include "configurator/lang/MessageIds.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// The width is a minimum that arrange() exceeds for long texts; the height holds until the run is
// done.
constexpr QSize kAutoClientSize(402, 162);
constexpr QSize kButtonClientSize(442, 237);
constexpr int kStartDelayMs = 300;
constexpr int kProgressIntervalMs = 100;

QFont windowFont() {
    const QString family = QFontDatabase::families().contains(QStringLiteral("Verdana"))
                               ? QStringLiteral("Verdana")
                               : QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    QFont font(family);
    font.setPointSize(8);
    return font;
}

// The look decides the colour and whether anything is shown; the words come from `text`. A look
// with an empty text blanks the label whatever the message table holds.
void applyLook(QLabel* label, const updater::StatusLook& look, const QString& text) {
    label->setText(look.text.isEmpty() ? QString() : text);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgb(look.colour));
    label->setPalette(palette);
}

} // namespace

TFUpdate::TFUpdate(const updater::UpdateOptions& options, std::unique_ptr<boot::BootLink> link,
                   QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_options(options),
      m_link(std::move(link)) {
    setObjectName(QStringLiteral("FUpdate"));
    setFont(windowFont());
    m_texts.Set_Default_Messages();
    if (!m_link)
        m_link = std::make_unique<boot::LinkWorker>();
    // The sequence keeps references to the link and to this window, so the link must exist by now
    // and must not be replaced while the sequence lives.
    m_sequence = std::make_unique<updater::UpdateSequence>(m_options, *m_link,
                                                           static_cast<updater::SequenceHost&>(*this));

    T_Avvio_Auto = new QTimer(this);
    T_Avvio_Auto->setObjectName(QStringLiteral("T_Avvio_Auto"));
    T_Avvio_Auto->setInterval(kStartDelayMs);
    T_Avvio_Auto->setSingleShot(true);
    connect(T_Avvio_Auto, &QTimer::timeout, this, &TFUpdate::T_Avvio_AutoTimer);

    T_AutoTimer = new QTimer(this);
    T_AutoTimer->setObjectName(QStringLiteral("T_AutoTimer"));
    T_AutoTimer->setInterval(kProgressIntervalMs);
    connect(T_AutoTimer, &QTimer::timeout, this, &TFUpdate::T_AutoTimerTimer);

    buildAutoPanel();
    Panel_Button = new QWidget(this);
    Panel_Button->setObjectName(QStringLiteral("Panel_Button"));
    Panel_Button->setAutoFillBackground(true);
    QPalette yellow = Panel_Button->palette();
    yellow.setColor(QPalette::Window, Qt::yellow);
    Panel_Button->setPalette(yellow);

    // Needs both panels, since it fills the captions, the close button and the tooltip. It also
    // processes events, which cannot begin a run yet: the start timer is started only in
    // FormCreate().
    Set_Lang(m_texts);
    FormCreate();
}

TFUpdate::~TFUpdate() = default;

void TFUpdate::buildAutoPanel() {
    Panel_Auto = new QWidget(this);
    Panel_Auto->setObjectName(QStringLiteral("Panel_Auto"));
    Panel_Auto->setGeometry(QRect(QPoint(0, 0), kAutoClientSize));

    const QString names[] = {QStringLiteral("LInit"), QStringLiteral("LFirm"), QStringLiteral("LProj")};
    // Addresses of the member pointers, in the same row order as `names`, so that the loop can
    // fill the members themselves.
    QLabel** labels[] = {&LInit, &LFirm, &LProj};
    QFont bold = font();
    bold.setBold(true);
    for (int row = 0; row < 3; ++row) {
        auto* caption = new QLabel(Panel_Auto);
        caption->setObjectName(QStringLiteral("L_Caption%1").arg(row + 1));
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        L_Captions[row] = caption;
        auto* status = new QLabel(Panel_Auto);
        status->setObjectName(names[row]);
        status->setFont(bold);
        status->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        *labels[row] = status;
    }

    L_Version = new QLabel(QStringLiteral("Ver. 1.201"), Panel_Auto);
    L_Version->setObjectName(QStringLiteral("L_Version"));
    L_Version->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    GPB = new QProgressBar(Panel_Auto);
    GPB->setObjectName(QStringLiteral("GPB"));
    GPB->setRange(0, 100);
    GPB->setValue(0);
    GPB->setTextVisible(false);
    L_Percent = new QLabel(Panel_Auto);
    L_Percent->setObjectName(QStringLiteral("L_Percent"));
    L_Percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    L_Reason = new QLabel(Panel_Auto);
    L_Reason->setObjectName(QStringLiteral("L_Reason"));
    L_Reason->setWordWrap(true);
    L_Reason->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Selectable, so that a path or the advice can be copied into a terminal or a report.
    L_Reason->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // A path containing angle brackets must not be taken for markup, and the line breaks between
    // joined reasons have to survive.
    L_Reason->setTextFormat(Qt::PlainText);
    L_Reason->hide();

    Btn_Close = new QPushButton(Panel_Auto);
    Btn_Close->setObjectName(QStringLiteral("Btn_Close"));
    Btn_Close->hide();
    connect(Btn_Close, &QPushButton::clicked, this, &QWidget::close);
}

// Works at any time: the last shown statuses are drawn again in the new language and the layout is
// measured afresh. Reasons already collected keep the language they were made in.
void TFUpdate::Set_Lang(const MessageTable& texts) {
    m_texts = texts;
    setWindowTitle(m_texts.text(MessageId::UpdaterCaption));
    L_Captions[0]->setText(m_texts.text(MessageId::UpdaterInitCaption));
    L_Captions[1]->setText(m_texts.text(MessageId::UpdaterFirmwareCaption));
    L_Captions[2]->setText(m_texts.text(MessageId::UpdaterProjectCaption));
    Btn_Close->setText(m_texts.text(MessageId::UpdaterClose));
    Panel_Button->setToolTip(m_texts.text(MessageId::UpdaterAlone));
    Show_Status(m_shownInit, m_shownFirm, m_shownProj);
    arrange();
    // A window already on screen stays where the user has put it.
    if (!isVisible())
        centre();
}

void TFUpdate::arrange() {
    if (!m_options.hasParameters)
        return;
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics plain(font());
    const QFontMetrics strong(bold);
    int captionWidth = 100;
    for (const QLabel* caption : L_Captions)
        captionWidth = std::max(captionWidth, plain.horizontalAdvance(caption->text()) + 4);
    // Every text a status label can take, so that the window keeps its width during the run.
    int statusWidth = 0;
    for (int number : {MessageId::StatusWaiting, MessageId::StatusOk, MessageId::StatusDeviceNotFound,
                       MessageId::StatusProtection, MessageId::StatusNotUsed, MessageId::StatusWriting,
                       MessageId::StatusReading, MessageId::StatusError, MessageId::StatusErrorAfterRead,
                       MessageId::StatusFirmwareNotFound, MessageId::StatusProjectNotFound})
        statusWidth = std::max(statusWidth, strong.horizontalAdvance(m_texts.text(number)) + 4);
    // With captions at the minimum of 100 the statuses start at 130. A status width of 250 then
    // needs 400 and the window stays at 402; a width of 260 needs 410 and widens it.
    const int statusX = 20 + captionWidth + 10;
    const int width = std::max(kAutoClientSize.width(), statusX + statusWidth + 20);

    for (int row = 0; row < 3; ++row) {
        const int y = 30 + row * 28;
        L_Captions[row]->setGeometry(20, y, captionWidth, 20);
        (row == 0 ? LInit : row == 1 ? LFirm : LProj)->setGeometry(statusX, y, width - statusX - 20, 20);
    }
    L_Version->setGeometry(width - 110, 6, 100, 16);
    // Room for the longest expected text is reserved up front, so the bar beside it does not
    // change length as the digits do.
    const int percentWidth = plain.horizontalAdvance(QStringLiteral("100 %  ") +
                                                     m_texts.text(MessageId::UpdaterTimeLeft).arg(999)) +
                             6;
    GPB->setGeometry(20, 124, width - 40 - percentWidth - 8, 18);
    L_Percent->setGeometry(width - 20 - percentWidth, 124, percentWidth, 18);

    int height = kAutoClientSize.height();
    if (m_done) {
        // The bar ends at 124 + 18 = 142, so this leaves a gap of 10. A reason 40 high puts the
        // button at 200 and makes the window 236 high; without a reason the height is 188.
        int y = 152;
        if (!L_Reason->text().isEmpty()) {
            const int reasonHeight = L_Reason->heightForWidth(width - 40);
            L_Reason->setGeometry(20, y, width - 40, reasonHeight);
            L_Reason->show();
            y += reasonHeight + 8;
        }
        const int buttonWidth = std::max(80, plain.horizontalAdvance(Btn_Close->text()) + 24);
        Btn_Close->setGeometry(width - 20 - buttonWidth, y, buttonWidth, 26);
        Btn_Close->show();
        height = y + 26 + 10;
    }
    Panel_Auto->setGeometry(0, 0, width, height);
    setFixedSize(width, height);
}

void TFUpdate::showProgress(int percent) {
    GPB->setValue(percent);
    // At zero percent there is no rate to extrapolate from, and the division below would be by
    // zero.
    if (percent <= 0 || !m_operationClock.isValid()) {
        L_Percent->setText(percent > 0 ? QStringLiteral("%1 %").arg(percent) : QString());
        return;
    }
    // The rate so far, not a guess of the line speed: it holds for slow adapters too.
    const qint64 elapsedMs = m_operationClock.elapsed();
    // Adding 999 rounds up to whole seconds. After 10000 ms at 30 percent, 10000 * 70 / 30 = 23333
    // ms are left, shown as 24 seconds; at 100 percent the result is 0.
    const qint64 leftSeconds = (elapsedMs * (100 - percent) / percent + 999) / 1000;
    L_Percent->setText(QStringLiteral("%1 %  ").arg(percent) +
                       m_texts.text(MessageId::UpdaterTimeLeft).arg(leftSeconds));
}

void TFUpdate::FormCreate() {
    if (!m_options.hasParameters) {
        Panel_Auto->hide();
        Panel_Button->show();
        setFixedSize(kButtonClientSize);
        Panel_Button->setGeometry(rect());
    } else {
        Panel_Button->hide();
        Panel_Auto->show();
        arrange();
        GPB->setValue(0);
        // With parameters but no write requested, the window opens and no run starts.
        if (m_options.anyWrite())
            T_Avvio_Auto->start();
    }
    centre();
}

void TFUpdate::centre() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Uses the size without the title bar and borders, and the screen area left free by task
        // bars and panels.
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TFUpdate::T_Avvio_AutoTimer() {
    T_Avvio_Auto->stop();
    Run_Auto_Update();
}

void TFUpdate::Run_Auto_Update() {
    // Events are handled during the run, so this can be entered again before the first call
    // returns. A finished window does not run a second time.
    if (m_running || m_done)
        return;
    m_running = true;
    m_sequence->Run_Auto_Update();
    m_running = false;
    // Must be set before arrange(), which shows the reasons and the close button only for a
    // finished run.
    m_done = true;
    L_Percent->clear();
    L_Reason->setText(m_details.join(QLatin1Char('\n')));
    arrange();
    Btn_Close->setFocus();
    // Carries out a close refused during the run. m_running has to be false by now, or
    // closeEvent() would refuse it again.
    if (m_closePending)
        close();
}

void TFUpdate::Show_Status(updater::InitStatus init, updater::StageStatus firmware,
                           updater::StageStatus project) {
    // Remembered so that Set_Lang() can repeat the statuses in another language.
    m_shownInit = init;
    m_shownFirm = firmware;
    m_shownProj = project;
    applyLook(LInit, updater::statusLook(init), m_texts.text(updater::statusMessage(init)));
    applyLook(LFirm, updater::statusLook(updater::Stage::Firmware, firmware),
              m_texts.text(updater::statusMessage(updater::Stage::Firmware, firmware)));
    applyLook(LProj, updater::statusLook(updater::Stage::Project, project),
              m_texts.text(updater::statusMessage(updater::Stage::Project, project)));
    // Paints the new status at once, because the sequence may go on without returning to the event
    // loop.
    QCoreApplication::processEvents();
}

void TFUpdate::T_AutoTimerTimer() {
    const boot::LinkProgress p = m_link->progress();
    int value = 0;
    // An empty range would divide by zero, and an address still at the start means no progress;
    // both show 0.
    if (p.address != p.start && p.end != p.start) {
        const double done =
            double(qint64(p.address) - qint64(p.start)) / double(qint64(p.end) - qint64(p.start));
        // Truncated, so 99.9 shows as 99 and 100 appears only when the end is reached. From 0x1000
        // to 0x5000, address 0x2000 gives 25. An address before the start is clamped to 0.
        value = std::clamp(static_cast<int>(std::trunc(done * 100.0)), 0, 100);
    }
    showProgress(value);
    QCoreApplication::processEvents();
    // Checked after the drawing, so the last progress value is shown before the wait ends.
    if (m_link->isIdle()) {
        T_AutoTimer->stop();
        L_Percent->clear();
        if (m_waitLoop)
            m_waitLoop->quit();
    }
}

void TFUpdate::pause(int ms) {
    QEventLoop loop;
    // The loop is the timer's context object, so the shot cannot reach it once it is destroyed.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void TFUpdate::resetProgress() {
    GPB->setValue(0);
    L_Percent->clear();
}

void TFUpdate::waitForOperation(boot::BootLink& link) {
    (void)link;
    QEventLoop loop;
    m_waitLoop = &loop;
    // Restarted for each operation, so the time left is estimated from this write or read alone.
    m_operationClock.start();
    T_AutoTimer->start();
    // Ends from T_AutoTimerTimer(). An operation already over when the wait begins is still
    // noticed, because the timer checks the link's state at its next tick rather than waiting for
    // a signal.
    loop.exec();
    // The loop lives on this stack frame; a later tick must not find a pointer to it.
    m_waitLoop = nullptr;
}

void TFUpdate::reportDetail(const QString& text) {
    // An empty text would leave a blank line among the joined reasons.
    if (!text.isEmpty())
        m_details.append(text);
}

void TFUpdate::closeEvent(QCloseEvent* event) {
    // A running write is never cut off: the window closes when the sequence has ended.
    if (m_running) {
        // Run_Auto_Update() reads this after the sequence returns and then closes the window.
        m_closePending = true;
        event->ignore();
        return;
    }
    event->accept();
}
