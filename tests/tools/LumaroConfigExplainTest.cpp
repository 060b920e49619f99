// lumaro-config explain, run as the program on a configuration folder.
#include "tests/routing/TestConfiguration.h"
#include "tests/support/BuiltProgram.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds one small gateway configuration per test and checks what `lumaro-config explain` prints
// and returns for single Modbus requests. SetUp writes the files into a temporary folder; the
// helper puts the subcommand and that folder in front of the request options and runs the built
// program. The tests then read its exit code and output as text, as JSON and as usage errors. A
// request that cannot be routed is still an answered question, so it exits 0; wrong arguments exit
// 2.
class Explain : public ::testing::Test {
protected:
    void SetUp() override {
        TestConfiguration t;
        t.set("ADDRESS_RTU", 7).set("TCP_PORT", 1502);
        t.translate(3, 100, "127.0.0.2", 40, 20, "boiler").translate(1, 0, "127.0.0.3", 0, 16, "valves");
        t.write(m_dir.path());
    }
    ToolRun explain(QStringList arguments) {
        return runBuiltProgram("lumaro-config", QStringList{"explain", m_dir.path()} + arguments);
    }
    QTemporaryDir m_dir;
};

TEST_F(Explain, SaysWhereEachRequestGoesOrWhyNot) {
    struct Case {
        QStringList arguments;
        const char* says;
    };
    // Row 1 maps registers 100..119 to 40..59, so 112 becomes 40 + (112 - 100) = 52, and two
    // registers end at 53. Four registers from 118 reach 121, past 119, and get an exception
    // instead of a split. 0x0F shows that hexadecimal function codes are read too.
    const Case cases[] = {
        {{"--slave", "7", "--function", "3", "--address", "112", "--count", "2"},
         "translate row 1 (\"boiler\"): Holding Register 100..119 -> 127.0.0.2 port 1502, unit 7, addresses 52..53"},
        {{"--slave", "7", "--function", "3", "--address", "118", "--count", "4"},
         "exception 2 (illegal data address): 118..121 crosses the bounds of translate row 1"},
        {{"--slave", "7", "--function", "0x0F", "--address", "2", "--count", "3"}, "translate row 2 (\"valves\")"},
        {{"--slave", "7", "--function", "4", "--address", "100"}, "no translate row maps Input Register 100"},
        {{"--slave", "8", "--function", "3", "--address", "100"}, "answers slave address 7 only, not 8"},
        {{"--slave", "7", "--function", "3", "--address", "112", "--unit", "255"}, "unit 255, address 52"},
    };
    for (const Case& c : cases) {
        const ToolRun run = explain(c.arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err.constData();
        EXPECT_TRUE(run.out.contains(c.says)) << run.out.constData();
    }
}

TEST_F(Explain, JsonForScripts) {
    const ToolRun run = explain({"--slave", "7", "--function", "16", "--address", "100", "--count", "3", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    const QJsonObject o = QJsonDocument::fromJson(run.out).object();
    EXPECT_EQ(o["route"].toString(), "forward");
    EXPECT_EQ(o["row"].toInt(), 1);
    EXPECT_EQ(o["description"].toString(), "boiler");
    EXPECT_EQ(o["mode"].toInt(), 0);
    // The request starts on the first register of row 1, so the offset is 0 and the target address
    // is 40 itself.
    const QJsonObject target = o["target"].toObject();
    EXPECT_EQ(target["ip"].toString(), "127.0.0.2");
    EXPECT_EQ(target["port"].toInt(), 1502);
    EXPECT_EQ(target["unit"].toInt(), 7);
    EXPECT_EQ(target["address"].toInt(), 40);
    EXPECT_EQ(target["count"].toInt(), 3);
}

TEST_F(Explain, UsageErrorsExitTwo) {
    // One wrong argument per line: no slave, 256 and 65536 just past their ranges, function 6 (a
    // single register write) with a count of 2, and a slave that is no number.
    const QStringList cases[] = {
        {"--function", "3", "--address", "1"},
        {"--slave", "256", "--function", "3", "--address", "1"},
        {"--slave", "1", "--function", "3", "--address", "65536"},
        {"--slave", "1", "--function", "6", "--address", "1", "--count", "2"},
        {"--slave", "x", "--function", "3", "--address", "1"},
    };
    for (const QStringList& arguments : cases) {
        const ToolRun run = explain(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains("Usage: lumaro-config explain")) << run.err.constData();
    }
    // The arguments here are well formed; the missing folder alone makes this a usage error.
    const ToolRun missing = runBuiltProgram(
        "lumaro-config", {"explain", m_dir.filePath("none"), "--slave", "1", "--function", "3", "--address", "1"});
    EXPECT_EQ(missing.exitCode, 2);
}

} // namespace
