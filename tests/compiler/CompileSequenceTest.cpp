/*
 * Tests compiling a project (ParGen.xml, var.xml, Routing.xml) into six bank files through real
 * files in a temporary workspace. A test writes a configuration, runs the local compileAndSave
 * wrapper and compares what bankFiles reads back with an in-memory compile, an earlier snapshot or
 * expected sizes. Failure tests first plant recognisable old content, then break an input or the
 * bin folder, and expect a FileError with a telling text and an unchanged snapshot. The error
 * cases form a table of small closures, each damaging one thing in an otherwise good
 * configuration.
 */
#include "CompilerFixture.h"

#include "configurator/compiler/CompileError.h"
#include "configurator/compiler/Compiler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

using namespace compiler;
using namespace compiler_test;

namespace {

// Kept in the order of the BankImage enumerators, because tests cast the index into this array to
// BankImage. SavesTheSixImagesUnderTheirNames checks the pairing against bankFileName, so
// reordering one side alone fails there.
const char* const kBankFiles[] = {"bank_A.bin",       "bank1.bin",        "bank2.bin",
                                  "bank_ESP32_1.bin", "bank_ESP32_2.bin", "bank_k.bin"};

// The compiler:: qualifier is needed: an unqualified call would find this wrapper first and stop
// there, hiding the four-argument function that the using directive brings in.
void compileAndSave(const Configuration& config) {
    compiler::compileAndSave(config.parGenPath(), config.varPath(), config.routingPath(), config.binDir());
}

// Maps file name to content for the whole bin folder, not just the bank names, so comparing two
// results also catches added, lost or renamed files. Subfolders and hidden files are left out by
// QDir::Files; tests that look for leftovers list the folder again with QDir::Hidden.
std::map<QString, QByteArray> bankFiles(const Configuration& config) {
    std::map<QString, QByteArray> files;
    for (const QString& name : QDir(config.binDir()).entryList(QDir::Files))
        files[name] = TempWorkspace::readFile(config.binDir() + "/" + name);
    return files;
}

// A configuration that compiles, with every kind of row.
void writeGoodConfiguration(const Configuration& config) {
    // The row counts and order below are relied on elsewhere: the size sums count three var and
    // three routing rows, and the error cases address rows by position up to row 3.
    project::ParGen p = typicalParGen();
    p.set("ENABLE_BROADCAST", "1");
    config.writeParGen(p);
    config.writeVar({varRow(3, 100, {10, 0, 0, 1}, 200, 10), varRow(1, 5, {10, 0, 0, 2}, 7, 8),
                     varRow(2, 9, {10, 0, 0, 3}, 1, 1)});
    config.writeRouting({routingRow("5", {10, 0, 0, 5}, 1, "Y", "10"), routingRow("0", {10, 0, 0, 6}, 2),
                         routingRow("7", {10, 0, 0, 7}, 3)});
}

TEST(CompileSequence, SavesTheSixImagesUnderTheirNames) {
    Configuration config;
    writeGoodConfiguration(config);
    compileAndSave(config);
    const auto files = bankFiles(config);
    // ASSERT rather than EXPECT, since the lookups with at() further down throw when a name is
    // absent.
    ASSERT_EQ(files.size(), 6u);
    // A second compile held in memory gives the reference bytes, so this loop checks that saving
    // puts the right image under the right name, not that the image content itself is correct.
    auto c = config.compile();
    for (std::size_t i = 0; i < kBankImageCount; ++i) {
        const QString name = QString::fromLatin1(kBankFiles[i]);
        EXPECT_EQ(QString::fromLatin1(bankFileName(static_cast<BankImage>(i))), name);
        ASSERT_TRUE(files.count(name)) << kBankFiles[i];
        EXPECT_EQ(files.at(name), c->image(static_cast<BankImage>(i))) << kBankFiles[i];
    }
    // The three var rows take 10 bytes each and the three routing rows 7 each, on top of 16 + 34 =
    // 50 bytes that are there without any rows: 101 in total.
    EXPECT_EQ(files.at("bank_A.bin").size(), 16 + 30 + 21 + 34);
    // One 16-byte record per row of either table: 3 + 3 rows give 96 bytes.
    EXPECT_EQ(files.at("bank2.bin").size(), 16 * 6);
    // bank_k.bin is a 2048-byte first part followed by the bytes of bank2.bin, so whatever changes
    // the length of bank2.bin changes this file by the same amount.
    EXPECT_EQ(files.at("bank_k.bin").mid(2048), files.at("bank2.bin"));
    EXPECT_EQ(files.at("bank_ESP32_2.bin"), files.at("bank2.bin"));
}

TEST(CompileSequence, ParGenOnlyGivesTheSmallestFiles) {
    Configuration config;
    // Neither table is written, so the row-dependent parts vanish: bank_A.bin falls to its 50
    // fixed bytes, bank2.bin and its ESP32 twin are empty, and bank_k.bin is only its 2048-byte
    // first part.
    config.writeParGen(typicalParGen());
    compileAndSave(config);
    const auto files = bankFiles(config);
    const std::map<QString, int> sizes = {{"bank_A.bin", 50},      {"bank1.bin", 2048},
                                          {"bank2.bin", 0},        {"bank_ESP32_1.bin", 2048},
                                          {"bank_ESP32_2.bin", 0}, {"bank_k.bin", 2048}};
    // With equal counts, finding each expected name below also proves that no unexpected file is
    // present.
    ASSERT_EQ(files.size(), sizes.size());
    for (const auto& [name, size] : sizes)
        EXPECT_EQ(files.at(name).size(), size) << name.toStdString();
}

TEST(CompileSequence, RepeatableAndReadOnlyOnTheProjectFiles) {
    Configuration config;
    writeGoodConfiguration(config);
    // Raw bytes are kept instead of parsed values, so even a rewrite that changed only the
    // formatting of a project file would be noticed.
    const QByteArray parGen = TempWorkspace::readFile(config.parGenPath());
    const QByteArray var = TempWorkspace::readFile(config.varPath());
    const QByteArray routing = TempWorkspace::readFile(config.routingPath());
    compileAndSave(config);
    const auto first = bankFiles(config);
    // The second run finds the bin folder already filled, so this covers replacing existing bank
    // files as well as getting the same bytes twice.
    compileAndSave(config);
    EXPECT_EQ(bankFiles(config), first);
    EXPECT_EQ(TempWorkspace::readFile(config.parGenPath()), parGen);
    EXPECT_EQ(TempWorkspace::readFile(config.varPath()), var);
    EXPECT_EQ(TempWorkspace::readFile(config.routingPath()), routing);
    // Nothing but the six files is left in the bin folder (no temporary files).
    EXPECT_EQ(QDir(config.binDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(),
              6);
}

TEST(CompileSequence, DeletedRowShortensTheFilesWithoutStaleTail) {
    Configuration config;
    writeGoodConfiguration(config);
    compileAndSave(config);
    const auto before = bankFiles(config);
    // Drops the middle row of the var table and leaves the routing table alone. The removed row
    // accounts for 10 bytes in bank_A.bin and 16 in each file that carries the 16-byte records; a
    // file overwritten in place without truncation would keep its old length.
    config.writeVar({varRow(3, 100, {10, 0, 0, 1}, 200, 10), varRow(2, 9, {10, 0, 0, 3}, 1, 1)});
    compileAndSave(config);
    const auto after = bankFiles(config);
    EXPECT_EQ(after.at("bank_A.bin").size(), before.at("bank_A.bin").size() - 10);
    for (const char* name : {"bank2.bin", "bank_ESP32_2.bin", "bank_k.bin"})
        EXPECT_EQ(after.at(name).size(), before.at(name).size() - 16) << name;
    // Byte for byte what a fresh folder with the shorter table gives.
    Configuration fresh;
    writeGoodConfiguration(fresh);
    // Replaces the var table before the first compile in this workspace, so the longer table never
    // reaches this bin folder.
    fresh.writeVar({varRow(3, 100, {10, 0, 0, 1}, 200, 10), varRow(2, 9, {10, 0, 0, 3}, 1, 1)});
    compileAndSave(fresh);
    EXPECT_EQ(after, bankFiles(fresh));
}

// A project file that cannot be compiled: the compile ends with a text naming
// the file and what is wrong, and the bank files of the last compile stay.
struct ErrorCase {
    // Describes the damage in failure messages only; it does not name the test.
    std::string what;
    // Runs after a successful compile and changes the project files in place.
    std::function<void(const Configuration&)> breakIt;
    // Fragments that must all occur in the error text, in any order. They pin down the file, row,
    // element or value named without fixing the full wording.
    std::vector<std::string> textHas;
};

// One test per table entry, so a failing case does not hide the ones after it.
class CompileErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(CompileErrors, EndTheCompileAndTouchNoBankFile) {
    const ErrorCase& e = GetParam();
    Configuration config;
    writeGoodConfiguration(config);
    compileAndSave(config);
    // Compiling twice gives identical bytes, so a bank file that was wrongly rewritten could look
    // untouched. Replacing the real images with "old <name>" makes such a write visible.
    for (const char* name : kBankFiles)
        TempWorkspace::writeFile(config.binFile(name), QByteArray("old ") + name);
    const auto old = bankFiles(config);
    e.breakIt(config);
    try {
        compileAndSave(config);
        // ADD_FAILURE records the failure without leaving the test, so the comparison of the bank
        // files at the end still runs.
        ADD_FAILURE() << "compiled although " << e.what;
    } catch (const FileError& error) {
        for (const std::string& part : e.textHas)
            EXPECT_TRUE(error.text().contains(QString::fromStdString(part)))
                << error.text().toStdString() << " lacks " << part;
        // what() has to carry the same text as text(), so code that reads just what() loses none
        // of the message.
        EXPECT_EQ(QString::fromStdString(error.what()), error.text());
    }
    EXPECT_EQ(bankFiles(config), old);
}

// The returned closure keeps the two pointers, not copies of the strings, so pass string literals
// or other text that outlives the test run.
std::function<void(const Configuration&)> copyFixture(const char* fixture, const char* target) {
    return [=](const Configuration& config) {
        // QFile::copy refuses to overwrite an existing file, so the good one has to go first.
        QFile::remove(config.dir + "/" + target);
        ASSERT_TRUE(
            QFile::copy(testDataPath(QStringLiteral("compiler/") + fixture), config.dir + "/" + target));
    };
}

// Goes through the parsed form and writes the whole file again, so the XML stays well formed and
// only the value is bad. It suits wrong or empty values; a missing element needs removeElement.
std::function<void(const Configuration&)> setElement(const char* name, const char* text) {
    return [=](const Configuration& config) {
        project::ParGen p = *project::readParGen(config.parGenPath(), project::RootLookup::ByName);
        p.set(name, text);
        config.writeParGen(p);
    };
}

// Cuts the element out of the raw text, so that it is really absent and not just empty. It expects
// separate opening and closing tags: a self-closing element fails the first assertion.
std::function<void(const Configuration&)> removeElement(const std::string& name) {
    return [=](const Configuration& config) {
        QByteArray text = TempWorkspace::readFile(config.parGenPath());
        const QByteArray open = "<" + QByteArray::fromStdString(name) + ">";
        const QByteArray close = "</" + QByteArray::fromStdString(name) + ">";
        const qsizetype from = text.indexOf(open);
        ASSERT_GE(from, 0);
        // The length runs from the opening tag through the end of the closing one. For
        // "<BAUD>9600</BAUD>" at offset 0 the closing tag starts at 10 and is 7 long, so 17 bytes
        // go.
        text.remove(from, text.indexOf(close) + close.size() - from);
        TempWorkspace::writeFile(config.parGenPath(), text);
        // Guards against a second element of the same name, which would leave the element present
        // and make the case test nothing. An assertion here ends only the closure, not the calling
        // test.
        ASSERT_FALSE(text.contains(open));
    };
}

// Sets (or, with nullptr, removes) one attribute of one row (1-based) of a table file.
std::function<void(const Configuration&)> setAttribute(bool routing, int row, const char* attribute,
                                                       const char* text) {
    return [=](const Configuration& config) {
        const project::TableFormat& format = routing ? project::routingFormat() : project::varFormat();
        const QString path = routing ? config.routingPath() : config.varPath();
        auto rows = project::readTable(path, format);
        // Checked before indexing, because row 3 becomes index 2 and a shorter table would be read
        // past its end.
        ASSERT_GE(static_cast<int>(rows.size()), row);
        // An empty string and a null pointer are different damage: "" keeps the attribute with an
        // empty value, while nullopt stands for an attribute that is absent.
        rows[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(format.column(attribute))] =
            text ? std::optional<QString>(text) : std::nullopt;
        Configuration::writeTable(path, format, rows);
    };
}

// Builds the hand-written cases first and then appends one removal case per required ParGen
// element, so a newly added element name is covered without an edit here. An element that may be
// missing has to be added to the exclusion in the loop, or its case fails because the compile
// succeeds.
std::vector<ErrorCase> errorCases() {
    // Fragments with escaped quotes check that the offending value is shown as written, blanks
    // included: "1 " is refused rather than trimmed. 4294967296 is 2^32, one more than an unsigned
    // 32-bit number can hold. The 32-character TIME_OUT text is quoted whole, while the
    // 50-character one is shown as its first 40 characters, "..." and its full length.
    std::vector<ErrorCase> cases = {
        {"ParGen.xml missing",
         [](const Configuration& c) { QFile::remove(c.parGenPath()); },
         {"ParGen.xml", "does not exist"}},
        {"ParGen.xml empty", copyFixture("empty.xml", "ParGen.xml"), {"ParGen.xml", "not a valid XML"}},
        {"ParGen.xml root of another name",
         copyFixture("pargen_wrong_root.xml", "ParGen.xml"),
         {"ParGen.xml", "General_Parameter"}},
        {"var.xml with two top-level elements",
         copyFixture("two_roots.xml", "var.xml"),
         {"var.xml", "not a valid XML", "line 4"}},
        {"var.xml empty", copyFixture("empty.xml", "var.xml"), {"var.xml", "not a valid XML"}},
        {"Routing.xml with a duplicate attribute",
         copyFixture("duplicate_attribute.xml", "Routing.xml"),
         {"Routing.xml", "not a valid XML", "line 2"}},
        {"Routing.xml row without RTU_SA",
         copyFixture("routing_row_without_rtu_sa.xml", "Routing.xml"),
         {"Routing.xml", "row 2", "RTU_SA"}},
        {"TCP_PORT with a blank",
         setElement("TCP_PORT", "50 2"),
         {"ParGen.xml", "TCP_PORT", "\"50 2\"", "integer"}},
        {"BAUD empty", setElement("BAUD", ""), {"ParGen.xml", "BAUD", "integer"}},
        {"TIME_OUT beyond 32 bits", setElement("TIME_OUT", "4294967296"), {"TIME_OUT", "4294967296"}},
        {"TCP_IP4 a word", setElement("TCP_IP4", "five"), {"TCP_IP4", "five"}},
        // Switches and optional elements that are there must be numbers too: no image
        // takes a default in place of a value it cannot read.
        {"SEL_SERIAL a word",
         setElement("SEL_SERIAL", "RS485"),
         {"ParGen.xml", "SEL_SERIAL", "\"RS485\"", "integer"}},
        {"TCP_NO_DIS a letter",
         setElement("TCP_NO_DIS", "Y"),
         {"ParGen.xml", "TCP_NO_DIS", "\"Y\"", "integer"}},
        {"TCP_NO_DIS with a blank", setElement("TCP_NO_DIS", "1 "), {"TCP_NO_DIS", "\"1 \""}},
        {"STOPBITS a word", setElement("STOPBITS", "two"), {"ParGen.xml", "STOPBITS", "\"two\"", "integer"}},
        {"GATEWAY_ENABLE a word",
         setElement("GATEWAY_ENABLE", "on"),
         {"ParGen.xml", "GATEWAY_ENABLE", "integer"}},
        {"ENABLE_BROADCAST a word", setElement("ENABLE_BROADCAST", "true"), {"ENABLE_BROADCAST", "integer"}},
        {"ENABLE_NOEXCEPTION empty", setElement("ENABLE_NOEXCEPTION", ""), {"ENABLE_NOEXCEPTION", "integer"}},
        {"a long value is quoted in part",
         setElement("TIME_OUT", "1000 milliseconds, or one second"),
         {"TIME_OUT", "\"1000 milliseconds, or one second\""}},
        {"a very long value is cut",
         setElement("TIME_OUT", "x123456789x123456789x123456789x123456789x123456789"),
         {"TIME_OUT", "\"x123456789x123456789x123456789x123456789...\" (50 characters)"}},
        {"N_POINT a letter",
         setAttribute(false, 2, "N_POINT", "n"),
         {"var.xml", "row 2", "N_POINT", "\"n\"", "integer"}},
        {"DATA_TYPE missing",
         setAttribute(false, 3, "DATA_TYPE", nullptr),
         {"var.xml", "row 3", "DATA_TYPE"}},
        {"IP_ADD_2 empty", setAttribute(true, 3, "IP_ADD_2", ""), {"Routing.xml", "row 3", "IP_ADD_2"}},
        {"last RTU_SA empty",
         setAttribute(true, 3, "RTU_SA", ""),
         {"Routing.xml", "row 3", "RTU_SA", "integer"}},
        {"Errors_Sock of a reserved socket a word",
         setAttribute(true, 1, "Errors_Sock", "ten"),
         {"Routing.xml", "row 1", "Errors_Sock", "\"ten\""}},
    };
    // Every element but the four optional ones is required.
    for (const QString& name : project::parGenElementNames()) {
        if (name == "GATEWAY_ENABLE" || name == "STOPBITS" || name == "ENABLE_BROADCAST" ||
            name == "ENABLE_NOEXCEPTION")
            continue;
        const std::string n = name.toStdString();
        cases.push_back({n, removeElement(n), {"ParGen.xml", n, "missing"}});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Compiler, CompileErrors, testing::ValuesIn(errorCases()),
                         [](const testing::TestParamInfo<ErrorCase>& info) {
                             // Test names may hold only letters, digits and underscores, which
                             // rules out the descriptions with their blanks and dots. The index
                             // follows the table order, so inserting a case renumbers those behind
                             // it.
                             return std::to_string(info.index);
                         });

TEST(CompileSequence, OptionalElementsMayBeMissing) {
    Configuration config;
    writeGoodConfiguration(config);
    project::ParGen p = typicalParGen();
    // Dropping the values may still leave empty elements in the written file, and an empty
    // ENABLE_NOEXCEPTION is an error in the cases above. The text is therefore edited afterwards
    // to strip both spellings of an empty element.
    for (const char* name : {"GATEWAY_ENABLE", "STOPBITS", "ENABLE_BROADCAST", "ENABLE_NOEXCEPTION"})
        p.values.remove(name);
    config.writeParGen(p);
    QByteArray text = TempWorkspace::readFile(config.parGenPath());
    text.replace("<GATEWAY_ENABLE></GATEWAY_ENABLE>", "");
    text.replace("<GATEWAY_ENABLE/>", "");
    for (const char* name : {"STOPBITS", "ENABLE_BROADCAST", "ENABLE_NOEXCEPTION"}) {
        text.replace(QByteArray("<") + name + "></" + name + ">", "");
        text.replace(QByteArray("<") + name + "/>", "");
    }
    TempWorkspace::writeFile(config.parGenPath(), text);
    ASSERT_FALSE(text.contains("STOPBITS"));
    ASSERT_FALSE(text.contains("GATEWAY_ENABLE"));
    EXPECT_NO_THROW(compileAndSave(config));
}

TEST(CompileSequence, BankFileThatCannotBeWrittenIsAnErrorAndLeavesTheOthers) {
    Configuration config;
    writeGoodConfiguration(config);
    // Old content marks all the files, so one replaced before the failure at bank2.bin would show
    // up in the comparison.
    for (const char* name : kBankFiles)
        TempWorkspace::writeFile(config.binFile(name), QByteArray("old ") + name);
    // bank2.bin cannot be replaced: a folder of that name stands in the way.
    QFile::remove(config.binFile("bank2.bin"));
    ASSERT_TRUE(QDir().mkpath(config.binFile("bank2.bin")));
    // Holds five entries, since bankFiles skips the folder now named bank2.bin. The listing at the
    // end counts that folder too and so arrives at six.
    const auto old = bankFiles(config);
    try {
        compileAndSave(config);
        ADD_FAILURE() << "the compile reported success";
    } catch (const FileError& error) {
        EXPECT_TRUE(error.text().contains("bank2.bin")) << error.text().toStdString();
    }
    EXPECT_EQ(bankFiles(config), old);
    EXPECT_EQ(QDir(config.binDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(),
              6);
}

// The updaters look bank files up without regard to case and take the exact name
// first: an old "bank_K.bin" beside the new "bank_k.bin" would be flashed instead.
TEST(CompileSequence, OldBankFileNamedInAnotherCaseIsReplaced) {
    Configuration config;
    writeGoodConfiguration(config);
    // These two differ from the new names only in case, so on a case-sensitive file system they
    // are separate files that must disappear when the set is saved.
    TempWorkspace::writeFile(config.binFile("bank_K.bin"), "old K image");
    TempWorkspace::writeFile(config.binFile("BANK1.BIN"), "old parameters");
    TempWorkspace::writeFile(config.binFile("notes.txt"), "kept");
    compileAndSave(config);
    auto files = bankFiles(config);
    EXPECT_EQ(files.at("notes.txt"), QByteArray("kept"));
    // With the unrelated file taken out, exactly six may remain; a surviving bank_K.bin or
    // BANK1.BIN would raise the count.
    files.erase("notes.txt");
    ASSERT_EQ(files.size(), 6u);
    auto c = config.compile();
    for (std::size_t i = 0; i < kBankImageCount; ++i)
        EXPECT_EQ(files.at(kBankFiles[i]), c->image(static_cast<BankImage>(i))) << kBankFiles[i];
}

// The bank files are swapped in as a set; everything else in the bin folder stays as
// it was, and nothing of the swap is left beside it.
TEST(CompileSequence, OtherContentOfTheBinFolderStays) {
    Configuration config;
    writeGoodConfiguration(config);
    TempWorkspace::writeFile(config.binFile("notes.txt"), "kept");
    TempWorkspace::writeFile(config.binFile("readback/bank_A.bin"), "a user's copy");
    // The link target is relative, so it resolves from whatever folder holds the link. The check
    // below thus also shows that the link still sits in the bin folder and leads to the notes.txt
    // there.
    ASSERT_TRUE(QFile::link("notes.txt", config.binFile("link.txt")));
    compileAndSave(config);
    // The second compile starts from a folder that has already been through one swap, so content
    // lost or left over only on a repeat is caught too.
    compileAndSave(config);
    EXPECT_EQ(TempWorkspace::readFile(config.binFile("notes.txt")), QByteArray("kept"));
    EXPECT_EQ(TempWorkspace::readFile(config.binFile("readback/bank_A.bin")), QByteArray("a user's copy"));
    EXPECT_EQ(QFileInfo(config.binFile("link.txt")).symLinkTarget(),
              QFileInfo(config.binFile("notes.txt")).absoluteFilePath());
    auto files = bankFiles(config);
    files.erase("notes.txt");
    // QDir::Files also lists a link that leads to a file, so link.txt turns up in the snapshot and
    // has to be taken out before counting.
    files.erase("link.txt");
    auto c = config.compile();
    ASSERT_EQ(files.size(), 6u);
    for (std::size_t i = 0; i < kBankImageCount; ++i)
        EXPECT_EQ(files.at(kBankFiles[i]), c->image(static_cast<BankImage>(i))) << kBankFiles[i];
    // Looks at the project folder, where the hidden swap folder would sit next to bin. The sort is
    // case-sensitive, which puts ParGen.xml and Routing.xml ahead of bin.
    QStringList left = QDir(config.dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    left.sort();
    EXPECT_EQ(left, (QStringList{"ParGen.xml", "Routing.xml", "bin", "var.xml"}));
}

// A bin folder that is a symbolic link stays one: the folder it leads to is swapped,
// and nothing of the swap is left beside it.
TEST(CompileSequence, BinFolderBehindASymbolicLinkStaysALink) {
    Configuration config;
    writeGoodConfiguration(config);
    const QString elsewhere = config.ws.file("elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    TempWorkspace::writeFile(elsewhere + "/bank_K.bin", "old K image");
    // The real bin folder must go first, because a link cannot be created at a path that is taken.
    ASSERT_TRUE(QDir(config.binDir()).removeRecursively());
    ASSERT_TRUE(QFile::link(elsewhere, config.binDir()));
    compileAndSave(config);
    EXPECT_TRUE(QFileInfo(config.binDir()).isSymLink());
    QStringList names = QDir(elsewhere).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.sort();
    QStringList expected(std::begin(kBankFiles), std::end(kBankFiles));
    // kBankFiles is in image order, so both lists are sorted before comparing. Equality also
    // proves that the old bank_K.bin is gone and that no hidden file stayed in the linked folder.
    expected.sort();
    EXPECT_EQ(names, expected);
    auto c = config.compile();
    EXPECT_EQ(TempWorkspace::readFile(elsewhere + "/bank_k.bin"), c->image(BankImage::K));
}

// Something at the swap folder's name that no compile left there (a file, a link, a
// folder that cannot be cleared) is reported by name; it is left alone, and no bank
// file is touched: never a fall-back to renaming the files one by one.
TEST(CompileSequence, ALeftoverSwapFolderThatIsNotOursIsReported) {
    struct Case {
        const char* name;
        // Puts the obstacle at the swap path. The outside folder is a place beyond the project for
        // links to lead to, so the test can tell whether a link was followed.
        std::function<void(const Configuration&, const QString& swap, const QString& outside)> plant;
        const char* says;
    };
    const Case cases[] = {
        {"a file",
         [](const Configuration&, const QString& swap, const QString&) {
             TempWorkspace::writeFile(swap, "a file of someone's");
         },
         "is in the way"},
        {"a link to a folder",
         [](const Configuration&, const QString& swap, const QString& outside) {
             ASSERT_TRUE(QFile::link(outside, swap));
         },
         "is in the way"},
        {"a dangling link",
         [](const Configuration&, const QString& swap, const QString& outside) {
             ASSERT_TRUE(QFile::link(outside + "/nothing", swap));
         },
         "is in the way"},
        {"a folder that cannot be cleared",
         [](const Configuration& config, const QString& swap, const QString&) {
             // The leftover and the bin folder each get a readback folder with a different file in
             // it. The compile has to stop here instead of dropping or merging either one.
             TempWorkspace::writeFile(swap + "/readback/kept.bin", "x");
             TempWorkspace::writeFile(config.binFile("readback/other.bin"), "y");
         },
         "cannot be cleared"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Configuration config;
        writeGoodConfiguration(config);
        const QString outside = config.ws.file("outside");
        TempWorkspace::writeFile(outside + "/theirs.txt", "theirs");
        for (const char* name : kBankFiles)
            TempWorkspace::writeFile(config.binFile(name), QByteArray("old ") + name);
        const auto before = bankFiles(config);
        // Must match the name the compiler uses for its swap folder: the bin folder's name with a
        // leading dot and ".swap", beside it. With another name the obstacle would not be in the
        // way and the compile would succeed.
        const QString swap = config.dir + "/.bin.swap";
        c.plant(config, swap, outside);
        const QFileInfo planted(swap);
        try {
            compileAndSave(config);
            ADD_FAILURE() << "the compile reported success";
        } catch (const FileError& error) {
            EXPECT_TRUE(error.text().contains(swap)) << error.text().toStdString();
            EXPECT_TRUE(error.text().contains(c.says)) << error.text().toStdString();
        }
        EXPECT_EQ(bankFiles(config), before);
        EXPECT_EQ(QFileInfo(swap).isSymLink(), planted.isSymLink());
        // exists() follows links and is false for the dangling one, so that case has to be
        // accepted by being a link.
        EXPECT_TRUE(QFileInfo(swap).exists() || planted.isSymLink());
        QStringList outsideNow =
            QDir(outside).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // A swap that followed the link would have cleared this folder or put bank files into it.
        EXPECT_EQ(outsideNow, QStringList{"theirs.txt"});
        // The snapshot does not list hidden names, so this one inside the bin folder is checked
        // separately.
        EXPECT_FALSE(QFileInfo::exists(config.binFile(".bank-files.swap")));
    }
}

// A read-only bin folder is the user's word that its files stay: refused, and the error
// names the bin folder, not the hidden swap folder beside it.
TEST(CompileSequence, AReadOnlyBinFolderIsRefusedByItsName) {
    Configuration config;
    writeGoodConfiguration(config);
    TempWorkspace::writeFile(config.binFile("bank_A.bin"), "old");
    // Only write permission is taken away; read and execute stay, so the folder can still be
    // listed and its files opened.
    ASSERT_TRUE(QFile::setPermissions(config.binDir(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                           QFile::ExeGroup));
    try {
        compileAndSave(config);
        ADD_FAILURE() << "the compile reported success";
    } catch (const FileError& error) {
        EXPECT_TRUE(error.text().contains("\"" + config.binDir() + "\" is read-only"))
            << error.text().toStdString();
        EXPECT_FALSE(error.text().contains(".bin.swap")) << error.text().toStdString();
    }
    // Entries of a folder without write permission cannot be deleted, so it is given back before
    // the workspace is cleaned up.
    QFile::setPermissions(config.binDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(TempWorkspace::readFile(config.binFile("bank_A.bin")), QByteArray("old"));
    EXPECT_EQ(QDir(config.binDir()).entryList(QDir::Files), QStringList{"bank_A.bin"});
    EXPECT_FALSE(QFileInfo::exists(config.dir + "/.bin.swap"));
}

TEST(CompileSequence, MissingBinFolderIsAnError) {
    Configuration config;
    writeGoodConfiguration(config);
    ASSERT_TRUE(QDir(config.binDir()).removeRecursively());
    try {
        compileAndSave(config);
        ADD_FAILURE() << "the compile reported success";
    } catch (const FileError& error) {
        // bank_A.bin is the first image, so it is the name reported when none can be written. The
        // folder must not be created on the way either, which the last check confirms.
        EXPECT_TRUE(error.text().contains("bank_A.bin")) << error.text().toStdString();
    }
    EXPECT_FALSE(QDir(config.binDir()).exists());
}

TEST(CompileSequence, ImagesOfAFailedCompileAreNeverSaved) {
    Configuration config;
    writeGoodConfiguration(config);
    // The same compiler object is kept through all the steps, because the test is about what it
    // remembers between compiles.
    auto c = config.compiler();
    // Saving before any compile is a misuse by the caller and throws std::logic_error, unlike the
    // FileError for bad files or folders.
    EXPECT_THROW(c->saveBankFiles(config.binDir()), std::logic_error);
    c->compileConfiguration();
    QFile::remove(config.parGenPath());
    EXPECT_THROW(c->compileConfiguration(), CompileError);
    // The earlier compile succeeded, yet its images may no longer be saved: a failed compile also
    // invalidates what the previous one produced. Otherwise outdated images could be written as if
    // they matched the project.
    EXPECT_THROW(c->saveBankFiles(config.binDir()), std::logic_error);
    EXPECT_TRUE(bankFiles(config).empty());
}

} // namespace
