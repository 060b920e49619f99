// Pictures of the main window and the configuration dialogs for a look by eye.
// Written only when LUMARO_SHOT_DIR names a folder.
#include "configurator/app/AboutDialog.h"
#include "configurator/app/MainWindow.h"
#include "configurator/app/NewConfigurationDialog.h"
#include "configurator/app/OpenConfigurationDialog.h"
#include "configurator/lang/MessageIds.h"
#include "configurator/state/ConfigurationName.h"
#include "configurator/ui/DialogLook.h"
#include "tests/app/ShellProbes.h"
#include "tests/support/AppContextTestAccess.h"
#include "tests/support/FakeLauncher.h"
#include "tests/support/FakeMessageBoxes.h"
#include "tests/support/LongLanguage.h"
#include "tests/support/RecordingDialogFactory.h"
#include "tests/support/ShotFolder.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

// Photographs the window without and then with an active configuration, then the dialogs one after
// another. Each dialog is shown, grabbed and hidden again before the next one comes up.
TEST(Screenshots, MainWindowAndConfigurationDialogs) {
    const QString shots = shotFolder();
    if (shots.isEmpty())
        GTEST_SKIP() << "LUMARO_SHOT_DIR not set";
    // Saving a pixmap does not create folders, so the folder must exist before the first grab. An
    // existing folder is no error here.
    QDir().mkpath(shots);
    // The application font is shared by the whole process, so it is kept here and put back at the
    // end for the tests that run later.
    const QFont saved = QApplication::font();
    QApplication::setFont(look::standardFont());

    QTemporaryDir dir;
    for (const char* name : {"Water Plant North", "Boiler House", "Line 3 - Packaging"})
        QDir().mkpath(dir.filePath(QStringLiteral("PROJECTS/") + name + "/bin"));
    FakeLauncher launcher;
    FakeMessageBoxes boxes;
    {
        // The block ends the life of the window and the factory before the font is put back. The
        // window is declared last and so goes first, while the factory and launcher it points to
        // still exist.
        RecordingDialogFactory dialogs;
        MainWindow w(dir.path(), &launcher, nullptr, &dialogs);
        w.createDialogs();
        w.show();
        ASSERT_TRUE(w.grab().save(shots + "/main_none.png"));
        // The state is set by hand, without opening a configuration through the session. Both
        // fields must name the same project, and the window shows the change only after
        // retranslate().
        testState(w.ctx()).activeConfiguration = "Boiler House";
        testState(w.ctx()).configurationDir = w.ctx().state.projectsDir + "/Boiler House";
        w.retranslate();
        // The link is filled in by hand, so no version check has to answer. The target "x" is
        // there only to have the text drawn as a link.
        w.findChild<QLabel*>("newerVersionLink")
            ->setText("<a href=\"x\">" + w.ctx().msg(MessageId::MainNewVersionAvailable) + "</a>");
        w.findChild<QLabel*>("newerVersionLink")->show();
        ASSERT_TRUE(w.grab().save(shots + "/main_active.png"));

        dialogs.newConfigurationDialog()->show();
        dialogs.newConfigurationDialog()->nameEdit->setText("Water Plant South");
        ASSERT_TRUE(dialogs.newConfigurationDialog()->grab().save(shots + "/new_project.png"));
        dialogs.newConfigurationDialog()->hide();
        dialogs.openConfigurationDialog()->show();
        ASSERT_TRUE(dialogs.openConfigurationDialog()->grab().save(shots + "/open_conf.png"));
        dialogs.openConfigurationDialog()->resize(520, 420);
        ASSERT_TRUE(dialogs.openConfigurationDialog()->grab().save(shots + "/open_conf_resized.png"));
        dialogs.openConfigurationDialog()->hide();
        dialogs.aboutDialog()->show();
        ASSERT_TRUE(dialogs.aboutDialog()->grab().save(shots + "/about.png"));
        dialogs.aboutDialog()->hide();
    }
    QApplication::setFont(saved);
}

// What changed, in English and in a language three times as long: the main window with
// the focus on the home page link and the sign of a compile, and the boxes that now say
// what to do.
TEST(Screenshots, WhatToDoAndTheFocusInEnglishAndALongLanguage) {
    const QString shots = shotFolder();
    if (shots.isEmpty())
        GTEST_SKIP() << "LUMARO_SHOT_DIR not set";
    const QFont saved = QApplication::font();
    QApplication::setFont(look::standardFont());
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("PROJECTS/Boiler House/bin")));
    // The file goes into the LANGUAGE folder under the name "Long", which the loop below passes to
    // loadLanguage.
    writeTripledLanguage(dir.filePath(QStringLiteral("LANGUAGE")), QStringLiteral("Long"));
    FakeLauncher launcher;
    FakeMessageBoxes boxes;
    ProbeDialog ethernet; // opens and closes at once, after the compile
    RecordingDialogFactory dialogs;
    dialogs.standIns = {{DialogFactory::Kind::EthernetUpdate, &ethernet}};
    MainWindow w(dir.path(), &launcher, nullptr, &dialogs);
    w.createDialogs();
    // An empty function takes the place of the compile, so the update runs through without
    // building anything in the temporary folder.
    w.ctx().session.compile = [](const AppState&) {};
    w.show();
    // Keyboard focus belongs to the active window. Without this wait the Tab key and the
    // focusWidget() check below could fail by chance.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    for (const QString language : {"English", "Long"}) {
        // The loop variable is const, and loadLanguage gets a variable it can change.
        QString loaded = language;
        w.ctx().messages.loadLanguage(w.ctx().state.languageDir, loaded);
        w.applyLanguage();
        // On the second pass "Boiler House" is still open from the first, so it is closed again to
        // bring back the message about a missing configuration.
        w.ctx().session.openConfiguration(QString());
        // Emptied just before the click, so that lastText() can only be a box the click brought
        // up.
        boxes.clear();
        w.findChild<QPushButton*>(QStringLiteral("communicationSettingsButton"))->click();
        const QString noConfiguration = boxes.lastText();
        w.ctx().session.openConfiguration(QStringLiteral("Boiler House"));
        w.retranslate();
        w.updateDevice(MainWindow::UpdateKind::Ethernet); // the sign of a compile
        // From the last step button to the home page link by Tab, as a user gets there.
        QWidget* before = w.findChild<QPushButton*>(QStringLiteral("serialUpdateButton"));
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), w.findChild<QLabel*>(QStringLiteral("homePageLink")));
        EXPECT_TRUE(saveShot(w, "main_link_focus_" + language));

        // The slash in "a/b" breaks the naming rule. The text comes straight from the check,
        // without going through the dialog.
        const QString nameRule =
            configurationNameProblem(w.ctx().messages, MessageId::NewNameNotValid, "a/b");
        for (const auto& [name, text] :
             {std::pair{"box_no_configuration_", noConfiguration}, std::pair{"box_name_rule_", nameRule}}) {
            // The fake boxes only record texts, so a real box is built for the picture. It is
            // opened with show(), since exec() would block. Two languages and two texts give four
            // pictures, such as box_name_rule_Long.
            QMessageBox box(QMessageBox::Critical, QStringLiteral("Lumaro_MTCPs_Mm"), text, QMessageBox::Ok,
                            &w);
            box.show();
            EXPECT_TRUE(saveShot(box, name + language));
        }
    }
    QApplication::setFont(saved);
}
