// What lumaro-station takes from its updaters, with a stand-in updater beside a copy of the
// station: what the children say reaches the terminal as text, never as commands, and an
// updater that floods its channel costs the station and its record a bounded amount.
#include "tests/tools/StationHarness.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using station_test::runStation;
using station_test::StationRun;

class StationChild : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QFile::exists(builtProgram("lumaro-station"))) << "lumaro-station not built";
        // The station starts the updater found beside itself: a copy of it gets a stand-in.
        station = root.filePath("lumaro-station");
        ASSERT_TRUE(QFile::copy(builtProgram("lumaro-station"), station));
        ASSERT_TRUE(QFile::setPermissions(station, QFile::permissions(station) | QFile::ExeOwner));
        QDir(root.path()).mkpath("MASTER");
        QDir(root.path()).mkpath("bin");
        writeBytes(root.filePath("ttyFAKE0"), {});
    }
    // The stand-in: a shell script that says `script` and ends with code 1.
    void fakeUpdater(const QByteArray& script) {
        const QString path = root.filePath("Ser_94863_Update");
        writeBytes(path, "#!/bin/sh\n" + script + "exit 1\n");
        ASSERT_TRUE(QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner));
    }
    StationRun run(const QStringList& options = {}) {
        QProcess process;
        process.start(station, QStringList{"--log", log()} + options +
                                   QStringList{"FW", "NO", "PW", "NO", root.filePath("MASTER"),
                                               root.filePath("bin") + "/", port()});
        StationRun result;
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished(3000);
            return result;
        }
        result.exitCode = process.exitCode();
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }
    QString log() const { return root.filePath("station.jsonl"); }
    QString port() const { return root.filePath("ttyFAKE0"); }
    QByteArray recordBytes() const {
        QFile f(log());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir root;
    QString station;
};

// A window title, a cleared screen and a bell in the updater's status line and in its
// reason: the station's lines show them as codes.
const QByteArray kHostileUpdater =
    "printf 'INIT: OK\\n'\n"
    "printf 'FIRMWARE: \\033]0;owned\\007\\033[2JError\\n'\n"
    "printf '%s\\n' '{\"event\":\"stage\",\"stage\":\"FIRMWARE\",\"status\":\"Error\","
    "\"reason\":\"refused \\u001b[2J\\u001b]0;title\\u0007 here\\u009b\"}' >&3\n";

TEST_F(StationChild, ControlCharactersOfAChildAreShownAsCodesOnItsLines) {
    fakeUpdater(kHostileUpdater);
    const StationRun result = run();
    ASSERT_EQ(result.exitCode, 1) << result.out.toStdString() << result.err.toStdString();
    for (const QChar c : {QChar(0x1b), QChar(0x07), QChar(0x9b)})
        EXPECT_FALSE(result.out.contains(c)) << int(c.unicode()) << "\n" << result.out.toStdString();
    EXPECT_TRUE(result.out.contains(port() + ": FIRMWARE: \\x1b]0;owned\\x07\\x1b[2JError\n"))
        << result.out.toStdString();
    EXPECT_TRUE(result.out.contains("refused \\x1b[2J\\x1b]0;title\\x07 here\\x9b\n"))
        << result.out.toStdString();
    // The record keeps the text as it came: JSON has its own escapes.
    const QList<QJsonObject> lines = station_test::readRecords(log());
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0]["reason"].toString().contains(QString("refused \x1b[2J")));
}

