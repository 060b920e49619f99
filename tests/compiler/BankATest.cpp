/*
 * Checks the bytes of the A bank image that the compiler builds from ParGen.xml, var.xml and
 * Routing.xml. The tests write these files into a temporary configuration, run buildBankA() and
 * compare the image with hand-written hex. The image is a 16-byte table of four offsets, followed
 * by the translate records, the routing records, the address list and a 34-byte general section.
 * Other tests spoil one value or file at a time and expect an exception that names the place, with
 * no image kept. ExampleFiles supplies the common input, which a test may change before it is
 * written.
 */
#include "CompilerFixture.h"

#include "configurator/compiler/CompileError.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

using namespace compiler;
using namespace compiler_test;

namespace {

// The general section of typicalParGen() with n translate and m routing rows.
QByteArray typicalGeneralSection(int n, int m) {
    // The fixed part is 28 bytes long, so n lands at offset 28, m at 31 and the gateway switch at
    // 33, the last byte. n is turned into two hex digits, 2 becoming "02", and must stay below
    // 256: a third digit would shift the bytes after it.
    return QByteArray::fromHex("0a010203ffff0000c0a80001f6010100ac100509000000110702dc05") +
           QByteArray::fromHex(QByteArray::number(n, 16).rightJustified(2, '0') + "00") +
           QByteArray::fromHex("01") + QByteArray(1, static_cast<char>(m)) + QByteArray::fromHex("0001");
}

// Runs the A build alone on a new compiler. An exception from the build is not caught here and
// fails the calling test.
QByteArray bankA(const Configuration& config) {
    auto c = config.compiler();
    c->buildBankA();
    return c->image(BankImage::A);
}

// Input with two translate and three routing rows. The members are open so that a test can alter
// one cell or element, and nothing reaches the disk until write() is called.
struct ExampleFiles {
    project::ParGen parGen = typicalParGen();
    std::vector<project::TableRow> var = {varRow(3, 100, {10, 0, 0, 1}, 200, 10),
                                          varRow(4, 65535, {192, 168, 1, 5}, 4000, 125)};
    std::vector<project::TableRow> routing = {routingRow("5", {10, 0, 0, 5}, 1, "Y", "10", "Y", "Y"),
                                              routingRow("0", {10, 0, 0, 99}, 3),
                                              routingRow("247", {1, 2, 3, 4}, 255)};
    void write(const Configuration& config) const {
        config.writeParGen(parGen);
        config.writeVar(var);
        config.writeRouting(routing);
    }
};

// The first 16 bytes are little-endian offsets. Two translate records of 10 bytes start at 16,
// three routing records of 6 bytes at 36, the address list at 54 and the general section at 57. In
// the first translate record 100 is stored as 6400 and 200 as c800. The address list repeats the
// first byte of the routing records in row order: 05, 00, f7.
const QByteArray kExampleImage = QByteArray::fromHex("10000000240000003600000039000000"
                                                     "0364000a000001c8000a" // translate records
                                                     "04ffffc0a80105a00f7d"
                                                     "050a00000501" // routing records
                                                     "000a00006303"
                                                     "f701020304ff"
                                                     "0500f7") + // address list
                                 typicalGeneralSection(2, 3);

TEST(BankA, ParGenOnlyGives50Bytes) {
    Configuration config;
    config.writeParGen(typicalParGen());
    const QByteArray image = bankA(config);
    // Without rows the three middle parts are empty, so all four offsets are 16 and the size is 16
    // + 34 = 50.
    EXPECT_EQ(image, QByteArray::fromHex("10000000100000001000000010000000") + typicalGeneralSection(0, 0));
    EXPECT_EQ(image.size(), 50);
}

TEST(BankA, TwoTranslateAndThreeRoutingRowsGive91Bytes) {
    Configuration config;
    ExampleFiles().write(config);
    const QByteArray image = bankA(config);
    // Checks the constant itself first: 16 + 20 + 18 + 3 + 34 = 91. fromHex() skips characters
    // that are not hex digits, so a slip in the literal would otherwise pass unnoticed.
    ASSERT_EQ(kExampleImage.size(), 91);
    EXPECT_EQ(image.toHex(), kExampleImage.toHex());
    // The whole compile builds the same A image.
    EXPECT_EQ(config.compile()->image(BankImage::A), kExampleImage);
}

TEST(BankA, ValuesAreStoredAsTheFileHoldsThem) {
    Configuration config;
    ExampleFiles files;
    files.parGen.set("TIME_OUT", "70000");
    files.parGen.set("GATEWAY_ENABLE", "0");
    files.parGen.set("BAUD", "-241");
    files.parGen.set("PARITY", "3");
    files.write(config);
    // The general section starts at 57 as in kExampleImage, because the changes above leave the
    // number of rows alone.
    const QByteArray general = bankA(config).mid(57);
    ASSERT_EQ(general.size(), 34);
    // Only the low 16 bits are kept: 70000 - 65536 = 4464.
    EXPECT_EQ(le16(general, 26), 4464u);
    EXPECT_EQ(general.mid(8, 4), QByteArray::fromHex("c0a80001")); // gateway kept although off
    EXPECT_EQ(byteAt(general, 33), 0u);
    // A negative number is cut to its low byte too: -241 + 256 = 15.
    EXPECT_EQ(byteAt(general, 24), 15u);
    EXPECT_EQ(byteAt(general, 25), 3u);
}

TEST(BankA, GatewaySwitchIsZeroWhenMissing) {
    struct Case {
        const char* text;
        std::uint32_t stored;
    };
    // A null text stands for an element that is absent, which is stored as 0 and is no error. 257
    // is expected as 1, its low byte.
    for (const Case& c : {Case{"1", 1}, Case{nullptr, 0}, Case{"0", 0}, Case{"257", 1}}) {
        Configuration config;
        project::ParGen p = typicalParGen();
        if (c.text)
            p.set("GATEWAY_ENABLE", c.text);
        else
            p.values.remove("GATEWAY_ENABLE");
        config.writeParGen(p);
        const QByteArray image = bankA(config);
        ASSERT_EQ(image.size(), 50);
        // With no rows the general section follows the offsets directly, so the switch is at 16 +
        // 33 = 49, the last byte of the image.
        EXPECT_EQ(byteAt(image, 16 + 33), c.stored) << (c.text ? c.text : "(missing)");
    }
}

// A value the builder cannot read would end the A image right there, and the device
// would take the cut image for a whole one: the build fails instead, naming the file,
// the row and the attribute (or the element), and leaves no image behind.
struct UnreadableCase {
    // Only labels the case in the failure message; no check depends on it.
    const char* what;
    std::function<void(ExampleFiles&)> change;
    const char* file;
    int row; // 0: a ParGen.xml element
    const char* name;
    // Needed because change can only edit the data in memory, while a missing file has to be
    // deleted after write(). The default lets the other cases leave it out.
    bool removeParGen = false;
};

class Unreadable : public testing::TestWithParam<UnreadableCase> {};

// Spoils the example as the case says, then checks the place both in the message text and in the
// exception's own row() and name(). Only CompileError is caught, so another type of exception
// fails the test.
TEST_P(Unreadable, ValueFailsTheBuild) {
    const UnreadableCase& u = GetParam();
    Configuration config;
    ExampleFiles files;
    u.change(files);
    files.write(config);
    if (u.removeParGen)
        QFile::remove(config.parGenPath());
    auto c = config.compiler();
    try {
        c->buildBankA();
        ADD_FAILURE() << u.what << ": built " << c->image(BankImage::A).toHex().toStdString();
    } catch (const CompileError& e) {
        EXPECT_TRUE(e.text().contains(u.file)) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains(u.name)) << e.text().toStdString();
        EXPECT_EQ(e.row(), u.row) << e.text().toStdString();
        EXPECT_EQ(e.name(), QString(u.name)) << e.text().toStdString();
        if (u.row > 0) {
            // The blank after the number matters: without it "row 1" would also match "row 10".
            EXPECT_TRUE(e.text().contains(QStringLiteral("row %1 ").arg(u.row))) << e.text().toStdString();
        }
    }
    EXPECT_TRUE(c->image(BankImage::A).isEmpty());
    // The full compile has to refuse the same input, not just the separate A build.
    EXPECT_THROW(c->compileConfiguration(), CompileError);
}

