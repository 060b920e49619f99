/*
 * Checks how a session opens, creates, saves and compiles configurations, using real folders in a
 * temporary workspace. Each test puts files under PROJECTS, calls the session and then reads the
 * result from the AppState that belongs to the same context. The operation mode comes from the
 * configuration's ParGen.xml, and the editor offered in step 3 follows from it. The compile step
 * is a replaceable function, so the tests put in their own and no real compiler runs.
 */
#include "configurator/state/Session.h"
#include "configurator/project/FileError.h"
#include "configurator/state/AppContext.h"
#include "configurator/state/Settings.h"
#include "tests/support/TempWorkspace.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// The smallest ParGen.xml these tests need: the mode is its only element.
QByteArray parGenWithMode(const char* mode) {
    return QByteArray("<General_Parameter>\n  <TCP_MODE>") + mode + "</TCP_MODE>\n</General_Parameter>\n";
}

class SessionTest : public ::testing::Test {
protected:
    // A configuration folder under PROJECTS, with a ParGen.xml when `parGen` is given.
    void configuration(const QString& name, const QByteArray* parGen = nullptr) {
        // Creating bin creates the configuration folder above it as well. With no `parGen` the
        // folder is left without a ParGen.xml, which is a case of its own below.
        QDir().mkpath(ws.file("PROJECTS/" + name + "/bin"));
        if (parGen)
            TempWorkspace::writeFile(ws.file("PROJECTS/" + name + "/ParGen.xml"), *parGen);
    }
    // A reference to the live state and not a copy, so each check sees what the last session call
    // left there.
    const AppState& state() const { return ws.ctx.state; }
    Session& session() { return ws.ctx.session; }

    // Google Test builds the fixture anew for each test, so no folder or open configuration
    // carries over from one to the next.
    TempWorkspace ws;
};

TEST_F(SessionTest, OpeningSetsTheFolderTheFilesAndTheMode) {
    const QByteArray routing = parGenWithMode("2");
    configuration("Plant", &routing);
    session().openConfiguration("Plant");
    EXPECT_EQ(state().activeConfiguration, "Plant");
    EXPECT_EQ(state().configurationDir, state().projectsDir + "/Plant");
    EXPECT_EQ(state().parGenFile, state().projectsDir + "/Plant/ParGen.xml");
    // This file and Routing.xml were never written here: the paths are set from the folder alone,
    // whether or not the files exist.
    EXPECT_EQ(state().translateTableFile, state().projectsDir + "/Plant/var.xml");
    EXPECT_EQ(state().routingTableFile, state().projectsDir + "/Plant/Routing.xml");
    EXPECT_TRUE(session().hasConfiguration());
    EXPECT_EQ(session().operationMode(), 2);
    EXPECT_EQ(session().step3Editor(), Session::Step3Editor::Routing);

    // Empty: none.
    session().openConfiguration("");
    EXPECT_EQ(state().activeConfiguration, "");
    EXPECT_FALSE(session().hasConfiguration());
    EXPECT_EQ(state().parGenFile, "");
}

// The name may come from a file: only a folder directly inside PROJECTS is used;
// the name stays shown, the configuration is not usable.
TEST_F(SessionTest, ANameThatIsNoFolderInsideProjectsIsNotUsed) {
    // This folder really exists, so "../outside" is turned down for where it lies and not for
    // being missing. The other names are not created at all.
    QDir().mkpath(ws.file("outside"));
    for (const char* name : {"../outside", "Gone", ".hidden", "a/b"}) {
        SCOPED_TRACE(name);
        session().openConfiguration(QString::fromLatin1(name));
        EXPECT_EQ(state().activeConfiguration, name);
        EXPECT_EQ(state().configurationDir, "");
        EXPECT_EQ(state().translateTableFile, "");
        EXPECT_FALSE(session().hasConfiguration());
    }
}

