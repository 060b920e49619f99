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

} // namespace
