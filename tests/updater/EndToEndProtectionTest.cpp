// The protection read against the simulated device at line speed: a reply counts when it
// begins within 100 ms of the request having left the port, however long it then takes;
// one that begins later counts for nothing, and never for the next variant's read. And the
// port is left as it was found, so the next run of an ordinary user can open it.
#include "EndToEndFixture.h"

#include <QFile>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QStringList kAll = {"FW", "FR", "PW", "PR"};

qint64 dataFrames(const QJsonObject& summary) {
    return summary["frames"].toObject()["data_frames"].toInteger(-1);
}

struct SlowReply {
    int readTimeMs; // the device's time before it answers a read
    int holdMs;     // how long its adapter holds the last 10 characters of a reply
};

void PrintTo(const SlowReply& c, std::ostream* os) {
    *os << "read time " << c.readTimeMs << " ms, rest held " << c.holdMs << " ms";
}

class Protection : public EndToEnd, public ::testing::WithParamInterface<SlowReply> {};

// At 115200 baud a reply's first 62 characters are on the host about 7 ms after the device
// began it, and an adapter holds the last 10 of its 258 until its timer runs out: a reply
// begun at 20 or 50 ms ends after 190 or 150 ms. Each edge lies tens of milliseconds from
// the window's end, so a busy machine that is late to run the simulator moves neither over
// it. Every read of the run is that slow, the read-back too.
TEST_P(Protection, ReplyBegunInTimeCountsThoughItEndsLater) {
    const SlowReply c = GetParam();
    const QByteArray firmware = imageBytes(128 * 3 + 5, 7);
    const QByteArray bank = imageBytes(200, 8);
    writeBytes(master() + "/sim94863_K.sim", firmware);
    writeBytes(bin() + "bank_K.bin", bank);
    Bootsim device;
    ASSERT_TRUE(device.start('K', {"--baud", "115200", "--read-time", QString::number(c.readTimeMs),
                                   "--adapter-latency", QString::number(c.holdMs)}));
    const UpdaterRun run = runHeadless(args(device.slave(), kAll));
    const QJsonObject summary = device.finish();
    EXPECT_EQ(run.exitCode, 0) << run.lines.join('\n').toStdString() << run.errors.toStdString();
    EXPECT_EQ(run.last("INIT"), "OK");
    EXPECT_EQ(run.last("FIRMWARE"), "OK");
    EXPECT_EQ(run.last("PROJECT"), "OK");
    EXPECT_EQ(device.firmware(), padded(firmware));
    EXPECT_EQ(device.project(), padded(bank));
    // The two protection reads were answered as slowly as the others.
    EXPECT_EQ(summary["frames"].toObject()["read_requests"].toInteger(), 2 + 4 + 2);
    EXPECT_EQ(summary["adapter"].toObject()["held_ms"].toInteger(),
              summary["adapter"].toObject()["held_answers"].toInteger() * c.holdMs);
}

INSTANTIATE_TEST_SUITE_P(ReplyBegins, Protection, ::testing::Values(SlowReply{20, 150}, SlowReply{50, 80}));

// Close to the window's end: a reply that begins at 85 ms (and ends after 100 ms) counts.
// The simulated device runs ahead of whatever else keeps the machine busy, as a real one
// does. Closer still is not asserted: the kernel hands a pseudo-terminal's characters on
// in work of its own, which a busy machine delays by several milliseconds, so a reply the
// device began at 95 ms can reach the updater after 100 ms.
class NearTheEdge : public EndToEnd, public ::testing::WithParamInterface<int> {};

TEST_P(NearTheEdge, ReplyBegunJustInTimeCounts) {
    const int readTimeMs = GetParam();
    const QByteArray firmware = imageBytes(128 * 2 + 5, 9);
    writeBytes(master() + "/sim94863_K.sim", firmware);
    Bootsim device;
    if (!device.runAheadOfTheHost())
        GTEST_SKIP() << "needs root to run the simulated device ahead of the host's other work";
    ASSERT_TRUE(device.start('K', {"--baud", "115200", "--read-time", QString::number(readTimeMs)}));
    const UpdaterRun run = runHeadless(args(device.slave(), {"FW", "NO", "NO", "NO"}));
    device.finish();
    EXPECT_EQ(run.exitCode, 0) << run.lines.join('\n').toStdString() << run.errors.toStdString();
    EXPECT_EQ(run.last("INIT"), "OK");
    EXPECT_EQ(run.last("FIRMWARE"), "OK");
    EXPECT_EQ(device.firmware(), padded(firmware));
}