// A configuration without ParGen.xml is in normal mode, whatever the one before was.
TEST_F(SessionTest, AConfigurationWithoutParGenIsInNormalMode) {
    const QByteArray fixedIp = parGenWithMode("1");
    configuration("Fixed", &fixedIp);
    configuration("Fresh");
    // The mode decides the step 3 editor: 0 gives the translate table, 1 gives none and 2 gives
    // routing. Starting with mode 1 makes a value left over from this configuration visible after
    // the next one is opened.
    session().openConfiguration("Fixed");
    EXPECT_EQ(session().operationMode(), 1);
    EXPECT_FALSE(session().translateTableEnabled());
    EXPECT_EQ(session().step3Editor(), Session::Step3Editor::None);
    session().openConfiguration("Fresh");
    EXPECT_EQ(session().operationMode(), 0);
    EXPECT_TRUE(session().translateTableEnabled());
    EXPECT_EQ(session().step3Editor(), Session::Step3Editor::TranslateTable);
}

// A damaged ParGen.xml: the configuration is open (its editor says more), the
// mode is normal, and the error names the file.
TEST_F(SessionTest, ADamagedParGenIsAnErrorNamingTheFile) {
    // The root element is never closed, but a complete mode of 2 stands before the cut. The checks
    // for mode 0 below therefore also show that a value read before the error isn't kept.
    const QByteArray cut = "<General_Parameter><TCP_MODE>2</TCP_MODE>";
    configuration("Plant", &cut);
    try {
        session().openConfiguration("Plant");
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_TRUE(e.text().contains("ParGen.xml")) << e.text().toStdString();
    }
    // The name was set although the call threw, so a caller that catches the error has an open
    // configuration to work with.
    EXPECT_EQ(state().activeConfiguration, "Plant");
    EXPECT_TRUE(session().hasConfiguration());
    EXPECT_EQ(session().operationMode(), 0);
    // Reading again fails again while the file is damaged, and the mode is still 0 afterwards.
    EXPECT_THROW(session().readMode(), FileError);
    EXPECT_EQ(session().operationMode(), 0);
}

// One name to try and the answer createConfiguration() has to give for it.
struct CreateCase {
    const char* name;
    int problem; // 0, or the message number that says why not
};

TEST_F(SessionTest, CreatingMakesTheFolderAndOpensItInNormalMode) {
    // Begins in mode 2, so that mode 0 after the creation is a real change and not just the value
    // a session starts with.
    const QByteArray routing = parGenWithMode("2");
    configuration("Existing", &routing);
    session().openConfiguration("Existing");
    ASSERT_EQ(session().operationMode(), 2);
    // "New Plant" has to stay last: it becomes the active configuration, and a refused name after
    // it would fail the check for "Existing". Note that ".." gets the same number as a name
    // already taken, while a leading dot or a slash gets 30.
    const CreateCase cases[] = {{"", 32},        {"Existing", 31}, {"..", 31},
                                {".hidden", 30}, {"a/b", 30},      {"New Plant", 0}};
    for (const CreateCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(session().createConfiguration(QString::fromLatin1(c.name)), c.problem);
        if (c.problem != 0) // a refused name leaves the active configuration alone
            EXPECT_EQ(state().activeConfiguration, "Existing");
    }
    EXPECT_EQ(state().activeConfiguration, "New Plant");
    EXPECT_EQ(state().configurationDir, state().projectsDir + "/New Plant");
    EXPECT_TRUE(QFileInfo(state().configurationDir + "/bin").isDir());
    EXPECT_EQ(state().parGenFile, state().configurationDir + "/ParGen.xml");
    EXPECT_EQ(session().operationMode(), 0);
    EXPECT_TRUE(session().translateTableEnabled());
}

