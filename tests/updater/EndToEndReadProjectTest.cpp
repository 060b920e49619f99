// Reading a configuration back out of the simulated device: the image our compiler
// wrote, no further than its own layout says, and nothing written into the device.
#include "EndToEndFixture.h"

#include "configurator/compiler/ConfigurationCompiler.h"
#include "configurator/compiler/ImageDecoder.h"
#include "configurator/devices/DeviceReader.h"
#include "tests/compiler/RandomConfiguration.h"

#include <QCoreApplication>

#include <random>

namespace {

// Base of the read-back tests: a test compiles or makes up the bytes of the device's project
// region, starts the simulator with them, runs the updater with --read-project and judges its exit
// code, its status lines, the file at out() and the simulator's own counters.
class ReadProject : public EndToEnd {
protected:
    // Compiles a random configuration of the given size; returns its A or K image.
    QByteArray compiledImage(char variant, unsigned seed, int rows, int routing) {
        // The XML files are needed only until compileConfiguration() has run; the folder goes when
        // this method returns, and the image is handed back as bytes.
        QTemporaryDir dir;
        compiler_test::RandomConfiguration::make(seed, rows, routing, true).write(dir.path());
        compiler::ConfigurationCompiler c(compiler::ProjectPaths{
            dir.filePath("ParGen.xml"), dir.filePath("var.xml"), dir.filePath("Routing.xml")});
        c.compileConfiguration();
        // One compilation serves both variants, and any letter other than 'A' selects the K image.
        return c.image(variant == 'A' ? compiler::BankImage::A : compiler::BankImage::K);
    }
    QString out() const { return root.filePath("read.bin"); }
};

// The variant picks the simulated device and the image compiled for it; rows and routing go to the
// random generator as sizes.
struct ReadCase {
    char variant;
    int rows;
    int routing;
};

class ReadProjectSizes : public ReadProject, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadProjectSizes, OutputIsTheImageAndTheDeviceIsUnchanged) {
    const ReadCase c = GetParam();
    // A new configuration on every run, so the seed is put in the trace: without it a failure
    // could not be repeated.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    const QByteArray image = compiledImage(c.variant, seed, c.rows, c.routing);
    // What follows the image in the region must not be read into the file.
    const QByteArray preload = image + QByteArray(300, '\x5A');
    // The image's last block can take in at most 127 of the 300 filler bytes, so at least one
    // whole block of filler follows it. A reader that keeps the rest of the last block, or runs on
    // past it, yields a longer file.
    writeBytes(root.filePath("preload.bin"), preload);

    Bootsim device;
    ASSERT_TRUE(device.start(c.variant, {"--project-image", root.filePath("preload.bin")}));
    const UpdaterRun run = runHeadless({"--read-project", device.slave(), out()});
    const QJsonObject summary = device.finish();

    // Fatal, because without a successful run there is no file worth comparing.
    ASSERT_EQ(run.exitCode, 0) << run.lines.join('\n').toStdString() << run.errors.toStdString();
    EXPECT_EQ(run.last("INIT"), "OK");
    EXPECT_EQ(run.last("PROJECT"), "OK");
    QFile file(out());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), image);
    // Nothing was written: no data frame reached the device, the region was only read.
    EXPECT_EQ(summary["frames"].toObject()["data_frames"].toInteger(-1), 0);
    EXPECT_EQ(region(summary, "project", "blocks_written"), 0);
    // The region was preloaded, yet this must be empty: project() is expected to show what an
    // updater wrote, not what the device started with.
    EXPECT_TRUE(device.project().isEmpty());
    // One head block, then the image's blocks.
    EXPECT_EQ(region(summary, "project", "blocks_read"), 1 + (image.size() + 127) / 128);
    // And it decodes.
    EXPECT_NO_THROW(compiler::decodeImage(
        {reinterpret_cast<const std::uint8_t*>(image.constData()), static_cast<std::size_t>(image.size())}));
}

// Each variant runs once with no rows and no routing, which must still give a readable image, and
// once with a filled configuration.
INSTANTIATE_TEST_SUITE_P(Images, ReadProjectSizes,
                         ::testing::Values(ReadCase{'A', 0, 0}, ReadCase{'A', 25, 6}, ReadCase{'K', 0, 0},
                                           ReadCase{'K', 30, 9}));

// The name becomes the end of the test's name, so it must be unique and hold only letters and
// digits; says is a piece of the expected error text.
struct NoImageCase {
    const char* name;
    char variant;
    QByteArray preload; // empty: erased
    const char* says;
};

class ReadProjectNone : public ReadProject, public ::testing::WithParamInterface<NoImageCase> {};

