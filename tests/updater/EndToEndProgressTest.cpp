// Progress of the headless updater on its error output: a self-updating line on a
// terminal, a line per tenth on a pipe, nothing with --quiet; the status lines on the
// output stay exactly as they were.
#include "EndToEndFixture.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QJsonDocument>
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
    // Whatever is still on its way from the terminal: the updater held its only other end,
    // so once that is read the terminal says so (EIO), however long the way took.
    for (pollfd p{master, POLLIN, 0}; ::poll(&p, 1, 10000) > 0;) {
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

namespace {

// Output that nobody reads (a station that vanished, a terminal that closed): the
// updater finishes the device and ends as it would have, rather than dying at its next
// progress line.
TEST_F(Progress, OutputWithoutAReaderDoesNotStopTheUpdate) {
    struct Case {
        const char* name;
        bool closeOutput; // the status lines go nowhere too
        bool closedOnly;  // descriptor 2 closed rather than a pipe without a reader
    } const cases[] = {
        {"error output: pipe without a reader", false, false},
        {"both outputs: pipes without a reader", true, false},
        {"error output closed", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bootsim device;
        ASSERT_TRUE(device.start('A'));
        QProcess updater;
        updater.setChildProcessModifier([c] {
            if (c.closedOnly) {
                ::close(STDERR_FILENO);
                return;
            }
            int ends[2];
            if (::pipe(ends) != 0)
                ::_exit(99);
            ::close(ends[0]); // nobody will ever read
            ::dup2(ends[1], STDERR_FILENO);
            if (c.closeOutput)
                ::dup2(ends[1], STDOUT_FILENO);
            ::close(ends[1]);
        });
        updater.start(builtProgram("Ser_94863_Update"),
                      QStringList{"--headless"} + args(device.slave(), {"FW", "FR", "PW", "PR"}));
        ASSERT_TRUE(updater.waitForFinished(60000));
        EXPECT_EQ(updater.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(updater.exitCode(), 0);
        const QJsonObject summary = device.finish();
        EXPECT_EQ(device.firmware(), padded(firmware));
        EXPECT_EQ(summary["frames"].toObject()["malformed"].toInteger(), 0);
    }
}

} // namespace

namespace {

// The events of the machine channel (--status-fd), read from a pipe on descriptor 3.
QList<QJsonObject> runWithChannel(const QStringList& arguments, int& exitCode) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return {};
    const int writeEnd = ends[1];
    QProcess updater;
    updater.setChildProcessModifier([writeEnd] { ::dup2(writeEnd, 3); });
    updater.start(builtProgram("Ser_94863_Update"),
                  QStringList{"--headless", "--quiet", "--status-fd", "3"} + arguments);
    ::close(writeEnd);
    QByteArray all;
    char buffer[4096];
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;) // until the updater ends
        all.append(buffer, n);
    ::close(ends[0]);
    updater.waitForFinished(30000);
    exitCode = updater.exitStatus() == QProcess::NormalExit ? updater.exitCode() : -1;
    QList<QJsonObject> events;
    for (const QByteArray& line : all.split('\n'))
        if (!line.isEmpty())
            events << QJsonDocument::fromJson(line).object();
    return events;
}

QList<QJsonObject> ofKind(const QList<QJsonObject>& events, const QString& kind) {
    QList<QJsonObject> out;
    for (const QJsonObject& e : events)
        if (e["event"].toString() == kind)
            out << e;
    return out;
}

// Each file with the size and hash of the bytes written, progress per tenth up to 100 %
// for each write and read, and the reason for a failure with the label it ended.
TEST_F(Progress, TheChannelCarriesFilesProgressAndReasons) {
    const QByteArray bank = imageBytes(300, 4);
    Bootsim device;
    ASSERT_TRUE(device.start('A', {"--baud", "115200", "--corrupt", "proj+299"}));
    int exitCode = -1;
    const QList<QJsonObject> events =
        runWithChannel(args(device.slave(), {"FW", "FR", "PW", "PR"}), exitCode);
    device.finish();
    EXPECT_EQ(exitCode, 1);

    const QList<QJsonObject> files = ofKind(events, "file");
    ASSERT_EQ(files.size(), 2);
    const QByteArray contents[] = {firmware, bank};
    const QString paths[] = {master() + "/sim94863_A.sim", bin() + "bank_A.bin"};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(files[i]["stage"].toString(), i == 0 ? "FIRMWARE" : "PROJECT");
        EXPECT_EQ(files[i]["path"].toString(), paths[i]);
        EXPECT_EQ(files[i]["size"].toInteger(), contents[i].size());
        EXPECT_EQ(files[i]["sha256"].toString(),
                  QCryptographicHash::hash(contents[i], QCryptographicHash::Sha256).toHex());
    }

    QMap<QString, QList<int>> percents;
    for (const QJsonObject& e : ofKind(events, "progress"))
        percents[e["stage"].toString() + ' ' + e["operation"].toString()] << e["percent"].toInt();
    ASSERT_EQ(percents.keys(),
              QStringList({"FIRMWARE read", "FIRMWARE write", "PROJECT read", "PROJECT write"}));
    for (const QString& name : percents.keys()) {
        const QList<int>& p = percents[name];
        EXPECT_TRUE(std::is_sorted(p.begin(), p.end())) << name.toStdString();
        EXPECT_EQ(p.last(), 100) << name.toStdString();
    }

    QString projectEnd, reason;
    for (const QJsonObject& e : ofKind(events, "stage")) {
        if (e["stage"].toString() == "PROJECT") {
            projectEnd = e["status"].toString();
            reason = e["reason"].toString();
        }
    }
    EXPECT_EQ(projectEnd, "Error After Read");
    EXPECT_EQ(reason, QString("The device's content differs from %1bank_A.bin.").arg(bin()));
}

} // namespace
