// The updater's window: its two modes, the status labels, and a whole update against the
// simulated boot loader, with pictures of it during and after the update.
#include "BootsimHarness.h"

#include "program/Version.h"
#include "updater/MemoryMap.h"
#include "updater/StatusCodes.h"
#include "updater/gui/UpdaterWindow.h"

#include "configurator/lang/MessageIds.h"
#include "tests/support/ShotFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <optional>
#include <stdlib.h>
#include <unistd.h>

using namespace updater;

namespace {

// A link that must never be used: the window without parameters opens no port.
class UntouchedLink : public boot::BootLink {
public:
    bool started = false;
    void startLink(const QString&) override { started = true; }
    boot::PortState portOpen() const override { return boot::PortState::Opening; }
    QString portError() const override { return {}; }
    boot::Answer readProtection(device::Variant) override { return boot::Answer::Busy; }
    boot::ProtectionRead protectionRead() const override { return {}; }
    void setVariant(device::Variant) override {}
    boot::Answer startWrite(device::Region, device::Variant, bool, const QByteArray&) override {
        return boot::Answer::Busy;
    }
    boot::Answer startRead(device::Region, device::Variant, std::uint32_t) override {
        return boot::Answer::Busy;
    }
    QByteArray readBack() const override { return {}; }
    boot::Answer startWriteDescriptor(device::Variant) override { return boot::Answer::Busy; }
    bool isIdle() const override { return true; }
    bool waitIdle(int) override { return true; }
    boot::RequestResult lastResult() const override { return boot::RequestResult::Done; }
    boot::LinkProgress progress() const override { return {}; }
};

// A port that cannot be opened, for a window whose sequence ends at once with a reason.
class RefusedPortLink final : public UntouchedLink {
public:
    explicit RefusedPortLink(QString reason,
                             platform::SerialPort::OpenError error = platform::SerialPort::OpenError::Other)
        : m_reason(std::move(reason)), m_error(error) {}
    boot::PortState portOpen() const override { return boot::PortState::Failed; }
    QString portError() const override { return m_reason; }
    platform::SerialPort::OpenError portOpenError() const override { return m_error; }

private:
    QString m_reason;
    platform::SerialPort::OpenError m_error;
};

QRect rectIn(const QWidget& window, const QWidget* widget) {
    return QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size());
}

// The widgets of the automatic panel that a user sees: shown, and for a label, with a text.
QList<QWidget*> shownWidgets(const QWidget& window) {
    QList<QWidget*> shown;
    for (QWidget* widget :
         window.findChild<QWidget*>("statusPanel")->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const auto* label = qobject_cast<const QLabel*>(widget);
        if (widget->isVisible() && !(label && label->text().isEmpty()))
            shown.append(widget);
    }
    return shown;
}

// The rows a user sees from the top: each the names of its widgets from left to right.
// Widgets that share any line of pixels make one row.
QStringList rowsSeen(const QWidget& window) {
    QList<QWidget*> shown = shownWidgets(window);
    std::sort(shown.begin(), shown.end(),
              [&](QWidget* a, QWidget* b) { return rectIn(window, a).top() < rectIn(window, b).top(); });
    QStringList rows;
    QList<QWidget*> row;
    int rowBottom = 0;
    auto endRow = [&] {
        std::sort(row.begin(), row.end(), [&](QWidget* a, QWidget* b) {
            return rectIn(window, a).left() < rectIn(window, b).left();
        });
        QStringList names;
        for (const QWidget* widget : row)
            names.append(widget->objectName());
        if (!names.isEmpty())
            rows.append(names.join(QLatin1Char(' ')));
        row.clear();
    };
    for (QWidget* widget : shown) {
        const QRect rect = rectIn(window, widget);
        if (!row.isEmpty() && rect.top() > rowBottom)
            endRow();
        rowBottom = row.isEmpty() ? rect.bottom() : std::max(rowBottom, rect.bottom());
        row.append(widget);
    }
    endRow();
    return rows;
}

