// Pictures of the main window and the configuration dialogs for a look by eye.
// Written only when LUMARO_SHOT_DIR names a folder.
#include "configurator/app/About.h"
#include "configurator/app/LumaroneFirmWare.h"
#include "configurator/app/New_Project.h"
#include "configurator/app/OpenConf.h"
#include "configurator/ui/DialogLook.h"
#include "tests/support/FakeLauncher.h"
#include "tests/support/FakeMessageBoxes.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

TEST(Screenshots, MainWindowAndConfigurationDialogs) {
    const QString shots = qEnvironmentVariable("LUMARO_SHOT_DIR");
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
        TFLumaroneFirmWare w(dir.path(), &launcher);
        w.createDialogs();
        w.show();
        ASSERT_TRUE(w.grab().save(shots + "/main_none.png"));
        w.ctx().state.Active_Conf = "Boiler House";
        w.ctx().state.Dir_Conf = w.ctx().state.Dir_Projects + "/Boiler House";
        w.Set_Lang();
        w.findChild<QLabel*>("LL_Update")->setText("<a href=\"x\">" + w.ctx().msg(19) + "</a>");
        w.findChild<QLabel*>("LL_Update")->show();
        ASSERT_TRUE(w.grab().save(shots + "/main_active.png"));

        w.FNew_Project->show();
        w.FNew_Project->E_New_Proj->setText("Water Plant South");
        ASSERT_TRUE(w.FNew_Project->grab().save(shots + "/new_project.png"));
        w.FNew_Project->hide();
        w.FOpenConf->show();
        ASSERT_TRUE(w.FOpenConf->grab().save(shots + "/open_conf.png"));
        w.FOpenConf->resize(520, 420);
        ASSERT_TRUE(w.FOpenConf->grab().save(shots + "/open_conf_resized.png"));
        w.FOpenConf->hide();
        w.FAbout->show();
        ASSERT_TRUE(w.FAbout->grab().save(shots + "/about.png"));
        w.FAbout->hide();
    }
    QApplication::setFont(saved);
}
