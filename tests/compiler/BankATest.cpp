#include "CompilerFixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace compiler;
using namespace compiler_test;

namespace {

// The general section of typicalParGen() with n translate and m routing rows.
QByteArray typicalGeneralSection(int n, int m) {
    return QByteArray::fromHex("0a010203ffff0000c0a80001f6010100ac100509000000110702dc05") +
           QByteArray::fromHex(QByteArray::number(n, 16).rightJustified(2, '0') + "00") +
           QByteArray::fromHex("01") + QByteArray(1, static_cast<char>(m)) + QByteArray::fromHex("0001");
}

QByteArray bankA(const Configuration& config) {
    auto c = config.compiler();
    c->Build_Bank_A();
    return c->image(BankImage::A);
}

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
    EXPECT_EQ(image, QByteArray::fromHex("10000000100000001000000010000000") + typicalGeneralSection(0, 0));
    EXPECT_EQ(image.size(), 50);
}

TEST(BankA, TwoTranslateAndThreeRoutingRowsGive91Bytes) {
    Configuration config;
    ExampleFiles().write(config);
    const QByteArray image = bankA(config);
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
    const QByteArray general = bankA(config).mid(57);
    ASSERT_EQ(general.size(), 34);
    EXPECT_EQ(le16(general, 26), 4464u);
    EXPECT_EQ(general.mid(8, 4), QByteArray::fromHex("c0a80001")); // gateway kept although off
    EXPECT_EQ(byteAt(general, 33), 0u);
    EXPECT_EQ(byteAt(general, 24), 15u);
    EXPECT_EQ(byteAt(general, 25), 3u);
}

TEST(BankA, GatewaySwitchIsZeroWhenMissingOrNotANumber) {
    struct Case {
        const char* text;
        std::uint32_t stored;
    };
    for (const Case& c : {Case{"1", 1}, Case{nullptr, 0}, Case{"on", 0}, Case{"", 0}, Case{"257", 1}}) {
        Configuration config;
        project::ParGen p = typicalParGen();
        if (c.text)
            p.set("GATEWAY_ENABLE", c.text);
        else
            p.values.remove("GATEWAY_ENABLE");
        config.writeParGen(p);
        const QByteArray image = bankA(config);
        ASSERT_EQ(image.size(), 50);
        EXPECT_EQ(byteAt(image, 16 + 33), c.stored) << (c.text ? c.text : "(missing)");
    }
}

// A value the builder cannot read ends the A image right there; the header
// offsets of sections it never reached stay 0.
struct StopCase {
    const char* what;
    std::function<void(ExampleFiles&)> change;
    int length;
    int sectionsReached; // header offsets written after the first
    bool removeParGen = false;
};

class Stops : public testing::TestWithParam<StopCase> {};

TEST_P(Stops, WhereAValueIsUnreadable) {
    const StopCase& s = GetParam();
    Configuration config;
    ExampleFiles files;
    s.change(files);
    files.write(config);
    if (s.removeParGen)
        QFile::remove(config.parGenPath());
    QByteArray expected = kExampleImage.left(s.length);
    for (int i = 1 + s.sectionsReached; i < 4; ++i)
        expected.replace(4 * i, 4, QByteArray(4, '\0'));
    EXPECT_EQ(bankA(config).toHex(), expected.toHex());
}

std::function<void(ExampleFiles&)> varAttribute(int row, int column, const char* text) {
    return [=](ExampleFiles& f) { f.var[row][column] = text ? std::optional<QString>(text) : std::nullopt; };
}
std::function<void(ExampleFiles&)> routingAttribute(int row, int column, const char* text) {
    return
        [=](ExampleFiles& f) { f.routing[row][column] = text ? std::optional<QString>(text) : std::nullopt; };
}
std::function<void(ExampleFiles&)> element(const char* name, const char* text) {
    return [=](ExampleFiles& f) {
        if (text)
            f.parGen.set(name, text);
        else
            f.parGen.values.remove(name);
    };
}

INSTANTIATE_TEST_SUITE_P(
    Compiler, Stops,
    testing::Values(StopCase{"first DATA_TYPE not a number", varAttribute(0, 0, "x"), 16, 0},
                    StopCase{"N_POINT with a blank", varAttribute(0, 7, " 1"), 25, 0},
                    StopCase{"second row without TCP_ADDRESS", varAttribute(1, 6, nullptr), 33, 0},
                    StopCase{"MNEMONIC is not part of it", varAttribute(1, 8, nullptr), 91, 3},
                    StopCase{"routing row without RTU_SA", routingAttribute(1, 0, nullptr), 42, 1},
                    StopCase{"TCP_SA not a number", routingAttribute(2, 5, "abc"), 53, 1},
                    StopCase{"Reserved_Sock is not part of it", routingAttribute(2, 6, nullptr), 91, 3},
                    StopCase{"TCP_IP1 empty", element("TCP_IP1", ""), 57, 3},
                    StopCase{"TCP_NO_DIS not a number", element("TCP_NO_DIS", "Y"), 71, 3},
                    StopCase{"ADDRESS_RTU missing", element("ADDRESS_RTU", nullptr), 80, 3},
                    StopCase{"SEL_SERIAL not a number", element("SEL_SERIAL", "x"), 87, 3},
                    StopCase{"STOPBITS is not part of it", element("STOPBITS", "x"), 91, 3},
                    StopCase{"ENABLE_BROADCAST is not part of it", element("ENABLE_BROADCAST", nullptr), 91,
                             3},
                    StopCase{"ParGen.xml missing", [](ExampleFiles&) {}, 57, 3, true}),
    [](const testing::TestParamInfo<StopCase>& info) { return std::to_string(info.index); });

TEST(BankA, UnreadableFilesEndTheImage) {
    Configuration config;
    ExampleFiles().write(config);
    // A ParGen.xml whose root has another name has no elements for the builder.
    TempWorkspace::writeFile(config.parGenPath(), "<Other><TCP_IP1>1</TCP_IP1></Other>");
    EXPECT_EQ(bankA(config), kExampleImage.left(57));
    // A var.xml that is not well-formed ends it before the translate section.
    TempWorkspace::writeFile(config.varPath(),
                             "<TCP_MASTER_TO_RTU_SLAVE><row DATA_TYPE=\"1\" DATA_TYPE=\"2\"/>"
                             "</TCP_MASTER_TO_RTU_SLAVE>");
    EXPECT_EQ(bankA(config), QByteArray::fromHex("10000000000000000000000000000000"));
}

} // namespace