// On a terminal (a pseudo-terminal made by script(1)) the table and the reasons after it
// carry only the table's own control sequences.
TEST_F(StationChild, OnATerminalTheTableShowsAChildsControlCharactersAsCodes) {
    if (QStandardPaths::findExecutable("script").isEmpty())
        GTEST_SKIP() << "script(1) is not installed";
    fakeUpdater(kHostileUpdater);
    QStringList command{station, "FW", "NO", "PW", "NO", root.filePath("MASTER"), root.filePath("bin") + "/",
                        port()};
    for (QString& part : command)
        part = "'" + part + "'";
    QProcess terminal;
    terminal.start("script", {"-qfec", "stty cols 200 rows 30; exec " + command.join(' '), "/dev/null"});
    ASSERT_TRUE(terminal.waitForFinished(60000));
    const QByteArray out = terminal.readAllStandardOutput();
    for (const char* raw : {"\x1b]0;", "\x1b[2J", "\x07", "\xc2\x9b"})
        EXPECT_FALSE(out.contains(raw)) << out.toStdString();
    EXPECT_TRUE(out.contains(
        port().toUtf8() +
        ": FIRMWARE: \\x1b]0;owned\\x07\\x1b[2JError; refused \\x1b[2J\\x1b]0;title\\x07 here\\x9b"))
        << out.toStdString();
}

// 20,000 reasons on the channel: the station keeps the first ones and counts the rest, and
// its record line stays one the report reads.
TEST_F(StationChild, AFloodOfReasonsIsCutAndTheRecordSaysSo) {
    fakeUpdater(
        "printf 'INIT: OK\\nFIRMWARE: Error\\n'\n"
        "yes '{\"event\":\"stage\",\"stage\":\"FIRMWARE\",\"status\":\"Error\",\"reason\":\"block 17 "
        "refused by the device; the link gave up after five tries on this one\"}' | head -n 20000 >&3\n");
    const StationRun result = run({"--quiet"});
    ASSERT_EQ(result.exitCode, 1) << result.out.toStdString() << result.err.toStdString();
    const QByteArray bytes = recordBytes();
    EXPECT_LT(bytes.size(), 64 * 1024);
    const QList<QJsonObject> lines = station_test::readRecords(log());
    ASSERT_EQ(lines.size(), 1);
    const QJsonObject record = lines[0];
    EXPECT_EQ(record["messages_cut"].toInteger(), 20000 - 20);
    const QString reason = record["reason"].toString();
    EXPECT_TRUE(reason.startsWith("FIRMWARE: Error; block 17 refused by the device"))
        << reason.left(200).toStdString();
    EXPECT_TRUE(reason.endsWith("; 19980 message(s) of the updater cut short or left out"))
        << reason.right(200).toStdString();
    EXPECT_TRUE(result.out.contains("19980 message(s) of the updater cut short or left out\n"));

    const StationRun report = runStation({"report", log()});
    ASSERT_EQ(report.exitCode, 0) << report.err.toStdString();
    EXPECT_FALSE(report.out.contains("Damaged lines")) << report.out.toStdString();
    EXPECT_TRUE(report.out.contains("  failed:        1\n")) << report.out.toStdString();
}

// A status line of 300 kB, a reason of 50 kB and a line of no stage: the long ones are cut,
// none is kept whole, and only the updater's three labels make stages.
TEST_F(StationChild, OverlongLinesOfAChildAreCut) {
    fakeUpdater("printf 'INIT: OK\\nNote: no stage\\nFIRMWARE: '\n"
                "head -c 300000 /dev/zero | tr '\\0' 'x'\n"
                "printf '\\nFIRMWARE: Error\\n'\n"
                "{ printf '{\"event\":\"stage\",\"reason\":\"'; head -c 50000 /dev/zero | tr '\\0' 'y'; "
                "printf '\"}\\n'; } >&3\n");
    const StationRun result = run({"--quiet"});
    ASSERT_EQ(result.exitCode, 1) << result.out.toStdString() << result.err.toStdString();
    const QList<QJsonObject> lines = station_test::readRecords(log());
    ASSERT_EQ(lines.size(), 1);
    const QString reason = lines[0]["reason"].toString();
    EXPECT_TRUE(reason.startsWith("FIRMWARE: Error; yyyy")) << reason.left(100).toStdString();
    EXPECT_LT(reason.size(), 2000);
    EXPECT_GE(lines[0]["messages_cut"].toInteger(), 2);
    EXPECT_EQ(lines[0]["stages"].toObject().keys(), (QStringList{"FIRMWARE", "INIT"}));
    EXPECT_LT(recordBytes().size(), 8 * 1024);
}

} // namespace
