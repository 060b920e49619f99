/*
 * Runs the built lumaro-compile program on temporary configurations and judges it by its exit
 * code, its output and the bank files it leaves. The tests start from one small valid
 * configuration, and most of them then take a snapshot of the bank folder, spoil a project file
 * and run the program again. Comparing the whole snapshot afterwards shows any file that was
 * changed, added or removed. Exit code 0 stands for success, 1 for a refused configuration and 2
 * for wrong usage.
 */
#include "CompilerFixture.h"

#include "configurator/compiler/Compiler.h"
#include "tests/support/BuiltProgram.h"
#include "tests/support/OddFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <functional>

#include <gtest/gtest.h>

using namespace compiler_test;

namespace {

ToolRun runTool(const QStringList& arguments) {
    return runBuiltProgram(QStringLiteral("lumaro-compile"), arguments, 30000);
}

// Maps each file name to its content, so comparing two maps compares names and bytes together.
// Hidden files are included so that a leftover dot file would show up as a difference. Subfolders
// are skipped, and a folder that does not exist gives an empty map.
std::map<QString, QByteArray> filesIn(const QString& dir) {
    std::map<QString, QByteArray> files;
    for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden))
        files[name] = TempWorkspace::readFile(dir + "/" + name);
    return files;
}

// The valid starting point: two translate rows and two routing rows, one of them with RTU_SA 0,
// which is a broadcast row and the reason broadcast is enabled. Tests that count bytes in
// bank2.bin rely on these numbers.
void writeConfiguration(const Configuration& config) {
    project::ParGen p = typicalParGen();
    p.set("ENABLE_BROADCAST", "1");
    config.writeParGen(p);
    config.writeVar({varRow(3, 100, {10, 0, 0, 1}, 200, 10), varRow(1, 5, {10, 0, 0, 2}, 7, 8)});
    config.writeRouting({routingRow("5", {10, 0, 0, 5}, 1, "Y", "10"), routingRow("0", {10, 0, 0, 6}, 2)});
}

TEST(LumaroCompile, WritesWhatTheConfiguratorWrites) {
    Configuration config;
    writeConfiguration(config);
    // With the bank folder gone, the program has to create it, and no file from elsewhere can be
    // mistaken for its output.
    ASSERT_TRUE(QDir(config.binDir()).removeRecursively());
    const ToolRun run = runTool({config.dir});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty());
    const auto written = filesIn(config.binDir());
    ASSERT_EQ(written.size(), 6u);

    const QString reference = config.ws.file("reference");
    ASSERT_TRUE(QDir().mkpath(reference));
    // Compiles the same three files inside the test process, so the comparison below shows whether
    // the program's files match what the library call saves.
    compiler::compileAndSave(config.parGenPath(), config.varPath(), config.routingPath(), reference);
    EXPECT_EQ(written, filesIn(reference));
    // Two translate rows and two routing rows at 16 bytes each make 64 bytes.
    EXPECT_EQ(written.at("bank2.bin").size(), 16 * 4);
}

TEST(LumaroCompile, CompileErrorExitsWithOneAndTouchesNoBankFile) {
    // The expected text is the part of the error that must name the culprit, a file or an
    // attribute.
    struct Case {
        const char* what;
        std::function<void(const Configuration&)> breakIt;
        const char* errorNames;
    };
    const Case cases[] = {
        {"no ParGen.xml", [](const Configuration& c) { QFile::remove(c.parGenPath()); }, "ParGen.xml"},
        {"routing row without RTU_SA",
         [](const Configuration& c) {
             // QFile::copy does not overwrite an existing file, so the good one has to go first;
             // otherwise the copy would fail and the configuration would stay valid.
             QFile::remove(c.routingPath());
             QFile::copy(testDataPath("compiler/routing_row_without_rtu_sa.xml"), c.routingPath());
         },
         "RTU_SA"},
        {"var.xml not well-formed",
         [](const Configuration& c) {
             QFile::remove(c.varPath());
             QFile::copy(testDataPath("compiler/two_roots.xml"), c.varPath());
         },
         "var.xml"},
    };
    for (const Case& c : cases) {
        Configuration config;
        writeConfiguration(config);
        // The planted contents are not what a compile would produce, so even a rewrite with
        // correct data would be noticed. The six names are the full set that a successful run
        // writes.
        for (const char* name :
             {"bank_A.bin", "bank1.bin", "bank2.bin", "bank_ESP32_1.bin", "bank_ESP32_2.bin", "bank_k.bin"})
            TempWorkspace::writeFile(config.binFile(name), QByteArray("old ") + name);
        const auto old = filesIn(config.binDir());
        c.breakIt(config);
        const ToolRun run = runTool({config.dir});
        EXPECT_EQ(run.exitCode, 1) << c.what;
        EXPECT_TRUE(run.err.contains(c.errorNames)) << c.what << ": " << run.err.toStdString();
        EXPECT_EQ(filesIn(config.binDir()), old) << c.what;
    }
}

