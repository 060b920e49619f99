// Faults that do not go away, with the real headless updater and the simulated boot loader.
#include "EndToEndFixture.h"

namespace {

struct FailureCase {
    const char* name;
    char variant;
    QStringList faults;
    QStringList words;
    const char* firmware; // expected last texts
    const char* project;
    const char* reason = nullptr; // part of the error output, when it matters
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name << " (" << c.variant << ")";
}

class Fails : public EndToEnd, public ::testing::WithParamInterface<FailureCase> {};

// Faults that do not go away: the stage shows its error, a failed firmware stage keeps the
// project stage from running, and no read-back file is left behind.
TEST_P(Fails, WithTheStagesError) {
    const FailureCase c = GetParam();
    writeBytes(master() + (c.variant == 'A' ? "/sim94863_A.sim" : "/sim94863_K.sim"), imageBytes(256, 5));
    writeBytes(bin() + (c.variant == 'A' ? "bank_A.bin" : "bank_K.bin"), imageBytes(200, 6));
    Bootsim device;
    ASSERT_TRUE(device.start(c.variant, c.faults));
    const UpdaterRun run = runHeadless(args(device.slave(), c.words));
    const QJsonObject summary = device.finish();
    EXPECT_EQ(run.exitCode, 1) << c.name << "\n" << run.lines.join('\n').toStdString();
    EXPECT_EQ(run.last("FIRMWARE"), c.firmware) << c.name;
    EXPECT_EQ(run.last("PROJECT"), c.project) << c.name;
    if (c.reason) {
        EXPECT_TRUE(run.errors.contains(QString::fromLatin1(c.reason))) << c.name << "\n"
                                                                        << run.errors.toStdString();
    }
    if (QString::fromLatin1(c.project) == "Waiting...") {
        EXPECT_EQ(region(summary, "project", "blocks_written"), 0) << c.name;
        EXPECT_FALSE(run.lines.contains("PROJECT: Write in Progress...")) << c.name;
    }
    EXPECT_TRUE(leftoverReadBacks().isEmpty()) << c.name << leftoverReadBacks().join(' ').toStdString();
}

const QStringList kAll = {"FW", "FR", "PW", "PR"};

INSTANTIATE_TEST_SUITE_P(
    Faults, Fails,
    ::testing::Values(
        FailureCase{"firmware reads back different",
                    'A',
                    {"--corrupt", "fw+5"},
                    kAll,
                    "Error After Read",
                    "Waiting..."},
        FailureCase{
            "bank reads back different", 'K', {"--corrupt", "proj+199"}, kAll, "OK", "Error After Read"},
        FailureCase{"every write block refused", 'A', {"--nak", "2+"}, kAll, "Error", "Waiting..."},
        FailureCase{"every read-back reply bad", 'A', {"--bad-check", "2+"}, kAll, "Error", "Waiting..."},
        // 256 bytes are data frames 1 and 2; the descriptor is frame 3 and every resend after it
        FailureCase{"descriptor never acknowledged",
                    'K',
                    {"--nak", "3+"},
                    {"FW", "NO", "PW", "NO"},
                    "Error",
                    "Waiting..."},
        // the answer comes after the fixed 100 ms sample
        FailureCase{"protection answered late",
                    'A',
                    {"--read-time", "150"},
                    kAll,
                    "PROTECTION",
                    "PROTECTION",
                    "The device did not answer the protection read within 100 ms."},
        FailureCase{"protection word refused",
                    'A',
                    {"--refuse-protection"},
                    kAll,
                    "PROTECTION",
                    "PROTECTION",
                    "0x12345678"},
        FailureCase{"K word at A's address",
                    'A',
                    {"--protection-word", "161"},
                    kAll,
                    "PROTECTION",
                    "PROTECTION",
                    // the erased word at K's address is an answer too, and is named
                    "protection words 0x000000a1 and 0xffffffff"},
        // the read at 0x3F000 and its two repeats all come garbled: no word, and a K device
        // is not taken for A
        FailureCase{"protection reply garbled every time",
                    'K',
                    {"--garble", "1-3"},
                    kAll,
                    "PROTECTION",
                    "PROTECTION",
                    "The device's reply to the protection read at 0x3F000 failed its check every time."}));

TEST_F(EndToEnd, RefusedProtectionWritesNothing) {
    struct Case {
        const char* name;
        QStringList faults;
        int readRequests;
    } const cases[] = {
        {"refused word", {"--refuse-protection"}, 2},
        // a garbled reply is asked for twice more, and the read at K is never made
        {"garbled reply", {"--garble", "all"}, 3},
    };
    writeBytes(master() + "/sim94863_A.sim", imageBytes(256, 4));
    writeBytes(master() + "/sim94863_K.sim", imageBytes(256, 5));
    for (const Case& c : cases) {
        Bootsim device;
        ASSERT_TRUE(device.start('K', c.faults));
        const UpdaterRun run = runHeadless(args(device.slave(), {"FW", "NO", "NO", "NO"}));
        const QJsonObject summary = device.finish();
        EXPECT_EQ(run.last("INIT"), "PROTECTION") << c.name;
        EXPECT_EQ(summary["frames"].toObject()["data_frames"].toInteger(), 0) << c.name;
        EXPECT_EQ(summary["frames"].toObject()["read_requests"].toInteger(), c.readRequests) << c.name;
    }
}

} // namespace
