// Updaters that share a MASTER folder, as the station runs them: each must judge its own
// device by what it read from that device, even when both read the wall clock in the same
// millisecond.
#include "EndToEndFixture.h"

#include <QProcessEnvironment>

namespace {

// The environment of a program whose wall clock stands still at one moment.
QProcessEnvironment frozenClock() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LD_PRELOAD", QStringLiteral(FROZEN_CLOCK_LIB));
    // The clock comes before a sanitizer's runtime in the list of loaded libraries.
    const QString asan = env.value("ASAN_OPTIONS");
    env.insert("ASAN_OPTIONS", (asan.isEmpty() ? QString() : asan + ":") + "verify_asan_link_order=0");
    return env;
}

TEST(FrozenClock, EveryProgramReadsTheSameMoment) {
    // The stand-still clock itself: two programs started apart read the same millisecond.
    QStringList seen;
    for (int i = 0; i < 2; ++i) {
        QProcess date;
        date.setProcessEnvironment(frozenClock());
        date.start("date", {"-u", "+%Y-%m-%d %H:%M:%S.%3N"});
        ASSERT_TRUE(date.waitForFinished(30000));
        seen << QString::fromLatin1(date.readAllStandardOutput()).trimmed();
        QThread::msleep(20);
    }
    EXPECT_EQ(seen[0], "2026-03-04 05:06:07.008");
    EXPECT_EQ(seen[1], seen[0]);
}

// Two updaters, two devices, one MASTER folder, one frozen clock: the device holding a
// wrong byte fails, the good one passes, and nothing is left in the folder.
TEST_F(EndToEnd, UpdatersSharingAFolderEachJudgeTheirOwnDevice) {
    const QByteArray firmware = imageBytes(64 * 128, 31);
    writeBytes(master() + "/sim94863_A.sim", firmware);
    Bootsim good, wrong;
    // Each block takes the devices a while, so that both read-backs run at the same time;
    // the protection reads (read 1) are answered at once.
    const QStringList slow{"--write-time", "20", "--slow-read", "2+", "--slow-read-time", "20"};
    ASSERT_TRUE(good.start('A', slow));
    ASSERT_TRUE(wrong.start('A', slow + QStringList{"--corrupt", "fw+1000"}));

    QProcess updaters[2];
    const QString ports[2] = {good.slave(), wrong.slave()};
    for (int i = 0; i < 2; ++i) {
        updaters[i].setProcessEnvironment(frozenClock());
        updaters[i].start(builtProgram("Ser_94863_Update"),
                          QStringList{"--headless", "--quiet"} + args(ports[i], {"FW", "FR", "NO", "NO"}));
    }
    QString out[2];
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(updaters[i].waitForFinished(60000));
        out[i] = QString::fromUtf8(updaters[i].readAllStandardOutput()) +
                 QString::fromLocal8Bit(updaters[i].readAllStandardError());
    }
    EXPECT_EQ(updaters[0].exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(updaters[0].exitCode(), 0) << out[0].toStdString();
    EXPECT_TRUE(out[0].contains("FIRMWARE: OK")) << out[0].toStdString();
    EXPECT_EQ(updaters[1].exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(updaters[1].exitCode(), 1) << out[1].toStdString();
    EXPECT_TRUE(out[1].contains("FIRMWARE: Error After Read")) << out[1].toStdString();

    good.finish();
    wrong.finish();
    EXPECT_EQ(good.firmware(), padded(firmware));
    EXPECT_EQ(wrong.firmware(), padded(firmware)); // stored right, reads back wrong
    EXPECT_TRUE(leftoverReadBacks().isEmpty()) << leftoverReadBacks().join(' ').toStdString();
    EXPECT_EQ(QDir(master()).entryList(QDir::Files | QDir::Hidden), QStringList{"sim94863_A.sim"});
}

} // namespace
