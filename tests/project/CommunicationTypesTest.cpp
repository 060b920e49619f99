/*
 * Checks the conversions between stored numbers and the parity and operation mode types in both
 * directions, then the name lists and the version comment used by the project files. The
 * conversions treat unknown numbers differently: a parity code from a file falls back to None,
 * while a device parity code or an operation mode code gives no value, so the caller has to deal
 * with it.
 */
#include "configurator/project/CommunicationTypes.h"
#include "configurator/project/ParGenFile.h"
#include "configurator/project/Product.h"
#include "configurator/project/TableFile.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace project;

namespace {

TEST(Parity, FromFileCodes) {
    // Besides 2 and 3, all codes here mean None, an absent one included. The 258 is there because
    // it is 256 + 2: cut down to one byte it would turn into Even.
    const struct {
        std::optional<int> code;
        Parity parity;
    } cases[] = {{0, Parity::None}, {1, Parity::None},  {2, Parity::Even},   {3, Parity::Odd},
                 {4, Parity::None}, {-1, Parity::None}, {258, Parity::None}, {std::nullopt, Parity::None}};
    // An absent code is printed as -999 when a check fails.
    for (const auto& c : cases)
        EXPECT_EQ(parityFromFileCode(c.code), c.parity) << c.code.value_or(-999);
}

TEST(Parity, FileAndDeviceCodesRoundTrip) {
    // File and device number Odd differently, 3 against 1, while None and Even happen to agree.
    // Mixing up the two functions would therefore show only with Odd: device code 1 read as a file
    // code gives None.
    const struct {
        Parity parity;
        int fileCode;
        std::uint32_t deviceCode;
        const char* name;
    } cases[] = {{Parity::None, 0, 0, "NONE"}, {Parity::Odd, 3, 1, "ODD"}, {Parity::Even, 2, 2, "EVEN"}};
    for (const auto& c : cases) {
        EXPECT_EQ(parityFileCode(c.parity), c.fileCode) << c.name;
        EXPECT_EQ(parityFromFileCode(c.fileCode), c.parity) << c.name;
        EXPECT_EQ(parityDeviceCode(c.parity), c.deviceCode) << c.name;
        EXPECT_EQ(parityFromDeviceCode(c.deviceCode), c.parity) << c.name;
        EXPECT_EQ(parityName(c.parity), QString::fromLatin1(c.name));
    }
    EXPECT_EQ(parityFromDeviceCode(3), std::nullopt) << "the device never writes it";
    EXPECT_EQ(parityFromDeviceCode(0xFFFFFFFFu), std::nullopt);
}

TEST(OperationMode, CodesRoundTripAndOthersAreNone) {
    for (OperationMode mode : {OperationMode::Normal, OperationMode::FixedIp, OperationMode::Routing})
        EXPECT_EQ(operationModeFromCode(operationModeCode(mode)), mode) << operationModeCode(mode);
    EXPECT_EQ(operationModeCode(OperationMode::Normal), 0);
    EXPECT_EQ(operationModeCode(OperationMode::FixedIp), 1);
    EXPECT_EQ(operationModeCode(OperationMode::Routing), 2);
    // 256 would pass for Normal if it were cut down to one byte, and -1 and 3 lie just outside the
    // valid range of 0 to 2.
    for (std::optional<int> code :
         {std::optional<int>(-1), std::optional<int>(3), std::optional<int>(256), std::optional<int>()})
        EXPECT_EQ(operationModeFromCode(code), std::nullopt) << code.value_or(-999);
}

TEST(ElementNames, EveryFileNamesEachElementOnce) {
    EXPECT_EQ(parGenElementNames().size(), 28);
    // A set drops duplicates, so a name listed twice would make it smaller than 28.
    EXPECT_EQ(QSet<QString>(parGenElementNames().begin(), parGenElementNames().end()).size(), 28);
    for (const TableFormat* format : {&varFormat(), &routingFormat()})
        EXPECT_EQ(QSet<QString>(format->attributes.begin(), format->attributes.end()).size(),
                  format->attributes.size())
            << format->root.toStdString();
}

TEST(ProgramVersion, WrittenIntoEveryProjectFile) {
    // The line feed is part of what is compared, so the comment must be the last line of the file,
    // even when there are no values or rows to write.
    const QByteArray comment = QByteArray("<!--SW_VERSION = ") + kProgramVersion + "-->\n";
    EXPECT_TRUE(serialiseParGen(ParGen{}).endsWith(comment));
    EXPECT_TRUE(serialiseTable(varFormat(), {}).endsWith(comment));
    EXPECT_TRUE(serialiseTable(routingFormat(), {}).endsWith(comment));
}

} // namespace
