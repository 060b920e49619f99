// The real updater, headless, against the simulated boot loader on a pseudo-terminal.
#include "EndToEndFixture.h"

#include "updater/MemoryMap.h"

#include <QElapsedTimer>

namespace {

struct SizeCase {
    char variant;
    int firmwareSize;
    int bankSize;
    const char* firmwareName; // as it lies in MASTER
    const char* bankName;     // as it lies in bin
    QStringList words;
    bool readBack;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.variant << ", firmware " << c.firmwareSize << " bytes, bank " << c.bankSize << " bytes";
}

class Sizes : public EndToEnd, public ::testing::WithParamInterface<SizeCase> {};

// Memory equals the files, the last block is padded with zeros, nothing lies beyond it.
TEST_P(Sizes, DeviceHoldsTheFilesInWholeBlocks) {
    const SizeCase c = GetParam();
    const QByteArray firmware = imageBytes(c.firmwareSize, 1);
    const QByteArray bank = imageBytes(c.bankSize, 2);
    writeBytes(master() + "/" + c.firmwareName, firmware);
    writeBytes(bin() + c.bankName, bank);

    Bootsim device;
    ASSERT_TRUE(device.start(c.variant));
    const UpdaterRun run = runHeadless(args(device.slave(), c.words));
    const QJsonObject summary = device.finish();

    EXPECT_EQ(run.exitCode, 0) << run.lines.join('\n').toStdString() << run.errors.toStdString();
    EXPECT_EQ(run.lines.first(), "INIT: Waiting...");
    EXPECT_EQ(run.last("INIT"), "OK");
    EXPECT_EQ(run.last("FIRMWARE"), "OK");
    EXPECT_EQ(run.last("PROJECT"), "OK");
    EXPECT_EQ(run.lines.contains("FIRMWARE: Read in Progress..."), c.readBack);
    EXPECT_EQ(device.firmware(), padded(firmware));
    EXPECT_EQ(device.project(), padded(bank));
    const qint64 firmwareBlocks = padded(firmware).size() / 128;
    EXPECT_EQ(region(summary, "firmware", "blocks_written"), firmwareBlocks);
    // On K the first protection read (at 0x3F000) lies inside the firmware region.
    EXPECT_EQ(region(summary, "firmware", "blocks_read"),
              (c.readBack ? firmwareBlocks : 0) + (c.variant == 'K'));
    EXPECT_EQ(region(summary, "project", "blocks_written"), padded(bank).size() / 128);
    EXPECT_TRUE(leftoverReadBacks().isEmpty()) << leftoverReadBacks().join(' ').toStdString();

    if (c.variant == 'K') {
        const QJsonObject descriptor = summary["descriptor"].toObject();
        const qint64 start = device::variantRow(device::Variant::K).firmware.first;
        EXPECT_EQ(descriptor["received"].toInteger(), 1);
        EXPECT_EQ(descriptor["start"].toInteger(), start);
        EXPECT_EQ(descriptor["end"].toInteger(), start + c.firmwareSize);
        EXPECT_EQ(descriptor["sum"].toInteger(), boot::byteSum(firmware));
    } else {
        EXPECT_TRUE(summary["descriptor"].isNull());
    }
}

const QStringList kAll = {"FW", "FR", "PW", "PR"};
// How long the device of the busy-port case takes over a block (the link waits 11 s).
constexpr int kHeldMs = 5000;

INSTANTIATE_TEST_SUITE_P(
    Files, Sizes,
    ::testing::Values(SizeCase{'A', 1000, 300, "sim94863_A.sim", "bank_A.bin", kAll, true},
                      SizeCase{'K', 1000, 300, "sim94863_K.sim", "bank_k.bin", kAll, true},
                      // names in other spellings, option words in any case, no read-back
                      SizeCase{'K', 256, 0, "Sim94863_K.sim", "BANK_K.BIN", {"fw", "no", "Pw", "x"}, false},
                      SizeCase{'A', 0, 256, "SIM94863_A.sim", "bank_a.bin", {"Fw", "fR", "pW", "pr"}, true},
                      SizeCase{'A', 128 * 12, 1, "sim94863_A.sim", "bank_A.bin", kAll, true}));

TEST_F(EndToEnd, PacedLineWithFirmwareOnly) {
    const QByteArray firmware = imageBytes(128 * 16, 3);
    writeBytes(master() + "/sim94863_K.sim", firmware);
    Bootsim device;
    ASSERT_TRUE(device.start('K', {"--baud", "115200", "--write-time", "1", "--read-time", "0.5"}));
    const UpdaterRun run = runHeadless(args(device.slave(), {"FW", "FR", "NO", "PR"}));
    const QJsonObject summary = device.finish();
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.lines, (QStringList{"INIT: Waiting...", "FIRMWARE: Waiting...", "PROJECT: Not Used",
                                      "INIT: OK", "FIRMWARE: Write in Progress...",
                                      "FIRMWARE: Read in Progress...", "FIRMWARE: OK"}));
    EXPECT_EQ(device.firmware(), firmware);
    EXPECT_EQ(region(summary, "project", "blocks_written"), 0);
    EXPECT_EQ(summary["descriptor"].toObject()["sum"].toInteger(), boot::byteSum(firmware));
}

