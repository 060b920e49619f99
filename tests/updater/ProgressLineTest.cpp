// The progress text of the headless updater: what it says and when it says it.
#include "updater/ProgressLine.h"

#include <QStringList>

#include <gtest/gtest.h>

using updater::ProgressLine;
using updater::ProgressSample;
using updater::progressText;

TEST(ProgressLine, TextGivesPercentBytesRateAndTimeLeft) {
    // 32 blocks of 128 bytes in 2 s: 32 x 273 characters / 2 s; the other half takes 2 s more.
    EXPECT_EQ(progressText({4096, 8192, 2.0}), " 50%  4096/8192 bytes  4368 chars/s  0:02 left");
    EXPECT_EQ(progressText({0, 8192, 0.0}), "  0%  0/8192 bytes  - chars/s  -:-- left");
    EXPECT_EQ(progressText({8192, 8192, 4.0}), "100%  8192/8192 bytes  4368 chars/s  0:00 left");
    EXPECT_EQ(progressText({128, 131072, 1.0}), "  0%  128/131072 bytes  273 chars/s  17:03 left");
}

TEST(ProgressLine, OffATerminalOneLinePerTenth) {
    ProgressLine line(QStringLiteral("FIRMWARE write"), false);
    QStringList printed;
    for (std::uint64_t done = 0; done <= 1000; done += 50) {
        const QString text = line.update({done, 1000, 1.0});
        if (!text.isEmpty())
            printed << text;
    }
    ASSERT_EQ(printed.size(), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(printed[i].startsWith(QStringLiteral("FIRMWARE write: %1%").arg((i + 1) * 10, 3))) << i;
        EXPECT_TRUE(printed[i].endsWith('\n'));
    }
    EXPECT_EQ(line.finish({1000, 1000, 1.0}, true), QString()); // 100 % was said already
}

TEST(ProgressLine, FinishSaysAllOfAnEmptyFileAndLeavesAFailedStageWhereItStopped) {
    ProgressLine empty(QStringLiteral("PROJECT write"), false);
    EXPECT_TRUE(empty.finish({0, 0, 0.1}, true).startsWith(QStringLiteral("PROJECT write: 100%  0/0 bytes")));
    ProgressLine failed(QStringLiteral("PROJECT read"), false);
    EXPECT_EQ(failed.finish({40, 1000, 1.0}, false), QString()); // not even a tenth
}

TEST(ProgressLine, OnATerminalTheLineRewritesItselfAndEndsOnce) {
    ProgressLine line(QStringLiteral("FIRMWARE read"), true);
    const QString first = line.update({10, 1000, 0.5});
    EXPECT_TRUE(first.startsWith(QStringLiteral("\rFIRMWARE read:   1%")));
    EXPECT_TRUE(first.endsWith(QStringLiteral("\x1b[K"))); // a shorter text leaves nothing behind
    EXPECT_FALSE(first.contains('\n'));
    EXPECT_FALSE(line.update({10, 1000, 0.7}).isEmpty()); // redrawn every time it is asked
    const QString last = line.finish({900, 1000, 1.0}, true);
    EXPECT_TRUE(last.startsWith(QStringLiteral("\rFIRMWARE read: 100%  1000/1000 bytes")));
    EXPECT_TRUE(last.endsWith(QStringLiteral("\x1b[K\n")));
}
