/*
 * Drives the Ethernet update dialog through its two pages: first an IP address is entered and
 * pinged, then options are chosen and an external updater program is started. The fixture gives
 * the dialog a fake launcher, echo client and clock and records the message boxes, so a test can
 * count echoes, launches and errors. Calls follow the dialog's own order: show, checkConnection,
 * goToNextPage, startUpdate. Showing the dialog fills the address boxes and forgets the last
 * check, so a test that needs another address in the context sets it before show. Parameterised
 * fixtures repeat this path for preset addresses, echo errors, option combinations and updater
 * locations.
 */
#include "configurator/updatedialogs/EthernetUpdateDialog.h"
#include "configurator/lang/MessageIds.h"
#include "configurator/project/FileError.h"
#include "platform/ProcessLauncher.h"
#include "tests/support/AppContextTestAccess.h"
#include "tests/support/FakeLauncher.h"
#include "tests/support/FakeMessageBoxes.h"
#include "tests/support/ShotFolder.h"
#include "tests/support/TempWorkspace.h"
#include "tests/updatedialogs/UpdateFakes.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// Every echo of these tests goes to the fake client, or to 127.0.0.1 through
// LoopbackOnlyEchoClient; the default device address is never pinged.
class EthernetUpdateDialogTest : public ::testing::Test {
protected:
    // The dialog is created only after the context has its launcher, configuration, last address
    // and an updater program in the workspace. It is not shown here, so each test can still change
    // the state that a showing reads.
    EthernetUpdateDialogTest() : echo(clock) {
        ws.ctx.launcher = &launcher;
        ws.makeConfiguration(QStringLiteral("Plant 1"));
        testState(ws.ctx).lastIpAddress = QStringLiteral("10.1.2.3");
        TempWorkspace::writeProgram(ws.file(QStringLiteral("Ethernet_Update")));
        dlg = std::make_unique<EthernetUpdateDialog>(ws.ctx);
        dlg->setEchoClient(&echo);
        dlg->setCheckClock(&clock);
    }

    // Looks a widget up by type and object name, so renaming a widget in the dialog breaks the
    // tests here. The name is printed with the failure.
    template <class T> T* child(const char* name) {
        T* w = dlg->findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QLineEdit* edit(int i) {
        return child<QLineEdit>(QStringLiteral("ipAddressEdit%1").arg(i).toLatin1().constData());
    }
    // Joins the boxes with a bar instead of a dot, so an empty box or a dot typed into one stays
    // visible, as in "192|168|2|205.".
    QString boxes() {
        return QStringList{edit(1)->text(), edit(2)->text(), edit(3)->text(), edit(4)->text()}.join('|');
    }
    // The answer comes from the Next button alone; the other buttons and the check box are
    // compared with it, so each call also verifies that the page switched as a whole.
    bool onFirstPage() {
        const bool first = shown(child<QPushButton>("nextButton"));
        // The two pages never show at once.
        EXPECT_EQ(first, !shown(child<QCheckBox>("firmwareCheck")));
        EXPECT_EQ(first, !shown(child<QPushButton>("updateButton")));
        EXPECT_EQ(first, shown(child<QPushButton>("pingButton")));
        return first;
    }
    // In the answers used here 0 or more is a reply and -1 is silence. The first argument is the
    // number of the echo, counted from 1.
    void answerEveryEcho() {
        echo.answer = [](int, qint64) { return 0; };
    }
    // Shown whenever the dialog is: on the current page, not hidden itself.
    bool shown(const QWidget* w) { return w->isVisibleTo(dlg.get()); }
    QString pingText() { return child<QLabel>("LPing")->text(); }
    // Next without a check of the address in the boxes: what the box says.
    QString notCheckedText(const QString& address) {
        return "Device not found on the network\n" + address +
               " has not been checked yet: press \"Ping\" first.";
    }
    QColor pingColour() { return child<QLabel>("LPing")->palette().color(QPalette::WindowText); }

    TempWorkspace ws;
    FakeMessageBoxes boxesShown;
    FakeLauncher launcher;
    // Must stand before echo, whose constructor takes it: members are built in the order of
    // declaration.
    FakeCheckClock clock;
    FakeEchoClient echo;
    // Declared last so that it is destroyed first, while the context, launcher, clock and echo
    // client it was given still exist.
    std::unique_ptr<EthernetUpdateDialog> dlg;
};

const QColor Green(0x00, 0x80, 0x00);
const QColor Red(0xFF, 0x00, 0x00);

} // namespace

