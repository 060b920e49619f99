// Pictures of the main window and the configuration dialogs for a look by eye.
// Written only when LUMARO_SHOT_DIR names a folder.
#include "configurator/app/About.h"
#include "configurator/app/LumaroneFirmWare.h"
#include "configurator/app/New_Project.h"
#include "configurator/app/OpenConf.h"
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
        TFLumaroneFirmWare w(dir.path(), &launcher, nullptr, &dialogs);
        w.createDialogs();
        w.show();
        ASSERT_TRUE(w.grab().save(shots + "/main_none.png"));
        testState(w.ctx()).Active_Conf = "Boiler House";
        testState(w.ctx()).Dir_Conf = w.ctx().state.Dir_Projects + "/Boiler House";
        w.Set_Lang();
        w.findChild<QLabel*>("LL_Update")
            ->setText("<a href=\"x\">" + w.ctx().msg(MessageId::MainNewVersionAvailable) + "</a>");
        w.findChild<QLabel*>("LL_Update")->show();
        ASSERT_TRUE(w.grab().save(shots + "/main_active.png"));

        dialogs.FNew_Project()->show();
        dialogs.FNew_Project()->E_New_Proj->setText("Water Plant South");
        ASSERT_TRUE(dialogs.FNew_Project()->grab().save(shots + "/new_project.png"));
        dialogs.FNew_Project()->hide();
        dialogs.FOpenConf()->show();
        ASSERT_TRUE(dialogs.FOpenConf()->grab().save(shots + "/open_conf.png"));
        dialogs.FOpenConf()->resize(520, 420);
        ASSERT_TRUE(dialogs.FOpenConf()->grab().save(shots + "/open_conf_resized.png"));
        dialogs.FOpenConf()->hide();
        dialogs.FAbout()->show();
        ASSERT_TRUE(dialogs.FAbout()->grab().save(shots + "/about.png"));
        dialogs.FAbout()->hide();
    }
    QApplication::setFont(saved);
}
