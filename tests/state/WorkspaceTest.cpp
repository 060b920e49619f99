/*
 * Exercises the workspace code on real temporary folders: filling a folder from a template,
 * choosing which folder to use, and searching a list of folders for a program. The template tests
 * share a fixture with a small template and an empty home, call workspace::prepare and compare the
 * returned Preparation with what is on disk. Its usable flag and its problem text are separate
 * answers: a folder can be usable although some template files could not be copied. The choice
 * tests build the folders that workspace::choose looks at and check that choosing creates nothing.
 */
#include "configurator/state/Workspace.h"
#include "tests/support/TempWorkspace.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using workspace::Kind;

// A small template like the installed one: a language file, a flag, an example
// configuration with its empty bin folder.
class TemplateTest : public ::testing::Test {
protected:
    // Runs anew for each test, so a test may damage the template without disturbing the next one.
    TemplateTest() {
        TempWorkspace::writeFile(tpl("LANGUAGE/English.lng"), "[Messages]\n0=Begin\n");
        // The size is passed because the data holds zero bytes, at which a plain string would end.
        TempWorkspace::writeFile(tpl("LANGUAGE/DefaultFlag.bmp"), QByteArray("BM\0\0\x01\x02", 6));
        TempWorkspace::writeFile(tpl("PROJECTS/Example/ParGen.xml"), "<General_Parameter/>\n");
        QDir().mkpath(tpl("PROJECTS/Example/bin"));
    }
    // Without an argument this is the template's root with a slash at its end.
    QString tpl(const QString& relative = {}) const {
        return templateDir.filePath(QStringLiteral("tpl/") + relative);
    }
    QString home(const QString& relative = {}) const { return homeDir.filePath(relative); }
    // Lists files by their path relative to dir, sorted because the iterator promises no order.
    // Hidden and System bring in leftover dot files, FIFOs and broken links too, while folders are
    // not listed, so an empty one has to be checked separately.
    static QStringList filesUnder(const QString& dir) {
        QStringList files;
        QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(QDir(dir).relativeFilePath(it.next()));
        files.sort();
        return files;
    }

    QTemporaryDir templateDir;
    QTemporaryDir homeDir;
};

TEST_F(TemplateTest, AFirstStartCreatesTheFolderAndCopiesTheWholeTemplate) {
    // Neither "data" nor the folder in it exists yet, so prepare has to make the parents as well.
    const QString ws = home("data/Lumaro_MTCPs_Mm");
    const workspace::Preparation p = workspace::prepare(ws, tpl());
    EXPECT_TRUE(p.usable);
    EXPECT_TRUE(p.problem.isEmpty()) << p.problem.toStdString();
    // In sorted order, so that the same list serves for the reported files and for those found on
    // disk.
    const QStringList expected{"LANGUAGE/DefaultFlag.bmp", "LANGUAGE/English.lng",
                               "PROJECTS/Example/ParGen.xml"};
    EXPECT_EQ(p.copied, expected);
    EXPECT_EQ(filesUnder(ws), expected); // and nothing else: no temporary file left over
    for (const QString& file : expected)
        EXPECT_EQ(TempWorkspace::readFile(ws + "/" + file), TempWorkspace::readFile(tpl(file)))
            << file.toStdString();
    // An empty folder does not appear in the file lists above.
    EXPECT_TRUE(QFileInfo(ws + "/PROJECTS/Example/bin").isDir());
}

TEST_F(TemplateTest, ALaterStartChangesNothingTheUserHas) {
    const QString ws = home("ws");
    ASSERT_TRUE(workspace::prepare(ws, tpl()).problem.isEmpty());
    // From here on the workspace differs from the template in three ways: an edited file, a
    // deleted file and an added folder.
    TempWorkspace::writeFile(ws + "/PROJECTS/Example/ParGen.xml",
                             "<General_Parameter>edited</General_Parameter>");
    ASSERT_TRUE(QFile::remove(ws + "/LANGUAGE/DefaultFlag.bmp"));
    // The workspace now holds MASTER, PROJECTS and LANGUAGE together. In the next test just
    // PROJECTS is there, and the missing template files are filled in.
    QDir().mkpath(ws + "/MASTER");

    const workspace::Preparation again = workspace::prepare(ws, tpl());
    EXPECT_TRUE(again.usable);
    EXPECT_TRUE(again.copied.isEmpty());
    EXPECT_EQ(TempWorkspace::readFile(ws + "/PROJECTS/Example/ParGen.xml"),
              "<General_Parameter>edited</General_Parameter>");
    EXPECT_FALSE(QFile::exists(ws + "/LANGUAGE/DefaultFlag.bmp")); // what the user deleted stays deleted
}

