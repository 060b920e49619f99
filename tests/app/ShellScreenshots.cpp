// Pictures of the main window and the configuration dialogs for a look by eye.
// Written only when LUMARO_SHOT_DIR names a folder.
#include "configurator/app/AboutDialog.h"
#include "configurator/app/MainWindow.h"
#include "configurator/app/NewConfigurationDialog.h"
#include "configurator/app/OpenConfigurationDialog.h"
#include "configurator/lang/MessageIds.h"
#include "configurator/ui/DialogLook.h"
#include "tests/support/AppContextTestAccess.h"
#include "tests/support/FakeLauncher.h"
#include "tests/support/FakeMessageBoxes.h"
#include "tests/support/RecordingDialogFactory.h"
#include "tests/support/ShotFolder.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

TEST(Screenshots, MainWindowAndConfigurationDialogs) {
    const QString shots = shotFolder();
    if (shots.isEmpty())
        GTEST_SKIP() << "LUMARO_SHOT_DIR not set";
    QDir().mkpath(shots);
    const QFont saved = QApplication::font();
    QApplication::setFont(look::standardFont());

    QTemporaryDir dir;
    for (const char* name : {"Water Plant North", "Boiler House", "Line 3 - Packaging"})
        QDir().mkpath(dir.filePath(QStringLiteral("PROJECTS/") + name + "/bin"));
    FakeLauncher launcher;
    FakeMessageBoxes boxes;
    {
        RecordingDialogFactory dialogs;
        MainWindow w(dir.path(), &launcher, nullptr, &dialogs);
        w.createDialogs();
        w.show();
        ASSERT_TRUE(w.grab().save(shots + "/main_none.png"));
        testState(w.ctx()).activeConfiguration = "Boiler House";
        testState(w.ctx()).configurationDir = w.ctx().state.projectsDir + "/Boiler House";
        w.retranslate();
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