// Only a missing file is missing: anything else at a project file's path is named
// as what it is, nothing is compiled and every bank file stays (a FIFO is never
// opened, so the compile cannot hang on it).
TEST(LumaroCompile, ProjectFileThatIsNoRegularFileStopsTheCompile) {
    Configuration config;
    writeConfiguration(config);
    // A successful run first gives real bank files to protect and shows that the configuration is
    // valid before anything is replaced.
    ASSERT_EQ(runTool({config.dir}).exitCode, 0);
    const auto good = filesIn(config.binDir());
    ASSERT_EQ(good.size(), 6u);
    for (const char* name : {"ParGen.xml", "var.xml", "Routing.xml"}) {
        for (const test_support::OddFile& odd : test_support::oddFiles()) {
            SCOPED_TRACE(std::string(name) + " is a " + odd.kind);
            const QString path = config.dir + "/" + name;
            // Kept so that the file can be put back at the end of the round; each run then has
            // exactly one odd project file, and the error can be tied to it.
            const QByteArray original = TempWorkspace::readFile(path);
            ASSERT_TRUE(QFile::remove(path));
            ASSERT_TRUE(odd.make(path));
            const ToolRun run = runTool({config.dir});
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_TRUE(run.err.contains(name) && run.err.contains(odd.says)) << run.err.toStdString();
            EXPECT_EQ(filesIn(config.binDir()), good);
            // QFile::remove does not delete a directory, so when the odd file is one, the removal
            // falls through to the recursive call. The path must be free before the original is
            // written back.
            if (!QFile::remove(path)) {
                ASSERT_TRUE(QDir(path).removeRecursively());
            }
            TempWorkspace::writeFile(path, original);
        }
    }
}

