// The dialog's widget-free part: integer syntax and the per-element fallbacks.
#include "configurator/tables/ParGenForm.h"
#include "configurator/project/DecimalInteger.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using project::ParGen;
using tables::ParGenForm;

namespace {

// Each text goes through both parsers. The first reports a bad text as nullopt and the second
// turns it into -1, so with integerOrMinusOne the valid text "-1" and the invalid "abc" give the
// same result. Leading zeros are accepted, but blanks, a plus sign, a hex prefix and a decimal
// point are not.
TEST(ParGenForm, IntegerSyntax) {
    // The rows straddle the int range: 2147483647 parses and 2147483648 does not. The lowest value
    // comes from numeric_limits because 2147483648 does not fit an int, so writing it with a minus
    // sign would not give an int literal.
    struct Case {
        const char* text;
        std::optional<int> value;
    } const cases[] = {{"0", 0},
                       {"255", 255},
                       {"-1", -1},
                       {"007", 7},
                       {"2147483647", 2147483647},
                       {"-2147483648", std::numeric_limits<int>::min()},
                       {"2147483648", std::nullopt},
                       {"99999999999999999999", std::nullopt},
                       {"", std::nullopt},
                       {"-", std::nullopt},
                       {" 1", std::nullopt},
                       {"1 ", std::nullopt},
                       {"+1", std::nullopt},
                       {"0x10", std::nullopt},
                       {"1.0", std::nullopt},
                       {"abc", std::nullopt},
                       {"\xd9\xa3", std::nullopt}};
    // The texts are read as UTF-8 because the last row holds bytes outside ASCII. Each text is
    // also streamed into the failure message to show which row broke.
    for (const Case& c : cases) {
        EXPECT_EQ(project::parseDecimalInteger(QString::fromUtf8(c.text)), c.value) << c.text;
        EXPECT_EQ(project::integerOrMinusOne(QString::fromUtf8(c.text)), c.value.value_or(-1)) << c.text;
    }
}

// A ParGen without any element must still fill every control. The later tests build on these
// values, since they compare against a default-constructed form.
TEST(ParGenForm, MissingFileGivesTheListedDefaults) {
    const ParGenForm f = tables::parGenFormFromFile(ParGen{});
    EXPECT_EQ(f.mode, project::OperationMode::Normal);
    // Octets are held as text, so the comparison is by characters and "010" would not equal "10".
    EXPECT_EQ(f.ip, (ParGenForm::Octets{"192", "168", "0", "10"}));
    EXPECT_EQ(f.subnet, (ParGenForm::Octets{"255", "255", "255", "0"}));
    EXPECT_EQ(f.gateway, (ParGenForm::Octets{"192", "168", "0", "1"}));
    // The gateway address has a default even though the gateway itself starts switched off.
    EXPECT_FALSE(f.gatewayEnabled);
    EXPECT_EQ(f.port, "502");
    EXPECT_EQ(f.timeOut, "1000");
    EXPECT_FALSE(f.noDisconnect);
    EXPECT_EQ(f.fixIp, (ParGenForm::Octets{"192", "168", "0", "20"}));
    EXPECT_EQ(f.serial, 1);
    // This is a position in the baud list, not a rate. The element cases below accept 15 and send
    // 16 back to 7.
    EXPECT_EQ(f.baud, 7);
    EXPECT_EQ(f.parity, project::Parity::None);
    EXPECT_EQ(f.stopBits, 0);
    EXPECT_EQ(f.idDevice, "1");
    EXPECT_FALSE(f.broadcast);
    EXPECT_FALSE(f.noException);
}

// One element in a file that lacks all others: what the control shows.
struct ElementCase {
    // Key of the single element put into the otherwise empty ParGen, and later the key removed
    // from the written one.
    const char* element;
    const char* text;
    // Checks only the control that belongs to the element. A std::function lets each row carry its
    // own lambda in the same array.
    std::function<bool(const ParGenForm&)> shows;
    const char* what;
};

// Similar elements treat the same text differently, so they cannot share one conversion. "01"
// ticks GATEWAY_ENABLE and ENABLE_BROADCAST but leaves TCP_NO_DIS unticked, and TCP_MODE takes
// "01" as Normal although "1" is FixedIp.
TEST(ParGenForm, EachElementConvertsOrFallsBackOnItsOwn) {
    // For SEL_SERIAL, text that is no number gives 1, while the numbers 0 and 5 give 0. TCP_PORT
    // keeps whatever is stored, so an empty element stays empty and only a missing one becomes
    // "502". Octet elements count from 1, so TCP_IP3 lands in ip[2].
    const ElementCase cases[] = {
        {"TCP_MODE", "1", [](auto& f) { return f.mode == project::OperationMode::FixedIp; }, "mode 1"},
        {"TCP_MODE", "2", [](auto& f) { return f.mode == project::OperationMode::Routing; }, "mode 2"},
        {"TCP_MODE", "7", [](auto& f) { return f.mode == project::OperationMode::Normal; },
         "mode 7 -> normal"},
        {"TCP_MODE", "x", [](auto& f) { return f.mode == project::OperationMode::Normal; },
         "mode text -> normal"},
        {"TCP_MODE", "01", [](auto& f) { return f.mode == project::OperationMode::Normal; },
         "mode 01 -> normal"},
        {"PARITY", "1", [](auto& f) { return f.parity == project::Parity::None; }, "parity 1 -> NONE"},
        {"PARITY", "2", [](auto& f) { return f.parity == project::Parity::Even; }, "parity 2 -> EVEN"},
        {"PARITY", "3", [](auto& f) { return f.parity == project::Parity::Odd; }, "parity 3 -> ODD"},
        {"PARITY", "odd", [](auto& f) { return f.parity == project::Parity::None; }, "parity text -> NONE"},
        {"SEL_SERIAL", "abc", [](auto& f) { return f.serial == 1; }, "serial text -> RS485"},
        {"SEL_SERIAL", "", [](auto& f) { return f.serial == 1; }, "serial empty -> RS485"},
        {"SEL_SERIAL", "0", [](auto& f) { return f.serial == 0; }, "serial 0 -> RS232"},
        {"SEL_SERIAL", "5", [](auto& f) { return f.serial == 0; }, "serial 5 -> RS232"},
        {"SEL_SERIAL", "01", [](auto& f) { return f.serial == 1; }, "serial 01 -> RS485"},
        {"TCP_NO_DIS", "01", [](auto& f) { return !f.noDisconnect; }, "no-dis 01 -> unchecked"},
        {"TCP_NO_DIS", "1", [](auto& f) { return f.noDisconnect; }, "no-dis 1 -> checked"},
        {"GATEWAY_ENABLE", "01", [](auto& f) { return f.gatewayEnabled; }, "gateway 01 -> checked"},
        {"GATEWAY_ENABLE", "2", [](auto& f) { return !f.gatewayEnabled; }, "gateway 2 -> unchecked"},
        {"GATEWAY_ENABLE", "Y", [](auto& f) { return !f.gatewayEnabled; }, "gateway text -> unchecked"},
        {"ENABLE_BROADCAST", "01", [](auto& f) { return f.broadcast; }, "broadcast 01 -> checked"},
        {"ENABLE_BROADCAST", "x", [](auto& f) { return !f.broadcast; }, "broadcast text -> unchecked"},
        {"ENABLE_NOEXCEPTION", "1", [](auto& f) { return f.noException; }, "no-exception 1 -> checked"},
        {"BAUD", "3", [](auto& f) { return f.baud == 3; }, "baud 3"},
        {"BAUD", "15", [](auto& f) { return f.baud == 15; }, "baud 15"},
        {"BAUD", "x", [](auto& f) { return f.baud == 7; }, "baud text -> 7"},
        {"BAUD", "16", [](auto& f) { return f.baud == 7; }, "baud beyond the list -> 7"},
        {"BAUD", "-1", [](auto& f) { return f.baud == 7; }, "baud -1 -> 7"},
        {"STOPBITS", "1", [](auto& f) { return f.stopBits == 1; }, "stop bits 1"},
        {"STOPBITS", "x", [](auto& f) { return f.stopBits == 0; }, "stop bits text -> 0"},
        {"STOPBITS", "2", [](auto& f) { return f.stopBits == 0; }, "stop bits beyond the list -> 0"},
        {"TCP_PORT", "", [](auto& f) { return f.port.isEmpty(); }, "empty port stays empty"},
        {"TCP_PORT", "abc", [](auto& f) { return f.port == "abc"; }, "port text as stored"},
        {"TCP_IP3", "7", [](auto& f) { return f.ip[2] == "7" && f.ip[3] == "10"; },
         "one octet, others fall back"},
        {"ADDRESS_RTU", "0", [](auto& f) { return f.idDevice == "0"; }, "id as stored"},
    };
    for (const ElementCase& c : cases) {
        // A fresh ParGen per row keeps elements of earlier rows from leaking into this one.
        ParGen file;
        file.set(c.element, QString::fromLatin1(c.text));
        const ParGenForm f = tables::parGenFormFromFile(file);
        EXPECT_TRUE(c.shows(f)) << c.what;
        // Every other control keeps its fallback: without this element, the saved
        // values read back as the defaults.
        ParGen back = tables::parGenFileFromForm(f);
        // Take TCP_IP3 = "7": the written file holds 192, 168, 7, 10. With that element gone, the
        // third octet reads as "0" again and the whole form must equal the defaults. Had the 7
        // altered another control, that control's element would still be here and the comparison
        // would fail.
        back.values.remove(c.element);
        EXPECT_EQ(tables::parGenFormFromFile(back), ParGenForm{}) << c.what;
    }
}

// The form is written once per parity value, then checked by element and by reading it back.
TEST(ParGenForm, WritesAllElementsWithParityCodes) {
    ParGenForm f;
    // Four different octets, so a swapped order would show. The last one must arrive in
    // TCP_FIX1_4.
    f.fixIp = {"1", "2", "3", "4"};
    f.broadcast = true;
    // The codes do not follow a plain count: Odd is 3 and Even is 2. None is written as 0,
    // although reading accepts 1 as None too, so a file holding 1 comes back as 0 after a save.
    for (const auto& [parity, code] :
         {std::pair{project::Parity::None, "0"}, std::pair{project::Parity::Odd, "3"},
          std::pair{project::Parity::Even, "2"}}) {
        f.parity = parity;
        const ParGen file = tables::parGenFileFromForm(f);
        // The count must hold for each parity, so an element may not be left out because its
        // control has a default value. Adding an element to the file means changing this number.
        EXPECT_EQ(file.values.size(), 28);
        EXPECT_EQ(file.value("PARITY"), QString::fromLatin1(code));
        EXPECT_EQ(file.value("TCP_FIX1_4"), QString("4"));
        EXPECT_EQ(file.value("ENABLE_BROADCAST"), QString("1"));
        // Closes the circle: whatever the form holds must survive writing and reading, including
        // the two fields changed from their defaults.
        EXPECT_EQ(tables::parGenFormFromFile(file), f);
    }
}

} // namespace