TEST_F(EthernetUpdateDialogTest, CreatedWithItsTextsAndEveryBoxChecked) {
    EXPECT_EQ(dlg->windowTitle(), ws.ctx.msg(MessageId::EthernetCaption));
    EXPECT_EQ(child<QLabel>("productCodeLabel")->text(), QStringLiteral("DI94863"));
    EXPECT_EQ(child<QLabel>("productDescriptionLabel")->text(), ws.ctx.msg(MessageId::EthernetCaption));
    EXPECT_EQ(child<QPushButton>("pingButton")->text(), QStringLiteral("Ping"));
    EXPECT_EQ(child<QPushButton>("updateButton")->text(), QStringLiteral("Execute Firmware Update"));
    for (const char* name :
         {"firmwareCheck", "readFirmwareCheck", "configurationCheck", "readConfigurationCheck"})
        EXPECT_TRUE(child<QCheckBox>(name)->isChecked()) << name;
    EXPECT_EQ(dlg->size(), QSize(350, 233));

    // The messages change after the dialog was built, so the new texts can reach the existing
    // widgets only through retranslate.
    ws.ctx.messages.setText(MessageId::EthernetPing, QStringLiteral("Verifica"));
    ws.ctx.messages.setText(MessageId::EthernetReadConfiguration, QStringLiteral("Rileggi configurazione"));
    dlg->retranslate();
    EXPECT_EQ(child<QPushButton>("pingButton")->text(), QStringLiteral("Verifica"));
    EXPECT_EQ(child<QCheckBox>("readConfigurationCheck")->text(), QStringLiteral("Rileggi configurazione"));
}

struct PresetCase {
    const char* last;
    const char* boxes; // after showing, when the boxes held "7|7|7|7" before
};

class EthernetUpdateDialogPreset : public EthernetUpdateDialogTest,
                                   public ::testing::WithParamInterface<PresetCase> {};

