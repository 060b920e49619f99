/*
 * Drives TFBootTCP through its two pages with the echo client, clock, message boxes and launcher
 * normally replaced by fakes, so a check that runs to its time limit costs no real time. The usual
 * path is to show the dialog, call LbButton1Click to check the address, LbButton2Click to reach
 * the options and LbButton4Click to start the updater. That order matters: showing refills the
 * boxes from Last_IP_Address and forgets the last check, and Next refuses to move on without a
 * successful one. Tests set up the shared context state before the step that reads it, then judge
 * by widgets, recorded echoes, launcher calls and files.
 */
#include "configurator/update/BootTCP.h"
#include "configurator/lang/MessageIds.h"
#include "configurator/project/FileError.h"
#include "platform/ProcessLauncher.h"
#include "tests/support/AppContextTestAccess.h"
#include "tests/support/FakeLauncher.h"
#include "tests/support/FakeMessageBoxes.h"
#include "tests/support/TempWorkspace.h"
#include "tests/update/UpdateFakes.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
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
class BootTCPTest : public ::testing::Test {
protected:
    // The context gets its launcher, last address and an updater program in the workspace before
    // the dialog is built on it. A test that needs another arrangement changes the state
    // afterwards, before the step that reads it.
    BootTCPTest() : echo(clock) {
        ws.ctx.launcher = &launcher;
        ws.makeConfiguration(QStringLiteral("Plant 1"));
        testState(ws.ctx).Last_IP_Address = QStringLiteral("10.1.2.3");
        TempWorkspace::writeProgram(ws.file(QStringLiteral("Ethernet_Update")));
        dlg = std::make_unique<TFBootTCP>(ws.ctx);
        dlg->setEchoClient(&echo);
        dlg->setCheckClock(&clock);
    }

    // Uses EXPECT_NE because the ASSERT macros work only in functions that return void. The
    // failure message carries the widget name, since the line number alone would be the same for
    // every lookup.
    template <class T> T* child(const char* name) {
        T* w = dlg->findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // The temporary byte array lives until the end of the full expression, so the pointer from
    // constData() stays valid throughout the lookup.
    QLineEdit* edit(int i) {
        return child<QLineEdit>(QStringLiteral("E_IP%1").arg(i).toLatin1().constData());
    }
    // Joined by a bar rather than a dot, so that a dot typed into a box can be told from a
    // separator, as in "192|168|2|205.".
    QString boxes() {
        return QStringList{edit(1)->text(), edit(2)->text(), edit(3)->text(), edit(4)->text()}.join('|');
    }
    // Btn_Next stands for the first page, and the other widgets are checked against it. Every call
    // therefore also verifies that the pages are not mixed, whichever answer the caller expects.
    bool onFirstPage() {
        const bool first = shown(child<QPushButton>("Btn_Next"));
        // The two pages never show at once.
        EXPECT_EQ(first, !shown(child<QCheckBox>("CB_Firmware")));
        EXPECT_EQ(first, !shown(child<QPushButton>("Btn_Update")));
        EXPECT_EQ(first, shown(child<QPushButton>("Btn_Ping")));
        return first;
    }
    // An answer of 0 or more counts as a reply, and -1 as none. The first argument is the number
    // of the echo, counted from 1.
    void answerEveryEcho() {
        echo.answer = [](int, qint64) { return 0; };
    }
    // Shown whenever the dialog is: on the current page, not hidden itself.
    bool shown(const QWidget* w) { return w->isVisibleTo(dlg.get()); }
    QString pingText() { return child<QLabel>("LPing")->text(); }
    QColor pingColour() { return child<QLabel>("LPing")->palette().color(QPalette::WindowText); }

    // The order of the members matters. The clock comes before the echo client built on it, and
    // the dialog comes last, so it is destroyed before the context and the fakes it points to.
    TempWorkspace ws;
    FakeMessageBoxes boxesShown;
    FakeLauncher launcher;
    FakeCheckClock clock;
    FakeEchoClient echo;
    std::unique_ptr<TFBootTCP> dlg;
};

const QColor Green(0x00, 0x80, 0x00);
const QColor Red(0xFF, 0x00, 0x00);

} // namespace