// Bounded work for any file: a table nested 100,000 deep and one of 50 MB of valid
// rows are refused at once, naming the limit; the bank files stay.
TEST(LumaroCompile, HugeOrDeepTablesAreRefusedAndKeepTheBankFiles) {
    Configuration config;
    writeConfiguration(config);
    ASSERT_EQ(runTool({config.dir}).exitCode, 0);
    const auto good = filesIn(config.binDir());
    const QByteArray varRowXml =
        "<row DATA_TYPE=\"3\" RTU_ADDRESS=\"1\" TCP_ADD_DEV_1=\"10\" TCP_ADD_DEV_2=\"0\" "
        "TCP_ADD_DEV_3=\"0\" TCP_ADD_DEV_4=\"1\" TCP_ADDRESS=\"1\" N_POINT=\"1\" MNEMONIC=\"\"/>\n";
    const QByteArray routingRowXml =
        "<row RTU_SA=\"1\" IP_ADD_1=\"10\" IP_ADD_2=\"0\" IP_ADD_3=\"0\" IP_ADD_4=\"1\" "
        "TCP_SA=\"1\" Reserved_Sock=\"N\" Errors_Sock=\"\" UDP=\"N\" Broadcast=\"N\" MNEMONIC=\"\"/>\n";
    // The elements are all closed, so the text is well-formed and depth is the one thing wrong
    // with it. At 7 bytes per level, 100,000 levels take about 700,000 bytes, well under the 4.0
    // MB limit, so the size check cannot be what refuses it.
    const auto deep = [](const QByteArray& root) {
        return "<" + root + ">" + QByteArray("<a>").repeated(100000) + QByteArray("</a>").repeated(100000) +
               "</" + root + ">\n";
    };
    // The division rounds down and the extra row makes up for it, so the rows alone exceed 50 ×
    // 1024 × 1024 bytes by at most one row. That is why the message can be expected to say 50.0
    // MB.
    const auto big = [](const QByteArray& root, const QByteArray& row) {
        return "<" + root + ">\n" + row.repeated(50 * 1024 * 1024 / row.size() + 1) + "</" + root + ">\n";
    };
    struct Case {
        const char* file;
        QByteArray bytes;
        const char* says;
    };
    const Case cases[] = {
        {"var.xml", deep("TCP_MASTER_TO_RTU_SLAVE"), "nests elements more than 64 deep"},
        {"Routing.xml", deep("Routing_Slave_Address"), "nests elements more than 64 deep"},
        {"var.xml", big("TCP_MASTER_TO_RTU_SLAVE", varRowXml),
         "is 50.0 MB; a project file holds at most 4.0 MB"},
        {"Routing.xml", big("Routing_Slave_Address", routingRowXml),
         "is 50.0 MB; a project file holds at most 4.0 MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.says);
        const QString path = config.dir + "/" + c.file;
        // The good file is restored at the end of each round, so the next case, and the large
        // valid table after the loop, start from a working configuration.
        const QByteArray original = TempWorkspace::readFile(path);
        TempWorkspace::writeFile(path, c.bytes);
        const ToolRun run = runTool({config.dir});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(c.file) && run.err.contains(c.says)) << run.err.toStdString();
        EXPECT_EQ(filesIn(config.binDir()), good);
        TempWorkspace::writeFile(path, original);
    }
    // A table of as many rows as the compiler uses, with long descriptions, is well within the limits.
    std::vector<project::TableRow> rows;
    for (int r = 0; r < 1400; ++r) {
        rows.push_back(varRow(3, r, {10, 0, 0, 1}, r, 1));
        // The last column is the description. The character takes three bytes in UTF-8, so in that
        // encoding 256 of them make 768 bytes a row and about 1.1 million bytes for 1400 rows,
        // still far below the size limit.
        rows.back().back() = QString(256, QChar(0x20AC));
    }
    config.writeVar(rows);
    const ToolRun run = runTool({config.dir});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The 2 are the routing rows from writeConfiguration, which the loop has put back.
    EXPECT_EQ(TempWorkspace::readFile(config.binFile("bank2.bin")).size(), 16 * (1400 + 2));
}