// Every widget a user sees is whole (its text fits, a button gets the size it asks for),
// inside the window, and clear of every other.
void expectWholeAndApart(const QWidget& window) {
    const QList<QWidget*> shown = shownWidgets(window);
    for (const QWidget* widget : shown) {
        const std::string name = widget->objectName().toStdString();
        EXPECT_TRUE(window.rect().contains(rectIn(window, widget))) << name;
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            if (label->wordWrap()) {
                EXPECT_GE(label->height(), label->heightForWidth(label->width())) << name;
            } else {
                EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()),
                          label->contentsRect().width())
                    << name << ": " << label->text().toStdString();
                EXPECT_GE(label->contentsRect().height(), label->fontMetrics().height()) << name;
            }
        } else if (qobject_cast<const QPushButton*>(widget)) {
            EXPECT_EQ(widget->size().expandedTo(widget->sizeHint()), widget->size()) << name;
        } else {
            EXPECT_EQ(widget->size().expandedTo(widget->minimumSizeHint()), widget->size()) << name;
        }
    }
    for (qsizetype a = 0; a < shown.size(); ++a)
        for (qsizetype b = a + 1; b < shown.size(); ++b)
            EXPECT_FALSE(rectIn(window, shown[a]).intersects(rectIn(window, shown[b])))
                << shown[a]->objectName().toStdString() << " over " << shown[b]->objectName().toStdString();
}

// Pictures of the window go into the folder LUMARO_SHOT_DIR names, and nowhere without it.
// False only when a picture that was asked for could not be written.
bool saveShot(const QPixmap& shot, const QString& name) {
    const QString dir = shotFolder();
    if (dir.isEmpty())
        return true;
    QDir().mkpath(dir);
    return shot.save(QDir(dir).filePath(name));
}

// The numbers of the texts the updater's window shows.
QList<int> updaterTextNumbers() {
    QList<int> numbers;
    for (int n = 700; n <= 739; ++n)
        numbers.append(n);
    numbers.append(MessageId::HeadlineConfigurationFailed);
    return numbers;
}

QColor textColour(const QLabel* label) {
    return label->palette().color(QPalette::WindowText);
}

TEST(UpdaterWindow, WithoutParametersAnEmptyYellowWindow) {
    auto link = std::make_unique<UntouchedLink>();
    UntouchedLink* seen = link.get();
    UpdaterWindow window(parseUpdateArguments({}), std::move(link));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The link could only be started by the start timer, and that timer does not run.
    auto* start = window.findChild<QTimer*>("startTimer");
    ASSERT_NE(start, nullptr);
    EXPECT_FALSE(start->isActive());
    EXPECT_TRUE(window.findChild<QWidget*>("buttonPanel")->isVisible());
    EXPECT_FALSE(window.findChild<QWidget*>("statusPanel")->isVisible());
    EXPECT_EQ(window.size(), QSize(442, 237));
    EXPECT_EQ(window.findChild<QWidget*>("buttonPanel")->palette().color(QPalette::Window),
              QColor(Qt::yellow));
    EXPECT_EQ(window.windowTitle(), "DI94863 Serial Update");
    EXPECT_FALSE(seen->started);
    EXPECT_TRUE(saveShot(window.grab(), "no-parameters.png"));
}

