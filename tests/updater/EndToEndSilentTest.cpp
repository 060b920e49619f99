// A device that falls silent in the middle of a write: the updater gives up in a bounded
// time with "Error". Alone in its program because each unanswered attempt waits 11 s.
#include "EndToEndFixture.h"

namespace {

TEST_F(EndToEnd, SilentDeviceEndsWithError) {
    writeBytes(master() + "/sim94863_A.sim", imageBytes(1000, 5));
    writeBytes(bin() + "bank_A.bin", imageBytes(100, 6));
    Bootsim device;
    // The protection read and two write blocks are answered; after that, nothing.
    ASSERT_TRUE(device.start('A', {"--silent-after", "3"}));
    const UpdaterRun run = runHeadless(args(device.slave(), {"FW", "FR", "PW", "PR"}), 90000);
    const QJsonObject summary = device.finish();
    ASSERT_NE(run.exitCode, -1) << "the updater did not end";
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.last("FIRMWARE"), "Error");
    EXPECT_EQ(run.last("PROJECT"), "Waiting...");
    // Five attempts at the third block, then no more frames.
    EXPECT_EQ(summary["frames"].toObject()["total"].toInteger(), 1 + 2 + 5);
    EXPECT_LT(run.elapsedMs, 70000);
}

// A device that never answers: every label shows "PROTECTION", and the reason says that
// nothing came back rather than naming a word the device never sent.
TEST_F(EndToEnd, NeverAnsweringDeviceIsReportedAsSilent) {
    writeBytes(master() + "/sim94863_A.sim", imageBytes(256, 5));
    writeBytes(bin() + "bank_A.bin", imageBytes(100, 6));
    Bootsim device;
    ASSERT_TRUE(device.start('A', {"--silent-after", "0"}));
    const UpdaterRun run = runHeadless(args(device.slave(), {"FW", "FR", "PW", "PR"}), 90000);
    device.finish();
    ASSERT_NE(run.exitCode, -1) << "the updater did not end";
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.last("INIT"), "PROTECTION");
    EXPECT_EQ(run.last("FIRMWARE"), "PROTECTION");
    EXPECT_EQ(run.last("PROJECT"), "PROTECTION");
    EXPECT_TRUE(run.errors.contains("The device did not answer the protection read within 100 ms."))
        << run.errors.toStdString();
    EXPECT_FALSE(run.errors.contains("0xffffffff", Qt::CaseInsensitive)) << run.errors.toStdString();
}

} // namespace