// Lumaro.xml through the session: what the dialogs set is what the next start reads.
TEST_F(SessionTest, ChoicesOfTheDialogsAreSavedAndReadBack) {
    configuration("Plant");
    session().openConfiguration("Plant");
    session().setOptions("Deutsch", true, true);
    session().setLastIpAddress("10.1.2.3");
    session().setLastSerialPort("/dev/ttyUSB3");
    EXPECT_TRUE(session().versionCheckWanted());
    session().saveSettings();

    // Stands for the next start of the program: a second context that is pointed at the first
    // one's folder, so the only way the values can reach it is through the file.
    TempWorkspace again;
    again.ctx.session.setWorkspace(ws.path());
    ASSERT_FALSE(again.ctx.session.loadSettings().malformed);
    const AppState& s = again.ctx.state;
    EXPECT_EQ(s.activeConfiguration, "Plant");
    EXPECT_EQ(s.configurationDir, ws.file("PROJECTS/Plant"));
    EXPECT_EQ(s.currentLanguage, "Deutsch");
    EXPECT_TRUE(s.internetEnabled);
    EXPECT_TRUE(s.updateCheckEnabled);
    EXPECT_EQ(s.lastIpAddress, "10.1.2.3");
    EXPECT_EQ(s.lastSerialPort, "/dev/ttyUSB3");

    // Both switches are needed for a version check. Both on was checked above; here each is on
    // alone.
    for (const auto& [internet, update] : {std::pair{true, false}, std::pair{false, true}}) {
        session().setOptions("Deutsch", internet, update);
        EXPECT_FALSE(session().versionCheckWanted());
    }
}

// The step before an update: what it decides, and the bank files it counts.
TEST_F(SessionTest, CompileBeforeUpdate) {
    using Result = Session::CompileOutcome::Result;
    // Counts the calls of the replacement below, which shows whether the session ran the compile
    // step at all.
    int compiles = 0;
    session().compile = [&](const AppState& s) {
        ++compiles;
        for (int i = 0; i < 3; ++i)
            TempWorkspace::writeFile(s.configurationDir + QStringLiteral("/bin/bank%1.bin").arg(i), "x");
    };

    // Without a configuration: no compile, no update.
    Session::CompileOutcome none = session().compileForUpdate();
    EXPECT_EQ(none.result, Result::NoConfiguration);
    EXPECT_FALSE(Session::mayUpdate(none));
    EXPECT_EQ(compiles, 0);

    configuration("Plant");
    session().openConfiguration("Plant");
    // A bank file from an earlier day is not counted as written.
    TempWorkspace::writeFile(ws.file("PROJECTS/Plant/bin/old.bin"), "old");
    {
        QFile old(ws.file("PROJECTS/Plant/bin/old.bin"));
        ASSERT_TRUE(old.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            old.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
    }
    Session::CompileOutcome done = session().compileForUpdate();
    EXPECT_EQ(done.result, Result::Compiled);
    // The folder now holds four files, old.bin and the three just written, and only the three
    // count.
    EXPECT_EQ(done.bankFiles, 3);
    EXPECT_TRUE(Session::mayUpdate(done));
    EXPECT_EQ(compiles, 1);

    session().compile = [](const AppState&) { throw std::runtime_error("Table too long"); };
    Session::CompileOutcome failed = session().compileForUpdate();
    // The bank files of the earlier compile are still in the folder, yet a failed compile blocks
    // the update.
    EXPECT_EQ(failed.result, Result::Failed);
    EXPECT_EQ(failed.error, "Table too long");
    EXPECT_FALSE(Session::mayUpdate(failed));

    // A FileError has to arrive with its full text, just as the message of a standard exception
    // did above.
    session().compile = [](const AppState&) { throw FileError("\"/w/var.xml\": bad ADDRESS"); };
    EXPECT_EQ(session().compileForUpdate().error, "\"/w/var.xml\": bad ADDRESS");

    // No compile step: the update goes ahead on the files as they are.
    session().compile = nullptr;
    Session::CompileOutcome skipped = session().compileForUpdate();
    EXPECT_EQ(skipped.result, Result::NotCompiled);
    // So two results let the update go ahead, Compiled and NotCompiled, and two stop it,
    // NoConfiguration and Failed.
    EXPECT_TRUE(Session::mayUpdate(skipped));
}

} // namespace
