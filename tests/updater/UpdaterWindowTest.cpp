// The updater's window: its two modes, the status labels, and a whole update against the
// simulated boot loader, with pictures of it during and after the update.
#include "BootsimHarness.h"

#include "updater/MemoryMap.h"
#include "updater/StatusCodes.h"
#include "updater/TFUpdate.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace updater;

namespace {

// A link that must never be used: the window without parameters opens no port.
class UntouchedLink final : public boot::BootLink {
public:
    bool started = false;
    void Start_Link(const QString&) override { started = true; }
    boot::PortState portOpen() const override { return boot::PortState::Opening; }
    QString portError() const override { return {}; }
    boot::Answer Read_Protection(int) override { return boot::Answer::Busy; }
    std::uint32_t protectionWord() const override { return boot::kProtectionUnread; }
    void setVariant(int) override {}
    boot::Answer Start_Write(int, int, bool, const QByteArray&) override { return boot::Answer::Busy; }
    boot::Answer Start_Read(int, int, std::uint32_t) override { return boot::Answer::Busy; }
    QByteArray readBack() const override { return {}; }
    boot::Answer Start_Write_Descriptor() override { return boot::Answer::Busy; }
    bool isIdle() const override { return true; }
    bool waitIdle(int) override { return true; }
    boot::RequestResult lastResult() const override { return boot::RequestResult::Done; }
    boot::LinkProgress progress() const override { return {}; }
};

QString shotPath(const QString& name) {
    const QString dir = QStringLiteral("/work/shots/updater");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
}

QColor textColour(const QLabel* label) {
    return label->palette().color(QPalette::WindowText);
}

TEST(UpdaterWindow, WithoutParametersAnEmptyYellowWindow) {
    auto link = std::make_unique<UntouchedLink>();
    UntouchedLink* seen = link.get();
    TFUpdate window(parseUpdateArguments({}), std::move(link));
    window.show();
    QTest::qWait(500);
    EXPECT_TRUE(window.findChild<QWidget*>("Panel_Button")->isVisible());
    EXPECT_FALSE(window.findChild<QWidget*>("Panel_Auto")->isVisible());
    EXPECT_EQ(window.size(), QSize(442, 237));
    EXPECT_EQ(window.findChild<QWidget*>("Panel_Button")->palette().color(QPalette::Window),
              QColor(Qt::yellow));
    EXPECT_EQ(window.windowTitle(), "DI94863 Serial Update");
    EXPECT_FALSE(seen->started);
    window.grab().save(shotPath("no-parameters.png"));
}

TEST(UpdaterWindow, StatusLabelsTextAndColour) {
    TFUpdate window(parseUpdateArguments({"/dev/null", "NO", "NO", "NO", "NO"}),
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
        window.Show_Status(c.i, c.f, c.p);
        EXPECT_EQ(init->text(), c.it);
        EXPECT_EQ(firm->text(), c.ft);
        EXPECT_EQ(proj->text(), c.pt);
        EXPECT_EQ(textColour(init), c.ic) << c.it;
        EXPECT_EQ(textColour(firm), c.fc) << c.ft;
        EXPECT_EQ(textColour(proj), c.pc) << c.pt;
    }
    window.show();
    window.Show_Status(InitStatus::Ok, StageStatus::ErrorAfterRead, StageStatus::Waiting);
    window.grab().save(shotPath("error-after-read.png"));
}

TEST(UpdaterWindow, WholeUpdateAgainstTheSimulatedDevice) {
    QTemporaryDir root;
    QDir(root.path()).mkpath("MASTER");
    QDir(root.path()).mkpath("bin");
    writeBytes(root.filePath("MASTER/sim94863_K.sim"), imageBytes(24 * 1024, 1));
    writeBytes(root.filePath("bin/bank_k.bin"), imageBytes(3000, 2));
    Bootsim device;
    ASSERT_TRUE(device.start('K', {"--baud", "115200"}));

    auto owned = std::make_unique<TFUpdate>(parseUpdateArguments(
        {device.slave(), "FW", "FR", "PW", "PR", root.filePath("MASTER"), root.filePath("bin") + "/"}));
    TFUpdate& window = *owned;
    auto* firm = window.findChild<QLabel*>("LFirm");
    auto* bar = window.findChild<QProgressBar*>("GPB");
    bool grabbedDuring = false;
    int highestProgress = 0;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        highestProgress = std::max(highestProgress, bar->value());
        if (!grabbedDuring && firm->text() == "Write in Progress..." && bar->value() >= 40) {
            grabbedDuring = window.grab().save(shotPath("during-update.png"));
            window.close(); // asked to close mid-write: it must wait for the sequence
        }
    });
    watcher.start(20);
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.sequenceDone(); }, 60000));
    watcher.stop();
    EXPECT_TRUE(grabbedDuring);
    EXPECT_GE(highestProgress, 40);
    EXPECT_EQ(window.findChild<QLabel*>("LInit")->text(), "OK");
    EXPECT_EQ(firm->text(), "OK");
    EXPECT_EQ(window.findChild<QLabel*>("LProj")->text(), "OK");
    EXPECT_TRUE(window.sequence().succeeded());
    // The close asked for during the write took effect only now.
    EXPECT_FALSE(window.isVisible());
    window.show();
    QTest::qWait(50);
    window.grab().save(shotPath("after-update.png"));
    owned.reset(); // the link lets go of the port; the device then writes what it holds
    device.finish();
    EXPECT_EQ(device.firmware(), imageBytes(24 * 1024, 1));
    EXPECT_EQ(device.project(), padded(imageBytes(3000, 2)));
}

} // namespace
