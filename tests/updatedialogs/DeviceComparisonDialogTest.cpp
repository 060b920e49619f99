// Reading the device's configuration from the serial update dialog: the comparison
// with the active configuration, in the dialogs' words, and keeping it as a new one.
#include "configurator/updatedialogs/DeviceComparisonDialog.h"
#include "configurator/compiler/ConfigurationCompiler.h"
#include "configurator/devices/DeviceReader.h"
#include "configurator/lang/MessageIds.h"
#include "configurator/updatedialogs/SerialUpdateDialog.h"
#include "platform/SerialPortList.h"
#include "tests/compiler/RandomConfiguration.h"
#include "tests/support/FakeMessageBoxes.h"
#include "tests/support/LongLanguage.h"
#include "tests/support/ShotFolder.h"
#include "tests/support/TempWorkspace.h"
#include "tests/updatedialogs/DeviceReadFakes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using compiler_test::RandomConfiguration;

namespace {

// Puts a known configuration on both sides of the comparison: the project is written to the active
// folder, and the fake reader returns an image compiled from the same project or from a changed
// copy, so the expected differences follow from the changes made. The fixture brings the serial
// dialog to page 2. A test sets the reader's answer first and then calls readDevice, which clicks
// the button and hands the open comparison to the test's callback. What the dialogs leave behind
// is checked after that call returns.
class DeviceComparisonDialogTest : public ::testing::Test {
protected:
    // The order counts: the update program and the project files are in place before the dialog is
    // built, and the fake ports and reader are set before the step to page 2, which already uses
    // the port.
    DeviceComparisonDialogTest() {
        ws.makeConfiguration(QStringLiteral("Plant 1"));
        TempWorkspace::writeProgram(ws.file(QStringLiteral("Ser_94863_Update")));
        project = comparedConfiguration();
        project.write(ws.ctx.state.configurationDir);
        ports.names = QStringList{"ttyUSB0"};
        dlg = std::make_unique<SerialUpdateDialog>(ws.ctx);
        dlg->setPortLister(&ports);
        dlg->setDeviceReader(&reader);
        dlg->show();
        dlg->goToNextPage(); // the port's checks, then page 2
    }

    // Clicks "Read Configuration from Device"; `look` runs while the comparison is shown.
    void readDevice(const std::function<void(DeviceComparisonDialog&)>& look) {
        // The comparison is modal: the test looks at it once it is up, then closes it.
        bool shown = false;
        // The click does not return while the modal comparison is open, so the timer must be
        // running before it. It fires inside the comparison's own event loop and does nothing
        // until that window is visible.
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            DeviceComparisonDialog* d = dlg->deviceDialog();
            if (!d->isVisible())
                return;
            // Stopped before the callback, which may open further modal loops of its own; a tick
            // in one of them would run the callback a second time.
            poll.stop();
            shown = true;
            look(*d);
            d->accept();
        });
        poll.start();
        QPushButton* read = dlg->findChild<QPushButton*>("readConfigurationButton");
        ASSERT_NE(read, nullptr);
        ASSERT_TRUE(read->isVisible());
        read->click();
        // Catches a read that ended without a comparison, in which case none of the callback's
        // checks would have run.
        EXPECT_TRUE(shown);
    }
    static QStringList items(DeviceComparisonDialog& d) {
        QStringList list;
        auto* box = d.findChild<QListWidget*>("differencesList");
        for (int i = 0; i < box->count(); ++i)
            list << box->item(i)->text();
        return list;
    }
    static QString label(DeviceComparisonDialog& d, const char* name) {
        return d.findChild<QLabel*>(name)->text();
    }

    TempWorkspace ws;
    FakeMessageBoxes boxes;
    platform::FixedSerialPortLister ports;
    FakeDeviceReader reader;
    RandomConfiguration project;
    // Declared last and so destroyed first, while the workspace, the ports and the reader it was
    // given still exist.
    std::unique_ptr<SerialUpdateDialog> dlg;
};

