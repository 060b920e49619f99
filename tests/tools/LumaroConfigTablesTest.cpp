// lumaro-config export, import and check, run as the program: round trips over
// random configurations (table files and bank files), refused files that leave
// the table file byte for byte as it was, the exit codes, and check's JSON.
#include "configurator/compiler/Compiler.h"
#include "configurator/project/ParGenFile.h"
#include "configurator/project/TableFile.h"

#include "tests/compiler/CompilerFixture.h"
#include "tests/support/BuiltProgram.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempWorkspace.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <sys/resource.h>

namespace {

// Runs the built lumaro-config program on configuration folders in a temporary workspace and
// judges it by exit code, output and the bytes left on disk. The round trip test draws random
// configurations, exports both tables, imports them into a second folder and compares tables and
// compiled bank files. The import tests cover refusals, dry runs, text encodings and memory use.
// The check tests write faulty configurations and look up file, row and column in the JSON report.
// Exit codes are 0 for success, 1 for refused data and 2 for wrong usage.
ToolRun lumaroConfig(const QStringList& arguments) {
    return runBuiltProgram(QStringLiteral("lumaro-config"), arguments);
}

// Hidden files are listed too, so a leftover whose name starts with a dot shows up in a
// comparison. The map is ordered by name, which lets two folders be compared with a plain ==: same
// names, same bytes.
std::map<QString, QByteArray> filesIn(const QString& dir) {
    std::map<QString, QByteArray> files;
    for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden))
        files[name] = TempWorkspace::readFile(dir + "/" + name);
    return files;
}

// Descriptions as users write them: commas, semicolons, quotes, line breaks,
// tabs, blanks at either end, text beyond ASCII, or nothing.
QString randomMnemonic(QRandomGenerator& random) {
    // The pieces are chosen to collide with CSV: both usual separators, a lone quote, quotes
    // inside a text, a line break and a leading equals sign. Joined at random they also give
    // blanks at the start or end, which a reader that trims would lose.
    static const QStringList pieces = {"Pump", " ",  ",", ";", "\"",   "\n",     "\t", "Kessel Süd",
                                       "温度", "°C", "—", "'", "=1+2", "a\"b\"", "😀",  "x,y;z"};
    QString text;
    // bounded(6) yields 0 to 5, so about one description in six is empty.
    for (int i = random.bounded(6); i > 0; --i)
        text += pieces.at(random.bounded(pieces.size()));
    return text;
}

// Both ends are included: for 1 and 127, bounded(127) gives 0..126 and the result lies in 1..127.
// `high` must not be below `low`.
QString number(QRandomGenerator& random, int low, int high) {
    return QString::number(low + random.bounded(high - low + 1));
}

// A configuration that passes every check, with up to `maxTranslate` and 247 rows.
struct RandomConfiguration {
    project::ParGen parGen;
    std::vector<project::TableRow> var;
    std::vector<project::TableRow> routing;
};

// Keeps to the limits that check enforces, because an import of a row outside them is refused and
// the round trip would stop there. When a limit in the program changes, the ranges here have to
// follow. All values come from the one generator in a fixed order (a braced list is evaluated left
// to right), so a seed gives the same configuration again.
RandomConfiguration randomConfiguration(QRandomGenerator& random) {
    RandomConfiguration c;
    c.parGen = compiler_test::typicalParGen();
    // Decided before the routing rows are drawn, since slave ID 0 is valid in a row just when
    // broadcast is switched on.
    const bool broadcast = random.bounded(2) == 1;
    c.parGen.set("ENABLE_BROADCAST", broadcast ? "1" : "0");
    for (int r = random.bounded(60); r > 0; --r) {
        const int dataType = 1 + random.bounded(4);
        // Registers (types 3 and 4) allow at most 127 points in a row, bits (types 1 and 2) 255.
        // The fixtures "NPoint registers" and "NPoint bits" further down test one past each limit.
        const int maxPoints = dataType >= 3 ? 127 : 255;
        c.var.push_back({QString::number(dataType), number(random, 0, 65535), number(random, 0, 255),
                         number(random, 0, 255), number(random, 0, 255), number(random, 0, 255),
                         number(random, 0, 65535), number(random, 1, maxPoints), randomMnemonic(random)});
    }
    // Slave IDs must be unique, so a repeated draw is dropped and the table can end up shorter
    // than the number drawn. ID 0 bypasses the set: several broadcast rows may stand in one table.
    std::set<int> used;
    int reserved = 0;
    for (int r = random.bounded(40); r > 0; --r) {
        int slaveId = (broadcast && random.bounded(8) == 0) ? 0 : 1 + random.bounded(247);
        if (slaveId != 0 && !used.insert(slaveId).second)
            continue;
        // Two rules meet here: at most 3 rows may reserve a socket, and a row with slave ID 0 may
        // not reserve one. The Errors Sock field is filled just for a reserving row and stays
        // blank otherwise.
        const bool reserve = slaveId != 0 && reserved < 3 && random.bounded(4) == 0;
        reserved += reserve ? 1 : 0;
        auto flag = [&] { return random.bounded(2) ? QStringLiteral("Y") : QStringLiteral("N"); };
        c.routing.push_back({QString::number(slaveId), number(random, 0, 255), number(random, 0, 255),
                             number(random, 0, 255), number(random, 0, 255), number(random, 0, 255),
                             reserve ? "Y" : "N", reserve ? number(random, 0, 10000) : QString(), flag(),
                             flag(), randomMnemonic(random)});
    }
    return c;
}

// Writes the tables straight through the project library, without the program under test, so the
// originals do not depend on the import they are compared with.
void writeConfiguration(const QString& dir, const RandomConfiguration& c) {
    project::writeParGen(dir + "/ParGen.xml", c.parGen);
    project::writeTable(dir + "/var.xml", project::varFormat(), c.var);
    project::writeTable(dir + "/Routing.xml", project::routingFormat(), c.routing);
}

