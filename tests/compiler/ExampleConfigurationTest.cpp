/*
 * Keeps the settings and rows of the example project in code and checks the shipped XML files
 * against them. The first test serialises the values from exampleParGen(), exampleVar() and
 * exampleRouting() and compares the result with the files byte for byte, so a changed value fails
 * until the files are written again. The second test compiles the shipped files as they stand and
 * checks the sizes of the saved banks, which follow from the numbers of rows listed here.
 */
#include "CompilerFixture.h"

#include "configurator/compiler/Compiler.h"

#include <QDir>

#include <gtest/gtest.h>

// The example configuration shipped in the workspace template. Its files are our
// writers' output for the values below; run this test with LUMARO_WRITE_EXAMPLE set
// to a folder to write them there after changing the values.

using namespace compiler_test;

namespace {

project::ParGen exampleParGen() {
    const std::pair<const char*, const char*> values[] = {
        {"TCP_MODE", "0"},
        {"TCP_IP1", "192"},
        {"TCP_IP2", "168"},
        {"TCP_IP3", "2"},
        {"TCP_IP4", "205"},
        {"TCP_SUB1", "255"},
        {"TCP_SUB2", "255"},
        {"TCP_SUB3", "255"},
        {"TCP_SUB4", "0"},
        {"TCP_GAT1", "192"},
        {"TCP_GAT2", "168"},
        {"TCP_GAT3", "2"},
        {"TCP_GAT4", "1"},
        {"TCP_PORT", "502"},
        {"GATEWAY_ENABLE", "1"},
        {"TIME_OUT", "1000"},
        {"TCP_NO_DIS", "1"},
        {"TCP_FIX1_1", "192"},
        {"TCP_FIX1_2", "168"},
        {"TCP_FIX1_3", "2"},
        {"TCP_FIX1_4", "100"},
        {"SEL_SERIAL", "1"},
        {"BAUD", "3"},
        {"PARITY", "0"},
        {"STOPBITS", "0"},
        {"ADDRESS_RTU", "1"},
        {"ENABLE_BROADCAST", "1"},
        {"ENABLE_NOEXCEPTION", "0"},
    };
    project::ParGen p;
    for (const auto& [name, text] : values)
        p.set(QString::fromLatin1(name), QString::fromLatin1(text));
    return p;
}

// The texts follow the order of varFormat(): data type, RTU address, four octets, TCP address,
// number of points and a note.
std::vector<project::TableRow> exampleVar() {
    return {
        row({"3", "0", "192", "168", "2", "10", "0", "10", "Tank levels (PLC 1)"}),
        row({"3", "100", "192", "168", "2", "11", "400", "20", "Pump set points (PLC 2)"}),
        row({"1", "0", "192", "168", "2", "10", "0", "16", "Valve outputs"}),
        row({"4", "200", "192", "168", "2", "12", "0", "8", "Energy meter"}),
    };
}

// The row with RTU_SA 0 becomes a broadcast entry because exampleParGen() sets ENABLE_BROADCAST to
// "1". Only the first row reserves a socket, so Errors_Sock matters there alone.
std::vector<project::TableRow> exampleRouting() {
    return {
        row({"1", "192", "168", "2", "10", "1", "Y", "100", "N", "N", "PLC 1"}),
        row({"2", "192", "168", "2", "11", "1", "N", "", "N", "N", "PLC 2"}),
        row({"3", "192", "168", "2", "12", "5", "N", "", "Y", "N", "Energy meter over UDP"}),
        row({"0", "192", "168", "2", "255", "0", "N", "", "N", "Y", "Broadcast to the field network"}),
    };
}

// The template folder is found relative to the test data folder. absoluteFilePath() leaves the
// ".." parts in the path; they are resolved when a file is opened.
QString exampleDir() {
    return QDir(testDataPath("")).absoluteFilePath("../../workspace-template/PROJECTS/Example");
}

TEST(ExampleConfiguration, FilesAreOurWritersOutput) {
    // Unset or empty means nothing is written. The comparison further down runs either way and
    // looks at the shipped files, so writing to some other folder does not make this test pass.
    const QByteArray target = qgetenv("LUMARO_WRITE_EXAMPLE");
    if (!target.isEmpty()) {
        const QString dir = QString::fromLocal8Bit(target);
        project::writeParGen(dir + "/ParGen.xml", exampleParGen());
        project::writeTable(dir + "/var.xml", project::varFormat(), exampleVar());
        project::writeTable(dir + "/Routing.xml", project::routingFormat(), exampleRouting());
    }
    const QString dir = exampleDir();
    // Raw bytes are compared, not parsed values, so indentation and line ends have to match as
    // well.
    EXPECT_EQ(TempWorkspace::readFile(dir + "/ParGen.xml"), project::serialiseParGen(exampleParGen()));
    EXPECT_EQ(TempWorkspace::readFile(dir + "/var.xml"),
              project::serialiseTable(project::varFormat(), exampleVar()));
    EXPECT_EQ(TempWorkspace::readFile(dir + "/Routing.xml"),
              project::serialiseTable(project::routingFormat(), exampleRouting()));
}

TEST(ExampleConfiguration, Compiles) {
    TempWorkspace ws;
    const QString bin = ws.file("bin");
    // The banks go into a temporary folder made here, so compiling leaves nothing behind in the
    // shipped example.
    ASSERT_TRUE(QDir().mkpath(bin));
    const QString dir = exampleDir();
    compiler::compileAndSave(dir + "/ParGen.xml", dir + "/var.xml", dir + "/Routing.xml", bin);
    // Four rows from each file, the broadcast row included: 16 + 40 + 28 + 34 = 118 bytes.
    EXPECT_EQ(TempWorkspace::readFile(bin + "/bank_A.bin").size(), 16 + 10 * 4 + 7 * 4 + 34);
    // Four translate entries, three routing entries and the broadcast entry.
    EXPECT_EQ(TempWorkspace::readFile(bin + "/bank2.bin").size(), 16 * 8);
    // The header block comes first, then the same eight entries as in bank2.bin.
    EXPECT_EQ(TempWorkspace::readFile(bin + "/bank_k.bin").size(), 2048 + 16 * 8);
}

} // namespace