TEST(UpdaterWindow, StatusLabelsTextAndColour) {
    UpdaterWindow window(parseUpdateArguments({"/dev/null", "NO", "NO", "NO", "NO"}),
                         std::make_unique<UntouchedLink>());
    EXPECT_EQ(window.size(), QSize(402, 162));
    auto* init = window.findChild<QLabel*>("LInit");
    auto* firm = window.findChild<QLabel*>("LFirm");
    auto* proj = window.findChild<QLabel*>("LProj");
    ASSERT_TRUE(init && firm && proj);
    EXPECT_TRUE(init->font().bold());
    EXPECT_EQ(init->text(), "Waiting...");
    struct Case {
        InitStatus i;
        StageStatus f, p;
        const char *it, *ft, *pt;
        QColor ic, fc, pc;
    } cases[] = {
        {InitStatus::Ok, StageStatus::Writing, StageStatus::NotUsed, "OK", "Write in Progress...", "Not Used",
         QColor(kLimeGreen), QColor(kGreen), QColor(kGrey)},
        {InitStatus::DeviceNotFound, StageStatus::Reading, StageStatus::Waiting, "Device Not Found",
         "Read in Progress...", "Waiting...", QColor(kRed), QColor(kBlue), QColor(kBlack)},
        {InitStatus::Protection, StageStatus::FirmwareProtection, StageStatus::ProjectProtection,
         "PROTECTION", "PROTECTION", "PROTECTION", QColor(kRed), QColor(kRed), QColor(kRed)},
        {InitStatus::Waiting, StageStatus::FileNotFound, StageStatus::FileNotFound, "Waiting...",
         "File Firmware not found", "File Project not found", QColor(kBlack), QColor(kRed), QColor(kRed)},
        {InitStatus::Ok, StageStatus::ErrorAfterRead, StageStatus::Error, "OK", "Error After Read", "Error",
         QColor(kLimeGreen), QColor(kRed), QColor(kRed)},
    };
    for (const Case& c : cases) {
        window.paintStatus(c.i, c.f, c.p);
        EXPECT_EQ(init->text(), c.it);
        EXPECT_EQ(firm->text(), c.ft);
        EXPECT_EQ(proj->text(), c.pt);
        EXPECT_EQ(textColour(init), c.ic) << c.it;
        EXPECT_EQ(textColour(firm), c.fc) << c.ft;
        EXPECT_EQ(textColour(proj), c.pc) << c.pt;
    }
    window.setProgramVersion(QLatin1String(program::kVersion));
    window.show();
    window.paintStatus(InitStatus::Ok, StageStatus::ErrorAfterRead, StageStatus::Waiting);
    EXPECT_TRUE(saveShot(window.grab(), "error-after-read.png"));
}

TEST(UpdaterWindow, WholeUpdateAgainstTheSimulatedDevice) {
    QTemporaryDir root;
    QDir(root.path()).mkpath("MASTER");
    QDir(root.path()).mkpath("bin");
    writeBytes(root.filePath("MASTER/sim94863_K.sim"), imageBytes(24 * 1024, 1));
    writeBytes(root.filePath("bin/bank_k.bin"), imageBytes(3000, 2));
    Bootsim device;
    ASSERT_TRUE(device.start('K', {"--baud", "115200"}));

    auto owned = std::make_unique<UpdaterWindow>(parseUpdateArguments(
        {device.slave(), "FW", "FR", "PW", "PR", root.filePath("MASTER"), root.filePath("bin") + "/"}));
    UpdaterWindow& window = *owned;
    window.setProgramVersion(QLatin1String(program::kVersion));
    auto* firm = window.findChild<QLabel*>("LFirm");
    auto* bar = window.findChild<QProgressBar*>("GPB");
    bool grabbedDuring = false;
    QStringList rowsDuring;
    int highestProgress = 0;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        highestProgress = std::max(highestProgress, bar->value());
        if (!grabbedDuring && firm->text() == "Write in Progress..." && bar->value() >= 40) {
            const QPixmap shot = window.grab();
            grabbedDuring = !shot.isNull() && saveShot(shot, "during-update.png");
            // The percent and the time left stand beside the bar.
            rowsDuring = rowsSeen(window);
            expectWholeAndApart(window);
            window.close(); // asked to close mid-write: it must wait for the sequence
        }
    });
    watcher.start(20);
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.sequenceDone(); }, 60000));
    watcher.stop();
    EXPECT_TRUE(grabbedDuring);
    EXPECT_EQ(rowsDuring, QStringList({"versionLabel", "L_Caption1 LInit", "L_Caption2 LFirm",
                                       "L_Caption3 LProj", "GPB percentLabel"}));
    EXPECT_GE(highestProgress, 40);
    EXPECT_EQ(window.findChild<QLabel*>("LInit")->text(), "OK");
    EXPECT_EQ(firm->text(), "OK");
    EXPECT_EQ(window.findChild<QLabel*>("LProj")->text(), "OK");
    EXPECT_TRUE(window.sequence().succeeded());
    // The close asked for during the write took effect only now.
    EXPECT_FALSE(window.isVisible());
    window.show();
    QTest::qWait(50);
    // No reason: one line says the device is done, the Close button below it.
    EXPECT_EQ(rowsSeen(window), QStringList({"versionLabel", "L_Caption1 LInit", "L_Caption2 LFirm",
                                             "L_Caption3 LProj", "GPB", "headlineLabel", "closeButton"}));
    EXPECT_EQ(window.findChild<QLabel*>("headlineLabel")->text(), "The device is updated.");
    expectWholeAndApart(window);
    EXPECT_TRUE(saveShot(window.grab(), "after-update.png"));
    owned.reset(); // the link lets go of the port; the device then writes what it holds
    device.finish();
    EXPECT_EQ(device.firmware(), imageBytes(24 * 1024, 1));
    EXPECT_EQ(device.project(), padded(imageBytes(3000, 2)));
}

} // namespace

