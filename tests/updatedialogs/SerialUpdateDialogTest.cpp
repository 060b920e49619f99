/*
 * Drives the serial update dialog as a user would and checks what reaches the updater program. The
 * usual path is to show the dialog, pick or type a port, go to page 2 and start the update; the
 * recorded parameter string is then split again and compared. Each showing lists the ports anew
 * and returns to page 1 while the check boxes keep their state, so loops over cases hide and show
 * the dialog and clear the recorded calls. Several tests change the shared context after the
 * dialog exists, which works because the dialog reads it when needed. Others use pseudo-terminals,
 * watched folders or a real child process.
 */
#include "configurator/updatedialogs/SerialUpdateDialog.h"
#include "configurator/lang/MessageIds.h"
#include "configurator/state/Settings.h"
#include "platform/CommandLine.h"
#include "platform/ProcessLauncher.h"
#include "platform/SerialPortList.h"
#include "tests/support/AppContextTestAccess.h"
#include "tests/support/FakeLauncher.h"
#include "tests/support/FakeMessageBoxes.h"
#include "tests/support/SerialDevTree.h"
#include "tests/support/ShotFolder.h"
#include "tests/support/TempWorkspace.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

class SerialUpdateDialogTest : public ::testing::Test {
protected:
    // The workspace gets everything an update needs before the dialog is made, so a test only has
    // to take away or change what it is about. The dialog is not shown yet: tests may still
    // replace the port list before the first showing reads it.
    SerialUpdateDialogTest() {
        ws.ctx.launcher = &launcher;
        ws.makeConfiguration(QStringLiteral("Plant 1"));
        // The updater lies in the workspace, the second place searched. Tests of the search put
        // another one beside the configurator or remove this one.
        TempWorkspace::writeProgram(ws.file(QStringLiteral("Ser_94863_Update")));
        // The firmware is in place: an update with firmware ticked goes ahead.
        TempWorkspace::writeFile(ws.file(QStringLiteral("MASTER/sim94863_A.sim")), "A");
        ports.names = QStringList{"ttyS0", "ttyUSB0"};
        dlg = std::make_unique<SerialUpdateDialog>(ws.ctx);
        dlg->setPortLister(&ports);
    }

    // Widgets are found by object name, so renaming one in the dialog shows up when the tests run,
    // not when they compile. A missing one is reported by name and null is returned.
    template <class T> T* child(const char* name) {
        T* w = dlg->findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QStringList comItems() {
        QStringList items;
        for (int i = 0; i < child<QComboBox>("portCombo")->count(); ++i)
            items.append(child<QComboBox>("portCombo")->itemText(i));
        return items;
    }
    // Whether a widget shows in the dialog (its page the current one).
    bool shows(QWidget* w) { return w && w->isVisibleTo(dlg.get()); }
    // The Next button decides the answer, and every other widget is then checked against it. A
    // call is therefore a test in itself: a mix of both pages fails even when the returned value
    // is the one the caller wants.
    bool onFirstPage() {
        const bool first = shows(child<QPushButton>("nextButton"));
        for (const char* name : {"step1Label", "step2Label", "step3Label", "step4Label", "step5Label"})
            EXPECT_EQ(first, shows(child<QLabel>(name))) << name;
        EXPECT_EQ(first, shows(child<QComboBox>("portCombo")));
        EXPECT_EQ(first, shows(child<QPushButton>("refreshPortsButton")));
        // Cancel leads out of either page; Back leads from page 2 to page 1.
        EXPECT_TRUE(shows(child<QPushButton>("cancelButton")));
        EXPECT_EQ(first, !shows(child<QPushButton>("backButton")));
        EXPECT_EQ(first, !shows(child<QLabel>("optionsLabel")));
        for (const char* name :
             {"firmwareCheck", "readFirmwareCheck", "configurationCheck", "readConfigurationCheck"})
            EXPECT_EQ(first, !shows(child<QCheckBox>(name))) << name;
        EXPECT_EQ(first, !shows(child<QPushButton>("updateButton")));
        return first;
    }
    // setChecked also works on a greyed box, where a click would do nothing. That allows a
    // read-back to be ticked while its write is off, as in setBoxes(false, true, false, false).
    void setBoxes(bool fw, bool fr, bool pw, bool pr) {
        child<QCheckBox>("firmwareCheck")->setChecked(fw);
        child<QCheckBox>("readFirmwareCheck")->setChecked(fr);
        child<QCheckBox>("configurationCheck")->setChecked(pw);
        child<QCheckBox>("readConfigurationCheck")->setChecked(pr);
    }
    // The parameters the serial updater gets from the one start recorded.
    QStringList updaterParameters() {
        // Exactly one start is expected, so a test that starts the updater repeatedly must clear
        // launcher.calls in between. The empty list below keeps a missing start from indexing into
        // nothing.
        EXPECT_EQ(launcher.calls.size(), 1);
        return launcher.calls.isEmpty() ? QStringList()
                                        : platform::splitCommandLine(launcher.calls[0].parameter);
    }

    // Members are destroyed in reverse order, so dlg stands last: it goes first, while the context
    // and the port lister it was given by address still exist.
    TempWorkspace ws;
    FakeMessageBoxes boxesShown;
    FakeLauncher launcher;
    platform::FixedSerialPortLister ports;
    std::unique_ptr<SerialUpdateDialog> dlg;
};

} // namespace