// GoogleTest builds a new fixture object for each test, so the tests share no workspace and may
// reuse folder and file names.
class LumaroConfigTables : public ::testing::Test {
protected:
    QString makeConfiguration(const QString& name) { return ws.makeConfiguration(name); }
    TempWorkspace ws;
};

// ---- round trip -----------------------------------------------------------------

TEST_F(LumaroConfigTables, ExportThenImportGivesTheSameTablesAndBankFiles) {
    // The seeds differ from run to run, so repeated runs cover new configurations. Failure
    // messages print the seed; to repeat a failing case, put that number in place of `seed`.
    const quint32 base = static_cast<quint32>(std::chrono::steady_clock::now().time_since_epoch().count());
    for (quint32 i = 0; i < 12; ++i) {
        const quint32 seed = base + i;
        QRandomGenerator random(seed);
        const RandomConfiguration c = randomConfiguration(random);
        const QString original = makeConfiguration(QStringLiteral("original%1").arg(i));
        const QString copy = makeConfiguration(QStringLiteral("copy%1").arg(i));
        writeConfiguration(original, c);
        // The copy starts with the parameter file alone. Its two tables can then come from nowhere
        // but the imports, while the compile further down still finds the parameters it needs.
        project::writeParGen(copy + "/ParGen.xml", c.parGen);

        // One table through standard output, the other through a file.
        const ToolRun exported = lumaroConfig({"export", original, "translate"});
        ASSERT_EQ(exported.exitCode, 0) << "seed " << seed << exported.err.toStdString();
        // The captured output is stored as raw bytes, with no conversion of line ends or encoding,
        // so that the import reads exactly what the export printed.
        TempWorkspace::writeFile(ws.file("translate.csv"), exported.out);
        ASSERT_EQ(lumaroConfig({"export", original, "routing", ws.file("routing.csv")}).exitCode, 0)
            << "seed " << seed;
        const ToolRun importedVar = lumaroConfig({"import", copy, "translate", ws.file("translate.csv")});
        ASSERT_EQ(importedVar.exitCode, 0) << "seed " << seed << importedVar.err.toStdString();
        const ToolRun importedRouting = lumaroConfig({"import", copy, "routing", ws.file("routing.csv")});
        ASSERT_EQ(importedRouting.exitCode, 0) << "seed " << seed << importedRouting.err.toStdString();

        // Byte equality shows that the program writes a table just as the project library does,
        // down to layout and escaping.
        EXPECT_EQ(TempWorkspace::readFile(copy + "/var.xml"), TempWorkspace::readFile(original + "/var.xml"))
            << "seed " << seed;
        EXPECT_EQ(TempWorkspace::readFile(copy + "/Routing.xml"),
                  TempWorkspace::readFile(original + "/Routing.xml"))
            << "seed " << seed;
        // Comparing the two files with each other would miss a loss that both share, such as a
        // line break in a description turned into a blank by the writer. Reading the copy back and
        // comparing it with the rows in memory catches that.
        EXPECT_EQ(project::readTable(copy + "/var.xml", project::varFormat()), c.var) << "seed " << seed;
        EXPECT_EQ(project::readTable(copy + "/Routing.xml", project::routingFormat()), c.routing)
            << "seed " << seed;

        // Both folders are compiled with the same library call, so a difference between the bank
        // files can come from nothing but the tables.
        compiler::compileAndSave(original + "/ParGen.xml", original + "/var.xml", original + "/Routing.xml",
                                 original + "/bin");
        compiler::compileAndSave(copy + "/ParGen.xml", copy + "/var.xml", copy + "/Routing.xml",
                                 copy + "/bin");
        const auto banks = filesIn(original + "/bin");
        // Without the count, two empty output folders would compare equal and the next check would
        // prove nothing.
        EXPECT_EQ(banks.size(), 6u);
        EXPECT_EQ(filesIn(copy + "/bin"), banks) << "seed " << seed;
    }
}