// A value that no image can hold as it stands (the A image would stop there, the
// others would take a default) ends the compile naming the file, the row and the
// attribute; every bank file stays as it was.
TEST(LumaroCompile, ValueThatIsNoNumberStopsTheCompile) {
    // Every string in the list must occur in the error output, so a message that names the file
    // but not the row or attribute fails.
    struct Case {
        const char* what;
        std::function<void(const Configuration&)> breakIt;
        QStringList says;
    };
    const Case cases[] = {
        {"a trailing routing row with an empty RTU_SA",
         [](const Configuration& c) {
             // The first two rows repeat the valid ones, so the fault lies in the third. Rows are
             // counted from 1 in the message, hence "row 3".
             c.writeRouting({routingRow("5", {10, 0, 0, 5}, 1, "Y", "10"), routingRow("0", {10, 0, 0, 6}, 2),
                             routingRow("", {10, 0, 0, 7}, 3)});
         },
         {"Routing.xml", "row 3", "RTU_SA", "not an integer"}},
        {"SEL_SERIAL that is no number",
         [](const Configuration& c) {
             project::ParGen p = typicalParGen();
             p.set("SEL_SERIAL", "RS485");
             c.writeParGen(p);
         },
         {"ParGen.xml", "SEL_SERIAL", "\"RS485\"", "not an integer"}},
        {"a translate row without N_POINT",
         [](const Configuration& c) {
             // The null in the eighth place stands for the absent N_POINT. The first row is valid,
             // so the error must point at row 2.
             c.writeVar({varRow(3, 100, {10, 0, 0, 1}, 200, 10),
                         row({"1", "5", "10", "0", "0", "2", "7", nullptr, ""})});
         },
         {"var.xml", "row 2", "N_POINT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a configuration of its own, so nothing has to be restored after breakIt.
        Configuration config;
        writeConfiguration(config);
        ASSERT_EQ(runTool({config.dir}).exitCode, 0);
        const auto good = filesIn(config.binDir());
        c.breakIt(config);
        const ToolRun run = runTool({config.dir});
        EXPECT_EQ(run.exitCode, 1);
        for (const QString& part : c.says)
            EXPECT_TRUE(run.err.contains(part.toUtf8()))
                << run.err.toStdString() << " lacks " << part.toStdString();
        EXPECT_EQ(filesIn(config.binDir()), good);
    }
}

// Rows past a table's room are the user's rows too: the compile refuses the file,
// naming how many rows it holds and how many the table has room for.
TEST(LumaroCompile, RowsPastTheTableStopTheCompile) {
    Configuration config;
    writeConfiguration(config);
    std::vector<project::TableRow> var;
    for (int r = 0; r < 1400; ++r)
        var.push_back(varRow(3, r, {10, 0, 0, 1}, r, 1));
    std::vector<project::TableRow> routing;
    // Gives the 247 rows the distinct addresses 1 to 247, leaving 0 for the extra row added later.
    for (int r = 1; r <= 247; ++r)
        routing.push_back(routingRow(QByteArray::number(r).constData(), {10, 0, 0, 5}, 1));
    config.writeVar(var);
    config.writeRouting(routing);
    // Both tables are exactly full here and must compile. That shows that the refusals below come
    // from the single extra row and not from the size in general.
    ASSERT_EQ(runTool({config.dir}).exitCode, 0) << "full tables compile";
    const auto good = filesIn(config.binDir());
    EXPECT_EQ(good.at("bank2.bin").size(), 16 * (1400 + 247));

    var.push_back(varRow(3, 1400, {10, 0, 0, 1}, 1400, 1));
    config.writeVar(var);
    ToolRun run = runTool({config.dir});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("var.xml\" holds 1401 rows; the table has room for 1400"))
        << run.err.toStdString();
    EXPECT_EQ(filesIn(config.binDir()), good);

    // The translate table goes back to 1400 rows, so in the second run only the routing table is
    // too long.
    var.pop_back();
    config.writeVar(var);
    // A row with RTU_SA 0 counts towards the 247 like the others, so this one is the 248th.
    routing.push_back(routingRow("0", {10, 0, 0, 5}, 1));
    config.writeRouting(routing);
    run = runTool({config.dir});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("Routing.xml\" holds 248 rows; the table has room for 247"))
        << run.err.toStdString();
    EXPECT_EQ(filesIn(config.binDir()), good);
}

TEST(LumaroCompile, UsageErrorsExitWithTwo) {
    Configuration config;
    writeConfiguration(config);
    TempWorkspace::writeFile(config.ws.file("plain-file"), "x");
    // In order: no argument, one too many, a folder that does not exist, a file where a folder is
    // expected, and an argument that is present but empty.
    const QStringList cases[] = {{},
                                 {config.dir, config.dir},
                                 {config.ws.file("no-such-folder")},
                                 {config.ws.file("plain-file")},
                                 {""}};
    for (const QStringList& arguments : cases) {
        const ToolRun run = runTool(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains("Usage: lumaro-compile CONFIG_DIR")) << run.err.toStdString();
    }
    // This configuration was not compiled beforehand, so any bank file here would have come from
    // one of the refused runs.
    EXPECT_TRUE(filesIn(config.binDir()).empty());
    // Help that was asked for is a success: the same usage line goes to standard output with exit
    // code 0, not to the error output with 2.
    const ToolRun help = runTool({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("Usage: lumaro-compile CONFIG_DIR"));
}

} // namespace
