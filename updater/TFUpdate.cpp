/*
 * Shows the window of one update run and serves the update sequence as its host: status labels,
 * progress bar, pauses and waiting. The constructor builds both panels; FormCreate() picks one and
 * may start T_Avvio_Auto, whose timeout leads to Run_Auto_Update(). The sequence is called on the
 * window's own thread, so pause(), Show_Status() and waitForOperation() handle events to keep the
 * window alive. During a wait T_AutoTimer polls the link, moves the bar and ends the wait once the
 * link is idle.
 */
#include "updater/TFUpdate.h"

#include "updater/StatusCodes.h"
#include "updater/Tarm_SER.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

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

// Changes only the text colour in a copy of the label's palette, so its other roles stay.
// fromRgb() ignores the top byte, so 0xRRGGBB values without an alpha part come out opaque.
void applyLook(QLabel* label, const updater::StatusLook& look) {
    label->setText(look.text);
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
    setWindowTitle(QStringLiteral("DI94863 Serial Update"));
    setFont(windowFont());
    // Without a link from the caller the window drives a Tarm_SER of its own. This must come
    // before the sequence is built, which is given *m_link.
    if (!m_link)
        m_link = std::make_unique<boot::Tarm_SER>();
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

    // Comes last, because it uses both panels, the bar and T_Avvio_Auto, which must exist by then.
    FormCreate();
}

TFUpdate::~TFUpdate() = default;

void TFUpdate::buildAutoPanel() {
    Panel_Auto = new QWidget(this);
    Panel_Auto->setObjectName(QStringLiteral("Panel_Auto"));
    Panel_Auto->setGeometry(QRect(QPoint(0, 0), kAutoClientSize));

    const QString captions[] = {QStringLiteral("INIT :"), QStringLiteral("FIRMWARE :"),
                                QStringLiteral("PROJECT :")};
    const QString names[] = {QStringLiteral("LInit"), QStringLiteral("LFirm"), QStringLiteral("LProj")};
    // Addresses of the member pointers, so that the loop can fill LInit, LFirm and LProj, which
    // Show_Status() uses later.
    QLabel** labels[] = {&LInit, &LFirm, &LProj};
    QFont bold = font();
    bold.setBold(true);
    for (int row = 0; row < 3; ++row) {
        const int y = 30 + row * 28;
        auto* caption = new QLabel(captions[row], Panel_Auto);
        caption->setGeometry(20, y, 100, 20);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* status = new QLabel(QStringLiteral("Waiting..."), Panel_Auto);
        status->setObjectName(names[row]);
        status->setFont(bold);
        status->setGeometry(130, y, 252, 20);
        status->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        *labels[row] = status;
    }

    auto* version = new QLabel(QStringLiteral("Ver. 1.201"), Panel_Auto);
    version->setObjectName(QStringLiteral("L_Version"));
    version->setGeometry(kAutoClientSize.width() - 110, 6, 100, 16);
    version->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    GPB = new QProgressBar(Panel_Auto);
    GPB->setObjectName(QStringLiteral("GPB"));
    GPB->setRange(0, 100);
    GPB->setValue(0);
    GPB->setTextVisible(false);
    GPB->setGeometry(20, 124, kAutoClientSize.width() - 40, 18);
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
        setFixedSize(kAutoClientSize);
        GPB->setValue(0);
        // With parameters but no write, the panel stays at "Waiting..." and no run starts.
        // Otherwise the timer fires from the event loop, after the constructor has returned.
        if (m_options.anyWrite())
            T_Avvio_Auto->start();
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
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
    // Events are handled during a run, so a second call could arrive inside the first; m_running
    // stops that, and m_done allows one run per window.
    if (m_running || m_done)
        return;
    m_running = true;
    m_sequence->Run_Auto_Update();
    // Cleared before close(), or closeEvent() would refuse the postponed close again.
    m_running = false;
    m_done = true;
    Panel_Auto->setToolTip(m_details.join(QLatin1Char('\n')));
    if (m_closePending)
        close();
}

void TFUpdate::Show_Status(updater::InitStatus init, updater::StageStatus firmware,
                           updater::StageStatus project) {
    applyLook(LInit, updater::statusLook(init));
    applyLook(LFirm, updater::statusLook(updater::Stage::Firmware, firmware));
    applyLook(LProj, updater::statusLook(updater::Stage::Project, project));
    QCoreApplication::processEvents();
}

void TFUpdate::T_AutoTimerTimer() {
    const boot::LinkProgress p = m_link->progress();
    int value = 0;
    // Both tests leave the bar at 0, and the second avoids a division by zero. With start 1000,
    // end 3000 and address 1500 the bar shows 25. The signed 64-bit differences keep an address
    // below start negative, so 900 gives -5 and is clamped to 0, where unsigned ones would wrap.
    if (p.address != p.start && p.end != p.start) {
        const double done =
            double(qint64(p.address) - qint64(p.start)) / double(qint64(p.end) - qint64(p.start));
        value = std::clamp(static_cast<int>(std::trunc(done * 100.0)), 0, 100);
    }
    GPB->setValue(value);
    QCoreApplication::processEvents();
    if (m_link->isIdle()) {
        T_AutoTimer->stop();
        if (m_waitLoop)
            m_waitLoop->quit();
    }
}

void TFUpdate::pause(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void TFUpdate::resetProgress() {
    GPB->setValue(0);
}

void TFUpdate::waitForOperation(boot::BootLink& link) {
    (void)link;
    // Call this after the request is handed over: a link that is idle at the first tick ends the
    // wait. m_waitLoop is set before the timer starts and cleared after the loop, as it points to
    // a local object. An operation already finished still costs one tick, about 100 ms.
    QEventLoop loop;
    m_waitLoop = &loop;
    T_AutoTimer->start();
    loop.exec();
    m_waitLoop = nullptr;
}

void TFUpdate::reportDetail(const QString& text) {
    if (!text.isEmpty())
        m_details.append(text);
}

void TFUpdate::closeEvent(QCloseEvent* event) {
    // A running write is never cut off: the window closes when the sequence has ended.
    if (m_running) {
        // Run_Auto_Update() calls close() again once the run is over.
        m_closePending = true;
        event->ignore();
        return;
    }
    event->accept();
}