namespace {

// A pseudo-terminal's slave path; the master end is held for the test's life.
class PtySlave {
public:
    PtySlave() {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master >= 0 && ::grantpt(m_master) == 0 && ::unlockpt(m_master) == 0)
            m_path = QString::fromLocal8Bit(::ptsname(m_master));
    }
    ~PtySlave() {
        if (m_master >= 0)
            ::close(m_master);
    }
    QString path() const { return m_path; }

private:
    int m_master = -1;
    QString m_path;
};

// While it lives, files are opened as an unprivileged user would open them: a root
// test run is refused a port just as a user outside the port's group is.
class ActingUnprivileged {
public:
    ActingUnprivileged() {
        if (::geteuid() == 0)
            m_dropped = ::seteuid(65534) == 0;
    }
    ~ActingUnprivileged() {
        if (m_dropped)
            (void)::seteuid(0);
    }

private:
    bool m_dropped = false;
};

struct ReasonCase {
    const char* name;
    char variant;            // 0: no device at all
    QStringList deviceArgs;  // for bootsim
    bool firmwareFile;       // MASTER holds the variant's firmware
    QStringList words;       // FW FR PW PR
    const char* label;       // the label that fails
    const char* status;      // and what it says
    QStringList reasonParts; // the reason shown holds each of these
    QString headline;        // the line above the reason, %1 the port
    const char* others;      // what FIRMWARE and PROJECT say then, joined by "|"; nullptr: not looked at
};

