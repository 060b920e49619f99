// A third device variant needs its row and nothing else. Test builds add a row "Z" to the
// updater's table (Ser_94863_Update_z) and, apart from it, to bootsim's own table
// (bootsim_z); the updater must tell the device apart by Z's protection word, write
// firmware and bank file into Z's regions, read both back and write Z's descriptor.
#include "EndToEndFixture.h"

namespace {

// Variant Z as bootsim_z plays it, written down here a third time on purpose.
constexpr qint64 kZFirmwareStart = 0x80000;
const char* const kZFirmwareFile = "sim94863_Z.sim";
const char* const kZBankFile = "bank_Z.bin";

qint64 byteSum(const QByteArray& bytes) {
    quint32 sum = 0;
    for (const char c : bytes)
        sum += static_cast<quint8>(c);
    return sum;
}

class VariantZ : public EndToEnd {
protected:
    void SetUp() override {
        EndToEnd::SetUp();
        ASSERT_TRUE(QFile::exists(builtProgram("bootsim_z"))) << "bootsim_z not built";
        ASSERT_TRUE(QFile::exists(builtProgram("Ser_94863_Update_z"))) << "Ser_94863_Update_z not built";
    }
};

TEST_F(VariantZ, IsDetectedAndWrittenByItsRowAlone) {
    const QByteArray firmware = imageBytes(1000, 41);
    const QByteArray bank = imageBytes(300, 42);
    writeBytes(master() + "/" + kZFirmwareFile, firmware);
    writeBytes(bin() + kZBankFile, bank);
    // The other variants' files beside them must not be taken.
    writeBytes(master() + "/sim94863_A.sim", imageBytes(128, 43));
    writeBytes(master() + "/sim94863_K.sim", imageBytes(128, 44));
    writeBytes(bin() + "bank_A.bin", imageBytes(128, 45));
    writeBytes(bin() + "bank_k.bin", imageBytes(128, 46));

    Bootsim device(QStringLiteral("bootsim_z"));
    ASSERT_TRUE(device.start('Z'));
    const UpdaterRun run = runHeadlessProgram(QStringLiteral("Ser_94863_Update_z"),
                                              args(device.slave(), {"FW", "FR", "PW", "PR"}));
    const QJsonObject summary = device.finish();

    EXPECT_EQ(run.exitCode, 0) << run.lines.join('\n').toStdString() << run.errors.toStdString();
    EXPECT_EQ(run.last("INIT"), "OK");
    EXPECT_EQ(run.last("FIRMWARE"), "OK");
    EXPECT_EQ(run.last("PROJECT"), "OK");
    EXPECT_TRUE(run.lines.contains("FIRMWARE: Read in Progress..."));
    EXPECT_TRUE(run.lines.contains("PROJECT: Read in Progress..."));
    EXPECT_TRUE(run.errors.contains(QStringLiteral("/%1 (1000 bytes)").arg(kZFirmwareFile)))
        << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral("/%1 (300 bytes)").arg(kZBankFile)))
        << run.errors.toStdString();

    EXPECT_EQ(summary["variant"].toString(), "Z");
    EXPECT_EQ(device.firmware(), padded(firmware));
    EXPECT_EQ(device.project(), padded(bank));
    EXPECT_EQ(region(summary, "firmware", "blocks_written"), padded(firmware).size() / 128);
    EXPECT_EQ(region(summary, "project", "blocks_written"), padded(bank).size() / 128);
    EXPECT_EQ(region(summary, "firmware", "blocks_read"), padded(firmware).size() / 128);
    EXPECT_EQ(region(summary, "project", "blocks_read"), padded(bank).size() / 128);
    const QJsonObject descriptor = summary["descriptor"].toObject();
    EXPECT_EQ(descriptor["received"].toInteger(), 1);
    EXPECT_EQ(descriptor["start"].toInteger(), kZFirmwareStart);
    EXPECT_EQ(descriptor["end"].toInteger(), kZFirmwareStart + firmware.size());
    EXPECT_EQ(descriptor["sum"].toInteger(), byteSum(firmware));
}

// The same device before the row existed: the ordinary updater finds no word it
// accepts and writes nothing, as for any unknown device.
TEST_F(VariantZ, IsRefusedWithoutItsRow) {
    writeBytes(master() + "/" + kZFirmwareFile, imageBytes(256, 47));
    writeBytes(bin() + kZBankFile, imageBytes(256, 48));
    Bootsim device(QStringLiteral("bootsim_z"));
    ASSERT_TRUE(device.start('Z'));
    const UpdaterRun run = runHeadless(args(device.slave(), {"FW", "FR", "PW", "PR"}));
    const QJsonObject summary = device.finish();

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.last("INIT"), "PROTECTION");
    EXPECT_EQ(summary["frames"].toObject()["data_frames"].toInteger(), 0);
    // A's word, then K's: Z's address is never asked for.
    EXPECT_EQ(summary["frames"].toObject()["read_requests"].toInteger(), 2);
}

} // namespace