TEST_P(EthernetUpdateDialogPreset, BoxesTakeTheLastAddressOnlyWhenValid) {
    // The sevens show whether the showing wrote to the boxes at all: a rejected address must leave
    // all four as they were.
    for (int i = 1; i <= 4; ++i)
        edit(i)->setText(QStringLiteral("7"));
    // Set before show, because the boxes are filled when the dialog is shown.
    testState(ws.ctx).lastIpAddress = QString::fromLatin1(GetParam().last);
    dlg->show();
    EXPECT_EQ(boxes(), QString::fromLatin1(GetParam().boxes));
    EXPECT_EQ(child<QLabel>("ipAddressCaption")->text(), QStringLiteral("Insert the IP Address of VI94863"));
    EXPECT_TRUE(onFirstPage());
    EXPECT_TRUE(pingText().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, EthernetUpdateDialogPreset,
                         ::testing::Values(PresetCase{"10.1.2.3", "10|1|2|3"},
                                           PresetCase{" 172 . 16 .0 . 9 ", "172|16|0|9"},
                                           PresetCase{"10.1.2", "7|7|7|7"},
                                           PresetCase{"10.1.2.256", "7|7|7|7"},
                                           PresetCase{"10.1.x.2", "7|7|7|7"}, PresetCase{"", "7|7|7|7"}));

// The dialog starts with the address the configuration gives the device, and with
// the one used last only when the configuration has none that is valid.
TEST_F(EthernetUpdateDialogTest, BoxesStartWithTheConfigurationsOwnAddress) {
    const struct {
        const char* name;
        QByteArray parGen; // empty: no ParGen.xml
        const char* boxes;
    } cases[] = {
        {"own address",
         "<General_Parameter><TCP_IP1>172</TCP_IP1><TCP_IP2>16</TCP_IP2><TCP_IP3>5</TCP_IP3>"
         "<TCP_IP4>44</TCP_IP4></General_Parameter>",
         "172|16|5|44"},
        {"no ParGen.xml", "", "10|1|2|3"},
        {"an octet out of range",
         "<General_Parameter><TCP_IP1>172</TCP_IP1><TCP_IP2>16</TCP_IP2><TCP_IP3>5</TCP_IP3>"
         "<TCP_IP4>300</TCP_IP4></General_Parameter>",
         "10|1|2|3"},
        {"no address in it", "<General_Parameter><TCP_MODE>0</TCP_MODE></General_Parameter>", "10|1|2|3"},
        {"not XML", "<General_Parameter>", "10|1|2|3"},
    };
    for (const auto& c : cases) {
        // The dialog and the workspace are shared by all cases, so the file of the previous case
        // has to go before this one starts.
        QFile::remove(ws.ctx.state.parGenFile);
        if (!c.parGen.isEmpty())
            TempWorkspace::writeFile(ws.ctx.state.parGenFile, c.parGen);
        dlg->show();
        EXPECT_EQ(boxes(), QString::fromLatin1(c.boxes)) << c.name;
        // A missing or unreadable ParGen.xml is no error for the user here; the fallback happens
        // without a message box.
        EXPECT_TRUE(boxesShown.shown.isEmpty()) << c.name;
        // Only a hidden dialog gets a new show event, and the next case needs one to have its
        // boxes filled again.
        dlg->hide();
    }
}

TEST_F(EthernetUpdateDialogTest, DotJumpsToTheNextBoxWithoutBeingTyped) {
    dlg->show();
    // Without an active window there is no focus widget, and the key clicks below would have no
    // target.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
    // Keys go where the focus is, as the user's would.
    auto type = [](const QString& keys) {
        for (const QChar c : keys)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    };
    for (int i = 1; i <= 4; ++i)
        edit(i)->clear();
    edit(1)->setFocus();
    // The dot after 192 moves the focus to box 2, so 168 lands there although the test never sets
    // that focus itself.
    type(QStringLiteral("192.168"));
    EXPECT_TRUE(edit(2)->hasFocus());
    // Starts in box 2: the first dot leads to box 3, which takes the 2, and the second dot leads
    // on to box 4.
    type(QStringLiteral(".2."));
    EXPECT_TRUE(edit(4)->hasFocus());
    type(QStringLiteral("205.")); // the last box has no rule
    EXPECT_EQ(boxes(), QStringLiteral("192|168|2|205."));

    // With the next box disabled, the dot is still swallowed and the focus stays.
    edit(3)->clear();
    edit(4)->setEnabled(false);
    edit(3)->setFocus();
    type(QStringLiteral("4.5"));
    EXPECT_TRUE(edit(3)->hasFocus());
    // The 5 typed after the swallowed dot follows the 4 in the same box, hence "45".
    EXPECT_EQ(edit(3)->text(), QStringLiteral("45"));
}

TEST_F(EthernetUpdateDialogTest, DeviceFoundAfterTwoReplies) {
    answerEveryEcho();
    dlg->show();
    // Changed after the showing, so the hosts below prove that the check reads the boxes and not
    // the stored last address.
    edit(4)->setText(QStringLiteral("44"));
    dlg->checkConnection();
    // Exactly two entries: the check stops at the second reply instead of using up its ten
    // seconds.
    EXPECT_EQ(echo.hosts, (QStringList{"10.1.2.44", "10.1.2.44"})); // the boxes joined by "."
    EXPECT_TRUE(dlg->pingRequested());
    // The state is 1 after a device was found and 2 after a check without success, as the test of
    // the silent device expects.
    EXPECT_EQ(dlg->ping_(), 1);
    EXPECT_EQ(pingText(), QStringLiteral("Device Found!"));
    EXPECT_EQ(pingColour(), Green);
}

TEST_F(EthernetUpdateDialogTest, NoDeviceAfterTenSecondsOfEchoes) {
    // The real clock: the windows keep running their timers while the check
    // waits, and the user's clicks do not get through.
    dlg->setCheckClock(nullptr);
    dlg->show();
    bool timerRan = false;
    // Both timers fire inside checkConnection, which returns only after ten seconds; they prove
    // that it keeps handling events while it waits.
    QTimer::singleShot(100, [&] { timerRan = true; });
    QTimer::singleShot(200, [&] {
        QPushButton* next = child<QPushButton>("nextButton");
        const QPointF at(next->rect().center());
        // The click is built by hand and sent straight to the button, so it arrives during the
        // check. If it got through, Next would open an error box, which the check of boxesShown
        // below would catch.
        QMouseEvent press(QEvent::MouseButtonPress, at, next->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, next->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(next, &press);
        QApplication::sendEvent(next, &release);
    });
    QElapsedTimer took;
    took.start();
    dlg->checkConnection();
    const qint64 ms = took.elapsed();
    // Lets events still in the queue run, so a click that was only delayed by the check would also
    // show up in the checks below.
    QApplication::processEvents();

    EXPECT_GT(ms, 10000);
    EXPECT_LT(ms, 12000);
    // Ten seconds of 400 ms echoes make about 25; the bounds leave room for a slow machine.
    EXPECT_GE(echo.hosts.size(), 20); // echoes of about 400 ms each
    EXPECT_LE(echo.hosts.size(), 26);
    EXPECT_TRUE(timerRan);
    EXPECT_TRUE(boxesShown.shown.isEmpty()) << "a click reached Next during the check";
    EXPECT_FALSE(dlg->pingRequested());
    EXPECT_EQ(dlg->ping_(), 2);
    EXPECT_EQ(pingText(), QStringLiteral("Device Not Found!"));
    EXPECT_EQ(pingColour(), Red);
    EXPECT_TRUE(dlg->isVisible()); // nothing closed it meanwhile
}

TEST_F(EthernetUpdateDialogTest, SomeRepliesThenSilenceIsNotFound) {
    // Only the second echo is answered. One reply is not enough, so the check runs on until the
    // fake clock has passed ten seconds.
    echo.answer = [](int n, qint64) { return n == 2 ? 0 : -1; };
    dlg->show();
    dlg->checkConnection();
    EXPECT_EQ(pingText(), QStringLiteral("Device Not Found!"));
    EXPECT_FALSE(dlg->pingRequested());
    EXPECT_GT(clock.now, 10000);
}

TEST_F(EthernetUpdateDialogTest, SomeRepliesMakeTwoIsFound) {
    // Replies come at echoes 4 and 8, so the second one ends the check after eight echoes. The
    // silence between them does not reset the count.
    echo.answer = [](int n, qint64) { return n % 4 == 0 ? 100 : -1; };
    dlg->show();
    dlg->checkConnection();
    EXPECT_EQ(echo.hosts.size(), 8);
    EXPECT_EQ(pingText(), QStringLiteral("Device Found!"));
    EXPECT_TRUE(dlg->pingRequested());
}

TEST_F(EthernetUpdateDialogTest, AddressTheClientRejectsShowsMessage71) {
    answerEveryEcho();
    dlg->show();
    dlg->checkConnection();
    // A successful check comes first, so that the rejected one has a result to clear; otherwise
    // the false below would prove nothing.
    ASSERT_TRUE(dlg->pingRequested());
    echo.reject = true;
    edit(2)->setText(QStringLiteral("x"));
    dlg->checkConnection();
    EXPECT_FALSE(dlg->pingRequested()); // cleared at the start of every check
    EXPECT_EQ(pingText(), QStringLiteral("Error!!! Check the IP Address"));
    EXPECT_EQ(pingColour(), Red);
    // The tooltip names the address as it was put together from the boxes, with the x that made it
    // invalid.
    EXPECT_TRUE(child<QLabel>("LPing")->toolTip().contains(QLatin1String("10.x.2.3")));

    dlg->hide();
    dlg->show(); // the next showing starts without the old reason
    EXPECT_TRUE(pingText().isEmpty());
    EXPECT_TRUE(child<QLabel>("LPing")->toolTip().isEmpty());
}

// One way an echo can fail. The error is the text the client gives; result and reason are what the
// dialog makes of it, on two separate labels.
struct FailureCase {
    const char* name;
    platform::EchoError::Kind kind;
    const char* error;
    const char* result; // what LPing says
    const char* reason; // the line below it
};

class EthernetUpdateDialogFailure : public EthernetUpdateDialogTest,
                                    public ::testing::WithParamInterface<FailureCase> {};

// An echo that cannot be sent says why in the dialog itself, and Next repeats it.
TEST_P(EthernetUpdateDialogFailure, TheReasonStandsInTheDialog) {
    const FailureCase& c = GetParam();
    echo.error = platform::EchoError(QString::fromUtf8(c.error), c.kind);
    dlg->show();
    auto* reason = child<QLabel>("pingReasonLabel");
    // The reason label stays hidden until there is something to say, so it must not show before
    // the first check.
    EXPECT_FALSE(shown(reason));
    dlg->checkConnection();
    EXPECT_EQ(pingText(), QString::fromUtf8(c.result));
    EXPECT_EQ(pingColour(), Red);
    EXPECT_TRUE(shown(reason));
    EXPECT_EQ(reason->text(), QString::fromUtf8(c.reason));
    EXPECT_TRUE(reason->wordWrap());
    // Whole and clear of the buttons, once the dialog has taken the size its texts ask for.
    auto inDialog = [&](const QWidget* w) { return QRect(w->mapTo(dlg.get(), QPoint()), w->size()); };
    // The layout settles only after events have run, so this waits for three things: the label is
    // tall enough for its wrapped text, lies inside the dialog, and does not overlap the button
    // panel.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return reason->height() >= reason->heightForWidth(reason->width()) &&
               dlg->rect().contains(inDialog(reason)) &&
               !inDialog(reason).intersects(inDialog(dlg->buttonPanel));
    }));
    // The result line has to fit the width of its label, or the end of a long text would be cut
    // off.
    EXPECT_LE(child<QLabel>("LPing")->fontMetrics().horizontalAdvance(pingText()),
              child<QLabel>("LPing")->width());
    dlg->goToNextPage();
    // The box repeats both labels, result first and reason after it, so the user reads the same
    // words in both places.
    EXPECT_EQ(boxesShown.errors(),
              QStringList{"Device not found on the network\n" + pingText() + "\n" + reason->text()});
    EXPECT_TRUE(saveShot(*dlg, QStringLiteral("ethernet_ping_%1").arg(QLatin1String(c.name))));
    // A changed address is a new question: the old reason goes.
    QTest::keyClick(edit(3), Qt::Key_7);
    EXPECT_FALSE(shown(reason));
    EXPECT_TRUE(pingText().isEmpty());
}