TEST(UpdaterWindow, AFailureShowsItsReasonAndAClosingButton) {
    QTemporaryDir root;
    QDir(root.path()).mkpath("MASTER");
    QDir(root.path()).mkpath("bin");
    writeBytes(root.filePath("bin/bank_A.bin"), imageBytes(300, 2));
    const QString masterA = QFileInfo(root.filePath("MASTER/sim94863_A.sim")).absoluteFilePath();
    const QString masterK = QFileInfo(root.filePath("MASTER/sim94863_K.sim")).absoluteFilePath();
    const QString missingPort = root.filePath("ttyGONE");

    const ReasonCase cases[] = {
        {"missing-port",
         0,
         {},
         true,
         {"FW", "NO", "PW", "NO"},
         "LInit",
         "Device Not Found",
         {missingPort, "does not exist"},
         "The port %1 was not found.",
         "Not started|Not started"},
        {"permission",
         0,
         {},
         true,
         {"FW", "NO", "PW", "NO"},
         "LInit",
         "Device Not Found",
         {"permission denied", "\"dialout\" group"},
         "No permission to open the port %1.",
         "Not started|Not started"},
        {"missing-firmware",
         'A',
         {},
         false,
         {"FW", "FR", "PW", "PR"},
         "LFirm",
         "File Firmware not found",
         {masterA, "does not exist"},
         "The firmware was not updated.",
         "File Firmware not found|Not started"},
        {"read-back-difference",
         'K',
         {"--corrupt", "fw+5"},
         true,
         {"FW", "FR", "NO", "NO"},
         "LFirm",
         "Error After Read",
         {"differs from", masterK},
         "The firmware was not updated.",
         nullptr},
    };
    for (const ReasonCase& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(masterA);
        QFile::remove(masterK);
        if (c.firmwareFile) {
            writeBytes(masterA, imageBytes(2000, 1));
            writeBytes(masterK, imageBytes(2000, 1));
        }
        Bootsim device;
        PtySlave pty;
        QString port = missingPort;
        if (c.variant) {
            ASSERT_TRUE(device.start(c.variant, c.deviceArgs));
            port = device.slave();
        } else if (QLatin1String(c.name) == QLatin1String("permission")) {
            port = pty.path();
            ASSERT_FALSE(port.isEmpty());
            // Not for the owner either, should the test run as an ordinary user.
            ASSERT_TRUE(QFile::setPermissions(port, QFileDevice::Permissions()));
        }
        QStringList arguments{port};
        arguments += c.words;
        arguments += {root.filePath("MASTER"), root.filePath("bin") + "/"};
        auto window = std::make_unique<UpdaterWindow>(parseUpdateArguments(arguments));
        window->setProgramVersion(QLatin1String(program::kVersion));
        auto* reason = window->findChild<QLabel*>("reasonLabel");
        auto* close = window->findChild<QPushButton*>("closeButton");
        ASSERT_TRUE(reason && close);
        EXPECT_FALSE(close->isVisible());
        {
            std::optional<ActingUnprivileged> user;
            if (QLatin1String(c.name) == QLatin1String("permission"))
                user.emplace();
            window->show();
            ASSERT_TRUE(QTest::qWaitFor([&] { return window->sequenceDone(); }, 60000));
        }
        EXPECT_EQ(window->findChild<QLabel*>(c.label)->text(), c.status);
        EXPECT_EQ(window->findChild<QLabel*>("headlineLabel")->text(), c.headline.arg(port));
        if (c.others)
            EXPECT_EQ(window->findChild<QLabel*>("LFirm")->text() + "|" +
                          window->findChild<QLabel*>("LProj")->text(),
                      QLatin1String(c.others));
        // Readable without hovering: shown whole, wrapped, inside the window, and copyable.
        EXPECT_TRUE(reason->isVisible());
        for (const QString& part : c.reasonParts)
            EXPECT_TRUE(reason->text().contains(part)) << reason->text().toStdString();
        EXPECT_TRUE(reason->wordWrap());
        EXPECT_TRUE(reason->textInteractionFlags() & Qt::TextSelectableByMouse);
        EXPECT_GE(reason->height(), reason->heightForWidth(reason->width()));
        EXPECT_TRUE(window->rect().contains(reason->geometry()));
        EXPECT_TRUE(window->rect().contains(close->geometry()));
        EXPECT_FALSE(reason->geometry().intersects(close->geometry()));
        EXPECT_GE(reason->geometry().top(), window->findChild<QProgressBar*>("GPB")->geometry().bottom());
        EXPECT_EQ(rowsSeen(*window),
                  QStringList({"versionLabel", "L_Caption1 LInit", "L_Caption2 LFirm", "L_Caption3 LProj",
                               "GPB", "headlineLabel", "reasonLabel", "closeButton"}));
        expectWholeAndApart(*window);
        QTest::qWait(50);
        EXPECT_TRUE(saveShot(window->grab(), QStringLiteral("reason-%1.png").arg(c.name)));
        // The sequence has ended: the window stays until Close is pressed.
        ASSERT_TRUE(close->isVisible());
        EXPECT_TRUE(window->isVisible());
        QTest::mouseClick(close, Qt::LeftButton);
        EXPECT_FALSE(window->isVisible());
        window.reset();
        if (c.variant)
            device.finish();
    }
}