TEST_F(EndToEnd, PortThatDoesNotExist) {
    writeBytes(master() + "/sim94863_A.sim", imageBytes(10, 1));
    const UpdaterRun run = runHeadless(args(root.filePath("no-such-tty"), kAll));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.last("INIT"), "Device Not Found");
    EXPECT_EQ(run.last("FIRMWARE"), "Waiting...");
    EXPECT_TRUE(run.errors.contains("does not exist")) << run.errors.toStdString();
}

TEST_F(EndToEnd, PortHeldByAnotherProgramIsBusy) {
    // The device takes its time over the one block, so the first updater holds the port for
    // seconds after opening it: time enough for a second one to start, however busy the
    // machine.
    Bootsim device;
    ASSERT_TRUE(device.start('A', {"--write-time", QString::number(kHeldMs)}));
    writeBytes(master() + "/sim94863_A.sim", imageBytes(10, 1));
    QProcess first;
    first.start(builtProgram("Ser_94863_Update"),
                QStringList{"--headless"} + args(device.slave(), {"FW", "NO", "NO", "NO"}));
    ASSERT_TRUE(first.waitForStarted());
    // It holds the port once it tells which port it opened.
    QByteArray firstErrors;
    QElapsedTimer clock;
    clock.start();
    while (!firstErrors.contains("Port: ") && first.state() == QProcess::Running && clock.elapsed() < 30000) {
        first.waitForReadyRead(100);
        firstErrors += first.readAllStandardError();
    }
    ASSERT_TRUE(firstErrors.contains("Port: ")) << firstErrors.toStdString();
    const UpdaterRun second = runHeadless(args(device.slave(), {"FW", "NO", "NO", "NO"}));
    EXPECT_EQ(first.state(), QProcess::Running)
        << "the first updater let go of the port before the second tried";
    const qint64 firstId = first.processId();
    first.waitForFinished(30000);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_EQ(second.last("INIT"), "Device Not Found");
    EXPECT_TRUE(second.errors.contains("busy")) << second.errors.toStdString();
    // Who holds it, by name and process id.
    EXPECT_TRUE(second.errors.contains(QString("Ser_94863_Update (process %1) holds it").arg(firstId)))
        << second.errors.toStdString();
}

TEST_F(EndToEnd, MissingBankFile) {
    writeBytes(master() + "/sim94863_A.sim", imageBytes(100, 1));
    Bootsim device;
    ASSERT_TRUE(device.start('A'));
    const UpdaterRun run = runHeadless(args(device.slave(), kAll));
    device.finish();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.last("FIRMWARE"), "OK");
    EXPECT_EQ(run.last("PROJECT"), "File Project not found");
}

TEST_F(EndToEnd, UnusableArguments) {
    EXPECT_EQ(runHeadless({"/dev/null", "NO", "NO", "NO", "NO", master(), bin()}).exitCode, 2);
    EXPECT_EQ(runHeadless({"/dev/null", "FW", "FR"}).exitCode, 2);
    EXPECT_EQ(runHeadless({}).exitCode, 2);
}

} // namespace