TEST_F(BootTCPTest, CreatedWithItsTextsAndEveryBoxChecked) {
    EXPECT_EQ(dlg->windowTitle(), ws.ctx.msg(MessageId::EthernetCaption));
    EXPECT_EQ(child<QLabel>("L_SW_Code")->text(), QStringLiteral("DI94863"));
    EXPECT_EQ(child<QLabel>("L_SW_Desc")->text(), ws.ctx.msg(MessageId::EthernetCaption));
    EXPECT_EQ(child<QPushButton>("Btn_Ping")->text(), QStringLiteral("Ping"));
    EXPECT_EQ(child<QPushButton>("Btn_Update")->text(), QStringLiteral("Execute update firmware"));
    for (const char* name : {"CB_Firmware", "CB_Read_Firm", "CB_Conf", "CB_Read_Conf"})
        EXPECT_TRUE(child<QCheckBox>(name)->isChecked()) << name;
    EXPECT_EQ(dlg->size(), QSize(350, 233));

    // Changes the message table under a dialog that already exists, then calls Set_Lang() to have
    // the texts read again.
    ws.ctx.messages.setText(MessageId::EthernetPing, QStringLiteral("Verifica"));
    ws.ctx.messages.setText(MessageId::EthernetReadConfiguration, QStringLiteral("Rileggi configurazione"));
    dlg->Set_Lang();
    EXPECT_EQ(child<QPushButton>("Btn_Ping")->text(), QStringLiteral("Verifica"));
    EXPECT_EQ(child<QCheckBox>("CB_Read_Conf")->text(), QStringLiteral("Rileggi configurazione"));
}

struct PresetCase {
    const char* last;
    const char* boxes; // after showing, when the boxes held "7|7|7|7" before
};

class BootTCPPreset : public BootTCPTest, public ::testing::WithParamInterface<PresetCase> {};

TEST_P(BootTCPPreset, BoxesTakeTheLastAddressOnlyWhenValid) {
    // The 7s are markers: they tell boxes left alone from boxes that were cleared or filled. They
    // go in before show(), because showing is what applies the last address.
    for (int i = 1; i <= 4; ++i)
        edit(i)->setText(QStringLiteral("7"));
    testState(ws.ctx).Last_IP_Address = QString::fromLatin1(GetParam().last);
    dlg->show();
    EXPECT_EQ(boxes(), QString::fromLatin1(GetParam().boxes));
    EXPECT_EQ(child<QLabel>("L_IP_Address")->text(), QStringLiteral("Insert the IP Address of VI94863"));
    EXPECT_TRUE(onFirstPage());
    EXPECT_TRUE(pingText().isEmpty());
}

// Spaces around a part are dropped, so " 172 . 16 .0 . 9 " gives 172, 16, 0 and 9. Three parts, a
// part of 256, a letter or an empty text reject the whole address: "10.1.x.2" does not even fill
// the boxes of its valid parts.
INSTANTIATE_TEST_SUITE_P(Cases, BootTCPPreset,
                         ::testing::Values(PresetCase{"10.1.2.3", "10|1|2|3"},
                                           PresetCase{" 172 . 16 .0 . 9 ", "172|16|0|9"},
                                           PresetCase{"10.1.2", "7|7|7|7"},
                                           PresetCase{"10.1.2.256", "7|7|7|7"},
                                           PresetCase{"10.1.x.2", "7|7|7|7"}, PresetCase{"", "7|7|7|7"}));

TEST_F(BootTCPTest, DotJumpsToTheNextBoxWithoutBeingTyped) {
    dlg->show();
    // Keyboard focus exists only in an active window. Without this wait focusWidget() could be
    // null or hasFocus() false.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
    // Keys go where the focus is, as the user's would.
    auto type = [](const QString& keys) {
        // The focus widget is looked up again for each key, because a dot in the middle of the
        // string moves the focus.
        for (const QChar c : keys)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    };
    for (int i = 1; i <= 4; ++i)
        edit(i)->clear();
    edit(1)->setFocus();
    // The dot after 192 moves to box 2, which takes 168. Three digits alone do not jump, so the
    // focus is still there. In ".2." the first dot then leads to box 3 and the second to box 4.
    type(QStringLiteral("192.168"));
    EXPECT_TRUE(edit(2)->hasFocus());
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
    EXPECT_EQ(edit(3)->text(), QStringLiteral("45"));
}