TEST_F(SerialUpdateDialogTest, CreatedWithItsTextsAndEveryBoxChecked) {
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Update Device by Serial"));
    EXPECT_EQ(child<QLabel>("productCodeLabel")->text(), QStringLiteral("DI94863"));
    EXPECT_EQ(child<QLabel>("productDescriptionLabel")->text(), ws.ctx.msg(MessageId::SerialDescription));
    EXPECT_EQ(child<QLabel>("step3Label")->text(), ws.ctx.msg(MessageId::SerialStepBootMode));
    EXPECT_EQ(child<QPushButton>("refreshPortsButton")->toolTip(), QStringLiteral("Update COM Ports List"));
    EXPECT_TRUE(child<QPushButton>("refreshPortsButton")->text().isEmpty());
    EXPECT_EQ(child<QPushButton>("updateButton")->text(), QStringLiteral("Execute Firmware Update"));
    for (const char* name :
         {"firmwareCheck", "readFirmwareCheck", "configurationCheck", "readConfigurationCheck"})
        EXPECT_TRUE(child<QCheckBox>(name)->isChecked()) << name;
    EXPECT_EQ(dlg->size(), QSize(350, 233));

    // The texts are changed in the context only; retranslate has to fetch them again, so a text
    // remembered from construction would fail here.
    ws.ctx.messages.setText(MessageId::SerialRefreshPorts, QStringLiteral("Aggiorna elenco porte"));
    ws.ctx.messages.setText(MessageId::SerialUpdate, QStringLiteral("Esegui"));
    dlg->retranslate();
    EXPECT_EQ(child<QPushButton>("refreshPortsButton")->toolTip(), QStringLiteral("Aggiorna elenco porte"));
    EXPECT_EQ(child<QPushButton>("updateButton")->text(), QStringLiteral("Esegui"));
}

TEST_F(SerialUpdateDialogTest, EveryShowingListsThePortsAfreshAndStartsOnPageOne) {
    dlg->show();
    EXPECT_EQ(comItems(), (QStringList{"ttyS0", "ttyUSB0"}));
    EXPECT_EQ(child<QComboBox>("portCombo")->currentText(), QStringLiteral("ttyS0"));
    EXPECT_TRUE(child<QComboBox>("portCombo")->isEditable()); // a path may be typed
    EXPECT_TRUE(onFirstPage());
    // The second port and page 2 are both away from the starting state, so the next showing has
    // something to undo.
    child<QComboBox>("portCombo")->setCurrentIndex(1);
    dlg->goToNextPage();
    EXPECT_FALSE(onFirstPage());

    // Replacing the list signals nothing to the dialog; the new name can appear only because the
    // showing asks the lister again.
    ports.names = QStringList{"ttyACM0"};
    dlg->hide();
    dlg->show();
    EXPECT_TRUE(onFirstPage());
    EXPECT_EQ(comItems(), QStringList{"ttyACM0"});
    EXPECT_EQ(child<QComboBox>("portCombo")->currentIndex(), 0);
}

TEST_F(SerialUpdateDialogTest, RefreshButtonRelistsThePorts) {
    dlg->show();
    // ttyS0, the port selected so far, is missing from the new list, so the selection has to fall
    // to the first entry.
    ports.names = QStringList{"ttyUSB0", "ttyUSB1", "ttyUSB2"};
    QTest::mouseClick(child<QPushButton>("refreshPortsButton"), Qt::LeftButton);
    EXPECT_EQ(comItems(), (QStringList{"ttyUSB0", "ttyUSB1", "ttyUSB2"}));
    EXPECT_EQ(child<QComboBox>("portCombo")->currentText(), QStringLiteral("ttyUSB0"));
}

TEST_F(SerialUpdateDialogTest, NoPortShowsMessage224AndStays) {
    ports.names.clear();
    dlg->show();
    // An empty list leaves nothing selected. Next then shows the error and does not turn the page,
    // so there is no way on to the update.
    EXPECT_EQ(child<QComboBox>("portCombo")->currentIndex(), -1);
    QTest::mouseClick(child<QPushButton>("nextButton"), Qt::LeftButton);
    EXPECT_EQ(boxesShown.errors(), QStringList{"Error! Select the COM port to use for the Update"});
    EXPECT_TRUE(onFirstPage());
    EXPECT_TRUE(launcher.calls.isEmpty());
}

TEST_F(SerialUpdateDialogTest, CheckBoxesKeepTheUsersChoiceAcrossShowings) {
    dlg->show();
    dlg->goToNextPage();
    // Three of the four boxes now differ from the ticked state they start in, so a showing that
    // reset them would be noticed.
    setBoxes(false, true, false, false);
    dlg->hide();
    dlg->show();
    dlg->goToNextPage();
    EXPECT_FALSE(child<QCheckBox>("firmwareCheck")->isChecked());
    EXPECT_TRUE(child<QCheckBox>("readFirmwareCheck")->isChecked());
    EXPECT_FALSE(child<QCheckBox>("configurationCheck")->isChecked());
    EXPECT_FALSE(child<QCheckBox>("readConfigurationCheck")->isChecked());
}

