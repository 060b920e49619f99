/*
 * Pins down which texts parse as an IPv4 address and how a parsed address is written back. The
 * parse is strict: four decimal parts of one to three digits, none above 255, and no blank
 * anywhere. Blanks around the dots are taken out by a separate step that has to run before the
 * parse.
 */
#include "platform/Ipv4Address.h"

#include <gtest/gtest.h>

#include <optional>

using platform::Ipv4Address;

namespace {

struct ParseCase {
    const char* text;
    std::optional<Ipv4Address::Octets> octets; // nullopt: no address
};

const ParseCase kParseCases[] = {
    {"192.168.1.125", Ipv4Address::Octets{192, 168, 1, 125}},
    {"0.0.0.0", Ipv4Address::Octets{0, 0, 0, 0}},
    {"255.255.255.255", Ipv4Address::Octets{255, 255, 255, 255}},
    {"010.000.002.008", Ipv4Address::Octets{10, 0, 2, 8}}, // decimal, not octal
    {"1.2.3.256", std::nullopt},
    {"999.1.1.1", std::nullopt},
    {"0001.2.3.4", std::nullopt}, // more than three digits
    {"1.2.3", std::nullopt},
    {"1.2.3.4.5", std::nullopt},
    {"1.2.3.", std::nullopt},
    {".1.2.3", std::nullopt},
    {"1..2.3", std::nullopt},
    {"", std::nullopt},
    {"...", std::nullopt},
    {" 1.2.3.4", std::nullopt},
    {"1.2.3.4 ", std::nullopt},
    {"1. 2.3.4", std::nullopt},
    {"+1.2.3.4", std::nullopt},
    {"-0.2.3.4", std::nullopt},
    {"1.2.3.0x4", std::nullopt},
    {"a.2.3.4", std::nullopt},
    {"1,2.3.4", std::nullopt},
    {"\xd9\xa1.2.3.4", std::nullopt}, // an Arabic-Indic one is no ASCII digit
};

TEST(Ipv4Address, ParsesStrictDottedDecimal) {
    for (const ParseCase& c : kParseCases) {
        // The Arabic-Indic case needs fromUtf8: its two bytes must become one character, which
        // Unicode counts as a digit but the parser must refuse.
        const auto parsed = Ipv4Address::parse(QString::fromUtf8(c.text));
        // A mismatch has to end the test here, because the comparison below dereferences both
        // optionals.
        ASSERT_EQ(parsed.has_value(), c.octets.has_value()) << '"' << c.text << '"';
        if (parsed) {
            EXPECT_EQ(parsed->octets(), *c.octets) << c.text;
        }
    }
}

TEST(Ipv4Address, FormatsWithoutLeadingZerosAndReadsBack) {
    const struct {
        const char* text;
        const char* formatted;
        // The first part is the highest byte: 10, 0, 2, 8 gives 0x0A, 0x00, 0x02, 0x08, so
        // 0x0A000208.
        quint32 value;
    } cases[] = {
        {"010.000.002.008", "10.0.2.8", 0x0A000208},
        {"192.168.2.205", "192.168.2.205", 0xC0A802CD},
        {"255.0.0.1", "255.0.0.1", 0xFF000001},
    };
    for (const auto& c : cases) {
        const auto parsed = Ipv4Address::parse(QString::fromLatin1(c.text));
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(parsed->toString(), QString::fromLatin1(c.formatted)) << c.text;
        EXPECT_EQ(parsed->toUInt32(), c.value) << c.text;
        EXPECT_EQ(Ipv4Address::parse(parsed->toString()), parsed) << c.text;
    }
}

TEST(Ipv4Address, BlanksGoOnlyAroundTheDots) {
    const struct {
        const char* text;
        const char* plain;
    } cases[] = {
        {" 10 . 0 .0. 9 ", "10.0.0.9"},
        {"\t1.2.3.4\n", "1.2.3.4"},
        {"1 0.2.3.4", "1 0.2.3.4"}, // a blank inside a part stays and spoils it
        {"1.2.3", "1.2.3"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Ipv4Address::withoutBlanksAroundDots(QString::fromLatin1(c.text)), QString::fromLatin1(c.plain))
            << '"' << c.text << '"';
    // Taking out the inner blank would turn this into the valid but different address 10.2.3.4.
    EXPECT_FALSE(Ipv4Address::parse(Ipv4Address::withoutBlanksAroundDots(u"1 0.2.3.4")));
}

} // namespace