TEST_P(ReadProjectNone, ExitsOneAndWritesNoFile) {
    const NoImageCase c = GetParam();
    QStringList options;
    // Without a preload the option is left out altogether, and the device must then be reported as
    // erased.
    if (!c.preload.isEmpty()) {
        writeBytes(root.filePath("preload.bin"), c.preload);
        options << "--project-image" << root.filePath("preload.bin");
    }
    Bootsim device;
    ASSERT_TRUE(device.start(c.variant, options));
    const UpdaterRun run = runHeadless({"--quiet", "--read-project", device.slave(), out()});
    const QJsonObject summary = device.finish();

    EXPECT_EQ(run.exitCode, 1) << run.errors.toStdString();
    EXPECT_EQ(run.last("PROJECT"), "Error");
    EXPECT_TRUE(run.errors.contains(c.says)) << run.errors.toStdString();
    EXPECT_FALSE(QFile::exists(out()));
    // The default of -1 makes a missing counter fail instead of passing as 0.
    EXPECT_EQ(summary["frames"].toObject()["data_frames"].toInteger(-1), 0);
    // Only the first block was looked at.
    EXPECT_EQ(region(summary, "project", "blocks_read"), 1);
}

// The ForeignK bytes are 16 of header, 0x38 = 56 zeros and the count at offset 72, 76 in all. They
// fit in the first 128-byte block, so one read is enough to refuse them.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadProjectNone,
    ::testing::Values(NoImageCase{"ErasedA", 'A', {}, "erased"}, NoImageCase{"ErasedK", 'K', {}, "erased"},
                      NoImageCase{"ForeignA", 'A', QByteArray(200, '\x11'), "does not begin with"},
                      // A K header counting more entries than a table holds.
                      NoImageCase{"ForeignK", 'K',
                                  QByteArray::fromHex("48e80100000000000000000080250000") +
                                      QByteArray(0x38, '\0') + QByteArray::fromHex("ffffffff"),
                                  "does not begin with"}),
    [](const auto& info) { return std::string(info.param.name); });

// Exit code 2 marks a command line that cannot be used, apart from the 1 of a failed read: no
// port, no output file, and an output file in a folder that does not exist.
TEST_F(ReadProject, UnusableArgumentsExitTwo) {
    const QStringList cases[] = {{"--read-project"},
                                 {"--read-project", "/dev/null"},
                                 {"--read-project", "/dev/null", root.filePath("no/such/folder/x.bin")}};
    for (const QStringList& arguments : cases) {
        const UpdaterRun run = runHeadless(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments.join(' ').toStdString();
    }
}

TEST_F(ReadProject, RefusedProtectionReadsNothing) {
    Bootsim device;
    ASSERT_TRUE(device.start('A', {"--refuse-protection"}));
    const UpdaterRun run = runHeadless({"--quiet", "--read-project", device.slave(), out()});
    const QJsonObject summary = device.finish();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.last("INIT"), "PROTECTION");
    // Stricter than the cases without an image, which read one block: after a refused protection
    // not even the head block may be fetched.
    EXPECT_EQ(region(summary, "project", "blocks_read"), 0);
    EXPECT_FALSE(QFile::exists(out()));
}

} // namespace

namespace {

// The configurator's reader runs the real updater: what the dialog gets from a device.
TEST_F(ReadProject, ConfiguratorReaderGetsTheImageOrNoConfiguration) {
    // QCoreApplication keeps a reference to argc, so the variable must be declared first and
    // outlive it.
    int argc = 0;
    QCoreApplication app(argc, nullptr); // the reader waits in an event loop
    const QByteArray image = compiledImage('K', 17, 10, 3);
    writeBytes(root.filePath("preload.bin"), image);
    // One reader serves all three calls, so a result left over from an earlier one would show in
    // the next.
    UpdaterDeviceReader reader;
    {
        Bootsim device;
        ASSERT_TRUE(device.start('K', {"--project-image", root.filePath("preload.bin")}));
        const DeviceReadout read = reader.readProject(builtProgram("Ser_94863_Update"), device.slave());
        device.finish();
        EXPECT_EQ(read.outcome, DeviceReadout::Outcome::Read) << read.detail.toStdString();
        EXPECT_EQ(read.image, image);
    }
    {
        Bootsim device;
        ASSERT_TRUE(device.start('A'));
        const DeviceReadout read = reader.readProject(builtProgram("Ser_94863_Update"), device.slave());
        device.finish();
        // An erased device is an outcome of its own, so a caller can tell it from a read that
        // failed.
        EXPECT_EQ(read.outcome, DeviceReadout::Outcome::NoConfiguration);
        EXPECT_TRUE(read.detail.contains("erased")) << read.detail.toStdString();
    }
    // The updater program itself does not exist here, so the port is irrelevant; the reader must
    // still return, with Failed and a reason to show.
    const DeviceReadout missing = reader.readProject(root.filePath("no-updater"), "/dev/null");
    EXPECT_EQ(missing.outcome, DeviceReadout::Outcome::Failed);
    EXPECT_FALSE(missing.detail.isEmpty());
}

} // namespace
