/*
 * Checks how a command line text splits into arguments at blanks and double quotes, and that
 * joining a list gives a text which splits into the same list again.
 */
#include "platform/CommandLine.h"

#include <gtest/gtest.h>

using platform::joinCommandLine;
using platform::splitCommandLine;

namespace {

TEST(CommandLine, SplitsLikeTheUpdater) {
    EXPECT_EQ(splitCommandLine("  /dev/ttyUSB0 FW\tNO  PW NO "), (QStringList{"/dev/ttyUSB0", "FW", "NO", "PW", "NO"}));
    EXPECT_EQ(splitCommandLine("a \"b c\" d"), (QStringList{"a", "b c", "d"}));
    EXPECT_EQ(splitCommandLine("pre\"fix mid\"post x"), (QStringList{"prefix midpost", "x"}));
    EXPECT_EQ(splitCommandLine("\"C:\\dir with blank\\bin\\\" next"), (QStringList{"C:\\dir with blank\\bin\\", "next"}));
    EXPECT_EQ(splitCommandLine("a \"\" b"), (QStringList{"a", "", "b"}));
    EXPECT_EQ(splitCommandLine("\"unterminated quote"), (QStringList{"unterminated quote"}));
    EXPECT_TRUE(splitCommandLine("   ").isEmpty());
}

TEST(CommandLine, JoinRoundTrips) {
    // The empty last argument survives only if the join writes something for it, such as a pair of
    // quotes.
    const QStringList args = {"/dev/ttyUSB0", "FW", "NO", "PW", "PR", "/home/me/my work/MASTER",
                              "/home/me/my work/PROJECTS/Plant 1/bin/", ""};
    EXPECT_EQ(splitCommandLine(joinCommandLine(args)), args);
}

} // namespace