// A missing socket has its own result, and its reason puts advice before the client's error. The
// other two kinds share a result and pass the error on unchanged. The last argument makes the case
// name part of the test name, so names must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Echoes, EthernetUpdateDialogFailure,
    ::testing::Values(
        FailureCase{
            "no_socket", platform::EchoError::Kind::NoSocket,
            "Cannot open an ICMP socket (Permission denied; raw socket: Operation not permitted).",
            "Error!!! This computer does not allow ping",
            "Allow it for this user: add the user's group to net.ipv4.ping_group_range (sysctl), or give "
            "the configurator the CAP_NET_RAW capability.\nCannot open an ICMP socket (Permission "
            "denied; raw socket: Operation not permitted)."},
        FailureCase{"address", platform::EchoError::Kind::Address, "\"10.1.2.x\" is not an IPv4 address",
                    "Error!!! Check the IP Address", "\"10.1.2.x\" is not an IPv4 address"},
        FailureCase{"send", platform::EchoError::Kind::Send,
                    "Cannot send an echo to 10.1.2.3: Network is unreachable",
                    "Error!!! Check the IP Address",
                    "Cannot send an echo to 10.1.2.3: Network is unreachable"}),
    [](const auto& info) { return std::string(info.param.name); });

// Next after a check that found nothing says what was tried: the address, the echoes and
// how long; after no check at all, that the address is still to be checked.
TEST_F(EthernetUpdateDialogTest, NextSaysWhatWasTried) {
    echo.answer = [](int n, qint64) { return n == 3 ? 0 : -1; }; // the third echo alone
    dlg->show();
    // Next before any check must ask for a ping, which is a different text from the one after a
    // check that failed.
    dlg->goToNextPage();
    EXPECT_EQ(boxesShown.errors(), QStringList{notCheckedText("10.1.2.3")});
    // Removes the first message, so the list compared below holds only the one from after the
    // check.
    boxesShown.clear();
    dlg->checkConnection();
    ASSERT_EQ(pingText(), "Device Not Found!");
    dlg->goToNextPage();
    // Built the way the dialog shows it: seconds with one decimal in the user's locale, so 10400
    // ms reads 10.4 with an English locale. The clock can stand for the duration because this test
    // runs a single check.
    const QString took = QLocale().toString(double(clock.now) / 1000.0, 'f', 1);
    EXPECT_EQ(
        boxesShown.errors(),
        QStringList{QStringLiteral("Device not found on the network\nTried: ping (ICMP echo, which has no "
                                   "port) to 10.1.2.3 for %1 s; 1 of %2 echoes were answered.")
                        .arg(took)
                        .arg(echo.hosts.size())});
    EXPECT_GT(clock.now, 10000);
    EXPECT_TRUE(onFirstPage());
}