// Nine stored fields become six columns, because the four address octets are joined to one dotted
// address. The data type is written as its name; type 9 has none and gives an empty field. A
// description with a comma and quotes is quoted and its quotes are doubled, while the other fields
// stay bare.
TEST_F(LumaroConfigTables, ExportWritesWhatTheEditorShows) {
    const QString dir = makeConfiguration("Shown");
    project::writeTable(
        dir + "/var.xml", project::varFormat(),
        {compiler_test::row({"3", "100", "10", "0", "0", "1", "0", "10", "Boiler, \"north\""}),
         compiler_test::row({"9", "7", "1", "2", "3", "4", "5", "6", ""})});
    const ToolRun run = lumaroConfig({"export", dir, "translate"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, QByteArray("DATA_TYPE,RTU_ADDRESS,TCP_ADD_DEV,TCP_ADDRESS,N_POINT,MNEMONIC\r\n"
                                  "Holding Register,100,10.0.0.1,0,10,\"Boiler, \"\"north\"\"\"\r\n"
                                  ",7,1.2.3.4,5,6,\r\n"));
    // No table file: an empty table, the header alone.
    const QString empty = makeConfiguration("Empty");
    const ToolRun none = lumaroConfig({"export", empty, "routing"});
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_EQ(none.out,
              QByteArray("RTU_SA,IP_ADD,TCP_SA,Reserved_Sock,Errors_Sock,UDP,Broadcast,MNEMONIC\r\n"));
}

// ---- refused imports --------------------------------------------------------------

TEST_F(LumaroConfigTables, RefusedImportLeavesTheTableFileByteForByte) {
    // The table already holds a row, so a refusal that emptied or rewrote the file would show. The
    // parameter file is valid and plays no part in the refusals.
    const QString dir = makeConfiguration("Kept");
    project::writeParGen(dir + "/ParGen.xml", compiler_test::typicalParGen());
    project::writeTable(dir + "/var.xml", project::varFormat(),
                        {compiler_test::row({"1", "5", "10", "0", "0", "1", "0", "1", "keep me"})});
    const QByteArray before = TempWorkspace::readFile(dir + "/var.xml");
    const QByteArray header = "DATA_TYPE,RTU_ADDRESS,TCP_ADD_DEV,TCP_ADDRESS,N_POINT,MNEMONIC\r\n";
    const QByteArray good = "Coil Status,1,10.0.0.1,0,1,x\r\n";
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* expected; // in stderr
    };
    const Case cases[] = {
        {"unknown header", "Type,Address\r\n" + good,
         "Line 1, column 1: The header names no column of this table: Type"},
        {"wrong field count", header + good + "Coil Status,2\r\n",
         "Line 3: Wrong number of fields: 2 instead of 6"},
        {"a check fails", header + good + "Coil Status,3,10.0.0.1,0,0,x\r\n",
         "Line 3, column 5 (N_POINT): Error in Row 2!! NPoint must be between 1 and 255"},
        {"unclosed quote", header + "Coil Status,1,10.0.0.1,0,1,\"x\r\n",
         "Line 2: A quoted field is not closed."},
        {"no text", header + "Coil Status,1,10.0.0.1,0,1,\x81\x8D\r\n",
         "Line 2: The file is neither UTF-8 nor Windows-1252 text: save it from the spreadsheet as "
         "\"CSV UTF-8\"."},
        {"too large", header + QByteArray(4 * 1024 * 1024 + 1, ' '), "larger than the limit"},
        // Rows that pass every check, but whose table file the program could not read back.
        {"a description too long as XML",
         header + "Coil Status,1,10.0.0.1,0,1," + QByteArray(1000000, '&') + "\r\n",
         "more than the 4194304 bytes a project file may have"},
        {"a control character",
         header + "Coil Status,1,10.0.0.1,0,1,a\x01"
                  "b\r\n",
         "cannot be stored in an XML file"},
        {"a character XML does not allow",
         header + "Coil Status,1,10.0.0.1,0,1,a\xEF\xBF\xBF"
                  "b\r\n",
         "cannot be stored in an XML file"},
    };
    for (const Case& c : cases) {
        TempWorkspace::writeFile(ws.file("bad.csv"), c.bytes);
        // A dry run has to refuse the same files with the same message and exit code; otherwise
        // its approval would tell the user nothing about the real import.
        for (const QStringList& extra : {QStringList(), QStringList{"--dry-run"}}) {
            const ToolRun run =
                lumaroConfig(QStringList{"import", dir, "translate", ws.file("bad.csv")} + extra);
            EXPECT_EQ(run.exitCode, 1) << c.name;
            EXPECT_TRUE(run.err.contains(c.expected)) << c.name << ": " << run.err.toStdString();
            EXPECT_EQ(TempWorkspace::readFile(dir + "/var.xml"), before) << c.name;
        }
    }
    // Only the table file is ever written: the folder holds what it held.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList({"ParGen.xml", "var.xml"}));
}

TEST_F(LumaroConfigTables, DryRunChecksAndWritesNothing) {
    const QString dir = makeConfiguration("Dry");
    // This file differs from an export in three ways that the import accepts: semicolons as
    // separators, the headings the editor shows in place of the attribute names, and bare line
    // feeds.
    TempWorkspace::writeFile(ws.file("good.csv"),
                             "Slave ID;IP Address TCP;Slave ID TCP;Reserved Sock;Errors Sock;"
                             "UDP;Broadcast;Mnemonic\n5;10.0.0.1;1;N;;N;N;x\n");
    // The folder has no Routing.xml yet, so the message must say "create". Once the real import
    // has run, the same dry run must say "replace".
    const ToolRun dry = lumaroConfig({"import", dir, "routing", ws.file("good.csv"), "--dry-run"});
    EXPECT_EQ(dry.exitCode, 0) << dry.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir + "/Routing.xml"));
    // What the import would do: the rows, and which file it would write.
    EXPECT_TRUE(dry.out.startsWith("1 rows pass the checks; the import would create " + dir.toUtf8() +
                                   "/Routing.xml ("))
        << dry.out.toStdString();
    EXPECT_TRUE(dry.out.contains("--dry-run: nothing written")) << dry.out.toStdString();
    const ToolRun real = lumaroConfig({"import", dir, "routing", ws.file("good.csv")});
    EXPECT_EQ(real.exitCode, 0);
    // The one address field is split into four octets again, so eight columns become eleven stored
    // fields. The blank Errors Sock stays an empty string and is not turned into N.
    EXPECT_EQ(project::readTable(dir + "/Routing.xml", project::routingFormat()),
              (std::vector<project::TableRow>{
                  compiler_test::row({"5", "10", "0", "0", "1", "1", "N", "", "N", "N", "x"})}));
    const QByteArray written = TempWorkspace::readFile(dir + "/Routing.xml");
    // The same rows are imported again, so the size announced must equal the size of the file that
    // the real import has just written. That also shows that the dry run works out the real XML
    // and does more than count rows.
    const ToolRun again = lumaroConfig({"import", dir, "routing", ws.file("good.csv"), "--dry-run"});
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_TRUE(again.out.startsWith(
        QStringLiteral("1 rows pass the checks; the import would replace %1/Routing.xml (%2 bytes)")
            .arg(dir)
            .arg(written.size())
            .toUtf8()))
        << again.out.toStdString();
    EXPECT_EQ(TempWorkspace::readFile(dir + "/Routing.xml"), written);
}