TEST_F(DeviceComparisonDialogTest, SameConfigurationSaysSo) {
    reader.answer = {DeviceReadout::Outcome::Read, compiledImage(project, compiler::BankImage::K), {}};
    readDevice([&](DeviceComparisonDialog& d) {
        EXPECT_EQ(label(d, "resultLabel"), ws.ctx.msg(MessageId::DeviceHoldsThisConfiguration));
        // The list itself must be hidden, not just empty, while the notes on what the image lacks
        // appear even when nothing differs.
        EXPECT_TRUE(d.findChild<QListWidget*>("differencesList")->isHidden());
        EXPECT_TRUE(label(d, "notInImageLabel").contains("Mnemonic"));
    });
    ASSERT_EQ(reader.calls.size(), 1);
    EXPECT_EQ(reader.calls[0].first, ws.file(QStringLiteral("Ser_94863_Update")));
    // The lister gives the bare name ttyUSB0; the reader must get the full device path.
    EXPECT_EQ(reader.calls[0].second, QStringLiteral("/dev/ttyUSB0"));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(DeviceComparisonDialogTest, DifferencesAreListedInTheDialogsWords) {
    // Three changes to a copy, one for each kind of line: a setting, a cell and a missing row.
    // Indexes count from 0 and the texts from 1, so var[11] is reported as translate row 12.
    // Dropping the last of four routing rows leaves row 4 only in the project.
    RandomConfiguration device = project;
    device.parGen.set("BAUD", "3");
    device.var[11][1] = "40002";
    device.routing.pop_back();
    reader.answer = {DeviceReadout::Outcome::Read, compiledImage(device, compiler::BankImage::A), {}};
    readDevice([&](DeviceComparisonDialog& d) {
        EXPECT_EQ(label(d, "resultLabel"), ws.ctx.msg(MessageId::DifferencesFound));
        EXPECT_EQ(items(d),
                  (QStringList{"Baudrate: 19200 in the project, 9600 in the device",
                               "translate row 12, Address: 40001 in the project, 40002 in the device",
                               "routing row 4 only in the project"}));
    });
}

TEST_F(DeviceComparisonDialogTest, SaveAsNewConfigurationUsesTheChecksOfNew) {
    RandomConfiguration device = project;
    // Makes the device differ from the active project, so the compile at the end can match only if
    // the saved files hold the device's values.
    device.parGen.set("BAUD", "6");
    const QByteArray image = compiledImage(device, compiler::BankImage::K);
    reader.answer = {DeviceReadout::Outcome::Read, image, {}};
    QDir(ws.ctx.state.projectsDir).mkdir("Taken");
    readDevice([&](DeviceComparisonDialog& d) {
        const QString rule = "\n" + ws.ctx.msg(MessageId::ConfigurationNameRule);
        const struct {
            QString name;
            QString error; // empty: saved
        } cases[] = {{"", ws.ctx.msg(32)},
                     {"Taken", ws.ctx.msg(31)},
                     {"a/b", ws.ctx.msg(30) + rule},
                     {".hidden", ws.ctx.msg(30) + rule},
                     {"As found", {}}};
        for (const auto& c : cases) {
            boxes.clear();
            // The name, then Cancel: a refused name must come back into the box.
            QStringList proposed;
            // Stands in for the name box: the first call gives the case's name, a later one
            // cancels. For "Taken" the box is first empty and then holds "Taken", so proposed ends
            // as those two texts; without the cancel a refused name would be asked for again and
            // again.
            d.askName = [&](const QString& inBox) {
                proposed << inBox;
                return proposed.size() == 1 ? std::optional<QString>(c.name) : std::nullopt;
            };
            d.saveAs();
            if (!c.error.isEmpty()) {
                EXPECT_EQ(boxes.errors(), QStringList{c.error}) << c.name.toStdString();
                EXPECT_EQ(proposed, (QStringList{QString(), c.name}));
            } else {
                // Saved; opening it is offered, and No keeps the active configuration.
                EXPECT_TRUE(boxes.errors().isEmpty());
                EXPECT_EQ(boxes.lastText(), ws.ctx.msg(MessageId::OpenSavedConfiguration).arg("As found"));
                EXPECT_EQ(ws.ctx.state.activeConfiguration, "Plant 1");
                EXPECT_TRUE(d.isVisible());
            }
        }
        EXPECT_EQ(label(d, "savedLabel"), ws.ctx.msg(MessageId::ConfigurationSaved) + "As found");
        d.askName = [](const QString&) { return std::nullopt; }; // cancelled: nothing happens
        boxes.clear();
        d.saveAs();
        EXPECT_TRUE(boxes.shown.isEmpty());
    });
    // The new configuration compiles to what the device holds.
    const QString saved = ws.ctx.state.projectsDir + "/As found";
    EXPECT_TRUE(QFileInfo(saved + "/bin").isDir());
    // Compiles the three saved files from scratch and compares the result byte for byte with the
    // image the reader returned, which covers every value the image holds and not just the changed
    // one.
    compiler::ConfigurationCompiler c(
        compiler::ProjectPaths{saved + "/ParGen.xml", saved + "/var.xml", saved + "/Routing.xml"});
    c.compileConfiguration();
    EXPECT_EQ(c.image(compiler::BankImage::K), image);
    // A refused name must leave the folder that was already there untouched.
    EXPECT_FALSE(QFile::exists(ws.ctx.state.projectsDir + "/Taken/ParGen.xml"));
}

// What the image does not hold is told in the user's language, like the rest.
TEST_F(DeviceComparisonDialogTest, TheNotesAreInTheLanguageOfTheTexts) {
    // Gives each note a text that carries its own number. The second arg() puts a literal %1 back
    // for the note's own value: with n = 7 the text becomes «7» %1. The loop relies on the note
    // ids following one another without a gap.
    for (int n = MessageId::NoteMnemonicEmpty; n <= MessageId::NoteSlaveZeroRowsCounted; ++n)
        ws.ctx.messages.setText(n, QStringLiteral("«%1» %2").arg(n).arg(QStringLiteral("%1")));
    ws.ctx.messages.setText(MessageId::Off, QStringLiteral("spento"));
    ws.ctx.messages.setText(MessageId::On, QStringLiteral("acceso"));
    reader.answer = {DeviceReadout::Outcome::Read, compiledImage(project, compiler::BankImage::A), {}};
    readDevice([&](DeviceComparisonDialog& d) {
        const QStringList lines = label(d, "notInImageLabel").split('\n');
        ASSERT_GT(lines.size(), 2);
        EXPECT_EQ(lines[0], ws.ctx.msg(MessageId::NotInImage));
        // This note takes no value, so the %1 of its marker text stays in the line as it is.
        EXPECT_EQ(lines[1], QStringLiteral("\u2022 «%1» ").arg(MessageId::NoteMnemonicEmpty) + "%1");
        // Below the heading, a line without the marker would be a text that did not come from the
        // language.
        for (const QString& line : lines.mid(1))
            EXPECT_TRUE(line.startsWith(QStringLiteral("\u2022 «"))) << line.toStdString();
        // The A image's broadcast note, its on or off told in the language too.
        EXPECT_TRUE(lines.contains(QStringLiteral("\u2022 «%1» spento").arg(MessageId::NoteBroadcast)) ||
                    lines.contains(QStringLiteral("\u2022 «%1» acceso").arg(MessageId::NoteBroadcast)))
            << lines.join('\n').toStdString();
    });
}

// The name box: its buttons in the user's language, and a refused name back in it.
TEST_F(DeviceComparisonDialogTest, TheNameBoxSpeaksTheLanguageAndKeepsARefusedName) {
    ws.ctx.messages.setText(MessageId::NewOk, QStringLiteral("Va bene"));
    ws.ctx.messages.setText(MessageId::NewCancel, QStringLiteral("Annulla"));
    QDir(ws.ctx.state.projectsDir).mkdir("Taken");
    reader.answer = {DeviceReadout::Outcome::Read, compiledImage(project, compiler::BankImage::K), {}};
    readDevice([&](DeviceComparisonDialog& d) {
        QStringList buttons;
        QStringList inBox;
        int shown = 0;
        // First "Taken" (refused), then Cancel once the box shows it again.
        std::function<void()> answer = [&] {
            // The active modal widget is still the comparison until the box opens; the cast then
            // gives null and the function tries again 10 ms later.
            auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            if (!box) {
                QTimer::singleShot(10, answer);
                return;
            }
            ++shown;
            inBox << box->textValue();
            for (QAbstractButton* b : box->findChildren<QAbstractButton*>())
                buttons << b->text();
            if (shown == 1) {
                box->setTextValue("Taken");
                box->accept();
                QTimer::singleShot(10, answer);
            } else {
                box->reject();
            }
        };
        QTimer::singleShot(10, answer);
        d.saveAs();
        EXPECT_EQ(shown, 2);
        EXPECT_EQ(inBox, (QStringList{QString(), "Taken"}));
        // The buttons were collected from both showings, so each text comes twice. Sorting makes
        // the check independent of the order in which the children are found.
        buttons.removeDuplicates();
        buttons.sort();
        EXPECT_EQ(buttons, (QStringList{"Annulla", "Va bene"}));
        EXPECT_EQ(boxes.errors(), QStringList{ws.ctx.msg(MessageId::NewFolderExists)});
    });
}

TEST_F(DeviceComparisonDialogTest, SavedConfigurationOpensOnYesAndTheUpdateDialogCloses) {
    reader.answer = {DeviceReadout::Outcome::Read, compiledImage(project, compiler::BankImage::K), {}};
    readDevice([&](DeviceComparisonDialog& d) {
        d.askName = [](const QString&) { return std::optional<QString>("As found"); };
        // Answers Yes to the offer to open the saved configuration. The comparison must then close
        // by itself, before readDevice accepts it.
        boxes.answers = {true};
        d.saveAs();
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.openedConfiguration(), "As found");
    });
    EXPECT_EQ(ws.ctx.state.activeConfiguration, "As found");
    EXPECT_EQ(ws.ctx.state.configurationDir, ws.ctx.state.projectsDir + "/As found");
    // The update was for the configuration active before: its dialog is gone too.
    EXPECT_FALSE(dlg->isVisible());
}