TEST_F(EthernetUpdateDialogTest, RealEchoToLoopbackFindsTheDevice) {
    // Opening an ICMP socket depends on the rights of the user running the tests, so a machine
    // that refuses one skips the test instead of failing it.
    if (!LoopbackOnlyEchoClient::available())
        GTEST_SKIP() << "this machine gives no ICMP socket";
    LoopbackOnlyEchoClient loopback;
    dlg->setEchoClient(&loopback);
    dlg->setCheckClock(nullptr);
    testState(ws.ctx).lastIpAddress = QStringLiteral("127.0.0.1");
    dlg->show();
    // Stops the test before a real echo is sent if the boxes hold anything but the loopback
    // address.
    ASSERT_EQ(boxes(), QStringLiteral("127|0|0|1"));
    dlg->checkConnection();
    EXPECT_EQ(pingText(), QStringLiteral("Device Found!"));
    EXPECT_TRUE(dlg->pingRequested());
}

TEST_F(EthernetUpdateDialogTest, NextNeedsASuccessfulCheckAtEveryShowing) {
    dlg->show();
    dlg->goToNextPage();
    EXPECT_EQ(boxesShown.errors(), QStringList{notCheckedText("10.1.2.3")});
    EXPECT_TRUE(onFirstPage());

    answerEveryEcho();
    // This check succeeds, so the refusal after the new showing can only come from the dialog
    // having forgotten it.
    dlg->checkConnection();
    boxesShown.clear();
    dlg->hide();
    dlg->show(); // a new showing forgets the last check
    EXPECT_TRUE(pingText().isEmpty());
    dlg->goToNextPage();
    EXPECT_EQ(boxesShown.errors(), QStringList{notCheckedText("10.1.2.3")});
    EXPECT_TRUE(onFirstPage());
}

