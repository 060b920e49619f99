// lumaro-station report over a fixture record with known figures: two slots' retries, a
// missing firmware, a device of no accepted variant, a line of an older station without
// slot or attempt, a line glued to the next by a crash, and a last line that ends halfway.
#include "tests/tools/StationHarness.h"

#include "program/ReasonText.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using station_test::runStation;
using station_test::StationRun;

// The parts of a failure line: each sentence's full stop gives way to the "; " that
// follows it; the last part and an ellipsis keep theirs.
TEST(StationReasons, JoinWithoutAStrayFullStop) {
    const struct {
        QStringList parts;
        const char* line;
    } cases[] = {
        {{"FIRMWARE: Error After Read", "The device's content differs from /m/sim94863_A.sim.",
          "trying again"},
         "FIRMWARE: Error After Read; The device's content differs from /m/sim94863_A.sim; trying again"},
        {{"INIT: Waiting...", "The port is busy."}, "INIT: Waiting...; The port is busy."},
        {{"ended by the operator"}, "ended by the operator"},
        {{}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(program::joinReasons(c.parts), QLatin1String(c.line));
}

QString fixture() {
    return QDir(qEnvironmentVariable("LUMARO_TEST_DATA")).filePath("station/shift.jsonl");
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Hours are shown in local time: the figures below are for UTC.
const QMap<QString, QString> kUtc{{"TZ", "UTC"}};

class Report : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QFile::exists(fixture())) << fixture().toStdString(); }
    QString out(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(Report, TheSummaryGivesTheShiftsFiguresAndNamesTheDamagedLines) {
    const StationRun run = runStation({"report", fixture()}, kUtc);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString text = run.out;
    // Lines 5 (two records glued), 12 (no object) and 13 (cut short); line 8 is empty.
    const QString expectedLines[] = {
        "Records: " + fixture() + " (12 lines)",
        "Damaged lines, skipped: 3",
        "  " + fixture() + ":5: no JSON (", // then the parser's own words
        "  " + fixture() + ":12: no JSON object",
        "  " + fixture() + ":13: no JSON (",
        "Devices:         7",
        "  OK:            5",
        "  failed:        2",
        "First-pass yield: 57.1 % (4 of 7 OK at the first attempt)",
        "Attempts:        9",
        "Duration:        median 9.0 s, worst 23.0 s (per device, all its attempts)",
        "Batches:         WO-1001",
        "Operators:       Ana <night shift>",
        "         1  FIRMWARE: File Firmware not found",
        "         1  INIT: PROTECTION",
    };
    for (const QString& line : expectedLines)
        EXPECT_TRUE(text.contains(line.endsWith('(') ? line : line + "\n")) << line.toStdString() << "\n"
                                                                            << text.toStdString();
    EXPECT_FALSE(text.contains("Error After Read")) << "a failure cured by its retry is no failure";

    // Table rows: key, devices, OK, failed, first pass, median, worst.
    const auto row = [&text](const QString& key) {
        const QRegularExpression re("\n  " + QRegularExpression::escape(key) + " +([^\n]*)\n");
        return re.match(text).captured(1).split(' ', Qt::SkipEmptyParts);
    };
    struct Row {
        QString key;
        QStringList figures;
    } const rows[] = {
        {"1", {"2", "2", "0", "100.0", "%", "9.0", "s", "10.0", "s"}},
        {"2", {"2", "1", "1", "0.0", "%", "6.0", "s", "23.0", "s"}},
        {"3", {"2", "1", "1", "50.0", "%", "2.0", "s", "14.0", "s"}},
        {"/dev/ttyUSB9", {"1", "1", "0", "100.0", "%", "8.0", "s", "8.0", "s"}},
        {"sim94863_A.sim a1a1a1a1a1a1 | bank_A.bin b2b2b2b2b2b2",
         {"4", "4", "0", "75.0", "%", "9.0", "s", "23.0", "s"}},
        {"(none) | (none)", {"2", "0", "2", "0.0", "%", "2.0", "s", "6.0", "s"}},
        {"2026-12-15 07:00", {"3", "2", "1", "33.3", "%", "10.0", "s", "23.0", "s"}},
        {"2026-12-15 08:00", {"3", "2", "1", "66.7", "%", "9.0", "s", "14.0", "s"}},
        {"2026-12-15 09:00", {"1", "1", "0", "100.0", "%", "8.0", "s", "8.0", "s"}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(row(r.key), r.figures) << r.key.toStdString() << "\n" << text.toStdString();
}

TEST_F(Report, TheCsvHasOneRowPerDeviceWithItsLastAttempt) {
    const StationRun run = runStation({"report", fixture(), "--csv", out("shift.csv")}, kUtc);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QList<QByteArray> lines = readAll(out("shift.csv")).split('\n');
    ASSERT_EQ(lines.size(), 9); // header, seven devices, and the empty rest after the last line end
    EXPECT_EQ(lines[0],
              "time,started,slot,port,by_id,adapter_serial,batch,operator,result,attempts,first_pass,"
              "reason,firmware,firmware_sha256,bank,bank_sha256,duration_s,total_s,attempt_reasons\r");
    EXPECT_TRUE(lines[8].isEmpty());
    // Slot 2's first board: failed, then OK at its second attempt, 12 s + 11 s.
    const QByteArray retried =
        "2026-12-15T07:06:23.500Z,2026-12-15T07:06:12.500Z,2,/dev/ttyUSB1,,A51,WO-1001,"
        "Ana <night shift>,OK,2,no,,/bench/MASTER/sim94863_A.sim," +
        QByteArray("a1").repeated(32) + ",/bench/bin/bank_A.bin," + QByteArray("b2").repeated(32) +
        ",11.000,23.000,1: FIRMWARE: Error After Read; The device's content differs from "
        "/bench/MASTER/sim94863_A.sim. | 2: OK\r";
    EXPECT_TRUE(lines.contains(retried)) << readAll(out("shift.csv")).toStdString();
    // Slot 2's second board: refused at both attempts; a text without comma or quote stands unquoted.
    int failed = 0;
    for (const QByteArray& line : lines)
        failed += line.contains(",failed,");
    EXPECT_EQ(failed, 2);
    EXPECT_TRUE(readAll(out("shift.csv"))
                    .contains(",failed,2,no,INIT: PROTECTION; The device's protection word "
                              "0x12345678 is not accepted.,"));
}

TEST_F(Report, ThePageIsOneFileWithTheFiguresAndBarsAndEscapesWhatItQuotes) {
    const StationRun run = runStation({"report", fixture(), "--html", out("shift.html")}, kUtc);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString page = QString::fromUtf8(readAll(out("shift.html")));
    ASSERT_TRUE(page.startsWith("<!DOCTYPE html>"));
    EXPECT_TRUE(page.trimmed().endsWith("</html>"));
    // One file: nothing fetched or run from elsewhere.
    for (const char* outside : {"<script", "src=", "href=", "url(", "@import", "<link", "<img", "<iframe"})
        EXPECT_FALSE(page.contains(outside, Qt::CaseInsensitive)) << outside;
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{"shift.html"});
    for (const char* figure :
         {"<td>Devices</td><td class=\"text\">7</td>", "<td>OK</td><td class=\"text\">5</td>",
          "<td>Failed</td><td class=\"text\">2</td>",
          "<td>First-pass yield</td><td class=\"text\">57.1 % (4 of 7 OK at the first attempt)</td>",
          "median 9.0 s, worst 23.0 s", "<tr><td>INIT: PROTECTION</td><td>1</td></tr>", ":5: no JSON",
          "<td>2026-12-15 08:00</td>"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(figure))) << figure;
    // Bars per slot and per hour: slot 1 is one of the largest rows (2 devices, both OK).
    EXPECT_TRUE(page.contains(
        "<tr><td>1</td><td class=\"chart\"><span class=\"bar ok\" style=\"width:100.0%\"></span>"
        "<span class=\"bar failed\" style=\"width:0.0%\"></span></td>"))
        << page.toStdString();
    EXPECT_EQ(page.count("<td class=\"chart\">"), 4 + 3);
    EXPECT_TRUE(page.contains("Ana &lt;night shift&gt;"));
    EXPECT_FALSE(page.contains("<night shift>"));
    EXPECT_TRUE(page.contains("@media print"));
}

// Slots as a person counts them, and a line far longer than any record (no line end for
// megabytes) skipped without holding it: the lines after it still count.
TEST_F(Report, SlotsInNaturalOrderAndAnOverlongLineSkipped) {
    QByteArray log;
    for (const char* slot : {"10", "B10", "2", "B2", "1"})
        log += QByteArray(R"({"port":"/dev/ttyUSB0","slot":")") + slot +
               R"(","result":"OK","time":"2026-12-15T07:00:00.000Z","duration_s":1.5})" + "\n";
    log.insert(log.indexOf('\n') + 1, QByteArray(3 << 20, '{') + "\n");
    writeBytes(out("odd.jsonl"), log);
    const StationRun run = runStation({"report", out("odd.jsonl")}, kUtc);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("Devices:         5\n")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(out("odd.jsonl") + ":2: longer than 1048576 bytes\n"))
        << run.out.toStdString();
    const QString table = run.out.section("Per slot\n", 1).section("\n\n", 0, 0);
    QStringList order;
    for (const QString& line : table.split('\n').mid(1))
        order << line.section(' ', 2, 2);
    EXPECT_EQ(order, (QStringList{"1", "2", "10", "B2", "B10"})) << table.toStdString();
}

