/*
 * Calls writeFileAtomically on real files and folders and looks at what is on the disk afterwards.
 * A write that succeeds must leave exactly the new bytes. One that is refused must throw a
 * FileError, and where the path already held something, the text must name the file and the old
 * content must still be there. Each test makes its own TempWorkspace, so the tests share no files.
 */
#include "configurator/project/AtomicFile.h"
#include "configurator/project/FileError.h"

#include "tests/support/TempWorkspace.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

TEST(AtomicFile, ReplacesWholeFile) {
    TempWorkspace ws;
    const QString path = ws.file("a.xml");
    // The old text has to be longer than the new one. Writing over it without cutting the file
    // would leave "new contents that are longer".
    TempWorkspace::writeFile(path, "old contents that are longer");
    project::writeFileAtomically(path, "new");
    EXPECT_EQ(TempWorkspace::readFile(path), QByteArray("new"));
}

TEST(AtomicFile, FailureNamesFileAndKeepsOldOne) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write into a read-only folder";
    TempWorkspace ws;
    const QString dir = ws.file("ro");
    const QString path = dir + "/a.xml";
    TempWorkspace::writeFile(path, "old");
    // The folder can still be entered and its file read, but no entry in it can be created,
    // renamed or removed.
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner);
    try {
        project::writeFileAtomically(path, "new");
        ADD_FAILURE() << "no error";
    } catch (const FileError& e) {
        EXPECT_TRUE(e.text().contains("a.xml"));
    }
    // Without write permission on the folder, a.xml could not be deleted from it later.
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(TempWorkspace::readFile(path), QByteArray("old"));
}

// The program makes no links: one in a file's place is someone else's and may lead out
// of the workspace. It is neither written through nor replaced, a dangling one gets no
// target, and neither is anything else that is not a file.
TEST(AtomicFile, NothingIsWrittenThroughALinkOrIntoAnOddFile) {
    TempWorkspace ws;
    QTemporaryDir outside;
    const QString userFile = outside.filePath("user.txt");
    TempWorkspace::writeFile(userFile, "the user's text");
    // The function make puts the obstacle at the path it is given, and says is the part of the
    // error text that tells this kind of obstacle from the others.
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        const char* says;
    };
    // The dangling link leads to new/x.xml below the outside folder, where not even the folder new
    // exists. A writer that followed it and made the missing folder would show up in the listing
    // at the end of the test.
    const Case cases[] = {
        {"link to a file", [&](const QString& p) { ASSERT_TRUE(QFile::link(userFile, p)); }, "symbolic link"},
        {"dangling link",
         [&](const QString& p) { ASSERT_TRUE(QFile::link(outside.filePath("new/x.xml"), p)); },
         "symbolic link"},
        {"link to a folder", [&](const QString& p) { ASSERT_TRUE(QFile::link(outside.path(), p)); },
         "symbolic link"},
        {"relative link", [&](const QString& p) { ASSERT_TRUE(QFile::link("../../etc/x.xml", p)); },
         "symbolic link"},
        {"folder", [&](const QString& p) { ASSERT_TRUE(QDir().mkpath(p)); }, "a folder"},
        {"FIFO", [&](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0644), 0); },
         "not a file"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each obstacle gets a name of its own, f0.xml to f5.xml, because the one before is still
        // in place.
        const QString path = ws.file(QStringLiteral("f%1.xml").arg(n++));
        c.make(path);
        const QFileInfo before(path);
        try {
            project::writeFileAtomically(path, "<new/>");
            ADD_FAILURE() << "written";
        } catch (const FileError& e) {
            EXPECT_TRUE(e.text().contains(path)) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(c.says)) << e.text().toStdString();
        }
        EXPECT_EQ(QFileInfo(path).isSymLink(), before.isSymLink());
        EXPECT_EQ(QFileInfo(path).symLinkTarget(), before.symLinkTarget());
    }
    EXPECT_EQ(TempWorkspace::readFile(userFile), QByteArray("the user's text"));
    // The listing shows files or folders added beside user.txt, which reading user.txt alone would
    // miss.
    EXPECT_EQ(QDir(outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"user.txt"});
}

TEST(AtomicFile, MissingFolderIsReported) {
    TempWorkspace ws;
    // Three levels of folders are missing here, and the writer must report that instead of making
    // them.
    EXPECT_THROW(project::writeFileAtomically(ws.file("no/such/folder/a.xml"), "x"), FileError);
}

} // namespace