TEST_F(LumaroConfigTables, ImportSaysWhenItReadWindows1252) {
    const QString dir = makeConfiguration("CodePage");
    // Byte E4 followed by a plain letter is no valid UTF-8, which forces the fallback. Byte 80
    // tells Windows-1252 from Latin-1: it is the euro sign in the first and a control character in
    // the second.
    TempWorkspace::writeFile(ws.file("cp.csv"),
                             "DATA_TYPE;RTU_ADDRESS;TCP_ADD_DEV;TCP_ADDRESS;N_POINT;MNEMONIC\r\n"
                             "Coil Status;1;10.0.0.1;0;1;K\xE4lte \x80\r\n");
    const ToolRun run = lumaroConfig({"import", dir, "translate", ws.file("cp.csv")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith("1 rows imported into ")) << run.out.toStdString();
    // The notice goes to standard error although the import succeeds, so standard output still
    // starts with the count of rows. The whole text is compared, which means that no further
    // message may appear.
    EXPECT_EQ(
        run.err,
        QStringLiteral("lumaro-config: %1: Read as Windows-1252 (not UTF-8).\n").arg(ws.file("cp.csv")));
    EXPECT_EQ(project::readTable(dir + "/var.xml", project::varFormat()).at(0).at(8),
              QStringLiteral(u"Kälte €"));
}

// In the child: at most `bytes` of data (heap) for the whole run.
std::function<void()> dataLimit(rlim_t bytes) {
    return [bytes] {
        // The current limits are read first to keep the hard limit as it is; just the soft one is
        // lowered. An allocation beyond it then fails in the child.
        rlimit limit{};
        ::getrlimit(RLIMIT_DATA, &limit);
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_DATA, &limit);
    };
}

// Files of the largest size an import reads, made to cost memory: every one is read
// (and refused or passed) within 100 MB.
TEST_F(LumaroConfigTables, ImportOfAnyFileWithinTheLimitStaysUnder100MB) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's shadow memory does not fit under a data limit";
#endif
    const QString dir = makeConfiguration("Memory");
    const qsizetype limit = 4 * 1024 * 1024;
    const QByteArray header = "DATA_TYPE,RTU_ADDRESS,TCP_ADD_DEV,TCP_ADDRESS,N_POINT,MNEMONIC\r\n";
    // Repeats `unit` after `head` while the result still fits the limit, so a file can end up to
    // one unit short of it but not above. With the 64 byte header and the two bytes "a,", that
    // makes (4194304 - 64) / 2 = 2,097,120 fields on one line.
    auto filled = [&](const QByteArray& head, const QByteArray& unit) {
        QByteArray bytes = head;
        while (bytes.size() + unit.size() <= limit)
            bytes += unit;
        return bytes;
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        int exitCode;
        const char* says; // in stderr, or in stdout for a file that passes
    };
    // Tiny fields and rows are the costly shapes: two bytes of input can turn into a string object
    // many times that size. Blank lines and a line of nothing but commas count as no rows, so they
    // pass after a header, but they cannot serve as the header themselves.
    const Case cases[] = {
        {"line feeds", filled({}, "\n"), 1, "no header row"},
        {"a header and line feeds", filled(header, "\n"), 0, "0 rows pass the checks"},
        {"commas", filled({}, ","), 1, "no header row"},
        {"a header and one line of commas", filled(header, ","), 0, "0 rows pass the checks"},
        {"one line of short fields", filled(header, "a,"), 1, "Wrong number of fields"},
        {"rows of one field", filled(header, "a\n"), 1, "Too many rows"},
        {"a header of many fields", filled({}, "a,"), 1, "The header names no column of this table: a"},
        {"quoted fields", filled(header, "\"a\","), 1, "Wrong number of fields"},
    };
    for (const Case& c : cases) {
        // Guards the test itself: a file above the limit would be turned away for its size and the
        // parser would not be measured at all.
        ASSERT_LE(c.bytes.size(), limit) << c.name;
        TempWorkspace::writeFile(ws.file("big.csv"), c.bytes);
        // The process is started by hand here because the limit has to be installed on the
        // QProcess before it starts. The program is looked up in the folder that LUMARO_BIN_DIR
        // names.
        QProcess process;
        process.setChildProcessModifier(dataLimit(100 * 1024 * 1024));
        process.start(QDir(QString::fromLocal8Bit(qgetenv("LUMARO_BIN_DIR"))).filePath("lumaro-config"),
                      {"import", dir, "translate", ws.file("big.csv"), "--dry-run"});
        ASSERT_TRUE(process.waitForFinished(120000)) << c.name;
        // A program that dies on a failed allocation ends by a signal, which Qt reports as a
        // crash. This is tested apart from the exit code, since that code means nothing after a
        // crash.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << c.name << ": out of memory";
        EXPECT_EQ(process.exitCode(), c.exitCode) << c.name;
        // Both streams are joined because a refusal is written to standard error and the count of
        // a passing file to standard output.
        const QByteArray said = process.readAllStandardOutput() + process.readAllStandardError();
        EXPECT_TRUE(said.contains(c.says)) << c.name << ": " << said.left(2000).toStdString();
    }
}

// Covers missing arguments, an unknown table name, unknown options and a configuration folder that
// does not exist. All of these must print the usage text along with exit code 2, so that a script
// can tell a wrong call from wrong data.
TEST_F(LumaroConfigTables, UsageErrorsExitWithTwo) {
    const QString dir = makeConfiguration("Usage");
    const QStringList cases[] = {
        {"export"},
        {"export", dir},
        {"export", dir, "tables"},
        {"export", ws.file("nowhere"), "translate"},
        {"import", dir, "translate"},
        {"import", dir, "translate", "a.csv", "--force"},
        {"check"},
        {"check", dir, "--yaml"},
        {"check", ws.file("nowhere")},
    };
    for (const QStringList& args : cases) {
        const ToolRun run = lumaroConfig(args);
        EXPECT_EQ(run.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains("Usage: lumaro-config")) << args.join(' ').toStdString();
    }
    // A missing CSV file is not a usage error: the call itself is well formed and the folder
    // exists, so it exits 1 like other refused input.
    EXPECT_EQ(lumaroConfig({"import", dir, "translate", ws.file("missing.csv")}).exitCode, 1);
}