// A read-back is greyed out while its write is not ticked (there is nothing to read
// back), and keeps its tick for when the write is ticked again.
TEST_F(SerialUpdateDialogTest, AReadBackIsGreyedWhileItsWriteIsNotTicked) {
    dlg->show();
    dlg->goToNextPage();
    for (const auto& [write, read] : {std::pair{"firmwareCheck", "readFirmwareCheck"},
                                      std::pair{"configurationCheck", "readConfigurationCheck"}}) {
        auto* writeBox = child<QCheckBox>(write);
        auto* readBox = child<QCheckBox>(read);
        EXPECT_TRUE(readBox->isEnabled()) << read;
        // click() is used so that the box toggles as it does for the user: the first click unticks
        // the write, the second ticks it again. The read-back must change only whether it is
        // enabled, never its tick.
        writeBox->click();
        EXPECT_FALSE(readBox->isEnabled()) << read;
        EXPECT_TRUE(readBox->isChecked()) << read;
        writeBox->click();
        EXPECT_TRUE(readBox->isEnabled()) << read;
    }
    // A dialog shown again with a write unticked greys its read-back at once.
    child<QCheckBox>("firmwareCheck")->setChecked(false);
    dlg->hide();
    dlg->show();
    dlg->goToNextPage();
    EXPECT_FALSE(child<QCheckBox>("readFirmwareCheck")->isEnabled());
    EXPECT_TRUE(child<QCheckBox>("readConfigurationCheck")->isEnabled());
}

// Each box gives one word, and an unticked one gives NO instead of being left out, so the later
// parameters keep their places. For example false, true, true, false becomes "NO FR PW NO".
struct OptionCase {
    bool fw, fr, pw, pr;
    const char* words; // parameters 2..5
};

// The fixture already derives from ::testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class SerialUpdateDialogOptions : public SerialUpdateDialogTest,
                                  public ::testing::WithParamInterface<OptionCase> {};

TEST_P(SerialUpdateDialogOptions, SevenParametersReachTheUpdaterEvenWithBlanksInTheFolders) {
    const OptionCase& c = GetParam();
    // Blanks in both folders, and a MASTER folder path of its own with a blank too.
    testState(ws.ctx).masterDir = ws.path() + QStringLiteral("/MASTER files");
    // Variant K alone is in this folder, which is enough for an update with the firmware ticked.
    TempWorkspace::writeFile(ws.file(QStringLiteral("MASTER files/sim94863_K.sim")), "K");
    dlg->show();
    child<QComboBox>("portCombo")->setCurrentIndex(1);
    dlg->goToNextPage();
    setBoxes(c.fw, c.fr, c.pw, c.pr);
    QTest::mouseClick(child<QPushButton>("updateButton"), Qt::LeftButton);

    QStringList expected{QStringLiteral("/dev/ttyUSB0")};
    // One port, four words and two folders make the seven parameters. The MASTER folder is passed
    // without a closing slash, the configuration as its bin subfolder with one.
    expected += QString::fromLatin1(c.words).split(' ');
    expected +=
        {ws.path() + QStringLiteral("/MASTER files"), ws.path() + QStringLiteral("/PROJECTS/Plant 1/bin/")};
    EXPECT_EQ(updaterParameters(), expected);
    EXPECT_EQ(launcher.calls[0].program, ws.path() + QStringLiteral("/Ser_94863_Update"));
    EXPECT_EQ(launcher.calls[0].tipo, 0);
    EXPECT_FALSE(onFirstPage()); // the dialog stays on page 2 afterwards
}

INSTANTIATE_TEST_SUITE_P(Options, SerialUpdateDialogOptions,
                         ::testing::Values(OptionCase{true, true, true, true, "FW FR PW PR"},
                                           OptionCase{false, false, false, false, "NO NO NO NO"},
                                           // Read-back boxes are passed on as they stand.
                                           OptionCase{false, true, true, false, "NO FR PW NO"},
                                           OptionCase{true, false, false, true, "FW NO NO PR"}));

TEST_F(SerialUpdateDialogTest, FoldersWithoutBlanksStillGiveSevenParameters) {
    // A MASTER folder that holds firmware (the update is refused without it).
    testState(ws.ctx).masterDir = ws.path() + QStringLiteral("/MASTER");
    // The temporary folder's own path could hold a blank, and then this test would only repeat the
    // case with blanks; it stops here instead.
    ASSERT_FALSE(ws.ctx.state.masterDir.contains(' '));
    // The test does not create this folder. It is only passed on, with /bin/ added.
    testState(ws.ctx).configurationDir = QStringLiteral("/opt/lumaro/PROJECTS/P1");
    dlg->show();
    dlg->goToNextPage();
    dlg->startUpdate();
    EXPECT_EQ(updaterParameters(), (QStringList{"/dev/ttyS0", "FW", "FR", "PW", "PR", ws.ctx.state.masterDir,
                                                "/opt/lumaro/PROJECTS/P1/bin/"}));
}

// Where the updater is found: beside the configurator's own program first, then in
// the workspace; a plain file by that name is no program.
enum class Beside { Nothing, Program, PlainFile };
struct SearchCase {
    Beside beside;
    bool inWorkspace;
    const char* found; // "beside", "workspace" or nullptr: an error box instead
};

class SerialUpdateDialogSearch : public SerialUpdateDialogTest,
                                 public ::testing::WithParamInterface<SearchCase> {};