TEST_F(EthernetUpdateDialogTest, NextAfterTheCheckShowsTheOptionsAndKeepsTheAddress) {
    answerEveryEcho();
    dlg->show();
    edit(1)->setText(QStringLiteral("172"));
    dlg->checkConnection();
    dlg->goToNextPage();
    EXPECT_TRUE(boxesShown.shown.isEmpty());
    EXPECT_FALSE(onFirstPage());
    EXPECT_FALSE(shown(child<QPushButton>("cancelButton")));
    EXPECT_FALSE(shown(child<QLineEdit>("ipAddressEdit1")));
    EXPECT_EQ(ws.ctx.state.lastIpAddress, QStringLiteral("172.1.2.3"));
}

TEST_F(EthernetUpdateDialogTest, CheckBoxesKeepTheirStateAcrossShowings) {
    answerEveryEcho();
    dlg->show();
    dlg->checkConnection();
    dlg->goToNextPage();
    // One box of each pair is cleared and the other left checked, so a showing that reset or
    // copied any of them would be noticed. The page itself does go back to the first.
    child<QCheckBox>("firmwareCheck")->setChecked(false);
    child<QCheckBox>("readConfigurationCheck")->setChecked(false);
    dlg->hide();
    dlg->show();
    EXPECT_TRUE(onFirstPage());
    EXPECT_FALSE(child<QCheckBox>("firmwareCheck")->isChecked());
    EXPECT_TRUE(child<QCheckBox>("readFirmwareCheck")->isChecked());
    EXPECT_TRUE(child<QCheckBox>("configurationCheck")->isChecked());
    EXPECT_FALSE(child<QCheckBox>("readConfigurationCheck")->isChecked());
}

// The four flags are set on the check boxes of the options page; fixture is the file holding the
// parameter file expected for that combination.
struct UpdateCase {
    bool firmware, readFirmware, configuration, readConfiguration;
    const char* fixture;
};

class EthernetUpdateDialogUpdate : public EthernetUpdateDialogTest,
                                   public ::testing::WithParamInterface<UpdateCase> {};

