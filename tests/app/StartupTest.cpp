/*
 * Starts the main window on temporary folders and checks which folder becomes its workspace and
 * what is put there. The fixture prepares a template, a program folder and the path of a user data
 * folder; a test changes these before the start, since showMainWindow reads them at that moment.
 * Results are then read from the window's state, the disk, the About box and the recorded message
 * boxes. The last test also runs the built program as a process of its own and compares the folder
 * tree it leaves with that of a start inside the test.
 */
#include "configurator/app/Startup.h"
#include "configurator/app/AboutDialog.h"
#include "configurator/app/MainWindow.h"
#include "tests/support/FakeLauncher.h"
#include "tests/support/FakeMessageBoxes.h"
#include "tests/support/RecordingDialogFactory.h"
#include "tests/support/ShotFolder.h"
#include "tests/support/TempWorkspace.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The window returned by start() belongs to the test and is destroyed before these members, so the
// launcher and the factory it points to outlive it.
class StartupTest : public ::testing::Test {
protected:
    // Only the program folder and the template are made. The user data folder is just a path, so
    // whatever a test finds there was created by the start.
    StartupTest() {
        TempWorkspace::writeFile(dirs.filePath("tpl/PROJECTS/Example/ParGen.xml"), "<General_Parameter/>\n");
        places.programDir = dirs.filePath("bin");
        places.userDataDir = dirs.filePath("home/.local/share/Lumaro_MTCPs_Mm");
        QDir().mkpath(places.programDir);
    }
    std::unique_ptr<MainWindow> start() {
        auto window = showMainWindow(places, dirs.filePath("tpl"), &launcher, &dialogs);
        QCoreApplication::processEvents(); // what start-up leaves for after the showing
        return window;
    }
    // The workspace line of the About box, as shown while the box is open.
    QString aboutWorkspace(MainWindow&) {
        // The full path is read from the label's tool tip, not from its text.
        dialogs.aboutDialog()->show();
        const QString shown = dialogs.aboutDialog()->workspaceFolderLabel->toolTip();
        dialogs.aboutDialog()->hide();
        return shown;
    }

    // For a look by eye, when LUMARO_SHOT_DIR names a folder.
    static void shoot(QWidget* widget, const char* name) {
        const QString shots = shotFolder();
        if (shots.isEmpty())
            return;
        QDir().mkpath(shots);
        widget->show();
        EXPECT_TRUE(widget->grab().save(shots + "/" + name));
        widget->hide();
    }

    // Declared first and so destroyed last: the folders are removed after the other members are
    // gone.
    QTemporaryDir dirs;
    workspace::Places places;
    FakeLauncher launcher;
    RecordingDialogFactory dialogs;
    FakeMessageBoxes boxes;
};

// The user data folder does not exist beforehand. ParGen.xml in it therefore shows that the
// template was copied, and MASTER, which this template lacks, that the start adds folders of its
// own.
TEST_F(StartupTest, AnInstalledCopyWorksInTheUsersDataFolder) {
    auto window = start();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(boxes.shown.isEmpty());
    const AppState& s = window->ctx().state;
    EXPECT_EQ(s.workspaceDir, places.userDataDir);
    EXPECT_EQ(s.executableDir, places.programDir);
    EXPECT_TRUE(QFileInfo(places.userDataDir + "/PROJECTS/Example/ParGen.xml").isFile());
    EXPECT_TRUE(QFileInfo(places.userDataDir + "/MASTER").isDir());
    EXPECT_EQ(aboutWorkspace(*window), places.userDataDir);
    shoot(dialogs.aboutDialog(), "about_installed.png");
}

// With MASTER, PROJECTS and LANGUAGE beside the program, its own folder is the workspace. The user
// data folder must not even be created.
TEST_F(StartupTest, APortableCopyStaysAsItWas) {
    for (const char* dir : {"MASTER", "PROJECTS", "LANGUAGE"})
        QDir().mkpath(places.programDir + "/" + dir);
    auto window = start();
    EXPECT_EQ(window->ctx().state.workspaceDir, places.programDir);
    EXPECT_FALSE(QFileInfo::exists(places.programDir + "/PROJECTS/Example")); // no template poured in
    EXPECT_FALSE(QFileInfo::exists(places.userDataDir));
    EXPECT_EQ(aboutWorkspace(*window), places.programDir);
}