TEST_F(TemplateTest, AFolderOfTheUsersOwnKeepsItsFilesAndGetsTheRest) {
    const QString ws = home("mine");
    // Has the same path as a template file, so copying without a look at the target would
    // overwrite it.
    TempWorkspace::writeFile(ws + "/PROJECTS/Example/ParGen.xml", "my own");
    const workspace::Preparation p = workspace::prepare(ws, tpl());
    EXPECT_TRUE(p.problem.isEmpty());
    // Lists what this call wrote; the file that was already there is neither listed nor reported
    // as a problem.
    EXPECT_EQ(p.copied, (QStringList{"LANGUAGE/DefaultFlag.bmp", "LANGUAGE/English.lng"}));
    EXPECT_EQ(TempWorkspace::readFile(ws + "/PROJECTS/Example/ParGen.xml"), "my own");
}

TEST_F(TemplateTest, ADamagedTemplateFileIsReportedAndNotCopied) {
    // The file has to go first, since symlink fails when the path is already taken.
    ASSERT_TRUE(QFile::remove(tpl("LANGUAGE/English.lng")));
    ASSERT_EQ(::symlink("/nonexistent/English.lng", tpl("LANGUAGE/English.lng").toLocal8Bit().constData()),
              0);
    const QString ws = home("ws");
    const workspace::Preparation p = workspace::prepare(ws, tpl());
    // One bad template file does not make the workspace unusable.
    EXPECT_TRUE(p.usable);
    EXPECT_TRUE(p.problem.contains("LANGUAGE/English.lng")) << p.problem.toStdString();
    // The text names the template's folder as well as the file, so the user can tell which copy is
    // damaged.
    EXPECT_TRUE(p.problem.contains(tpl())) << p.problem.toStdString();
    EXPECT_EQ(filesUnder(ws), (QStringList{"LANGUAGE/DefaultFlag.bmp", "PROJECTS/Example/ParGen.xml"}));
    EXPECT_FALSE(QFileInfo(ws + "/LANGUAGE/English.lng").exists());
}

TEST_F(TemplateTest, ATemplateFileThatCannotBeWrittenIsReportedAndTheRestIsCopied) {
    const QString ws = home("ws");
    // A file called PROJECTS stops the folder PROJECTS/Example from being made. This works for
    // root too, whom missing write permission would not stop.
    TempWorkspace::writeFile(ws + "/PROJECTS", "a file where a folder belongs");
    const workspace::Preparation p = workspace::prepare(ws, tpl());
    EXPECT_TRUE(p.problem.contains("PROJECTS/Example")) << p.problem.toStdString();
    EXPECT_EQ(p.copied, (QStringList{"LANGUAGE/DefaultFlag.bmp", "LANGUAGE/English.lng"}));
    EXPECT_EQ(TempWorkspace::readFile(ws + "/PROJECTS"), "a file where a folder belongs");
}

// Template entries that are no regular file of sane size are left out and reported as
// the template's fault, without being opened (a FIFO would hang the start) or read
// without end (a device); the rest is copied.
TEST_F(TemplateTest, OnlyBoundedRegularTemplateFilesAreCopied) {
    struct Case {
        const char* name;
        // Gets the full path inside the template and creates the odd entry there. An ASSERT in one
        // of these functions leaves that function, not the test.
        std::function<void(const QString&)> make;
    };
    const Case cases[] = {
        {"FIFO", [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0644), 0); }},
        {"link to /dev/zero", [](const QString& p) { ASSERT_TRUE(QFile::link("/dev/zero", p)); }},
        {"sparse 1 GB file",
         [](const QString& p) {
             TempWorkspace::writeFile(p, "x");
             // Sets the length to 1073741824 bytes without writing them, so the file takes hardly
             // any disk space.
             ASSERT_EQ(::truncate(QFile::encodeName(p).constData(), 1LL << 30), 0);
         }},
        {"link to a folder", [this](const QString& p) { ASSERT_TRUE(QFile::link(tpl("PROJECTS"), p)); }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString odd = QStringLiteral("LANGUAGE/Odd%1.lng").arg(n);
        c.make(tpl(odd));
        // The number is raised here, after the entry's name has used it: Odd0.lng goes with ws0. A
        // new workspace makes each case a first start.
        const QString ws = home(QStringLiteral("ws%1").arg(n++));
        const workspace::Preparation p = workspace::prepare(ws, tpl());
        EXPECT_TRUE(p.usable);
        EXPECT_TRUE(p.problem.contains(odd)) << p.problem.toStdString();
        // This word marks a fault of the template; the next test requires that it is absent when
        // the user's folder is at fault.
        EXPECT_TRUE(p.problem.contains("Reinstall")) << p.problem.toStdString();
        EXPECT_EQ(filesUnder(ws), (QStringList{"LANGUAGE/DefaultFlag.bmp", "LANGUAGE/English.lng",
                                               "PROJECTS/Example/ParGen.xml"}));
        // Leaves the next case with just its own odd entry. For a link this removes the link and
        // not its target.
        ASSERT_TRUE(QFile::remove(tpl(odd)));
    }
}