TEST_F(BootTCPTest, DeviceFoundAfterTwoReplies) {
    answerEveryEcho();
    dlg->show();
    // Edited after show(), which would otherwise overwrite it with the last address. The echoes
    // must go to what the boxes hold, not to the stored 10.1.2.3.
    edit(4)->setText(QStringLiteral("44"));
    dlg->LbButton1Click();
    EXPECT_EQ(echo.hosts, (QStringList{"10.1.2.44", "10.1.2.44"})); // the boxes joined by "."
    EXPECT_TRUE(dlg->Esegui_Ping());
    // ping_() is 1 after a device was found and 2 after a check that found none.
    EXPECT_EQ(dlg->ping_(), 1);
    EXPECT_EQ(pingText(), QStringLiteral("Device Found!"));
    EXPECT_EQ(pingColour(), Green);
}

TEST_F(BootTCPTest, NoDeviceAfterTenSecondsOfEchoes) {
    // The real clock: the windows keep running their timers while the check
    // waits, and the user's clicks do not get through.
    dlg->setCheckClock(nullptr);
    dlg->show();
    bool timerRan = false;
    // Both timers fall due well inside the ten seconds of the check, so they can run in time only
    // if the check itself processes events.
    QTimer::singleShot(100, [&] { timerRan = true; });
    QTimer::singleShot(200, [&] {
        QPushButton* next = child<QPushButton>("Btn_Next");
        const QPointF at(next->rect().center());
        QMouseEvent press(QEvent::MouseButtonPress, at, next->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, next->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        // sendEvent() goes through the application's notify(), so event filters installed on the
        // application see this press as they would a real one.
        QApplication::sendEvent(next, &press);
        QApplication::sendEvent(next, &release);
    });
    QElapsedTimer took;
    took.start();
    dlg->LbButton1Click();
    const qint64 ms = took.elapsed();
    // Delivers whatever is still queued, so that a click merely postponed by the check would show
    // up in the expectations below.
    QApplication::processEvents();

    // The time limit is ten seconds, but an echo begun just before it may still finish, hence the
    // margin above. At about 400 ms each, 10000 / 400 gives some 25 echoes.
    EXPECT_GT(ms, 10000);
    EXPECT_LT(ms, 12000);
    EXPECT_GE(echo.hosts.size(), 20); // echoes of about 400 ms each
    EXPECT_LE(echo.hosts.size(), 26);
    EXPECT_TRUE(timerRan);
    // No check has succeeded yet, so a click that got through to Next would have raised its error
    // box.
    EXPECT_TRUE(boxesShown.shown.isEmpty()) << "a click reached Next during the check";
    EXPECT_FALSE(dlg->Esegui_Ping());
    EXPECT_EQ(dlg->ping_(), 2);
    EXPECT_EQ(pingText(), QStringLiteral("Device Not Found!"));
    EXPECT_EQ(pingColour(), Red);
    EXPECT_TRUE(dlg->isVisible()); // nothing closed it meanwhile
}

TEST_F(BootTCPTest, SomeRepliesThenSilenceIsNotFound) {
    // Only the second echo is answered. One reply is not enough, so the check goes on to its
    // limit, which the fake clock reaches without real waiting.
    echo.answer = [](int n, qint64) { return n == 2 ? 0 : -1; };
    dlg->show();
    dlg->LbButton1Click();
    EXPECT_EQ(pingText(), QStringLiteral("Device Not Found!"));
    EXPECT_FALSE(dlg->Esegui_Ping());
    EXPECT_GT(clock.now, 10000);
}

TEST_F(BootTCPTest, SomeRepliesMakeTwoIsFound) {
    // Echoes 4 and 8 are answered, so the second reply ends the check after exactly 8 echoes. The
    // replies need not follow each other, and 100 counts as a reply just as 0 does.
    echo.answer = [](int n, qint64) { return n % 4 == 0 ? 100 : -1; };
    dlg->show();
    dlg->LbButton1Click();
    EXPECT_EQ(echo.hosts.size(), 8);
    EXPECT_EQ(pingText(), QStringLiteral("Device Found!"));
    EXPECT_TRUE(dlg->Esegui_Ping());
}

TEST_F(BootTCPTest, AddressTheClientRejectsShowsMessage71) {
    answerEveryEcho();
    dlg->show();
    // A good check comes first, so that the flag is true and the rejected check has something to
    // clear.
    dlg->LbButton1Click();
    ASSERT_TRUE(dlg->Esegui_Ping());
    echo.reject = true;
    edit(2)->setText(QStringLiteral("x"));
    dlg->LbButton1Click();
    EXPECT_FALSE(dlg->Esegui_Ping()); // cleared at the start of every check
    EXPECT_EQ(pingText(), QStringLiteral("Error!!! Check the Ip Address"));
    EXPECT_EQ(pingColour(), Red);
    // The label shows the general message, while its tooltip gives the reason with the address as
    // it was joined from the boxes.
    EXPECT_TRUE(child<QLabel>("LPing")->toolTip().contains(QLatin1String("10.x.2.3")));

    dlg->hide();
    dlg->show(); // the next showing starts without the old reason
    EXPECT_TRUE(pingText().isEmpty());
    EXPECT_TRUE(child<QLabel>("LPing")->toolTip().isEmpty());
}

TEST_F(BootTCPTest, RealEchoToLoopbackFindsTheDevice) {
    if (!LoopbackOnlyEchoClient::available())
        GTEST_SKIP() << "this machine gives no ICMP socket";
    LoopbackOnlyEchoClient loopback;
    dlg->setEchoClient(&loopback);
    dlg->setCheckClock(nullptr);
    testState(ws.ctx).Last_IP_Address = QStringLiteral("127.0.0.1");
    dlg->show();
    // An assertion that ends the test, so no real echo is attempted unless the boxes hold the
    // loopback address.
    ASSERT_EQ(boxes(), QStringLiteral("127|0|0|1"));
    dlg->LbButton1Click();
    EXPECT_EQ(pingText(), QStringLiteral("Device Found!"));
    EXPECT_TRUE(dlg->Esegui_Ping());
}

TEST_F(BootTCPTest, NextNeedsASuccessfulCheckAtEveryShowing) {
    dlg->show();
    dlg->LbButton2Click();
    EXPECT_EQ(boxesShown.errors(), QStringList{"Device not found in network"});
    EXPECT_TRUE(onFirstPage());

    answerEveryEcho();
    dlg->LbButton1Click();
    // Drops the error of the first attempt, so the list compared below holds only what the second
    // showing raises.
    boxesShown.clear();
    dlg->hide();
    dlg->show(); // a new showing forgets the last check
    EXPECT_TRUE(pingText().isEmpty());
    dlg->LbButton2Click();
    EXPECT_EQ(boxesShown.errors(), QStringList{"Device not found in network"});
    EXPECT_TRUE(onFirstPage());
}

TEST_F(BootTCPTest, NextAfterTheCheckShowsTheOptionsAndKeepsTheAddress) {
    answerEveryEcho();
    dlg->show();
    // Makes the boxes differ from the stored address, so the last expectation proves that Next
    // saved what was checked.
    edit(1)->setText(QStringLiteral("172"));
    dlg->LbButton1Click();
    dlg->LbButton2Click();
    EXPECT_TRUE(boxesShown.shown.isEmpty());
    EXPECT_FALSE(onFirstPage());
    EXPECT_FALSE(shown(child<QPushButton>("Btn_Cancel")));
    EXPECT_FALSE(shown(child<QLineEdit>("E_IP1")));
    EXPECT_EQ(ws.ctx.state.Last_IP_Address, QStringLiteral("172.1.2.3"));
}

TEST_F(BootTCPTest, CheckBoxesKeepTheirStateAcrossShowings) {
    answerEveryEcho();
    dlg->show();
    dlg->LbButton1Click();
    dlg->LbButton2Click();
    child<QCheckBox>("CB_Firmware")->setChecked(false);
    child<QCheckBox>("CB_Read_Conf")->setChecked(false);
    // Hiding and showing again returns to the first page and resets the check, but must leave the
    // options alone. Two are cleared and two left checked, so a reset in either direction would be
    // noticed.
    dlg->hide();
    dlg->show();
    EXPECT_TRUE(onFirstPage());
    EXPECT_FALSE(child<QCheckBox>("CB_Firmware")->isChecked());
    EXPECT_TRUE(child<QCheckBox>("CB_Read_Firm")->isChecked());
    EXPECT_TRUE(child<QCheckBox>("CB_Conf")->isChecked());
    EXPECT_FALSE(child<QCheckBox>("CB_Read_Conf")->isChecked());
}

struct UpdateCase {
    bool firmware, readFirmware, configuration, readConfiguration;
    const char* fixture;
};

class BootTCPUpdate : public BootTCPTest, public ::testing::WithParamInterface<UpdateCase> {};

TEST_P(BootTCPUpdate, WritesTheParameterFileThenStartsTheEthernetUpdater) {
    const UpdateCase& c = GetParam();
    const QString file = ws.file(QStringLiteral("Ethernet_Update.xml"));
    // Old content is put in place first, to show that the update replaces the file rather than
    // keeping or extending it.
    TempWorkspace::writeFile(file, "<old/>");
    answerEveryEcho();
    testState(ws.ctx).Last_IP_Address = QStringLiteral("192.168.2.205"); // only the fake client sees it
    dlg->show();
    dlg->LbButton1Click();
    dlg->LbButton2Click();
    child<QCheckBox>("CB_Firmware")->setChecked(c.firmware);
    child<QCheckBox>("CB_Read_Firm")->setChecked(c.readFirmware);
    child<QCheckBox>("CB_Conf")->setChecked(c.configuration);
    child<QCheckBox>("CB_Read_Conf")->setChecked(c.readConfiguration);
    QTest::mouseClick(child<QPushButton>("Btn_Update"), Qt::LeftButton);

    // The fixtures hold placeholders for the folders, which differ from run to run because the
    // workspace is temporary, and for the brand prefix, which comes from the build.
    QByteArray expected = TempWorkspace::readFile(testDataPath(QStringLiteral("update/")) + c.fixture);
    ASSERT_FALSE(expected.isEmpty()) << c.fixture;
    expected.replace("${Dir_Master}", ws.ctx.state.Dir_Master.toUtf8());
    expected.replace("${Dir_Conf}", ws.ctx.state.Dir_Conf.toUtf8());
    expected.replace("${Brand}", LUMARO_BRAND_PREFIX);
    EXPECT_EQ(TempWorkspace::readFile(file).toStdString(), expected.toStdString());

    // Asserted, because the next lines index the first call.
    ASSERT_EQ(launcher.calls.size(), 1);
    EXPECT_EQ(launcher.calls[0].program, ws.path() + QStringLiteral("/Ethernet_Update"));
    EXPECT_TRUE(launcher.calls[0].parameter.isEmpty());
    EXPECT_EQ(launcher.calls[0].tipo, 0);
    EXPECT_FALSE(onFirstPage()); // the dialog stays where it is
    EXPECT_TRUE(boxesShown.shown.isEmpty());
}

// The read options vary apart from the write options they belong to: the first row has both read
// boxes checked while CB_Firmware and CB_Conf are clear, and the last has only CB_Read_Conf clear.
INSTANTIATE_TEST_SUITE_P(
    Combinations, BootTCPUpdate,
    ::testing::Values(UpdateCase{false, true, false, true, "Ethernet_Update_none.xml"},
                      UpdateCase{true, false, false, true, "Ethernet_Update_firmware.xml"},
                      UpdateCase{false, true, true, true, "Ethernet_Update_configuration.xml"},
                      UpdateCase{true, true, true, false, "Ethernet_Update_both.xml"}));

TEST_F(BootTCPTest, AParameterFileThatCannotBeWrittenStopsTheUpdate) {
    answerEveryEcho();
    dlg->show();
    dlg->LbButton1Click();
    dlg->LbButton2Click();
    // The folder "gone" is never created, so the parameter file cannot be opened there. The
    // updater is not in it either, and is found through Dir_Executable instead.
    testState(ws.ctx).Dir_Program = ws.path() + QStringLiteral("/gone");
    testState(ws.ctx).Dir_Executable = ws.path(); // the updater is there; only its parameter file fails
    dlg->LbButton4Click();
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

class BootTCPSearch : public BootTCPTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(BootTCPSearch, TheWorkspaceComesFirst) {
    const SearchCase& c = GetParam();
    QTemporaryDir programDir;
    // A folder of its own for the program, so that a copy beside it and a copy in the workspace
    // have different paths.
    testState(ws.ctx).Dir_Executable = programDir.path();
    const QString beside = programDir.filePath(QStringLiteral("Ethernet_Update"));
    if (c.beside)
        TempWorkspace::writeProgram(beside);
    if (!c.inWorkspace) {
        // The fixture's constructor put an updater there for every test, so the cases without one
        // must take it away.
        ASSERT_TRUE(QFile::remove(ws.file(QStringLiteral("Ethernet_Update"))));
    }
    answerEveryEcho();
    dlg->show();
    dlg->LbButton1Click();
    dlg->LbButton2Click();
    dlg->LbButton4Click();
    if (!c.found) {
        EXPECT_TRUE(launcher.calls.isEmpty());
        ASSERT_EQ(boxesShown.errors().size(), 1);
        const QString text = boxesShown.errors()[0];
        EXPECT_TRUE(text.contains(QLatin1String("\"Ethernet_Update\" was not found")));
        // The message names the workspace before the program folder, in the order they were
        // searched. A text that lacks the program folder fails too, since indexOf() then gives -1.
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

// The first row decides the precedence: with both copies present, the one in the workspace is
// started.
INSTANTIATE_TEST_SUITE_P(Places, BootTCPSearch,
                         ::testing::Values(SearchCase{true, true, "workspace"},
                                           SearchCase{false, true, "workspace"},
                                           SearchCase{true, false, "beside"},
                                           SearchCase{false, false, nullptr}));

TEST_F(BootTCPTest, ChangingTheAddressAfterTheCheckAsksForANewCheck) {
    answerEveryEcho();
    dlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
    dlg->LbButton1Click();
    ASSERT_TRUE(dlg->Esegui_Ping());
    edit(4)->setFocus();
    QTest::keyClick(edit(4), Qt::Key_Backspace); // the user edits the checked address
    EXPECT_FALSE(dlg->Esegui_Ping());
    EXPECT_TRUE(pingText().isEmpty());
    dlg->LbButton2Click();
    EXPECT_EQ(boxesShown.errors(), QStringList{"Device not found in network"});
    EXPECT_EQ(ws.ctx.state.Last_IP_Address, QStringLiteral("10.1.2.3")); // the unchecked one is not kept
}

TEST_F(BootTCPTest, TheCloseBoxDoesNothingWhileTheEthernetUpdaterRuns) {
    const QString updater = ws.file(QStringLiteral("Ethernet_Update"));
    // A real script that runs for 0.3 seconds gives the close event time to arrive while the
    // updater is running. It needs the execute permission set below to be started at all.
    TempWorkspace::writeFile(updater, "#!/bin/sh\nsleep 0.3\n");
    QFile::setPermissions(updater, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The limit of ten seconds is far above the script's run time, so lastLeftRunning() must be
    // false: the launcher saw the process end.
    platform::ProcessLauncher realLauncher(std::chrono::seconds(10));
    ws.ctx.launcher = &realLauncher;
    answerEveryEcho();
    dlg->show();
    dlg->LbButton1Click();
    dlg->LbButton2Click();
    ASSERT_NE(dlg->windowHandle(), nullptr);
    // Posted rather than sent, so it is not handled here but waits in the queue until events are
    // next processed, at the earliest inside the update call below. It goes to the native window,
    // which exists only once the dialog has been shown.
    QCoreApplication::postEvent(dlg->windowHandle(), new QCloseEvent);
    dlg->LbButton4Click();
    EXPECT_GT(realLauncher.lastPid(), 0);
    EXPECT_FALSE(realLauncher.lastLeftRunning());
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_FALSE(onFirstPage());
}