TEST_F(Report, RecordsThatCannotBeReadOrWouldBeWrittenOverAreRefused) {
    struct Case {
        QStringList args;
        int exitCode;
        QString why;
    } const cases[] = {
        {{"report"}, 2, "no record file given"},
        {{"report", fixture(), "--csv"}, 2, "--csv needs a file"},
        {{"report", fixture(), "--pdf", "x"}, 2, "unknown option --pdf"},
        {{"report", fixture(), "--csv", fixture()}, 2, "is a record file; it is not written over"},
        {{"report", fixture(), "--csv", "a.out", "--html", "a.out"},
         2,
         "--csv and --html name the same file"},
        {{"report", "/nonexistent/shift.jsonl"}, 1, "/nonexistent/shift.jsonl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const StationRun run = runStation(c.args, kUtc);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(run.err.contains(c.why)) << run.err.toStdString();
    }
    EXPECT_EQ(readAll(fixture()).count('\n'), 12); // untouched
}

// A record, a FIFO, a folder or a device: only a regular file is read, and nothing else
// holds the report up.
TEST_F(Report, ARecordThatIsNoRegularFileIsRefusedAtOnce) {
    const QString fifo = out("shift.fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    struct Case {
        QString path, why;
    } const cases[] = {
        {fifo, "is a FIFO (named pipe), not a file"},
        {dir.path(), "is a folder, not a file"},
        {"/dev/null", "is a device, not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QElapsedTimer clock;
        clock.start();
        const StationRun run = runStation({"report", c.path, fixture()}, kUtc, 15000);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(c.path)) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.why)) << run.err.toStdString();
        EXPECT_TRUE(run.out.contains("Devices:         7\n")) << "the readable record still counts";
        EXPECT_LT(clock.elapsed(), 10000);
    }
}