TEST_P(EthernetUpdateDialogUpdate, WritesTheParameterFileThenStartsTheEthernetUpdater) {
    const UpdateCase& c = GetParam();
    const QString file = ws.file(QStringLiteral("Ethernet_Update.xml"));
    // An older file is already there, and the comparison below passes only if it has been replaced
    // completely.
    TempWorkspace::writeFile(file, "<old/>");
    answerEveryEcho();
    testState(ws.ctx).lastIpAddress = QStringLiteral("192.168.2.205"); // only the fake client sees it
    dlg->show();
    dlg->checkConnection();
    dlg->goToNextPage();
    child<QCheckBox>("firmwareCheck")->setChecked(c.firmware);
    child<QCheckBox>("readFirmwareCheck")->setChecked(c.readFirmware);
    child<QCheckBox>("configurationCheck")->setChecked(c.configuration);
    child<QCheckBox>("readConfigurationCheck")->setChecked(c.readConfiguration);
    // A real click instead of a call to startUpdate, so the connection of the button is tested as
    // well.
    QTest::mouseClick(child<QPushButton>("updateButton"), Qt::LeftButton);

    QByteArray expected = TempWorkspace::readFile(testDataPath(QStringLiteral("update/")) + c.fixture);
    // Stops on a missing or empty fixture, so that the cause is reported by name and not as a
    // difference in content.
    ASSERT_FALSE(expected.isEmpty()) << c.fixture;
    // The folders differ on each run because the workspace is temporary, so the fixtures hold
    // placeholders that are filled in from the context.
    expected.replace("${Dir_Master}", ws.ctx.state.masterDir.toUtf8());
    expected.replace("${Dir_Conf}", ws.ctx.state.configurationDir.toUtf8());
    expected.replace("${Brand}", LUMARO_BRAND_PREFIX);
    EXPECT_EQ(TempWorkspace::readFile(file).toStdString(), expected.toStdString());

    ASSERT_EQ(launcher.calls.size(), 1);
    EXPECT_EQ(launcher.calls[0].program, ws.path() + QStringLiteral("/Ethernet_Update"));
    // The updater gets no argument; its orders are in the file checked above, which is why that
    // file must be right before the launch.
    EXPECT_TRUE(launcher.calls[0].parameter.isEmpty());
    EXPECT_EQ(launcher.calls[0].tipo, 0);
    EXPECT_FALSE(onFirstPage()); // the dialog stays where it is
    EXPECT_TRUE(boxesShown.shown.isEmpty());
}

// The first case has firmware and configuration off with both read boxes on: even then the file is
// written and the updater started.
INSTANTIATE_TEST_SUITE_P(
    Combinations, EthernetUpdateDialogUpdate,
    ::testing::Values(UpdateCase{false, true, false, true, "Ethernet_Update_none.xml"},
                      UpdateCase{true, false, false, true, "Ethernet_Update_firmware.xml"},
                      UpdateCase{false, true, true, true, "Ethernet_Update_configuration.xml"},
                      UpdateCase{true, true, true, false, "Ethernet_Update_both.xml"}));

TEST_F(EthernetUpdateDialogTest, AParameterFileThatCannotBeWrittenStopsTheUpdate) {
    answerEveryEcho();
    dlg->show();
    dlg->checkConnection();
    dlg->goToNextPage();
    // The folders change only after the address page is done, so startUpdate has to take them from
    // the context when it runs. The new workspace folder does not exist, which makes the write
    // fail.
    testState(ws.ctx).workspaceDir = ws.path() + QStringLiteral("/gone");
    testState(ws.ctx).executableDir = ws.path(); // the updater is there; only its parameter file fails
    dlg->startUpdate();
    ASSERT_EQ(boxesShown.errors().size(), 1);
    EXPECT_TRUE(boxesShown.errors()[0].contains(QLatin1String("gone/Ethernet_Update.xml")));
    EXPECT_TRUE(launcher.calls.isEmpty()); // never an updater working from a stale file
}

// Where the Ethernet updater is found: it comes separately, so the workspace first,
// then beside the configurator's own program.
struct SearchCase {
    bool beside;
    bool inWorkspace;
    const char* found; // "beside", "workspace" or nullptr: an error box instead
};

class EthernetUpdateDialogSearch : public EthernetUpdateDialogTest,
                                   public ::testing::WithParamInterface<SearchCase> {};