// ---- check ------------------------------------------------------------------------

struct CheckFixture {
    const char* name;
    std::function<void(const QString& dir)> make;
    const char* file;
    int row;             // 0: none
    const char* column;  // "": none
    const char* message; // contained in the message
};

// Uses EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
// function that returns one. After output that is no JSON the caller gets an empty object, and its
// own checks then fail as well.
QJsonObject checkJson(const QString& dir, int expectedExit) {
    const ToolRun run = lumaroConfig({"check", dir, "--json"});
    EXPECT_EQ(run.exitCode, expectedExit) << run.out.toStdString() << run.err.toStdString();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(run.out, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << run.out.toStdString();
    return doc.object();
}

TEST_F(LumaroConfigTables, CheckFindsEveryErrorKindTheEditorsKnow) {
    using compiler_test::row;
    // Returns a function that runs later, in the loop over the fixtures. It captures the two
    // pointers by value, which is enough because they point to string literals.
    auto parGenWith = [](const char* element, const char* value) {
        return [=](const QString& dir) {
            project::ParGen p = compiler_test::typicalParGen();
            p.set(element, value);
            project::writeParGen(dir + "/ParGen.xml", p);
        };
    };
    // Our writer writes an absent attribute empty; `dropped` is left out of the file altogether.
    auto writeTable = [](const QString& path, const project::TableFormat& format,
                         const std::vector<project::TableRow>& rows, const char* dropped) {
        project::writeTable(path, format, rows);
        if (dropped) {
            QByteArray text = TempWorkspace::readFile(path);
            // Removes the attribute from each row where it is empty and leaves filled ones alone.
            // In the N_POINT fixture row 1 keeps its value "1" and row 2 loses the attribute. The
            // leading space goes with it, so the XML stays well formed.
            text.replace(" " + QByteArray(dropped) + "=\"\"", "");
            TempWorkspace::writeFile(path, text);
        }
    };
    // The rows are copied into the returned function, so the temporary lists in the table below
    // may be gone by the time it runs. No Routing.xml is written: a missing table file counts as
    // an empty table and is no error.
    auto withVar = [=](std::vector<project::TableRow> rows, const char* dropped = nullptr) {
        return [=](const QString& dir) {
            project::writeParGen(dir + "/ParGen.xml", compiler_test::typicalParGen());
            writeTable(dir + "/var.xml", project::varFormat(), rows, dropped);
        };
    };
    // The broadcast switch is a parameter because it moves the lower bound for slave IDs: with "0"
    // the valid range is 1..247, with "1" it is 0..247.
    auto withRouting = [=](std::vector<project::TableRow> rows, const char* broadcast = "0",
                           const char* dropped = nullptr) {
        return [=](const QString& dir) {
            project::ParGen p = compiler_test::typicalParGen();
            p.set("ENABLE_BROADCAST", broadcast);
            project::writeParGen(dir + "/ParGen.xml", p);
            writeTable(dir + "/Routing.xml", project::routingFormat(), rows, dropped);
        };
    };
    // Rows without a fault, placed ahead of a faulty one so that the expected row is 2. That shows
    // that rows are counted from 1 and that the report names the right one, and not just the
    // first.
    const auto okVar = row({"1", "0", "10", "0", "0", "1", "0", "1", ""});
    const auto okRouting = row({"5", "10", "0", "0", "1", "1", "N", "", "N", "N", ""});
    // Most values lie just outside their range, such as 256 for an octet or 128 points for
    // registers. Many expected texts begin with "!!", the end of the fixed message prefix, so that
    // "Address must be" cannot match inside a longer field name. Faults of a whole file or table,
    // such as a missing attribute, 1401 rows or a fourth reserved socket, carry row 0; where a row
    // matters, the message text names it.
    const CheckFixture fixtures[] = {
        {"no ParGen.xml", [](const QString&) {}, "ParGen.xml", 0, "", "does not exist"},
        {"ParGen.xml not XML",
         [](const QString& dir) { TempWorkspace::writeFile(dir + "/ParGen.xml", "<General_Parameter>"); },
         "ParGen.xml", 0, "", "ParGen.xml"},
        {"element missing",
         [](const QString& dir) {
             // Dropping the value from memory is not enough, because the writer then still writes
             // an empty element. The replace cuts that element from the text, and it matches the
             // writer's exact layout: two blanks in front and a line feed behind. If that layout
             // changes, the element stays in the file and this fixture no longer tests a missing
             // one.
             project::ParGen p = compiler_test::typicalParGen();
             p.values.remove("TCP_PORT");
             project::writeParGen(dir + "/ParGen.xml", p);
             QByteArray text = TempWorkspace::readFile(dir + "/ParGen.xml");
             text.replace("  <TCP_PORT></TCP_PORT>\n", "");
             TempWorkspace::writeFile(dir + "/ParGen.xml", text);
         },
         "ParGen.xml", 0, "", "TCP_PORT is missing"},
        {"element not an integer", parGenWith("BAUD", "fast"), "ParGen.xml", 0, "", "not an integer"},
        {"IP octet", parGenWith("TCP_IP3", "256"), "ParGen.xml", 0, "TCP_IP3",
         "IP Address 3 must be between 0 and 255"},
        {"subnet octet", parGenWith("TCP_SUB1", "-1"), "ParGen.xml", 0, "TCP_SUB1", "SUBNET Mask 1"},
        {"gateway octet", parGenWith("TCP_GAT4", "300"), "ParGen.xml", 0, "TCP_GAT4", "GATEWAY IP 4"},
        {"port", parGenWith("TCP_PORT", "65536"), "ParGen.xml", 0, "TCP_PORT", "PORT must be"},
        {"time-out", parGenWith("TIME_OUT", "100000001"), "ParGen.xml", 0, "TIME_OUT", "TimeOut must be"},
        {"fixed IP in mode 1",
         [](const QString& dir) {
             project::ParGen p = compiler_test::typicalParGen();
             p.set("TCP_MODE", "1");
             p.set("TCP_FIX1_2", "x");
             project::writeParGen(dir + "/ParGen.xml", p);
         },
         "ParGen.xml", 0, "TCP_FIX1_2", "Fixed IP Address 2"},
        {"ID device", parGenWith("ADDRESS_RTU", "0"), "ParGen.xml", 0, "ADDRESS_RTU", "ID Device must be"},
        {"two stop bits with parity", parGenWith("STOPBITS", "1"), "ParGen.xml", 0, "STOPBITS",
         "Two Stop Bits"},
        {"var.xml not XML",
         [](const QString& dir) {
             project::writeParGen(dir + "/ParGen.xml", compiler_test::typicalParGen());
             TempWorkspace::writeFile(dir + "/var.xml", "<TCP_MASTER_TO_RTU_SLAVE><row");
         },
         "var.xml", 0, "", "var.xml"},
        {"var row lacks an attribute",
         withVar({okVar, row({"1", "0", "10", "0", "0", "1", "0", nullptr, ""})}, "N_POINT"), "var.xml", 0,
         "", "row 2 lacks the attribute N_POINT"},
        {"data type", withVar({okVar, row({"9", "0", "10", "0", "0", "1", "0", "1", ""})}), "var.xml", 2,
         "Data Type", "!! Data Type must be"},
        {"address", withVar({row({"1", "65536", "10", "0", "0", "1", "0", "1", ""})}), "var.xml", 1,
         "Address", "!! Address must be"},
        {"IP address TCP", withVar({row({"1", "0", "10", "0", "x", "1", "0", "1", ""})}), "var.xml", 1,
         "IP Address TCP", "!! IP Address TCP"},
        {"address TCP", withVar({row({"1", "0", "10", "0", "0", "1", "-1", "1", ""})}), "var.xml", 1,
         "Address TCP", "!! Address TCP must be"},
        {"NPoint registers", withVar({row({"3", "0", "10", "0", "0", "1", "0", "128", ""})}), "var.xml", 1,
         "NPoint", "between 1 and 127"},
        {"NPoint bits", withVar({row({"2", "0", "10", "0", "0", "1", "0", "256", ""})}), "var.xml", 1,
         "NPoint", "between 1 and 255"},
        {"var too many rows", withVar(std::vector<project::TableRow>(1401, okVar)), "var.xml", 0, "",
         "holds 1401 rows"},
        {"Routing.xml row without RTU_SA",
         withRouting({okRouting, row({nullptr, "10", "0", "0", "1", "1", "N", "", "N", "N", ""})}, "0",
                     "RTU_SA"),
         "Routing.xml", 0, "", "row 2 lacks the attribute RTU_SA"},
        {"slave ID", withRouting({row({"0", "10", "0", "0", "1", "1", "N", "", "N", "N", ""})}),
         "Routing.xml", 1, "Slave ID", "between 1 and 247"},
        {"slave ID with broadcast",
         withRouting({row({"248", "10", "0", "0", "1", "1", "N", "", "N", "N", ""})}, "1"), "Routing.xml", 1,
         "Slave ID", "between 0 and 247"},
        {"slave ID 0 with a socket",
         withRouting({row({"0", "10", "0", "0", "1", "1", "y", "", "N", "N", ""})}, "1"), "Routing.xml", 1,
         "Reserved Sock", "Slave ID 0 with a Reserved Socket"},
        {"slave ID twice", withRouting({okRouting, okRouting}), "Routing.xml", 2, "Slave ID",
         "!! Slave ID 5 already used in row 1"},
        {"routing IP", withRouting({row({"5", "10", "0", "0", "", "1", "N", "", "N", "N", ""})}),
         "Routing.xml", 1, "IP Address TCP", "!! IP Address TCP"},
        {"slave ID TCP", withRouting({row({"5", "10", "0", "0", "1", "256", "N", "", "N", "N", ""})}),
         "Routing.xml", 1, "Slave ID TCP", "!! Slave ID TCP"},
        {"errors sock", withRouting({row({"5", "10", "0", "0", "1", "1", "Y", "", "N", "N", ""})}),
         "Routing.xml", 1, "Errors Sock", "Errors Sock must be"},
        {"too many sockets",
         withRouting({row({"1", "10", "0", "0", "1", "1", "Y", "1", "N", "N", ""}),
                      row({"2", "10", "0", "0", "1", "1", "Y", "1", "N", "N", ""}),
                      row({"3", "10", "0", "0", "1", "1", "Y", "1", "N", "N", ""}),
                      row({"4", "10", "0", "0", "1", "1", "Y", "1", "N", "N", ""})}),
         "Routing.xml", 0, "Reserved Sock", "Too many Reserved Sockets selected (Max 3 sockets)"},
    };
    for (const CheckFixture& f : fixtures) {
        const QString dir = makeConfiguration(QString::fromUtf8(f.name));
        f.make(dir);
        // Read before the check runs, for the comparison at the end of the loop. An empty value
        // stands for "no var.xml" and skips that comparison.
        const QByteArray varBefore =
            QFile::exists(dir + "/var.xml") ? TempWorkspace::readFile(dir + "/var.xml") : "";
        const QJsonObject report = checkJson(dir, 1);
        const QJsonArray errors = report.value("errors").toArray();
        // Further errors in the report are tolerated, since one fault may lead to others. But if
        // several messages contain the expected text, all of them must point to the same place.
        bool found = false;
        for (const QJsonValue& value : errors) {
            const QJsonObject e = value.toObject();
            if (!e.value("message").toString().contains(QString::fromUtf8(f.message)))
                continue;
            found = true;
            EXPECT_EQ(e.value("file").toString(), QString::fromUtf8(f.file)) << f.name;
            // A key that is absent from the report reads as 0 here and as an empty string for the
            // column, which are the very values the fixtures use for "none".
            EXPECT_EQ(e.value("row").toInt(0), f.row) << f.name;
            EXPECT_EQ(e.value("column").toString(), QString::fromUtf8(f.column)) << f.name;
        }
        EXPECT_TRUE(found) << f.name << ": " << QJsonDocument(report).toJson().toStdString();
        // The list of warnings must be present as an array even when it is empty, so that scripts
        // can loop over it without asking first.
        EXPECT_TRUE(report.value("warnings").isArray()) << f.name;
        // A check writes nothing: no bank file, no table file touched.
        EXPECT_TRUE(QDir(dir + "/bin").isEmpty()) << f.name;
        if (!varBefore.isEmpty()) {
            EXPECT_EQ(TempWorkspace::readFile(dir + "/var.xml"), varBefore) << f.name;
        }
    }
}

TEST_F(LumaroConfigTables, CheckListsAllErrorsAndKeepsWarningsApart) {
    const QString dir = makeConfiguration("Many");
    project::ParGen p = compiler_test::typicalParGen();
    p.set("TCP_IP1", "300");
    p.set("TCP_PORT", "x");
    project::writeParGen(dir + "/ParGen.xml", p);
    using compiler_test::row;
    // Row 1 covers registers 0..99 and row 2 lies inside it with 10..14, so row 2 can never be
    // reached: a warning. Rows 3 and 4 are errors, with an address above 65535 and a point count
    // of 0. The warning must appear although other rows are wrong.
    project::writeTable(dir + "/var.xml", project::varFormat(),
                        {row({"3", "0", "10", "0", "0", "1", "0", "100", ""}),
                         row({"3", "10", "10", "0", "0", "1", "0", "5", "inside row 1"}),
                         row({"1", "70000", "10", "0", "0", "1", "0", "1", ""}),
                         row({"1", "5", "10", "0", "0", "1", "0", "0", ""})});
    const QJsonObject report = checkJson(dir, 1);
    QStringList errors;
    for (const QJsonValue& v : report.value("errors").toArray())
        errors.append(QStringLiteral("%1:%2:%3")
                          .arg(v["file"].toString())
                          .arg(v["row"].toInt())
                          .arg(v["attribute"].toString()));
    // The whole list is compared, so the order counts too: ParGen.xml comes first, then the table
    // by row. Row 0 appears where the report gives no row, as for the parameters.
    EXPECT_EQ(errors, QStringList({"ParGen.xml:0:TCP_IP1", "ParGen.xml:0:TCP_PORT", "var.xml:3:RTU_ADDRESS",
                                   "var.xml:4:N_POINT"}));
    const QJsonArray warnings = report.value("warnings").toArray();
    // ASSERT stops the test here when the list is empty, because the lines below index its first
    // element.
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0]["row"].toInt(), 2);
    EXPECT_EQ(warnings[0]["file"].toString(), "var.xml");

    // The same as text, and a clean configuration passes with exit 0.
    const ToolRun text = lumaroConfig({"check", dir});
    EXPECT_EQ(text.exitCode, 1);
    EXPECT_TRUE(text.out.contains(
        "error: var.xml, row 3, Address: Error in Row 3!! Address must be between 0 and 65535"))
        << text.out.toStdString();
    EXPECT_TRUE(text.out.contains("warning: var.xml, row 2, Address: Row 2 is never used"))
        << text.out.toStdString();
    const QString clean = makeConfiguration("Clean");
    project::writeParGen(clean + "/ParGen.xml", compiler_test::typicalParGen());
    // Both rows cover registers 0..99, so the second is never used and gives one warning. The exit
    // code must be 0 all the same: warnings do not fail a check.
    project::writeTable(clean + "/var.xml", project::varFormat(),
                        {row({"3", "0", "10", "0", "0", "1", "0", "100", ""}),
                         row({"3", "0", "10", "0", "0", "1", "0", "100", ""})});
    const QJsonObject cleanReport = checkJson(clean, 0);
    EXPECT_TRUE(cleanReport.value("errors").toArray().isEmpty());
    EXPECT_EQ(cleanReport.value("warnings").toArray().size(), 1) << "a warning is never an error";
}