// A half-made workspace whose PROJECTS (or LANGUAGE) is a link planted to a folder
// elsewhere: seeding writes nothing through it, and says what is in the way in the
// user's folder instead of blaming the template. Likewise a file where a folder belongs.
TEST_F(TemplateTest, SeedingNeverFollowsALinkOutOfTheWorkspace) {
    // The target of all planted links; it has to stay empty through all the cases.
    QTemporaryDir outside;
    struct Case {
        const char* name;
        // Path within the workspace at which the link or, when link is false, an ordinary file is
        // placed.
        const char* planted;
        bool link;
    };
    const Case cases[] = {{"PROJECTS link", "PROJECTS", true},
                          {"link deeper", "PROJECTS/Example", true},
                          {"LANGUAGE link", "LANGUAGE", true},
                          {"PROJECTS file", "PROJECTS", false}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString ws = home(QStringLiteral("half%1").arg(n++));
        const QString planted = ws + "/" + c.planted;
        // Makes just the parent, since the planted path itself must still be free: for
        // "PROJECTS/Example" that is PROJECTS, for "PROJECTS" the workspace.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(planted).absolutePath()));
        if (c.link)
            ASSERT_TRUE(QFile::link(outside.path(), planted));
        else
            TempWorkspace::writeFile(planted, "mine");
        const workspace::Preparation p = workspace::prepare(ws, tpl());
        EXPECT_TRUE(p.usable);
        EXPECT_TRUE(outside.isValid());
        EXPECT_EQ(QDir(outside.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList());
        // The quotes pin the exact path: a text naming something deeper under PROJECTS would not
        // match the case for PROJECTS itself.
        EXPECT_TRUE(p.problem.contains("\"" + planted + "\"")) << p.problem.toStdString();
        EXPECT_FALSE(p.problem.contains("Reinstall")) << p.problem.toStdString();
        EXPECT_FALSE(p.problem.contains(tpl())) << p.problem.toStdString();
        // What was planted is still there in its own form, not replaced by a real folder.
        EXPECT_EQ(QFileInfo(planted).isSymLink(), c.link);
        // Files outside the blocked folder may well be copied; none may be claimed below it.
        for (const QString& file : p.copied)
            EXPECT_FALSE(file.startsWith(QString(c.planted) + "/")) << file.toStdString();
    }
}

TEST_F(TemplateTest, WithoutATemplateTheFolderIsStillMade) {
    const QString ws = home("ws");
    // This folder is never created. A missing template counts as nothing to copy, not as a
    // problem.
    const workspace::Preparation p = workspace::prepare(ws, home("no-template"));
    EXPECT_TRUE(p.usable);
    EXPECT_TRUE(p.problem.isEmpty());
    EXPECT_TRUE(QFileInfo(ws).isDir());
    EXPECT_TRUE(filesUnder(ws).isEmpty());
}

// Folders that cannot be a workspace, root or not: each gives one text naming the
// folder and what to do.
TEST_F(TemplateTest, AnUnusableFolderIsNamedWithWhatToDo) {
    TempWorkspace::writeFile(home("file"), "x");
    // A folder below a file, a file itself, and a place in /proc where even root can create
    // nothing.
    for (const QString& ws : {home("file/ws"), home("file"), QStringLiteral("/proc/self")}) {
        const workspace::Preparation p = workspace::prepare(ws, tpl());
        EXPECT_FALSE(p.usable) << ws.toStdString();
        EXPECT_TRUE(p.problem.contains("\"" + ws + "\"")) << p.problem.toStdString();
        EXPECT_TRUE(p.problem.contains("--workspace")) << p.problem.toStdString();
        EXPECT_TRUE(p.copied.isEmpty());
    }
    EXPECT_EQ(TempWorkspace::readFile(home("file")), "x");
    // Why, when the folders above tell it:
    EXPECT_TRUE(workspace::prepare(home("file/ws/deeper"), tpl())
                    .problem.contains("\"" + home("file") + "\" is a file"));
}

// What lies in the program's folder, whether a folder was chosen explicitly, and which kind of
// workspace should result.
struct ChoiceCase {
    const char* name;
    QStringList programDirHolds; // "Lumaro.xml" is a file, the rest folders
    bool chosen;
    Kind expected;
};

class WorkspaceChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(WorkspaceChoice, PicksTheFolder) {
    const ChoiceCase& c = GetParam();
    QTemporaryDir program, data, chosen;
    for (const QString& entry : c.programDirHolds) {
        if (entry == QLatin1String("Lumaro.xml"))
            TempWorkspace::writeFile(program.filePath(entry), "<Conf_Settings/>");
        else
            QDir().mkpath(program.filePath(entry));
    }
    // In order: the program's folder, the chosen folder, where an empty text means none, and the
    // user's data folder. The last is a path that does not exist yet.
    workspace::Places places{program.path(), c.chosen ? chosen.path() : QString(), data.filePath("app")};
    const workspace::Choice choice = workspace::choose(places);
    EXPECT_EQ(choice.kind, c.expected);
    // The path has to agree with the kind, so a right kind with the wrong folder fails as well.
    const QString expectedPath = c.expected == Kind::Chosen     ? chosen.path()
                                 : c.expected == Kind::Portable ? program.path()
                                                                : data.filePath("app");
    EXPECT_EQ(choice.path, expectedPath);
    EXPECT_FALSE(QFileInfo::exists(data.filePath("app"))); // choosing changes nothing
}

// The settings file alone makes the program's folder portable, as do the three folders together;
// PROJECTS by itself does not. A chosen folder wins over both other kinds. The case names become
// part of the test names, so they have to be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    Cases, WorkspaceChoice,
    ::testing::Values(ChoiceCase{"SettingsFile", {"Lumaro.xml"}, false, Kind::Portable},
                      ChoiceCase{"ThreeFolders", {"MASTER", "PROJECTS", "LANGUAGE"}, false, Kind::Portable},
                      ChoiceCase{"OnlyOneFolder", {"PROJECTS"}, false, Kind::UserData},
                      ChoiceCase{"NothingThere", {}, false, Kind::UserData},
                      ChoiceCase{"ChosenWinsOverPortable", {"Lumaro.xml"}, true, Kind::Chosen},
                      ChoiceCase{"ChosenWinsOverUserData", {}, true, Kind::Chosen}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

TEST(WorkspaceChoiceRelative, AChosenFolderIsTakenFromTheCurrentFolder) {
    // The relative path is joined to the current folder, "plant/.." cancels out and the last slash
    // goes, which leaves "/ws". The expected path needs no such folder to exist.
    const workspace::Choice choice = workspace::choose(
        {QStringLiteral("/usr/bin"), QStringLiteral("plant/../ws/"), QStringLiteral("/nonexistent")});
    EXPECT_EQ(choice.kind, Kind::Chosen);
    EXPECT_EQ(choice.path, QDir::currentPath() + QStringLiteral("/ws"));
}

TEST(ProgramSearch, EachFolderIsSearchedOnceInOrder) {
    QTemporaryDir a, b;
    // The program is put in the last folder of the list, so the search has to pass the others
    // first.
    TempWorkspace::writeProgram(b.filePath("Tool"));
    // The empty entry is skipped and the repeated folder counts once, so four entries give two
    // folders looked in. The folder where the program was found is among them.
    const workspace::ProgramSearch found =
        workspace::findProgram("Tool", {QString(), a.path(), a.path(), b.path()});
    EXPECT_EQ(found.path, b.filePath("Tool"));
    EXPECT_EQ(found.lookedIn, (QStringList{a.path(), b.path()}));
    const workspace::ProgramSearch missing = workspace::findProgram("Other", {a.path(), b.path()});
    EXPECT_TRUE(missing.path.isEmpty());
    // The text is built from the folders looked in, one to a line, with no line end after the
    // last.
    EXPECT_EQ(workspace::programNotFoundText("Other", missing),
              "The program \"Other\" was not found. It was looked for in:\n" + a.path() + "\n" + b.path());
}

} // namespace