// Slot, batch, reason and the record's own name reach the terminal as text: an escape
// sequence in them is shown as its codes. The files keep theirs.
TEST_F(Report, ControlCharactersOfARecordAreShownAsCodesOnTheTerminal) {
    const QString log = out("shift\x1b[2J.jsonl");
    writeBytes(log,
               R"({"port":"/dev/ttyUSB0","slot":"\u001b[2J","batch":"WO\u001b]0;title\u0007",)"
               R"("operator":"Ana\u202e","result":"failed","reason":"FIRMWARE: Error\u009b31m; \u001b[1Aup",)"
               R"("time":"2026-12-15T07:00:00.000Z","duration_s":1.5})"
               "\n");
    const StationRun run = runStation({"report", log, "--csv", out("shift.csv")}, kUtc);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    for (const QChar c : {QChar(0x1b), QChar(0x07), QChar(0x9b), QChar(0x202e)})
        EXPECT_FALSE(run.out.contains(c)) << int(c.unicode()) << "\n" << run.out.toStdString();
    for (const char* shown : {"Batches:         WO\\x1b]0;title\\x07\n", "Operators:       Ana\\u202e\n",
                              "  FIRMWARE: Error\\x9b31m\n", "\n  \\x1b[2J "})
        EXPECT_TRUE(run.out.contains(shown)) << shown << "\n" << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("Records: " + dir.path() + "/shift\\x1b[2J.jsonl (1 lines)\n"))
        << run.out.toStdString();
    EXPECT_TRUE(readAll(out("shift.csv")).contains("\x1b[2J")) << "the CSV holds the text as it is";

    const StationRun missing = runStation({"report", out("gone\x1b]0;x\x07.jsonl")}, kUtc);
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_FALSE(missing.err.contains(QChar(0x1b))) << missing.err.toStdString();
    EXPECT_TRUE(missing.err.contains("gone\\x1b]0;x\\x07.jsonl")) << missing.err.toStdString();
}