TEST_P(EthernetUpdateDialogSearch, TheWorkspaceComesFirst) {
    const SearchCase& c = GetParam();
    QTemporaryDir programDir;
    // Points the context to an empty folder of its own, so an updater found beside the program can
    // only be the one written below.
    testState(ws.ctx).executableDir = programDir.path();
    const QString beside = programDir.filePath(QStringLiteral("Ethernet_Update"));
    if (c.beside)
        TempWorkspace::writeProgram(beside);
    // The fixture's constructor has already put an updater into the workspace, so the cases
    // without one must remove it first.
    if (!c.inWorkspace) {
        ASSERT_TRUE(QFile::remove(ws.file(QStringLiteral("Ethernet_Update"))));
    }
    answerEveryEcho();
    dlg->show();
    dlg->checkConnection();
    dlg->goToNextPage();
    dlg->startUpdate();
    if (!c.found) {
        EXPECT_TRUE(launcher.calls.isEmpty());
        ASSERT_EQ(boxesShown.errors().size(), 1);
        const QString text = boxesShown.errors()[0];
        EXPECT_TRUE(text.contains(QLatin1String("\"Ethernet_Update\" was not found")));
        // The message lists the places in the order of the search, workspace first. A program
        // folder missing from the text gives -1 and fails here too.
        EXPECT_GT(text.indexOf(programDir.path()), text.indexOf(ws.path())) << text.toStdString();
        // Nothing else happens: not even the parameter file is written.
        EXPECT_FALSE(QFile::exists(ws.file(QStringLiteral("Ethernet_Update.xml"))));
        return;
    }
    ASSERT_EQ(launcher.calls.size(), 1);
    EXPECT_EQ(launcher.calls[0].program, QLatin1String(c.found) == QLatin1String("beside")
                                             ? beside
                                             : ws.file(QStringLiteral("Ethernet_Update")));
    EXPECT_TRUE(QFile::exists(ws.file(QStringLiteral("Ethernet_Update.xml"))));
}

// All four combinations. With an updater in both places the workspace wins, and with none the user
// gets an error box and nothing is launched.
INSTANTIATE_TEST_SUITE_P(Places, EthernetUpdateDialogSearch,
                         ::testing::Values(SearchCase{true, true, "workspace"},
                                           SearchCase{false, true, "workspace"},
                                           SearchCase{true, false, "beside"},
                                           SearchCase{false, false, nullptr}));

TEST_F(EthernetUpdateDialogTest, ChangingTheAddressAfterTheCheckAsksForANewCheck) {
    answerEveryEcho();
    dlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
    dlg->checkConnection();
    ASSERT_TRUE(dlg->pingRequested());
    edit(4)->setFocus();
    // Backspace removes the 3, the only character in box 4. The address in the message below
    // therefore ends with its dot, "10.1.2.".
    QTest::keyClick(edit(4), Qt::Key_Backspace); // the user edits the checked address
    EXPECT_FALSE(dlg->pingRequested());
    EXPECT_TRUE(pingText().isEmpty());
    dlg->goToNextPage();
    EXPECT_EQ(boxesShown.errors(), QStringList{notCheckedText("10.1.2.")});
    EXPECT_EQ(ws.ctx.state.lastIpAddress, QStringLiteral("10.1.2.3")); // the unchecked one is not kept
}

TEST_F(EthernetUpdateDialogTest, TheCloseBoxDoesNothingWhileTheEthernetUpdaterRuns) {
    const QString updater = ws.file(QStringLiteral("Ethernet_Update"));
    // Replaces the fixture's program with a script that runs for 0.3 s: long enough for the close
    // event to arrive while it runs, and far below the ten seconds given to the launcher.
    TempWorkspace::writeFile(updater, "#!/bin/sh\nsleep 0.3\n");
    // Writing the file does not make it executable, so the launcher could not start it without
    // this.
    QFile::setPermissions(updater, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    platform::ProcessLauncher realLauncher(std::chrono::seconds(10));
    ws.ctx.launcher = &realLauncher;
    answerEveryEcho();
    dlg->show();
    dlg->checkConnection();
    dlg->goToNextPage();
    ASSERT_NE(dlg->windowHandle(), nullptr);
    // Posted and not sent: the event waits in the queue until events are handled, which gives
    // startUpdate the chance to meet it while the updater runs. Sent directly, it would close the
    // dialog before the update began.
    QCoreApplication::postEvent(dlg->windowHandle(), new QCloseEvent);
    dlg->startUpdate();
    // A process id shows that the script really started; the next check shows that it had ended
    // when startUpdate returned.
    EXPECT_GT(realLauncher.lastPid(), 0);
    EXPECT_FALSE(realLauncher.lastLeftRunning());
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_FALSE(onFirstPage());
}