TEST_F(DeviceComparisonDialogTest, FailedReadsShowOneErrorAndNoComparison) {
    // The first two cases carry the reader's own explanation, which must follow the message. In
    // the third the read succeeds, but its 64 bytes are no usable image, so the refusal comes
    // after the reading.
    const struct {
        DeviceReadout answer;
        QString shown;
    } cases[] = {
        {{DeviceReadout::Outcome::Failed, {}, "The device did not answer."},
         ws.ctx.msg(MessageId::ReadFailed) + "The device did not answer."},
        {{DeviceReadout::Outcome::NoConfiguration, {}, "The project region is erased."},
         ws.ctx.msg(MessageId::NoConfigurationInDevice) + "\nThe project region is erased."},
        {{DeviceReadout::Outcome::Read, QByteArray(64, '\x07'), {}},
         ws.ctx.msg(MessageId::DeviceImageRefused)},
    };
    for (const auto& c : cases) {
        boxes.clear();
        reader.answer = c.answer;
        // Should the comparison come up, it is closed at once and counted.
        bool comparisonShown = false;
        // readDevice cannot serve here, as it expects the comparison to appear. Without this timer
        // a comparison that opened by mistake would block compareWithDevice() and hang the test.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (dlg->deviceDialog()->isVisible()) {
                comparisonShown = true;
                dlg->deviceDialog()->reject();
            }
        });
        poll.start(10);
        dlg->compareWithDevice();
        EXPECT_FALSE(comparisonShown);
        ASSERT_EQ(boxes.errors().size(), 1);
        // Only the start is compared, so an error may go on with further details.
        EXPECT_TRUE(boxes.errors()[0].startsWith(c.shown)) << boxes.errors()[0].toStdString();
    }
}