TEST(UpdaterWindow, AnUpdateThatSucceededShowsNoReasonButCanBeClosed) {
    QTemporaryDir root;
    QDir(root.path()).mkpath("MASTER");
    QDir(root.path()).mkpath("bin");
    // Large enough that the write runs for a while at the emulated line rate.
    writeBytes(root.filePath("bin/bank_A.bin"), imageBytes(24 * 1024, 2));
    Bootsim device;
    ASSERT_TRUE(device.start('A', {"--baud", "115200"}));
    UpdaterWindow window(parseUpdateArguments(
        {device.slave(), "NO", "NO", "PW", "PR", root.filePath("MASTER"), root.filePath("bin") + "/"}));
    auto* percent = window.findChild<QLabel*>("percentLabel");
    QStringList percentTexts;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (!percent->text().isEmpty() && !percentTexts.contains(percent->text()))
            percentTexts.append(percent->text());
    });
    watcher.start(10);
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.sequenceDone(); }, 60000));
    watcher.stop();
    EXPECT_EQ(window.findChild<QLabel*>("LProj")->text(), "OK");
    EXPECT_FALSE(window.findChild<QLabel*>("reasonLabel")->isVisible());
    EXPECT_TRUE(percent->text().isEmpty()); // only while it runs
    // While it ran, the percent stood beside the bar with the time left.
    ASSERT_FALSE(percentTexts.isEmpty());
    EXPECT_TRUE(percentTexts.first().contains(QRegularExpression("^\\d+ %  \\d+ s left$")))
        << percentTexts.first().toStdString();
    EXPECT_EQ(window.findChild<QLabel*>("headlineLabel")->text(), "The device is updated.");
    auto* close = window.findChild<QPushButton*>("closeButton");
    ASSERT_TRUE(close->isVisible());
    EXPECT_EQ(close->text(), "Close");
    close->click();
    EXPECT_FALSE(window.isVisible());
    device.finish();
}

TEST(UpdaterWindow, EveryTextComesFromTheLanguageGiven) {
    MessageTable texts;
    texts.setDefaultMessages();
    for (int n = 700; n <= 730; ++n)
        texts.setText(n, QStringLiteral("«%1»").arg(n));
    texts.setText(MessageId::UpdaterTimeLeft, QStringLiteral("«%1 s»"));
    UpdaterWindow window(parseUpdateArguments({"/dev/null", "FW", "NO", "NO", "NO"}),
                         std::make_unique<UntouchedLink>());
    window.retranslate(texts);
    struct Case {
        InitStatus i;
        StageStatus f, p;
    } cases[] = {
        {InitStatus::Ok, StageStatus::Writing, StageStatus::NotUsed},
        {InitStatus::DeviceNotFound, StageStatus::Reading, StageStatus::Waiting},
        {InitStatus::Protection, StageStatus::FirmwareProtection, StageStatus::ProjectProtection},
        {InitStatus::Waiting, StageStatus::FileNotFound, StageStatus::FileNotFound},
        {InitStatus::Ok, StageStatus::ErrorAfterRead, StageStatus::Error},
    };
    for (const Case& c : cases) {
        window.paintStatus(c.i, c.f, c.p);
        for (QLabel* label : window.findChildren<QLabel*>()) {
            if (label->objectName() == "versionLabel" || label->text().isEmpty())
                continue;
            EXPECT_TRUE(label->text().startsWith(QStringLiteral("«"))) << label->text().toStdString();
        }
    }
    EXPECT_EQ(window.windowTitle(), "«700»");
    EXPECT_EQ(window.findChild<QPushButton*>("closeButton")->text(), "«715»");
    EXPECT_EQ(window.findChild<QLabel*>("LFirm")->text(), "«712»");
}

