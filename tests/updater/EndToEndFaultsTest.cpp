// Faults of the line and the device, with the real headless updater and the simulated boot loader.
#include "EndToEndFixture.h"

#include "updater/MemoryMap.h"

namespace {

struct RecoveryCase {
    const char* name;
    char variant;
    QStringList faults;
    const char* counter; // the fault counter in the device's summary that must have moved
};

void PrintTo(const RecoveryCase& c, std::ostream* os) {
    *os << c.name << " (" << c.variant << ")";
}

class Recovers : public EndToEnd, public ::testing::WithParamInterface<RecoveryCase> {};

// Faults that a resend or a second request cures: the update still ends "OK" and the
// device holds exactly the files.
TEST_P(Recovers, FromLineFaults) {
    const RecoveryCase c = GetParam();
    const QByteArray firmware = imageBytes(640, 7);
    const QByteArray bank = imageBytes(300, 8);
    writeBytes(master() + (c.variant == 'A' ? "/sim94863_A.sim" : "/sim94863_K.sim"), firmware);
    writeBytes(bin() + (c.variant == 'A' ? "bank_A.bin" : "bank_k.bin"), bank);
    Bootsim device;
    ASSERT_TRUE(device.start(c.variant, c.faults));
    const UpdaterRun run = runHeadless(args(device.slave(), {"FW", "FR", "PW", "PR"}));
    const QJsonObject summary = device.finish();
    EXPECT_EQ(run.exitCode, 0) << c.name << "\n"
                               << run.lines.join('\n').toStdString() << run.errors.toStdString();
    EXPECT_EQ(run.last("FIRMWARE"), "OK") << c.name;
    EXPECT_EQ(run.last("PROJECT"), "OK") << c.name;
    EXPECT_EQ(device.firmware(), padded(firmware)) << c.name;
    EXPECT_EQ(device.project(), padded(bank)) << c.name;
    EXPECT_GE(summary["faults"].toObject()[c.counter].toInteger(), 1) << c.name;
    if (c.variant == 'K') {
        // A resent block is not summed twice.
        const QJsonObject descriptor = summary["descriptor"].toObject();
        EXPECT_EQ(descriptor["sum"].toInteger(), boot::byteSum(firmware)) << c.name;
        EXPECT_TRUE(descriptor["matches_memory"].toBool()) << c.name;
    }
    EXPECT_TRUE(leftoverReadBacks().isEmpty()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, Recovers,
    ::testing::Values(
        // an acknowledgement that never comes: the block is sent again after the silence limit
        RecoveryCase{"missing acknowledgement", 'K', {"--drop-ack", "2"}, "acks_dropped"},
        RecoveryCase{
            "acknowledgement at the other variant's offset", 'A', {"--wrong-ack", "1,4"}, "wrong_acks"},
        RecoveryCase{
            "acknowledgement at the other variant's offset", 'K', {"--wrong-ack", "3"}, "wrong_acks"},
        RecoveryCase{"refused frame", 'K', {"--nak", "1,5"}, "naks"},
        // the protection reads are read requests 1 (A) or 1 and 2 (K)
        RecoveryCase{"wrong check byte", 'A', {"--bad-check", "2,3,9"}, "bad_checks"},
        RecoveryCase{"wrong check byte", 'K', {"--bad-check", "4"}, "bad_checks"},
        // a garbled protection reply decodes to zeros, the word of variant A: it is read
        // again, and the K device gets K's firmware where K keeps it
        RecoveryCase{"garbled protection reply", 'K', {"--garble", "1"}, "garbled"},
        RecoveryCase{"garbled protection reply, twice", 'K', {"--garble", "1,2"}, "garbled"},
        RecoveryCase{"noise before answers", 'K', {"--noise", "4,12", "--baud", "115200"}, "noise"},
        RecoveryCase{"hex noise before answers", 'A', {"--noise", "3,13", "--noise-hex"}, "noise"}));

} // namespace