// What the compiler reads, check checks: ParGen.xml behind an XML declaration, a
// comment or a document type is compiled (its root is found by name), so its values
// are checked the same, and its broadcast switch allows slave ID 0 rows.
TEST_F(LumaroConfigTables, CheckReadsParGenAsTheCompilerDoes) {
    using compiler_test::row;
    const QByteArray prefixes[] = {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n",
                                   "<!-- edited by hand -->\n", "<!DOCTYPE General_Parameter>\n"};
    // The project library writes the file first, then the prefix is put in front of its bytes. The
    // content behind the prefix is therefore the same as in an ordinary file, and a different
    // result can come from the prefix alone.
    auto writeParGenBehind = [](const QString& dir, const QByteArray& prefix, const project::ParGen& p) {
        project::writeParGen(dir + "/ParGen.xml", p);
        TempWorkspace::writeFile(dir + "/ParGen.xml", prefix + TempWorkspace::readFile(dir + "/ParGen.xml"));
    };
    int n = 0;
    for (const QByteArray& prefix : prefixes) {
        SCOPED_TRACE(prefix.toStdString());
        // The counter is raised here and used again unchanged for the broadcast folder, so one
        // round has two folders with the same number.
        const QString dir = makeConfiguration(QStringLiteral("Behind%1").arg(++n));
        project::ParGen p = compiler_test::typicalParGen();
        p.set("TCP_IP1", "300");
        p.set("TCP_PORT", "70000");
        p.set("ADDRESS_RTU", "0");
        writeParGenBehind(dir, prefix, p);
        QStringList errors;
        for (const QJsonValue& v : checkJson(dir, 1).value("errors").toArray())
            errors.append(v["file"].toString() + ":" + v["attribute"].toString());
        // Three values are out of range: 300, 70000 and 0. If the prefix kept check from finding
        // the root element, these errors would be missing from the list or replaced by another
        // one.
        EXPECT_EQ(errors,
                  QStringList({"ParGen.xml:TCP_IP1", "ParGen.xml:TCP_PORT", "ParGen.xml:ADDRESS_RTU"}));

        // Broadcast on behind the prefix: slave ID 0 rows are no error, and compile as broadcast rows.
        const QString broadcast = makeConfiguration(QStringLiteral("Broadcast%1").arg(n));
        // Starts again from good parameters, because the faulty values set above would make this
        // second configuration fail too.
        p = compiler_test::typicalParGen();
        p.set("ENABLE_BROADCAST", "1");
        writeParGenBehind(broadcast, prefix, p);
        project::writeTable(broadcast + "/Routing.xml", project::routingFormat(),
                            {row({"0", "10", "0", "0", "1", "1", "N", "", "N", "N", ""}),
                             row({"5", "10", "0", "0", "2", "1", "N", "", "N", "N", ""})});
        // The fixture "slave ID" above shows that ID 0 is an error while broadcast is off. An exit
        // code of 0 here therefore proves that the switch was read from behind the prefix.
        const QJsonObject report = checkJson(broadcast, 0);
        EXPECT_TRUE(report.value("errors").toArray().isEmpty())
            << QJsonDocument(report).toJson().toStdString();
        EXPECT_TRUE(report.value("warnings").toArray().isEmpty())
            << QJsonDocument(report).toJson().toStdString();
        compiler::compileAndSave(broadcast + "/ParGen.xml", broadcast + "/var.xml",
                                 broadcast + "/Routing.xml", broadcast + "/bin");
        // The two routing rows, for slave IDs 0 and 5, give two records of 16 bytes each, 32 in
        // all. There is no var.xml in this folder, and the compile accepts that.
        EXPECT_EQ(TempWorkspace::readFile(broadcast + "/bin/bank2.bin").size(), 2 * 16)
            << "one routing, one broadcast";
    }
}

