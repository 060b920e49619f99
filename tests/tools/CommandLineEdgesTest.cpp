// Every program refuses a command line it cannot use the same way: exit status 2 and a
// first line on the error output that says what is wrong. Run as the built programs.

#include "tests/support/BuiltProgram.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct LineCase {
    const char* program;
    QStringList arguments;
    int exitCode;
    const char* firstErrorLine; // what the first line of stderr begins with
};

// The window's seven parameters, for the lines that must be refused before any window.
const QStringList kParameters{"/dev/ttyGONE", "FW", "FR", "PW", "PR", "/tmp/m", "/tmp/b/"};

const LineCase kCases[] = {
    // Unknown options: refused, never taken as a folder, file or port.
    {"lumaro-compile", {"--bogus"}, 2, "lumaro-compile: unknown option --bogus"},
    {"lumaro-config", {"--bogus"}, 2, "lumaro-config: unknown option --bogus"},
    {"lumaro-config", {"check", "--bogus", "/tmp"}, 2, "lumaro-config: unknown option \"--bogus\""},
    {"lumaro-config", {"export", "/tmp", "translate", "--bogus"}, 2, "lumaro-config: unknown option \"--bogus\""},
    {"lumaro-station", {"--bogus"}, 2, "lumaro-station: unknown option --bogus"},
    {"bootsim", {"--variant", "A", "--bogus"}, 2, "bootsim: unknown option --bogus"},
    {"Ser_94863_Update", {"--headless", "--bogus"}, 2, "Ser_94863_Update: unknown option --bogus"},
    {"Ser_94863_Update", QStringList{"--bogus"} + kParameters, 2, "Ser_94863_Update: unknown option --bogus"},
    {"Lumaro_MTCPs_Mm", {"--print-workspace", "--bogus"}, 2, "Lumaro_MTCPs_Mm: unknown argument \"--bogus\""},
    {"lumaro-gateway", {"--bogus"}, 2, "lumaro-gateway: unknown option --bogus"},
    // An option at the end of the line without its value.
    {"lumaro-station", {"--log"}, 2, "lumaro-station: --log needs a file"},
    {"bootsim", {"--variant", "A", "--baud"}, 2, "bootsim: --baud needs a value"},
    {"Ser_94863_Update", {"--headless", "--status-fd"}, 2, "Ser_94863_Update: --status-fd needs a descriptor"},
    {"Ser_94863_Update", {"--language"}, 2, "Ser_94863_Update: --language needs a file"},
    {"Lumaro_MTCPs_Mm", {"--print-workspace", "--workspace"}, 2, "Lumaro_MTCPs_Mm: --workspace needs a folder"},
    {"lumaro-gateway", {"/tmp", "--pty"}, 2, "lumaro-gateway: --pty needs a link name"},
    // One positional argument too many (or too few).
    {"lumaro-compile", {"/tmp", "/tmp"}, 2, "Usage: lumaro-compile"},
    {"lumaro-compile", {"--help", "extra"}, 2, "Usage: lumaro-compile"},
    {"lumaro-config", {"check", "/tmp", "/tmp"}, 2, "lumaro-config: check takes one configuration folder"},
    {"lumaro-config", {"frob"}, 2, "lumaro-config: unknown command \"frob\""},
    {"bootsim", {"--variant", "A", "extra"}, 2, "bootsim: unknown argument extra"},
    {"Ser_94863_Update", QStringList{"--headless"} + kParameters + QStringList{"extra"}, 2,
     "usage: Ser_94863_Update --headless"},
    {"Lumaro_MTCPs_Mm", {"--print-workspace", "extra"}, 2, "Lumaro_MTCPs_Mm: unknown argument \"extra\""},
    {"lumaro-gateway", {"/tmp", "/tmp", "--pty", "x"}, 2, "lumaro-gateway: one configuration only"},
    // "--" ends the options: what follows is an argument even when it looks like one.
    {"lumaro-config", {"check", "--", "--json"}, 2, "lumaro-config: \"--json\" is not a configuration folder"},
};

class CommandLineEdge : public ::testing::TestWithParam<LineCase> {
protected:
    // A runtime folder of their own, so that a program that makes its window's application
    // (under the offscreen platform) adds no warning of Qt's in front of its own line.
    static void SetUpTestSuite() {
        s_runtime = new QTemporaryDir;
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(s_runtime->path()));
    }
    static void TearDownTestSuite() {
        delete s_runtime;
        s_runtime = nullptr;
    }
    static inline QTemporaryDir* s_runtime = nullptr;
};

TEST_P(CommandLineEdge, IsAUsageErrorThatSaysWhy) {
    const LineCase& c = GetParam();
    const ToolRun run = runBuiltProgram(QString::fromLatin1(c.program), c.arguments, 30000);
    const QString err = QString::fromLocal8Bit(run.err);
    EXPECT_EQ(run.exitCode, c.exitCode) << err.toStdString();
    EXPECT_TRUE(err.section(QLatin1Char('\n'), 0, 0).startsWith(QLatin1String(c.firstErrorLine)))
        << err.toStdString();
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Programs, CommandLineEdge, ::testing::ValuesIn(kCases));

} // namespace