INSTANTIATE_TEST_SUITE_P(ReplyBegins, NearTheEdge, ::testing::Values(85));

// A variant A device holding K's word at A's address, answering 110 ms late: its late word
// is no answer to A's read and none to K's. Nothing is written into it.
TEST_F(EndToEnd, LateWordIsNeverTakenForAnotherVariant) {
    writeBytes(master() + "/sim94863_A.sim", imageBytes(300, 1));
    writeBytes(master() + "/sim94863_K.sim", imageBytes(300, 2));
    Bootsim device;
    ASSERT_TRUE(device.start('A', {"--baud", "115200", "--protection-word", "161", "--read-time", "110"}));
    const UpdaterRun run = runHeadless(args(device.slave(), {"FW", "NO", "NO", "NO"}));
    const QJsonObject summary = device.finish();
    EXPECT_NE(run.exitCode, 0);
    EXPECT_EQ(run.last("INIT"), "PROTECTION");
    EXPECT_EQ(dataFrames(summary), 0) << "something was written into the device";
    EXPECT_TRUE(run.errors.contains("did not answer the protection read within 100 ms"))
        << run.errors.toStdString();
}

// A K device holding firmware at A's address answers that read in time, but K's read only
// after 150 ms: it did not answer, which another run may cure.
TEST_F(EndToEnd, SecondProtectionReplyLateIsNoAnswer) {
    writeBytes(master() + "/sim94863_K.sim", imageBytes(300, 2));
    Bootsim device;
    ASSERT_TRUE(device.start(
        'K', {"--baud", "115200", "--fill", "0x5A", "--slow-read", "2", "--slow-read-time", "150"}));
    const UpdaterRun run = runHeadless(args(device.slave(), {"FW", "NO", "NO", "NO"}));
    const QJsonObject summary = device.finish();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.last("INIT"), "PROTECTION");
    EXPECT_EQ(dataFrames(summary), 0);
    EXPECT_TRUE(run.errors.contains("did not answer the protection read within 100 ms"))
        << run.errors.toStdString();
    EXPECT_FALSE(run.errors.contains("0x5a5a5a5a")) << "a word was blamed: " << run.errors.toStdString();
}

// Runs the headless updater as the user nobody (uid and gid 65534, no groups).
UpdaterRun runAsNobody(const QStringList& arguments) {
    UpdaterRun run;
    QProcess updater;
    updater.setChildProcessModifier([] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(111);
    });
    updater.start(builtProgram("Ser_94863_Update"), QStringList{"--headless"} + arguments);
    if (!updater.waitForFinished(60000)) {
        updater.kill();
        updater.waitForFinished(3000);
        return run;
    }
    run.exitCode = updater.exitStatus() == QProcess::NormalExit ? updater.exitCode() : -1;
    run.lines = QString::fromUtf8(updater.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    run.errors = QString::fromLocal8Bit(updater.readAllStandardError());
    return run;
}

// Exclusive mode does not stop root, so the runs are made as an ordinary user: the second
// one must find the port as the first found it, not "busy".
TEST_F(EndToEnd, PortIsLeftAsItWasFound) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run the updater as another user";
    writeBytes(master() + "/sim94863_A.sim", imageBytes(200, 3));
    // The other user must reach the workspace and the device.
    for (const QString& folder :
         {root.path(), master(), root.filePath("PROJECTS"), root.filePath("PROJECTS/plant 1"), bin()})
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(master() + "/sim94863_A.sim").constData(), 0644), 0);
    Bootsim device;
    ASSERT_TRUE(device.start('A', {}, /*exitOnClose=*/false));
    ASSERT_EQ(::chmod(QFile::encodeName(device.slave()).constData(), 0666), 0);
    for (int run = 1; run <= 2; ++run) {
        const UpdaterRun result = runAsNobody(args(device.slave(), {"FW", "NO", "NO", "NO"}));
        EXPECT_EQ(result.exitCode, 0)
            << "run " << run << ": " << result.lines.join('\n').toStdString() << result.errors.toStdString();
        EXPECT_FALSE(result.errors.contains("busy")) << "run " << run << ": " << result.errors.toStdString();
    }
    device.finish();
}

} // namespace