// A value the compile cannot take (no image stops short or takes a default any more)
// is an error of check too, pointing at its file, row and attribute.
TEST_F(LumaroConfigTables, CheckReportsTheValueTheCompileRefuses) {
    using compiler_test::row;
    // `column` holds the heading for the user, `attribute` the name in the file. They are compared
    // separately because one can be present without the other: SEL_SERIAL is reported with its
    // attribute but with an empty column.
    struct Case {
        const char* name;
        std::function<void(const QString& dir)> make;
        const char* file;
        int row;
        const char* column;
        const char* attribute;
    };
    // The blank values here are attributes that are present but empty, so the error names the row
    // and the column. An attribute that is missing altogether is reported for the whole file, with
    // row 0. The blank rows stand once at the end and once in the middle, so that neither place is
    // taken as the end of the table.
    const Case cases[] = {
        {"trailing routing row with an empty RTU_SA",
         [](const QString& dir) {
             project::writeParGen(dir + "/ParGen.xml", compiler_test::typicalParGen());
             project::writeTable(dir + "/Routing.xml", project::routingFormat(),
                                 {row({"5", "10", "0", "0", "1", "1", "N", "", "N", "N", ""}),
                                  row({"6", "10", "0", "0", "2", "1", "N", "", "N", "N", ""}),
                                  row({"", "10", "0", "0", "3", "1", "N", "", "N", "N", ""})});
         },
         "Routing.xml", 3, "Slave ID", "RTU_SA"},
        {"blank translate row between filled ones",
         [](const QString& dir) {
             project::writeParGen(dir + "/ParGen.xml", compiler_test::typicalParGen());
             project::writeTable(dir + "/var.xml", project::varFormat(),
                                 {row({"1", "0", "10", "0", "0", "1", "0", "1", ""}),
                                  row({"1", "", "10", "0", "0", "1", "0", "1", ""}),
                                  row({"1", "9", "10", "0", "0", "1", "0", "1", ""})});
         },
         "var.xml", 2, "Address", "RTU_ADDRESS"},
        {"SEL_SERIAL that is no number",
         [](const QString& dir) {
             project::ParGen p = compiler_test::typicalParGen();
             p.set("SEL_SERIAL", "RS485");
             project::writeParGen(dir + "/ParGen.xml", p);
         },
         "ParGen.xml", 0, "", "SEL_SERIAL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = makeConfiguration(QString::fromUtf8(c.name));
        c.make(dir);
        const QJsonObject report = checkJson(dir, 1);
        const QJsonArray errors = report.value("errors").toArray();
        // Exactly one error is expected: the bad value must be reported once, and the good rows
        // around it must stay out of the list.
        ASSERT_EQ(errors.size(), 1) << QJsonDocument(report).toJson().toStdString();
        const QJsonObject e = errors[0].toObject();
        EXPECT_EQ(e["file"].toString(), c.file);
        EXPECT_EQ(e["row"].toInt(0), c.row);
        EXPECT_EQ(e["column"].toString(), c.column);
        EXPECT_EQ(e["attribute"].toString(), c.attribute);
        EXPECT_TRUE(e["message"].toString().contains("not an integer"))
            << e["message"].toString().toStdString();
    }
}

} // namespace