// Once the sequence has ended, one line says why the port could not be used, in the
// window's language; the stages that never ran say so; Enter and Escape then close the
// window, and before the end they do not.
TEST(UpdaterWindow, APortThatFailsIsNamedInTheHeadlineAndKeysCloseTheEnd) {
    using OpenError = platform::SerialPort::OpenError;
    MessageTable texts;
    texts.setDefaultMessages();
    for (int n : {732, 733, 734, 735, 736, 737, 738, 739, 776})
        texts.setText(n, QStringLiteral("«%1» %2").arg(n).arg(QStringLiteral("%1")));
    texts.setText(MessageId::UpdaterNotStarted, QStringLiteral("«731»"));
    const struct {
        OpenError error;
        int headline;
        Qt::Key key;
    } cases[] = {{OpenError::PermissionDenied, MessageId::HeadlineNoPermission, Qt::Key_Escape},
                 {OpenError::Busy, MessageId::HeadlinePortBusy, Qt::Key_Return},
                 {OpenError::NotFound, MessageId::HeadlinePortNotFound, Qt::Key_Enter},
                 {OpenError::NotASerialPort, MessageId::HeadlinePortUnusable, Qt::Key_Escape}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.headline);
        UpdaterWindow window(parseUpdateArguments({"/dev/ttyX9", "FW", "NO", "PW", "NO"}),
                             std::make_unique<RefusedPortLink>("refused", c.error));
        window.retranslate(texts);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QTest::keyClick(&window, c.key);
        EXPECT_TRUE(window.isVisible()) << "a key closed the window before the sequence ended";
        EXPECT_FALSE(window.findChild<QLabel*>("headlineLabel")->isVisible());
        window.runUpdate();
        ASSERT_TRUE(window.sequenceDone());
        EXPECT_EQ(window.findChild<QLabel*>("headlineLabel")->text(),
                  QStringLiteral("«%1» /dev/ttyX9").arg(c.headline));
        EXPECT_EQ(window.findChild<QLabel*>("LFirm")->text(), "«731»");
        EXPECT_EQ(window.findChild<QLabel*>("LProj")->text(), "«731»");
        QTest::keyClick(&window, c.key);
        EXPECT_FALSE(window.isVisible());
    }
}

// A language three times as long: the window grows so that every label text is whole.
TEST(UpdaterWindow, LongTextsAreWhole) {
    MessageTable texts;
    texts.setDefaultMessages();
    for (int n : updaterTextNumbers())
        texts.setText(n, MessageTable::defaultText(n).repeated(3));
    UpdaterWindow window(parseUpdateArguments({"/dev/null", "FW", "NO", "PW", "NO"}),
                         std::make_unique<UntouchedLink>());
    window.setProgramVersion(QLatin1String(program::kVersion));
    window.retranslate(texts);
    window.show();
    const InitStatus inits[] = {InitStatus::Waiting, InitStatus::Ok, InitStatus::DeviceNotFound,
                                InitStatus::Protection};
    const StageStatus stages[] = {StageStatus::NotUsed,        StageStatus::Waiting,     StageStatus::Ok,
                                  StageStatus::Writing,        StageStatus::Reading,     StageStatus::Error,
                                  StageStatus::ErrorAfterRead, StageStatus::FileNotFound};
    for (InitStatus i : inits)
        for (StageStatus s : stages) {
            window.paintStatus(i, s, s);
            for (QLabel* label : window.findChildren<QLabel*>()) {
                if (label->text().isEmpty() || label->wordWrap() || !label->isVisible())
                    continue;
                EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width())
                    << label->objectName().toStdString() << ": " << label->text().toStdString();
                EXPECT_TRUE(window.rect().contains(label->geometry())) << label->objectName().toStdString();
            }
        }
    window.paintStatus(InitStatus::Ok, StageStatus::FileNotFound, StageStatus::Waiting);
    EXPECT_TRUE(saveShot(window.grab(), "long-language.png"));
}