// A board whose firmware read-back differed and whose retry then failed at the protection
// read: the first failure is its reason, each attempt's reason is listed, the firmware it
// was given is named, and the page has it in its table of failed devices.
TEST_F(Report, AFailedDeviceIsToldByItsFirstFailureWithEveryAttempt) {
    const QByteArray firmware =
        R"({"stage":"FIRMWARE","path":"/bench/MASTER/sim94863_A.sim","size":2048,"sha256":")" +
        QByteArray("a1").repeated(32) + R"("})";
    const QByteArray log =
        R"({"time":"2026-12-15T07:00:10.000Z","port":"/dev/ttyUSB0","slot":"1","result":"OK","attempt":1,)"
        R"("duration_s":10.0,"files":[)" +
        firmware + "]}\n" +
        R"({"time":"2026-12-15T07:01:12.000Z","port":"/dev/ttyUSB3","slot":"4","result":"failed","attempt":1,)"
        R"("reason":"FIRMWARE: Error After Read; The device's content differs from /bench/MASTER/sim94863_A.sim.",)"
        R"("duration_s":12.0,"files":[)" +
        firmware + "]}\n" +
        R"({"time":"2026-12-15T07:01:15.500Z","port":"/dev/ttyUSB3","slot":"4","result":"failed","attempt":2,)"
        R"("reason":"INIT: PROTECTION; The device did not answer within 100 ms.","duration_s":3.5,"files":[]})"
        "\n";
    writeBytes(out("retry.jsonl"), log);
    const StationRun run = runStation(
        {"report", out("retry.jsonl"), "--csv", out("retry.csv"), "--html", out("retry.html")}, kUtc);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    EXPECT_TRUE(run.out.contains("Failures by reason\n         1  FIRMWARE: Error After Read\n"))
        << run.out.toStdString();
    EXPECT_FALSE(run.out.contains("PROTECTION")) << run.out.toStdString();
    const auto row = [&run](const QString& key) {
        const QRegularExpression re("\n  " + QRegularExpression::escape(key) + " +([^\n]*)\n");
        return re.match(run.out).captured(1).split(' ', Qt::SkipEmptyParts).mid(0, 3);
    };
    // Devices, OK, failed: the failed board counts with the firmware it was given.
    EXPECT_EQ(row("sim94863_A.sim a1a1a1a1a1a1 | (none)"), (QStringList{"2", "1", "1"}))
        << run.out.toStdString();

    const QByteArray csv = readAll(out("retry.csv"));
    EXPECT_TRUE(
        csv.contains(",/dev/ttyUSB3,,,,,failed,2,no,FIRMWARE: Error After Read; The device's content "
                     "differs from /bench/MASTER/sim94863_A.sim.,/bench/MASTER/sim94863_A.sim," +
                     QByteArray("a1").repeated(32) +
                     ",,,3.500,15.500,1: FIRMWARE: Error After Read; The device's content differs from "
                     "/bench/MASTER/sim94863_A.sim. | 2: INIT: PROTECTION; The device did not answer "
                     "within 100 ms.\r\n"))
        << csv.toStdString();
    EXPECT_TRUE(csv.contains(",OK,1,yes,,/bench/MASTER/sim94863_A.sim,")) << csv.toStdString();
    EXPECT_TRUE(csv.contains(",1: OK\r\n")) << csv.toStdString();

    const QString page = QString::fromUtf8(readAll(out("retry.html")));
    const QString table = page.section("<h2>Failed devices</h2>", 1).section("</table>", 0, 0);
    EXPECT_TRUE(
        table.contains("<th>Slot</th><th>Port</th><th>Time (UTC)</th><th>Attempts</th><th>Reasons</th>"))
        << page.toStdString();
    EXPECT_TRUE(table.contains(
        "<tr><td>4</td><td class=\"text\">/dev/ttyUSB3</td><td class=\"text\">2026-12-15T07:01:15.500Z</td>"
        "<td>2</td><td class=\"text\">1: FIRMWARE: Error After Read; The device's content differs from "
        "/bench/MASTER/sim94863_A.sim.<br>2: INIT: PROTECTION; The device did not answer within 100 ms.</td>"
        "<td class=\"text\">sim94863_A.sim a1a1a1a1a1a1 | (none)</td></tr>"))
        << table.toStdString();
    EXPECT_FALSE(table.contains("ttyUSB0")) << "only failed devices";
    EXPECT_TRUE(page.contains("<tr><td>FIRMWARE: Error After Read</td><td>1</td></tr>"))
        << page.toStdString();
}

} // namespace