// Renders page 2 and the comparison with and without differences, for a look by eye.
TEST_F(DeviceComparisonDialogTest, Screenshots) {
    const QString dir = shotFolder();
    if (dir.isEmpty())
        GTEST_SKIP() << "set LUMARO_SHOT_DIR to render the dialogs";
    QDir().mkpath(dir);
    EXPECT_TRUE(dlg->grab().save(dir + "/serial_page2_read.png"));
    reader.answer = {DeviceReadout::Outcome::Read, compiledImage(project, compiler::BankImage::K), {}};
    readDevice([&](DeviceComparisonDialog& d) { EXPECT_TRUE(d.grab().save(dir + "/device_same.png")); });
    RandomConfiguration device = project;
    device.parGen.set("BAUD", "3");
    device.parGen.set("TCP_PORT", "503");
    device.var[11][1] = "40002";
    // Cuts the table to 13 rows, so the rows after those exist only in the project and the picture
    // shows missing rows beside changed cells.
    device.var.resize(13);
    device.routing[1][1] = "10";
    reader.answer = {DeviceReadout::Outcome::Read, compiledImage(device, compiler::BankImage::K), {}};
    readDevice([&](DeviceComparisonDialog& d) {
        d.askName = [](const QString&) { return std::optional<QString>("As found"); };
        // Saved before the picture is taken, so that the line naming the saved configuration is in
        // it. The offer to open it is not accepted, and the comparison stays up.
        d.saveAs();
        EXPECT_TRUE(d.grab().save(dir + "/device_differences.png"));
    });
}

