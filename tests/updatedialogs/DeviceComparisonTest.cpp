// Reading the device and comparing it with a configuration, without the dialog: each
// outcome of the read, the decode and the compare.
#include "configurator/devices/DeviceComparison.h"
#include "configurator/compiler/ConfigurationCompiler.h"
#include "configurator/devices/DeviceReader.h"
#include "configurator/lang/MessageTable.h"
#include "tests/compiler/RandomConfiguration.h"
#include "tests/updatedialogs/DeviceReadFakes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using compiler_test::RandomConfiguration;

namespace {

class DeviceComparisonTest : public ::testing::Test {
protected:
    // The same project is kept twice: as an object, from which the tests compile device images,
    // and as files in projectDir, because the code under test gets only a folder path. Nothing is
    // written to emptyDir.
    DeviceComparisonTest() {
        project = comparedConfiguration();
        project.write(projectDir.path());
        texts.setDefaultMessages();
    }
    // Turns each difference into its sentence, in the order of the result, so one list comparison
    // checks the wording, the number and the order of the differences. The two side names are
    // fixed here and appear again in the expected texts.
    QStringList lines(const DeviceComparison& result) const {
        QStringList list;
        for (const compiler::Difference& d : result.differences)
            list << compiler::describeDifference(d, texts, "the project", "the device");
        return list;
    }

    QTemporaryDir projectDir;
    QTemporaryDir emptyDir; // a configuration that does not compile
    RandomConfiguration project;
    MessageTable texts;
    FakeDeviceReader reader;
};

} // namespace

TEST_F(DeviceComparisonTest, EachOutcomeOfTheReadDecodeAndCompare) {
    using Outcome = DeviceComparison::Outcome;
    // Three changes to a copy, one for each kind of table. BAUD code 3 against the project's 4
    // reads as 9600 against 19200. Index 11 is reported as row 12 because rows are counted from 1,
    // and removing the last routing row leaves row 4 in the project alone.
    RandomConfiguration differing = project;
    differing.parGen.set("BAUD", "3");
    differing.var[11][1] = "40002";
    differing.routing.pop_back();
    const struct {
        const char* name;
        DeviceReadout answer;
        Outcome outcome;
        bool answered;
        QString detail;      // the start of it
        QStringList changes; // the differences, for Compared
    } cases[] = {
        {"the same",
         {DeviceReadout::Outcome::Read, compiledImage(project, compiler::BankImage::K), {}},
         Outcome::Compared,
         true,
         {},
         {}},
        {"differences",
         {DeviceReadout::Outcome::Read, compiledImage(differing, compiler::BankImage::A), {}},
         Outcome::Compared,
         true,
         {},
         {"Baudrate: 19200 in the project, 9600 in the device",
          "translate row 12, Address: 40001 in the project, 40002 in the device",
          "routing row 4 only in the project"}},
        {"read failed",
         {DeviceReadout::Outcome::Failed, {}, "The device did not answer."},
         Outcome::ReadFailed,
         false,
         "The device did not answer.",
         {}},
        {"erased",
         {DeviceReadout::Outcome::NoConfiguration, {}, "The project region is erased."},
         Outcome::NoConfiguration,
         false,
         "The project region is erased.",
         {}},
        {"not our image",
         {DeviceReadout::Outcome::Read, QByteArray(64, '\x07'), {}},
         Outcome::ImageRefused,
         true,
         {},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The reader is shared by all cases and appends its calls, so without this the check for
        // exactly one read would fail from the second case on.
        reader.calls.clear();
        reader.answer = c.answer;
        const DeviceComparison result =
            readAndCompare(reader, "/opt/bin/Ser_94863_Update", "/dev/ttyUSB0", projectDir.path());
        ASSERT_EQ(reader.calls.size(), 1);
        EXPECT_EQ(reader.calls[0].first, "/opt/bin/Ser_94863_Update");
        EXPECT_EQ(reader.calls[0].second, "/dev/ttyUSB0");
        EXPECT_EQ(result.outcome, c.outcome);
        // An image that is refused still counts as an answer, since bytes did arrive; a failed
        // read and an erased region do not.
        EXPECT_EQ(result.deviceAnswered(), c.answered);
        // Where the case expects no detail, this check passes whatever text comes back, so the
        // refused image gets its own check below.
        EXPECT_TRUE(result.detail.startsWith(c.detail)) << result.detail.toStdString();
        EXPECT_EQ(lines(result), c.changes);
        if (c.outcome == Outcome::ImageRefused) {
            EXPECT_FALSE(result.detail.isEmpty()); // the decoder says what is wrong
        }
    }
}

TEST_F(DeviceComparisonTest, TheDevicesKindAndWhatItsImageCannotTellComeBack) {
    for (const compiler::BankImage kind : {compiler::BankImage::A, compiler::BankImage::K}) {
        // Enters after the read, with the image given directly. The bank the image was compiled
        // for must come back as the device's kind without counting as a difference.
        const DeviceComparison result = compareWithImage(compiledImage(project, kind), projectDir.path());
        ASSERT_EQ(result.outcome, DeviceComparison::Outcome::Compared);
        EXPECT_TRUE(result.differences.empty()) << lines(result).join('\n').toStdString();
        EXPECT_EQ(result.device.kind,
                  kind == compiler::BankImage::A ? compiler::ImageKind::A : compiler::ImageKind::K);
        EXPECT_FALSE(result.device.notInImage.isEmpty());
    }
}

TEST_F(DeviceComparisonTest, AConfigurationThatDoesNotCompileHoldsNothing) {
    const DeviceComparison result =
        compareWithImage(compiledImage(project, compiler::BankImage::K), emptyDir.path());
    ASSERT_EQ(result.outcome, DeviceComparison::Outcome::Compared);
    // Every translate and routing row is only in the device.
    const QStringList all = lines(result);
    // Rows 14 and 4 follow from the sizes comparedConfiguration passes to
    // RandomConfiguration::make; change them together.
    EXPECT_TRUE(all.contains("translate row 14 only in the device")) << all.join('\n').toStdString();
    EXPECT_TRUE(all.contains("routing row 4 only in the device")) << all.join('\n').toStdString();
}