// The scale a run was given took effect: the 150 % runs of this program set one of these.
void expectScaleTaken(const QWidget& window) {
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        EXPECT_DOUBLE_EQ(window.devicePixelRatioF(), qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
    if (qEnvironmentVariableIsSet("LUMARO_TEST_LOGICAL_DPI"))
        EXPECT_EQ(window.logicalDpiY(), qEnvironmentVariableIntValue("LUMARO_TEST_LOGICAL_DPI"));
}

// The automatic panel as a user sees it, in English and in a language three times as long,
// at the scale of the run (100 %, and 150 % in the runs CMakeLists.txt adds): the version at
// the top, the three status lines in their order, the bar; once the sequence has ended, the
// reason and the Close button below. Every text whole, nothing over anything else, and the
// width kept from the first status to the last: a reason wraps, it never widens the window.
TEST(UpdaterWindowLayout, RowsInOrderWholeAndApart) {
    const QStringList statusRows{"versionLabel", "L_Caption1 LInit", "L_Caption2 LFirm", "L_Caption3 LProj",
                                 "GPB"};
    const QString reason =
        QStringLiteral("Serial port /dev/ttyUSB0: permission denied; see the \"dialout\" group. ")
            .repeated(5);
    const InitStatus inits[] = {InitStatus::Waiting, InitStatus::Ok, InitStatus::DeviceNotFound,
                                InitStatus::Protection};
    const StageStatus stages[] = {StageStatus::NotUsed,        StageStatus::Waiting,     StageStatus::Ok,
                                  StageStatus::Writing,        StageStatus::Reading,     StageStatus::Error,
                                  StageStatus::ErrorAfterRead, StageStatus::FileNotFound};
    for (const bool longLanguage : {false, true}) {
        SCOPED_TRACE(longLanguage ? "long language" : "English");
        MessageTable texts;
        texts.setDefaultMessages();
        if (longLanguage)
            for (int n : updaterTextNumbers())
                texts.setText(n, MessageTable::defaultText(n).repeated(3));
        // No write asked for, so that the sequence runs only when the test runs it.
        UpdaterWindow window(parseUpdateArguments({"/tmp/no-such-port", "NO", "NO", "NO", "NO"}),
                             std::make_unique<RefusedPortLink>(reason));
        window.setProgramVersion("9.876");
        window.retranslate(texts);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        expectScaleTaken(window);
        EXPECT_EQ(window.findChild<QLabel*>("versionLabel")->text(), "Ver. 9.876");
        const QSize opened = window.size();
        EXPECT_EQ(opened.expandedTo(QSize(402, 162)), opened);
        for (InitStatus i : inits)
            for (StageStatus s : stages) {
                window.paintStatus(i, s, s);
                EXPECT_EQ(rowsSeen(window), statusRows);
                expectWholeAndApart(window);
                EXPECT_EQ(window.size(), opened);
            }

        window.runUpdate();
        ASSERT_TRUE(window.sequenceDone());
        EXPECT_EQ(window.findChild<QLabel*>("LInit")->text(), texts.text(MessageId::StatusDeviceNotFound));
        EXPECT_EQ(window.findChild<QLabel*>("reasonLabel")->text(), reason);
        EXPECT_EQ(rowsSeen(window),
                  statusRows + QStringList({"headlineLabel", "reasonLabel", "closeButton"}));
        expectWholeAndApart(window);
        EXPECT_EQ(window.width(), opened.width());
        EXPECT_GT(window.height(), opened.height());
        EXPECT_TRUE(
            saveShot(window.grab(), longLanguage ? "layout-long-language-ended.png" : "layout-ended.png"));
    }
}

} // namespace