TEST_P(SerialUpdateDialogSearch, TheUpdaterBesideTheConfiguratorComesFirst) {
    const SearchCase& c = GetParam();
    QTemporaryDir programDir;
    // A fresh folder stands for the place of the configurator's program, so what lies beside it is
    // decided by the case alone.
    testState(ws.ctx).executableDir = programDir.path();
    const QString beside = programDir.filePath(QStringLiteral("Ser_94863_Update"));
    if (c.beside == Beside::Program)
        TempWorkspace::writeProgram(beside);
    else if (c.beside == Beside::PlainFile)
        TempWorkspace::writeFile(beside, "not a program");
    // The fixture has already put an updater into the workspace, so a case without one must remove
    // it.
    if (!c.inWorkspace) {
        ASSERT_TRUE(QFile::remove(ws.file(QStringLiteral("Ser_94863_Update"))));
    }
    dlg->show();
    dlg->goToNextPage();
    dlg->startUpdate();
    if (!c.found) {
        EXPECT_TRUE(launcher.calls.isEmpty());
        ASSERT_EQ(boxesShown.errors().size(), 1);
        const QString text = boxesShown.errors()[0];
        EXPECT_TRUE(text.contains(QLatin1String("\"Ser_94863_Update\" was not found")));
        // The message has to name the workspace after the program folder, the same order in which
        // the two are searched.
        EXPECT_GT(text.indexOf(ws.path()), text.indexOf(programDir.path())) << text.toStdString();
        return;
    }
    ASSERT_EQ(launcher.calls.size(), 1);
    // Wrapping both sides in QLatin1String compares the characters; comparing the bare pointers
    // would depend on how the literals are stored.
    EXPECT_EQ(launcher.calls[0].program, QLatin1String(c.found) == QLatin1String("beside")
                                             ? beside
                                             : ws.file(QStringLiteral("Ser_94863_Update")));
    EXPECT_TRUE(boxesShown.shown.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Places, SerialUpdateDialogSearch,
                         ::testing::Values(SearchCase{Beside::Program, true, "beside"},
                                           SearchCase{Beside::Program, false, "beside"},
                                           SearchCase{Beside::Nothing, true, "workspace"},
                                           SearchCase{Beside::PlainFile, true, "workspace"},
                                           SearchCase{Beside::Nothing, false, nullptr},
                                           SearchCase{Beside::PlainFile, false, nullptr}));

TEST_F(SerialUpdateDialogTest, APseudoTerminalCanStandInForTheDevice) {
    // The seam for a simulated device: a lister that names the pseudo-terminal.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const QString slave = QString::fromLocal8Bit(::ptsname(master));
    ASSERT_TRUE(slave.startsWith(QLatin1String("/dev/")));
    // The lister takes names relative to /dev, so the five characters of "/dev/" are cut off:
    // "/dev/pts/3" becomes "pts/3". The dialog must put them back for the path to match below.
    ports.names = QStringList{slave.mid(5)}; // e.g. "pts/3"
    dlg->show();
    dlg->goToNextPage();
    dlg->startUpdate();
    const QStringList parameters = updaterParameters();
    ASSERT_EQ(parameters.size(), 7);
    EXPECT_EQ(parameters[0], slave);
    // The device node exists only while the master end is open, so the check comes before the
    // close.
    EXPECT_TRUE(QFileInfo::exists(parameters[0]));
    ::close(master);
}

TEST_F(SerialUpdateDialogTest, AFolderWithADoubleQuoteIsRefusedNotMangled) {
    // The parameters travel as one string that has to split back into seven. A folder with a quote
    // in its name is refused before anything starts, and the box shows the path as it would have
    // been passed, with /bin/ added.
    testState(ws.ctx).configurationDir = ws.ctx.state.projectsDir + QStringLiteral("/Plant \"A\"");
    dlg->show();
    dlg->goToNextPage();
    dlg->startUpdate();
    EXPECT_TRUE(launcher.calls.isEmpty());
    ASSERT_EQ(boxesShown.errors().size(), 1);
    EXPECT_TRUE(boxesShown.errors()[0].contains(QLatin1String("Plant \"A\"/bin/")));
}

namespace {

// A pseudo-terminal: a character device that is no listed port.
struct PseudoTerminal {
    // If a step fails, path stays empty, so a test has to check it before use. The descriptor is
    // kept open for the lifetime of the object, because the device node disappears when it is
    // closed.
    PseudoTerminal() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0)
            path = QString::fromLocal8Bit(::ptsname(master));
    }
    ~PseudoTerminal() {
        if (master >= 0)
            ::close(master);
    }
    int master = -1;
    QString path;
};

} // namespace

