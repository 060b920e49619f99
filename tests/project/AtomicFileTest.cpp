#include "configurator/project/AtomicFile.h"
#include "configurator/project/FileError.h"

#include "tests/support/TempWorkspace.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

TEST(AtomicFile, ReplacesWholeFile) {
    TempWorkspace ws;
    const QString path = ws.file("a.xml");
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
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner);
    try {
        project::writeFileAtomically(path, "new");
        ADD_FAILURE() << "no error";
    } catch (const FileError& e) {
        EXPECT_TRUE(e.text().contains("a.xml"));
    }
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(TempWorkspace::readFile(path), QByteArray("old"));
}

TEST(AtomicFile, MissingFolderIsReported) {
    TempWorkspace ws;
    EXPECT_THROW(project::writeFileAtomically(ws.file("no/such/folder/a.xml"), "x"), FileError);
}

} // namespace