// What changed in these dialogs, for a look by eye in English and in a language three
// times as long: the notes of what the image does not hold, and the name box.
TEST_F(DeviceComparisonDialogTest, ScreenshotsOfTheNotesAndTheNameBox) {
    const QString dir = shotFolder();
    if (dir.isEmpty())
        GTEST_SKIP() << "set LUMARO_SHOT_DIR to render the dialogs";
    writeTripledLanguage(ws.ctx.state.languageDir, "Long");
    RandomConfiguration device = project;
    device.parGen.set("BAUD", "3");
    reader.answer = {DeviceReadout::Outcome::Read, compiledImage(device, compiler::BankImage::A), {}};
    for (const QString language : {"English", "Long"}) {
        // The loop's string is const, so loadLanguage gets a copy it can change.
        QString loaded = language;
        ws.ctx.messages.loadLanguage(ws.ctx.state.languageDir, loaded);
        // The update dialog was built before this language was loaded, so its texts have to be set
        // anew.
        dlg->retranslate();
        readDevice([&](DeviceComparisonDialog& d) {
            EXPECT_TRUE(saveShot(d, "device_notes_" + language));
            // Scheduled before askName(), which blocks until the box is closed. The timer fires
            // inside the box's event loop, where the box is the active modal widget; rejecting it
            // lets askName() return and the comparison close.
            QTimer::singleShot(50, [&] {
                QWidget* box = QApplication::activeModalWidget();
                ASSERT_NE(box, nullptr);
                EXPECT_TRUE(saveShot(*box, "save_as_name_box_" + language));
                qobject_cast<QDialog*>(box)->reject();
            });
            d.askName(QStringLiteral("Taken")); // the dialog's own box, holding a name to change
        });
    }
}

} // namespace