// Row and column count from 0 here, while UnreadableCase::row counts from 1, so varAttribute(1,
// ...) belongs to row 2. A null text removes the attribute, whereas "" keeps it with an empty
// value. The lambda copies only the pointer, so text must outlive it, as string literals do.
std::function<void(ExampleFiles&)> varAttribute(int row, int column, const char* text) {
    return [=](ExampleFiles& f) { f.var[row][column] = text ? std::optional<QString>(text) : std::nullopt; };
}
// Works like varAttribute(), with the same counting from 0, but on the routing rows.
std::function<void(ExampleFiles&)> routingAttribute(int row, int column, const char* text) {
    return
        [=](ExampleFiles& f) { f.routing[row][column] = text ? std::optional<QString>(text) : std::nullopt; };
}
// A null text takes the element out of ParGen.xml, while "" leaves it there empty; the build must
// refuse both for ADDRESS_RTU and TCP_IP1 respectively.
std::function<void(ExampleFiles&)> element(const char* name, const char* text) {
    return [=](ExampleFiles& f) {
        if (text)
            f.parGen.set(name, text);
        else
            f.parGen.values.remove(name);
    };
}

// The instances are named by index because test names may not contain the blanks found in the what
// texts. A case inserted in the middle therefore renames those after it.
INSTANTIATE_TEST_SUITE_P(
    Compiler, Unreadable,
    testing::Values(
        UnreadableCase{"first DATA_TYPE not a number", varAttribute(0, 0, "x"), "var.xml", 1, "DATA_TYPE"},
        UnreadableCase{"N_POINT with a blank", varAttribute(0, 7, " 1"), "var.xml", 1, "N_POINT"},
        UnreadableCase{"second row without TCP_ADDRESS", varAttribute(1, 6, nullptr), "var.xml", 2,
                       "TCP_ADDRESS"},
        UnreadableCase{"IP octet empty", varAttribute(1, 4, ""), "var.xml", 2, "TCP_ADD_DEV_3"},
        UnreadableCase{"routing row without RTU_SA", routingAttribute(1, 0, nullptr), "Routing.xml", 2,
                       "RTU_SA"},
        UnreadableCase{"trailing routing row with an empty RTU_SA", routingAttribute(2, 0, ""), "Routing.xml",
                       3, "RTU_SA"},
        UnreadableCase{"TCP_SA not a number", routingAttribute(2, 5, "abc"), "Routing.xml", 3, "TCP_SA"},
        UnreadableCase{"TCP_IP1 empty", element("TCP_IP1", ""), "ParGen.xml", 0, "TCP_IP1"},
        UnreadableCase{"TCP_NO_DIS not a number", element("TCP_NO_DIS", "Y"), "ParGen.xml", 0, "TCP_NO_DIS"},
        UnreadableCase{"ADDRESS_RTU missing", element("ADDRESS_RTU", nullptr), "ParGen.xml", 0,
                       "ADDRESS_RTU"},
        UnreadableCase{"SEL_SERIAL not a number", element("SEL_SERIAL", "x"), "ParGen.xml", 0, "SEL_SERIAL"},
        UnreadableCase{"GATEWAY_ENABLE there but not a number", element("GATEWAY_ENABLE", "on"), "ParGen.xml",
                       0, "GATEWAY_ENABLE"},
        UnreadableCase{"GATEWAY_ENABLE empty", element("GATEWAY_ENABLE", ""), "ParGen.xml", 0,
                       "GATEWAY_ENABLE"},
        UnreadableCase{"ParGen.xml missing", [](ExampleFiles&) {}, "ParGen.xml", 0, "", true}),
    [](const testing::TestParamInfo<UnreadableCase>& info) { return std::to_string(info.index); });