TEST_F(StartupTest, AnUnusableWorkspaceIsToldOnceAndTheWindowStillShows) {
    // A plain file named .local stands in the path home/.local/share, so the folders below it
    // cannot be made. This holds for every user, while withdrawn write permission would not stop
    // root.
    TempWorkspace::writeFile(dirs.filePath("home/.local"), "a file where the folder belongs");
    auto window = start();
    EXPECT_TRUE(window->isVisible());
    // ASSERT, because the lines below read element 0, which must exist.
    ASSERT_EQ(boxes.errors().size(), 1);
    EXPECT_TRUE(boxes.errors()[0].contains("\"" + places.userDataDir + "\""))
        << boxes.errors()[0].toStdString();
    EXPECT_TRUE(boxes.errors()[0].contains("--workspace"));
    EXPECT_EQ(aboutWorkspace(*window), places.userDataDir);
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Lumaro_MTCPs_Mm"), boxes.errors()[0],
                    QMessageBox::Ok);
    shoot(&box, "workspace_unusable.png");
    window->close(); // closing still works; the settings that cannot be written are reported
    EXPECT_FALSE(window->isVisible());
}

// Every folder and file below `root`, relative to it; folders end with "/".
QStringList tree(const QString& root) {
    QStringList entries;
    // Hidden and system entries are listed too, so a difference in a dot file also shows up when
    // two trees are compared.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        // The slash tells a folder from a file of the same name: MASTER becomes "MASTER/". Empty
        // folders are thus part of the comparison as well.
        entries << QDir(root).relativeFilePath(entry.filePath()) + (entry.isDir() ? "/" : "");
    }
    // The iterator promises no order, so equal trees could otherwise give different lists. Sorting
    // also puts a folder before its contents, "PROJECTS/" before "PROJECTS/Example/", which the
    // copying below relies on.
    entries.sort();
    return entries;
}

// --print-workspace prepares the folder as the first start does: what the user finds
// afterwards is the same. The program runs from a copy beside a template of its own,
// where an installed program finds it.
TEST_F(StartupTest, PrintWorkspaceMakesWhatTheFirstStartMakes) {
    const QDir install(dirs.filePath("install"));
    const QString program = install.filePath("bin/Lumaro_MTCPs_Mm");
    // The template's place is given relative to bin; cleanPath resolves any ".." in the joined
    // path.
    const QString templateDir =
        QDir::cleanPath(install.filePath(QStringLiteral("bin/") + LUMARO_TEMPLATE_FROM_BIN));
    ASSERT_TRUE(QDir().mkpath(install.filePath("bin")));
    // QFile::copy makes no folders, so bin had to be created first.
    ASSERT_TRUE(
        QFile::copy(QDir(qEnvironmentVariable("LUMARO_BIN_DIR")).filePath("Lumaro_MTCPs_Mm"), program));
    for (const QString& file : tree(LUMARO_TEMPLATE_DIR)) {
        if (file.endsWith('/'))
            ASSERT_TRUE(QDir().mkpath(templateDir + "/" + file));
        else
            ASSERT_TRUE(
                QFile::copy(QStringLiteral(LUMARO_TEMPLATE_DIR "/") + file, templateDir + "/" + file));
    }

    const QString printed = dirs.filePath("printed");
    QProcess run;
    run.start(program, {"--print-workspace", "--workspace", printed});
    // Waits at most 30 seconds. A program that could not be started gives false here as well.
    ASSERT_TRUE(run.waitForFinished(30000));
    ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromLocal8Bit(run.readAllStandardOutput()).trimmed(), printed);

    places.chosen = dirs.filePath("started");
    // Called directly because start() would use the fixture's small template. reset() destroys the
    // window at once, so the tree is read after it has gone.
    showMainWindow(places, templateDir, &launcher, &dialogs).reset();
    const QStringList started = tree(places.chosen);
    // Names and folder structure are compared, not the contents of the files.
    EXPECT_EQ(tree(printed), started);
    // Two empty trees would be equal too, so a few entries that must be there are checked by name.
    for (const char* made : {"MASTER/", "PROJECTS/Example/", "LANGUAGE/English.lng"})
        EXPECT_TRUE(started.contains(QLatin1String(made))) << made;
}

} // namespace
