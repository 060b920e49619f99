// Progress of the headless updater on its error output: a self-updating line on a
// terminal, a line per tenth on a pipe, nothing with --quiet; the status lines on the
// output stay exactly as they were.
#include "EndToEndFixture.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <algorithm>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

const QStringList kStatusLines = {
    "INIT: Waiting...", "FIRMWARE: Waiting...",           "PROJECT: Waiting...",
    "INIT: OK",         "FIRMWARE: Write in Progress...", "FIRMWARE: Read in Progress...",
    "FIRMWARE: OK",     "PROJECT: Write in Progress...",  "PROJECT: OK",
};

class Progress : public EndToEnd {
protected:
    void SetUp() override {
        EndToEnd::SetUp();
        firmware = imageBytes(40 * 128 + 17, 3);
        writeBytes(master() + "/sim94863_A.sim", firmware);
        writeBytes(bin() + "bank_A.bin", imageBytes(300, 4));
    }
    QStringList words() const { return {"FW", "FR", "PW", "NO"}; }
    QByteArray firmware;
};

TEST_F(Progress, OnAPipeOneLinePerTenthOfEachStage) {
    Bootsim device;
    ASSERT_TRUE(device.start('A', {"--baud", "115200"}));
    const UpdaterRun run = runHeadless(args(device.slave(), words()));
    device.finish();
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.lines, kStatusLines);

    const QStringList errors = run.errors.split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(errors.size(), 2);
    // The port in use once it is open, then the first stage's file.
    EXPECT_TRUE(errors[0].startsWith("Port: ")) << errors[0].toStdString();
    EXPECT_EQ(errors[1],
              QString("FIRMWARE file: %1/sim94863_A.sim (%2 bytes)").arg(master()).arg(firmware.size()));
    // Each stage's answer times when it ends.
    EXPECT_EQ(
        run.errors.count(QRegularExpression("^FIRMWARE answers: 82, ", QRegularExpression::MultilineOption)),
        1)
        << run.errors.toStdString();
    EXPECT_EQ(
        run.errors.count(QRegularExpression("^PROJECT answers: 3, ", QRegularExpression::MultilineOption)), 1)
        << run.errors.toStdString();
    EXPECT_TRUE(errors.contains(QString("PROJECT file: %1bank_A.bin (300 bytes)").arg(bin())));
    const QRegularExpression progress(R"(^(FIRMWARE|PROJECT) (write|read): +(\d+)%  (\d+)/(\d+) bytes  )");
    struct Stage {
        QList<int> tenths;
        qint64 total = -1;
    };
    QMap<QString, Stage> stages;
    for (const QString& line : errors) {
        const QRegularExpressionMatch m = progress.match(line);
        if (!m.hasMatch())
            continue;
        Stage& s = stages[m.captured(1) + ' ' + m.captured(2)];
        s.tenths << m.captured(3).toInt() / 10;
        s.total = m.captured(5).toLongLong();
        EXPECT_LE(m.captured(4).toLongLong(), s.total) << line.toStdString();
    }
    ASSERT_EQ(stages.keys(), QStringList({"FIRMWARE read", "FIRMWARE write", "PROJECT write"}));
    for (const QString& name : stages.keys()) {
        // Each line a new tenth, none twice, and the stage ends at 100 %. The stage is
        // looked at often enough to see most tenths of 41 blocks at the line's rate.
        const QList<int>& tenths = stages[name].tenths;
        EXPECT_TRUE(std::is_sorted(tenths.begin(), tenths.end()) &&
                    std::adjacent_find(tenths.begin(), tenths.end()) == tenths.end())
            << name.toStdString();
        EXPECT_EQ(tenths.last(), 10) << name.toStdString();
        EXPECT_GE(tenths.first(), 1) << name.toStdString();
        EXPECT_EQ(stages[name].total, name.startsWith("PROJECT") ? 300 : firmware.size());
    }
    EXPECT_GE(stages["FIRMWARE write"].tenths.size(), 5);
    EXPECT_FALSE(run.errors.contains('\r'));
}

TEST_F(Progress, QuietLeavesTheErrorOutputToFailures) {
    Bootsim device;
    ASSERT_TRUE(device.start('A'));
    const UpdaterRun run = runHeadless(QStringList{"--quiet"} + args(device.slave(), words()));
    device.finish();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.lines, kStatusLines);
    EXPECT_EQ(run.errors, "");
}

TEST_F(Progress, OnATerminalOneLineRewritesItselfPerStage) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const QString terminal = QString::fromLocal8Bit(::ptsname(master));

    Bootsim device;
    ASSERT_TRUE(device.start('A', {"--baud", "115200"}));
    QProcess updater;
    updater.setStandardErrorFile(terminal);
    updater.start(builtProgram("Ser_94863_Update"),
                  QStringList{"--headless"} + args(device.slave(), words()));
    ASSERT_TRUE(updater.waitForStarted(5000));
    QByteArray screen;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 50) > 0) {
            char buffer[4096];
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0)
                screen.append(buffer, n);
        }
        if (updater.state() == QProcess::NotRunning || updater.waitForFinished(0))
            break;
    }
    // Whatever is still on its way from the terminal.
    for (pollfd p{master, POLLIN, 0}; ::poll(&p, 1, 100) > 0;) {
        char buffer[4096];
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0)
            break;
        screen.append(buffer, n);
    }
    ::close(master);
    device.finish();
    ASSERT_EQ(updater.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(updater.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
              kStatusLines);

    // Each stage: redrawn in place (carriage return, clear to the end), then one line end
    // after its final 100 %.
    const QString text = QString::fromUtf8(screen).remove("\r\n").remove('\n');
    for (const QString stage : {"FIRMWARE write", "FIRMWARE read", "PROJECT write"}) {
        const QString final = QString("\r%1: 100%  ").arg(stage);
        EXPECT_TRUE(text.contains(final)) << stage.toStdString() << "\n" << text.toStdString();
    }
    for (const QString stage : {"FIRMWARE write", "FIRMWARE read"}) // long enough to be redrawn
        EXPECT_GE(text.count("\r" + stage + ": "), 2) << stage.toStdString();
    EXPECT_EQ(screen.count("\x1b[K"), screen.count("\r") - screen.count("\r\n"));
    // One line per stage, plus the port's line, the two lines naming the files and the two
    // with each stage's answer times (and a latency hint's lines, should a busy machine have
    // made the answers late).
    qsizetype hintLines = 0;
    for (const QByteArray& line : screen.split('\n'))
        hintLines += line.startsWith("Hint: ") || (hintLines > 0 && line.startsWith("  "));
    EXPECT_EQ(screen.count('\n'), 3 + 1 + 2 + 2 + hintLines) << screen.toStdString();
}

} // namespace