// What the A image leaves out may be anything: the image is whole.
TEST(BankA, ValuesOutsideTheImageDoNotMatterToIt) {
    // The same kinds of damage as in the Unreadable cases, but in places the A image does not
    // store. A routing record, for example, ends with column 5, TCP_SA, so columns 6 and 7 are
    // never needed.
    const std::function<void(ExampleFiles&)> changes[] = {
        varAttribute(1, 8, nullptr), routingAttribute(2, 6, nullptr), routingAttribute(2, 7, "x"),
        element("ENABLE_BROADCAST", nullptr)};
    for (const auto& change : changes) {
        Configuration config;
        ExampleFiles files;
        change(files);
        files.write(config);
        EXPECT_EQ(bankA(config).toHex(), kExampleImage.toHex());
    }
}

TEST(BankA, UnreadableFilesFailTheBuild) {
    Configuration config;
    ExampleFiles().write(config);
    // A ParGen.xml whose root has another name has no elements for the builder.
    TempWorkspace::writeFile(config.parGenPath(), "<Other><TCP_IP1>1</TCP_IP1></Other>");
    auto c = config.compiler();
    try {
        c->buildBankA();
        ADD_FAILURE() << "built without General_Parameter";
    } catch (const CompileError& e) {
        EXPECT_TRUE(e.text().contains("ParGen.xml") && e.text().contains("General_Parameter"))
            << e.text().toStdString();
    }
    // A var.xml that is not well-formed.
    ExampleFiles().write(config);
    // The example files were just written again, so ParGen.xml is good and var.xml is the only bad
    // input. XML forbids an element to carry the same attribute twice, as DATA_TYPE does here.
    TempWorkspace::writeFile(config.varPath(),
                             "<TCP_MASTER_TO_RTU_SLAVE><row DATA_TYPE=\"1\" DATA_TYPE=\"2\"/>"
                             "</TCP_MASTER_TO_RTU_SLAVE>");
    // A new compiler, so the empty image checked at the end belongs to this second build.
    c = config.compiler();
    try {
        c->buildBankA();
        ADD_FAILURE() << "built from a var.xml that is not XML";
    } catch (const FileError& e) {
        // A file that cannot be parsed is reported as FileError, unlike the missing root above,
        // which gives CompileError.
        EXPECT_TRUE(e.text().contains("var.xml") && e.text().contains("not a valid XML"))
            << e.text().toStdString();
    }
    EXPECT_TRUE(c->image(BankImage::A).isEmpty());
}

} // namespace