TEST_F(SerialUpdateDialogTest, EachPortShowsWhatItIsAndTheUpdaterGetsItsStablePath) {
    // Names and fully described ports are listed together, so the default names are cleared to
    // leave just the two ports below.
    ports.names.clear();
    // The first port has a by-id path besides its device path, and the updater must get the by-id
    // one. The second has no description and the same path twice; it shows as its bare name,
    // without a dash.
    ports.ports = {{"ttyUSB0", "/dev/ttyUSB0",
                    "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0",
                    "FTDI FT232R USB UART, serial A50285BI, USB 0403:6001", false},
                   {"ttyUSB1", "/dev/ttyUSB1", "/dev/ttyUSB1", "", false}};
    dlg->show();
    auto* box = child<QComboBox>("portCombo");
    ASSERT_EQ(box->count(), 2);
    EXPECT_TRUE(box->itemText(0).startsWith("ttyUSB0 - FTDI")) << box->itemText(0).toStdString();
    EXPECT_EQ(box->itemText(1), "ttyUSB1");
    // Shortened or not in the box, the whole text and the path are in the tooltip.
    EXPECT_EQ(box->toolTip(), "ttyUSB0 - FTDI FT232R USB UART, serial A50285BI, USB 0403:6001\n"
                              "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    dlg->goToNextPage();
    dlg->startUpdate();
    EXPECT_EQ(updaterParameters().value(0), "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    EXPECT_TRUE(boxesShown.shown.isEmpty());
}

TEST_F(SerialUpdateDialogTest, ATypedPathIsCheckedBeforeTheUpdaterStarts) {
    PseudoTerminal pty;
    ASSERT_FALSE(pty.path.isEmpty());
    const QString plainFile = ws.file("not-a-port");
    TempWorkspace::writeFile(plainFile, "x");
    ports.names = QStringList{"ttyS0"};
    ports.ports = {{"ttyUSB0", "/dev/ttyUSB0", "/dev/serial/by-id/usb-A-if00-port0", "Adapter", false}};
    // Blanks round the typed text are dropped, and a bare name gets /dev/ in front before it is
    // looked up, so "ttyXYZ7" is reported as "/dev/ttyXYZ7". A plain file and a folder do exist
    // but are refused with the other message. A typed text that matches a listed port by name or
    // device path yields that port's stable path.
    struct Case {
        QString typed;
        QString port;  // what the updater gets; empty: refused
        QString error; // part of the error box's text
    } cases[] = {
        {pty.path, pty.path, ""},
        {"  " + pty.path + " ", pty.path, ""},
        {"/dev/ttyXYZ7", "", "\"/dev/ttyXYZ7\" does not exist"},
        {"ttyXYZ7", "", "\"/dev/ttyXYZ7\" does not exist"},
        {plainFile, "", "\"" + plainFile + "\" is no serial port"},
        {ws.path(), "", "\"" + ws.path() + "\" is no serial port"},
        // A listed port typed by name or path is that port, stable path and all.
        {"ttyS0", "/dev/ttyS0", ""},
        {"ttyUSB0", "/dev/serial/by-id/usb-A-if00-port0", ""},
        {"/dev/ttyUSB0", "/dev/serial/by-id/usb-A-if00-port0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Calls and boxes of the previous case would spoil the counts below, and a case that was
        // accepted has left the dialog on page 2; hiding and showing brings back page 1.
        launcher.calls.clear();
        boxesShown.clear();
        dlg->hide();
        dlg->show();
        auto* edit = child<QComboBox>("portCombo")->lineEdit();
        // The box already holds the preselected port. Selecting its text makes the first key
        // replace it, where typing would otherwise add to it.
        edit->selectAll();
        QTest::keyClicks(edit, c.typed);
        QTest::mouseClick(child<QPushButton>("nextButton"), Qt::LeftButton);
        if (c.port.isEmpty()) {
            ASSERT_EQ(boxesShown.errors().size(), 1);
            EXPECT_TRUE(boxesShown.errors()[0].contains(c.error)) << boxesShown.errors()[0].toStdString();
            EXPECT_TRUE(onFirstPage());
            continue;
        }
        EXPECT_TRUE(boxesShown.shown.isEmpty()) << boxesShown.lastText().toStdString();
        ASSERT_FALSE(onFirstPage());
        // The path is taken on to the updater itself, since passing the check on page 1 does not
        // yet show which of the port's paths is handed over.
        QTest::mouseClick(child<QPushButton>("updateButton"), Qt::LeftButton);
        EXPECT_EQ(updaterParameters().value(0), c.port);
    }
}

TEST_F(SerialUpdateDialogTest, AListedPortThatVanishedIsLeftToTheUpdaterToReport) {
    // Listed a moment ago, gone now: the updater opens it and says why it cannot.
    ports.names = QStringList{"ttyUSB97"};
    // On a machine that has this device the test would prove nothing, so its absence is required
    // first.
    ASSERT_FALSE(QFileInfo::exists("/dev/ttyUSB97"));
    // A listed port is not looked up on disk, unlike a typed path that matches no entry: the same
    // kind of missing device gives an error box there and a normal start here.
    dlg->show();
    dlg->goToNextPage();
    dlg->startUpdate();
    EXPECT_TRUE(boxesShown.shown.isEmpty());
    EXPECT_EQ(updaterParameters().value(0), "/dev/ttyUSB97");
}

TEST_F(SerialUpdateDialogTest, TheConsolePortIsLastMarkedAndAskedFor) {
    ports.names.clear();
    ports.ports = {{"ttyUSB0", "/dev/ttyUSB0", "/dev/ttyUSB0", "USB 0403:6001", false},
                   {"ttyS0", "/dev/ttyS0", "/dev/ttyS0", "on-board serial port", true}};
    dlg->show();
    auto* box = child<QComboBox>("portCombo");
    // However short the box, the console mark shows.
    EXPECT_TRUE(box->itemText(1).startsWith("ttyS0 - ")) << box->itemText(1).toStdString();
    EXPECT_TRUE(box->itemText(1).endsWith(" (system console)")) << box->itemText(1).toStdString();
    // The item text may be shortened in the middle, so only its two ends are checked above. The
    // tooltip is compared as a whole.
    EXPECT_EQ(box->itemData(1, Qt::ToolTipRole).toString(),
              "ttyS0 - on-board serial port (system console)\n/dev/ttyS0");
    box->setCurrentIndex(1);
    // The queued answer is No: the question appears once, and the dialog must stay on page 1 with
    // the port still selected, so that the second try below meets the same question.
    boxesShown.answers = {false};
    dlg->goToNextPage();
    ASSERT_EQ(boxesShown.shown.size(), 1);
    EXPECT_TRUE(boxesShown.shown[0].question);
    EXPECT_TRUE(boxesShown.shown[0].text.contains("ttyS0")) << boxesShown.shown[0].text.toStdString();
    EXPECT_TRUE(onFirstPage());

    boxesShown.answers = {true};
    dlg->goToNextPage();
    EXPECT_FALSE(onFirstPage());
    dlg->startUpdate();
    EXPECT_EQ(updaterParameters().value(0), "/dev/ttyS0");

    // An ordinary port asks nothing.
    boxesShown.clear();
    dlg->hide();
    dlg->show();
    // The console port was used last and is therefore offered again by the new showing, so the
    // ordinary one has to be selected explicitly.
    box->setCurrentIndex(0);
    dlg->goToNextPage();
    EXPECT_TRUE(boxesShown.shown.isEmpty());
}

TEST_F(SerialUpdateDialogTest, TheLastPortUsedIsOfferedFirstNextTime) {
    ports.names = QStringList{"ttyUSB0", "ttyUSB1", "ttyUSB2"};
    dlg->show();
    child<QComboBox>("portCombo")->setCurrentIndex(2);
    dlg->goToNextPage();
    dlg->startUpdate();
    // The path is remembered, not the name or the position in the list, so the choice can be found
    // again when the list has changed.
    EXPECT_EQ(ws.ctx.state.lastSerialPort, "/dev/ttyUSB2");
    dlg->hide();
    dlg->show();
    EXPECT_EQ(dlg->chosenPortPath(), "/dev/ttyUSB2");
    // Gone from the list: the first port instead.
    ports.names = QStringList{"ttyUSB0", "ttyUSB1"};
    dlg->hide();
    dlg->show();
    EXPECT_EQ(dlg->chosenPortPath(), "/dev/ttyUSB0");
}

// The port chosen is in Lumaro.xml as soon as it is chosen, not only when the program
// ends: a program that ends otherwise, or a second one, offers it again.
TEST_F(SerialUpdateDialogTest, ThePortChosenIsWrittenToTheSettingsAtOnce) {
    int writes = 0;
    // The hook counts the writes and still performs the real save, since the file is read back
    // below.
    ws.ctx.saveSettings = [&] {
        ++writes;
        ws.ctx.session.saveSettings();
    };
    ports.names = QStringList{"ttyUSB0", "ttyUSB1", "ttyUSB2"};
    dlg->show();
    child<QComboBox>("portCombo")->setCurrentIndex(1);
    dlg->goToNextPage();
    EXPECT_EQ(writes, 1);
    // The settings are read into a separate state. The value in the context would be right even if
    // nothing had reached the disk.
    AppState stored;
    settings::readSettings(ws.ctx.session.settingsPath(), stored);
    EXPECT_EQ(stored.lastSerialPort, "/dev/ttyUSB1");
    EXPECT_TRUE(launcher.calls.isEmpty()); // chosen, not yet used

    // The same port again writes nothing new.
    dlg->goBack();
    dlg->goToNextPage();
    EXPECT_EQ(writes, 1);
}

// Ports without a maker's name are described in the user's language.
TEST_F(SerialUpdateDialogTest, APortOfTheBoardIsDescribedInTheLanguage) {
    ports.names.clear();
    // The first two descriptions are fixed constants of the platform layer, which the dialog
    // exchanges for texts in the user's language. The third comes from the device and must pass
    // through unchanged.
    ports.ports = {{"ttyS0", "/dev/ttyS0", "/dev/ttyS0", platform::kOnBoardDescription, false},
                   {"rfcomm0", "/dev/rfcomm0", "/dev/rfcomm0", platform::kBluetoothDescription, false},
                   {"ttyUSB0", "/dev/ttyUSB0", "/dev/ttyUSB0", "FTDI FT232R USB UART", false}};
    // The texts are set before the showing, because the list entries are made then.
    ws.ctx.messages.setText(MessageId::OnBoardSerialPort, QStringLiteral("porta seriale della scheda"));
    ws.ctx.messages.setText(MessageId::BluetoothSerialPort, QStringLiteral("porta seriale Bluetooth"));
    dlg->show();
    auto* box = child<QComboBox>("portCombo");
    EXPECT_EQ(box->itemData(0, Qt::ToolTipRole).toString(), "ttyS0 - porta seriale della scheda\n/dev/ttyS0");
    EXPECT_EQ(box->itemData(1, Qt::ToolTipRole).toString(),
              "rfcomm0 - porta seriale Bluetooth\n/dev/rfcomm0");
    EXPECT_EQ(box->itemData(2, Qt::ToolTipRole).toString(), "ttyUSB0 - FTDI FT232R USB UART\n/dev/ttyUSB0");
}

TEST_F(SerialUpdateDialogTest, ThePortListFollowsPlugInsAndKeepsTheChoice) {
    // A made-up device tree takes the place of the system's folders, so ports can come and go as
    // files are created and removed, and the dialog's watcher reacts to real changes on disk.
    SerialDevTree tree;
    tree.usbSerial("ttyUSB0", {"FTDI", "FT232R USB UART", "A1", "0403", "6001"});
    tree.usbSerial("ttyUSB1", {"Prolific", "USB-Serial Controller", "P1", "067b", "2303"});
    platform::DevSerialPortLister lister(tree.dev(), tree.sys());
    dlg->setPortLister(&lister);
    dlg->show();
    auto* box = child<QComboBox>("portCombo");
    box->setCurrentIndex(1);
    ASSERT_EQ(dlg->chosenPortPath(), tree.dev() + "/ttyUSB1");
    // Generous bounds: the machine may be busy; the refresh itself takes a quarter second.
    auto waitFor = [&](const std::function<bool()>& done) {
        // Up to 250 waits of 20 ms give five seconds. qWait keeps the event loop running, which
        // the watcher needs to deliver its signal; a plain sleep would never see a refresh. The
        // condition is asked once more at the end for the case that the last wait brought it.
        for (int i = 0; i < 250 && !done(); ++i)
            QTest::qWait(20);
        return done();
    };

    // A device sorted before the chosen one appears: the choice stays on its port.
    tree.cdcAcm("ttyACM0", {"Arduino", "Uno", "75", "2341", "0043"});
    ASSERT_TRUE(waitFor([&] { return box->count() == 3; })) << comItems().join(" | ").toStdString();
    EXPECT_TRUE(box->itemText(0).startsWith("ttyACM0 - Arduino Uno"));
    // The new port takes position 0 and moves ttyUSB1 from position 1 to 2. A choice kept by
    // position would now point at ttyUSB0.
    EXPECT_EQ(dlg->chosenPortPath(), tree.dev() + "/ttyUSB1");

    // Its by-id link comes with the first by-id folder: the choice now has its stable path.
    tree.byId("usb-Prolific_USB-Serial_Controller_P1-if00-port0", "ttyUSB1");
    // The port is the same, only its path changes, so the choice must follow from the plain device
    // path to the link.
    const QString stable = tree.dev() + "/serial/by-id/usb-Prolific_USB-Serial_Controller_P1-if00-port0";
    EXPECT_TRUE(waitFor([&] { return dlg->chosenPortPath() == stable; }))
        << dlg->chosenPortPath().toStdString();

    // Another port unplugged: gone from the list, the choice unchanged.
    ASSERT_TRUE(QFile::remove(tree.dev() + "/ttyUSB0"));
    EXPECT_TRUE(waitFor([&] { return box->count() == 2; })) << comItems().join(" | ").toStdString();
    EXPECT_EQ(dlg->chosenPortPath(), stable);

    // A typed path survives a refresh as typed.
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), "/dev/pts/77");
    tree.device("ttyUSB5");
    // The new port brings the count from 2 back to 3, which proves that a refresh has happened
    // before the typed text is looked at.
    EXPECT_TRUE(waitFor([&] { return box->count() == 3; })) << comItems().join(" | ").toStdString();
    EXPECT_EQ(box->currentText(), "/dev/pts/77");

    // Hidden, the dialog watches nothing: no folder is watched, so the change that would
    // start a refresh never comes.
    dlg->hide();
    auto* watcher = dlg->findChild<QFileSystemWatcher*>();
    ASSERT_NE(watcher, nullptr);
    EXPECT_TRUE(watcher->directories().isEmpty()) << watcher->directories().join(' ').toStdString();
    QSignalSpy changes(watcher, &QFileSystemWatcher::directoryChanged);
    tree.device("ttyUSB6");
    // wait returns false when the time passes without the signal. Two seconds are far longer than
    // the refresh delay, so a change that was still watched would show up.
    EXPECT_FALSE(changes.wait(2000));
    // ttyUSB6 exists in the tree by now, yet the list keeps its three entries.
    EXPECT_EQ(box->count(), 3);
}

TEST_F(SerialUpdateDialogTest, TheCloseBoxDoesNothingWhileTheUpdaterRuns) {
    // A stand-in updater that runs a moment; the real launcher keeps the windows
    // painting meanwhile, and a close request arrives as the window system sends it.
    const QString updater = ws.file(QStringLiteral("Ser_94863_Update"));
    // The script replaces the program from the fixture. Its short sleep gives the dialog a time
    // span in which the close request can arrive.
    TempWorkspace::writeFile(updater, "#!/bin/sh\nsleep 0.3\n");
    // writeFile leaves a plain file, and without the execute right the search would not take it
    // for a program.
    QFile::setPermissions(updater, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The script's 0.3 seconds are well within the ten seconds given here, so it should have ended
    // by itself when startUpdate returns.
    platform::ProcessLauncher realLauncher(std::chrono::seconds(10));
    ws.ctx.launcher = &realLauncher;
    dlg->show();
    dlg->goToNextPage();
    ASSERT_NE(dlg->windowHandle(), nullptr);
    // The event is posted, not sent, because startUpdate blocks until the updater ends. It waits
    // in the queue and is delivered when events are handled during the run; sent directly, it
    // would arrive before the updater has started. Qt takes ownership of the event.
    QCoreApplication::postEvent(dlg->windowHandle(), new QCloseEvent);
    dlg->startUpdate();
    // Without a real process the window staying open would prove nothing, as there would have been
    // no run to close it in.
    EXPECT_GT(realLauncher.lastPid(), 0);
    EXPECT_FALSE(realLauncher.lastLeftRunning());
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_FALSE(onFirstPage()); // still on page 2 once the updater has ended
}

TEST_F(SerialUpdateDialogTest, AWindowOpenedWhileTheUpdaterRunsStillTakesClicks) {
    // Say an error box comes up meanwhile: its OK button must work, or nothing
    // could ever end the wait.
    struct BoxDuringTheRun : ProgramLauncher {
        // The dialog calls this in the middle of its update, so the button exists just while the
        // updater counts as running. If input were blocked for the whole application at that time,
        // the click would be swallowed and answered would stay false.
        void startProgram(const QString&, const QString&, quint8) override {
            QPushButton ok(QStringLiteral("OK"));
            QObject::connect(&ok, &QPushButton::clicked, [this] { answered = true; });
            ok.show();
            QTest::mouseClick(&ok, Qt::LeftButton);
        }
        bool answered = false;
    } launcherWithBox;
    ws.ctx.launcher = &launcherWithBox;
    dlg->show();
    dlg->goToNextPage();
    dlg->startUpdate();
    EXPECT_TRUE(launcherWithBox.answered);
}

TEST_F(SerialUpdateDialogTest, PageTwoLeadsBackWithThePortKeptOrOutByCancel) {
    dlg->show();
    child<QComboBox>("portCombo")->setCurrentIndex(1);
    QTest::mouseClick(child<QPushButton>("nextButton"), Qt::LeftButton);
    ASSERT_FALSE(onFirstPage());
    EXPECT_EQ(child<QPushButton>("backButton")->text(), QStringLiteral("Back"));
    // Going back is not a new showing: the second port must still be selected, where hiding and
    // showing would build the list anew.
    QTest::mouseClick(child<QPushButton>("backButton"), Qt::LeftButton);
    EXPECT_TRUE(onFirstPage());
    EXPECT_EQ(child<QComboBox>("portCombo")->currentText(), QStringLiteral("ttyUSB0"));
    QTest::mouseClick(child<QPushButton>("nextButton"), Qt::LeftButton);
    ASSERT_FALSE(onFirstPage());
    QTest::mouseClick(child<QPushButton>("cancelButton"), Qt::LeftButton);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    EXPECT_TRUE(launcher.calls.isEmpty());
    // Cancel has hidden the dialog, so page 2 is opened again for saveShot.
    dlg->show();
    dlg->goToNextPage();
    saveShot(*dlg, QStringLiteral("serial-page2"));
}

// starts tells whether the launcher must be called; otherwise one error box is expected.
struct FirmwareCase {
    const char* name;
    QStringList files; // in MASTER
    bool firmwareTicked;
    bool starts;
};

TEST_F(SerialUpdateDialogTest, ExecuteWithoutFirmwareInMasterSaysWhereAndWhatBeforeStarting) {
    // One of the variants A and K is enough, in upper or lower case, while variant B does not
    // count. With the firmware unticked an empty folder is no obstacle, because nothing is read
    // from it for the update.
    const FirmwareCase cases[] = {
        {"none, firmware ticked", {}, true, false},
        {"other files only", {"readme.txt", "sim94863_B.sim"}, true, false},
        {"none, firmware not ticked", {}, false, true},
        {"variant K only", {"sim94863_K.sim"}, true, true},
        {"name in other case", {"SIM94863_A.SIM"}, true, true},
    };
    for (const FirmwareCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir master;
        for (const QString& name : c.files)
            TempWorkspace::writeFile(QDir(master.path()).filePath(name), "x");
        // The fixture's own MASTER folder holds variant A, so each case points the context at a
        // new folder with just its own files.
        testState(ws.ctx).masterDir = master.path();
        launcher.calls.clear();
        boxesShown.clear();
        dlg->show();
        dlg->goToNextPage();
        // All four boxes are set for every case, since the dialog keeps them across showings and
        // the case without firmware would carry over to the next.
        setBoxes(c.firmwareTicked, true, true, true);
        QTest::mouseClick(child<QPushButton>("updateButton"), Qt::LeftButton);
        EXPECT_EQ(launcher.calls.size(), c.starts ? 1 : 0);
        if (c.starts) {
            EXPECT_TRUE(boxesShown.shown.isEmpty());
        } else {
            // One box, naming the folder and both file names.
            ASSERT_EQ(boxesShown.errors().size(), 1);
            const QString text = boxesShown.errors().first();
            EXPECT_TRUE(text.contains(master.path())) << text.toStdString();
            EXPECT_TRUE(text.contains("sim94863_A.sim")) << text.toStdString();
            EXPECT_TRUE(text.contains("sim94863_K.sim")) << text.toStdString();
            EXPECT_FALSE(onFirstPage()); // the user may untick the firmware and go on
        }
        // The next case needs a new showing to get back to page 1.
        dlg->hide();
    }
}

TEST_F(SerialUpdateDialogTest, TheUpdaterGetsTheLanguageOfTheConfigurator) {
    // Only a language with a file here can be passed on: Deutsch has one, Klingon does not, and
    // the update still starts for both.
    TempWorkspace::writeFile(ws.file(QStringLiteral("LANGUAGE/Deutsch.lng")), "STR704 =Warten...\n");
    struct Case {
        const char* language;
        QStringList before; // what comes before the seven parameters
    } cases[] = {
        {"Deutsch", {"--language", ws.file(QStringLiteral("LANGUAGE/Deutsch.lng"))}},
        {"English", {}}, // the updater's own texts are English
        {"Klingon", {}}, // no such file: nothing to pass
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        testState(ws.ctx).currentLanguage = QLatin1String(c.language);
        // updaterParameters expects a single recorded start, so the one from the previous language
        // is removed.
        launcher.calls.clear();
        dlg->show();
        dlg->goToNextPage();
        dlg->startUpdate();
        const QStringList parameters = updaterParameters();
        // The language option comes before the seven parameters and shifts them: Deutsch gives 9
        // parameters with the port at index 2, the other two give 7 with the port at index 0.
        ASSERT_EQ(parameters.size(), 7 + c.before.size());
        EXPECT_EQ(parameters.mid(0, c.before.size()), c.before);
        EXPECT_EQ(parameters.at(c.before.size()), QStringLiteral("/dev/ttyS0"));
        dlg->hide();
    }
}
