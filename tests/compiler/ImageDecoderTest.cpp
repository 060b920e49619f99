// The decoder is the compiler's inverse: images of random configurations decode
// into files that compile to the same images; damaged images are refused with
// their own error.
#include "configurator/compiler/ImageDecoder.h"
#include "configurator/compiler/ConfigurationCompiler.h"

#include "tests/compiler/RandomConfiguration.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <span>

using compiler::BankImage;
using compiler::ConfigurationCompiler;
using compiler::DecodedConfiguration;
using compiler_test::RandomConfiguration;

namespace {

// The result is a view, not a copy, so the byte array must outlive it. A temporary passed straight
// into a decode call lives until the end of that full expression, which is long enough for the
// call itself.
std::span<const std::uint8_t> span(const QByteArray& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())};
}

// Compiles the files of `dir` in memory.
std::unique_ptr<ConfigurationCompiler> compileDir(const QString& dir) {
    // The paths go in the order ParGen, var, Routing.
    auto c = std::make_unique<ConfigurationCompiler>(
        compiler::ProjectPaths{dir + QStringLiteral("/ParGen.xml"), dir + QStringLiteral("/var.xml"),
                               dir + QStringLiteral("/Routing.xml")});
    // The images are read from the returned object with image(), so the compile has to run before
    // it is handed back.
    c->compileConfiguration();
    return c;
}

// Writes what was decoded into a fresh folder and compiles it.
std::unique_ptr<ConfigurationCompiler> recompile(const DecodedConfiguration& decoded, QTemporaryDir& dir) {
    // The caller passes the QTemporaryDir in because its destructor deletes the folder; owned
    // here, the project files would be gone as soon as this function returned.
    compiler::writeDecodedConfiguration(decoded, dir.path());
    return compileDir(dir.path());
}

// The value differs from run to run, so the tests cover new configurations over time. A failure
// can be repeated only with the seed that SCOPED_TRACE prints, which is why each user of this
// function traces it.
unsigned seedBase() {
    return std::random_device{}();
}

TEST(ImageDecoder, RandomConfigurationsRoundTripThroughEveryImage) {
    const unsigned base = seedBase();
    for (unsigned i = 0; i < 60; ++i) {
        // Unsigned addition wraps around, so a base near the top of the range still gives 60
        // distinct seeds.
        const unsigned seed = base + i;
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        QTemporaryDir original;
        RandomConfiguration::make(seed).write(original.path());
        const auto compiled = compileDir(original.path());

        // These two kinds each carry enough to be decoded alone. The comparison is between images,
        // not project files, because a decoded file may differ from the original in values that
        // the image does not hold.
        for (BankImage kind : {BankImage::A, BankImage::K}) {
            const QByteArray image = compiled->image(kind);
            QTemporaryDir out;
            const auto again = recompile(compiler::decodeImage(span(image)), out);
            ASSERT_EQ(again->image(kind), image) << compiler::bankFileName(kind);
        }
        // In these kinds the settings and the rows live in separate images, so the decoder needs
        // both of a pair, and both must come back byte for byte from one recompile.
        const std::pair<BankImage, BankImage> passes[] = {
            {BankImage::Parameters, BankImage::Tables}, {BankImage::Esp32Parameters, BankImage::Esp32Tables}};
        for (const auto& [parameters, tables] : passes) {
            const QByteArray p = compiled->image(parameters);
            const QByteArray t = compiled->image(tables);
            QTemporaryDir out;
            const auto again = recompile(compiler::decodeParameterImage(span(p), span(t)), out);
            ASSERT_EQ(again->image(parameters), p) << compiler::bankFileName(parameters);
            ASSERT_EQ(again->image(tables), t) << compiler::bankFileName(tables);
        }
    }
}

TEST(ImageDecoder, LargestConfigurationRoundTrips) {
    const unsigned seed = seedBase();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    QTemporaryDir original;
    RandomConfiguration::make(seed, 1400, 247, true).write(original.path());
    const auto compiled = compileDir(original.path());
    // The size follows from the A layout that the damage offsets below also rely on: a 16-byte
    // header, 1400 records of 10 bytes, 247 of 6 bytes, an address list of 247 single bytes and a
    // 34-byte general section, so 16 + 14000 + 1482 + 247 + 34 = 15779.
    ASSERT_EQ(compiled->image(BankImage::A).size(), 15779);
    for (BankImage kind : {BankImage::A, BankImage::K}) {
        QTemporaryDir out;
        const auto decoded = compiler::decodeImage(span(compiled->image(kind)));
        EXPECT_EQ(decoded.var.size(), 1400u);
        EXPECT_EQ(recompile(decoded, out)->image(kind), compiled->image(kind))
            << compiler::bankFileName(kind);
    }
}

// What the images do not hold comes back as the editors' defaults, and the note says so.
TEST(ImageDecoder, ValuesTheImageDoesNotHoldTakeDefaultsAndAreNamed) {
    QTemporaryDir original;
    RandomConfiguration c = RandomConfiguration::make(7, 3, 0, true);
    c.parGen.set(QStringLiteral("GATEWAY_ENABLE"), QStringLiteral("0"));
    c.parGen.set(QStringLiteral("ENABLE_BROADCAST"), QStringLiteral("1"));
    // The row with Slave ID 0 is put first on purpose: the K image stores it after the other one,
    // so decoding must return the two rows swapped. Columns 6, 7 and 8 are Reserved_Sock,
    // Errors_Sock and UDP, and column 10 is the mnemonic.
    c.routing = {{QStringLiteral("0"), QStringLiteral("10"), QStringLiteral("0"), QStringLiteral("0"),
                  QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("N"), QString(),
                  QStringLiteral("Y"), QStringLiteral("N"), QStringLiteral("bc")},
                 {QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("0"), QStringLiteral("0"),
                  QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("Y"), QStringLiteral("77"),
                  QStringLiteral("N"), QStringLiteral("Y"), QStringLiteral("nine")}};
    c.write(original.path());
    const auto compiled = compileDir(original.path());

    const DecodedConfiguration k = compiler::decodeImage(span(compiled->image(BankImage::K)));
    // With the gateway off the K image keeps the switch but not the address, so the address comes
    // back as the default that begins with 192.
    EXPECT_EQ(k.parGen.value(QStringLiteral("GATEWAY_ENABLE")), QStringLiteral("0"));
    EXPECT_EQ(k.parGen.value(QStringLiteral("TCP_GAT1")), QStringLiteral("192"));
    ASSERT_EQ(k.routing.size(), 2u);
    // Routing entries first, broadcast rows after them; the mnemonic is empty.
    EXPECT_EQ(k.routing[0][0], QStringLiteral("9"));
    EXPECT_EQ(k.routing[0][6], QStringLiteral("Y"));
    EXPECT_EQ(k.routing[0][7], QStringLiteral("77"));
    EXPECT_EQ(k.routing[0][10], QString());
    EXPECT_EQ(k.routing[1][0], QStringLiteral("0"));
    EXPECT_EQ(k.routing[1][8], QStringLiteral("Y"));
    EXPECT_TRUE(k.notInImage.join('\n').contains(QStringLiteral("GATEWAY")));

    const DecodedConfiguration a = compiler::decodeImage(span(compiled->image(BankImage::A)));
    EXPECT_EQ(a.parGen.value(QStringLiteral("STOPBITS")), QStringLiteral("0"));
    EXPECT_EQ(a.parGen.value(QStringLiteral("ENABLE_BROADCAST")), QStringLiteral("1")); // row with Slave ID 0
    EXPECT_EQ(a.routing[1][6], QStringLiteral("N"));
    EXPECT_TRUE(a.notInImage.join('\n').contains(QStringLiteral("Stop Bits")));

    QTemporaryDir out;
    // The returned list names the files written, and the note must be among them as well as
    // readable on disk. The mnemonics given above are in neither image, so the note has to mention
    // them.
    const QStringList written = compiler::writeDecodedConfiguration(a, out.path());
    EXPECT_TRUE(written.contains(QLatin1String(compiler::kDecodeNoteName)));
    QFile note(QDir(out.path()).filePath(QLatin1String(compiler::kDecodeNoteName)));
    ASSERT_TRUE(note.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(note.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("Mnemonic"))) << text.toStdString();
}

// ---- damaged images -------------------------------------------------------------

void put32(QByteArray& b, int offset, std::uint32_t v) {
    // Stores the value with its lowest byte first: 60000, which is 0xEA60, becomes 60 EA 00 00.
    // The four bytes must already exist, since this overwrites and is not meant to extend the
    // array.
    for (int i = 0; i < 4; ++i)
        b[offset + i] = static_cast<char>(v >> (8 * i));
}

// Makes a 2048-byte block pass the checksum again after an edit, so that the decoder gets as far
// as the check under test. The sum covers the first 2044 bytes and is stored in the last four. The
// cast to an unsigned byte matters: where char is signed, bytes from 0x80 up would otherwise be
// subtracted. Call it after the last edit inside the block.
void reseal(QByteArray& b, int blockStart = 0) {
    std::uint32_t sum = 0;
    for (int i = blockStart; i < blockStart + 2044; ++i)
        sum += static_cast<std::uint8_t>(b[i]);
    put32(b, blockStart + 2044, sum);
}

// One way to spoil a good image, together with the words that tell its error from the others. The
// name becomes part of the test's name.
struct Damage {
    const char* name;
    BankImage image;
    // Edits the compiled image in place, and may also change its length.
    std::function<void(QByteArray&)> damage;
    const char* errorSays; // a part of the one error the decoder gives
};

class DamagedImages : public testing::TestWithParam<Damage> {};

// Compiles a fixed configuration, damages one image of it and expects an ImageError with the given
// words. An exception of another type leaves the test body and is reported by the test framework
// as a failure.
TEST_P(DamagedImages, AreRefusedWithTheirOwnError) {
    QTemporaryDir dir;
    // The offsets in kDamages are worked out for exactly 4 translate rows and 3 routing rows;
    // changing either number means recalculating them. Broadcast is switched off below because
    // KBroadcastWhileOff depends on it.
    RandomConfiguration c = RandomConfiguration::make(11, 4, 3, true);
    c.parGen.set(QStringLiteral("ENABLE_BROADCAST"), QStringLiteral("0"));
    c.parGen.set(QStringLiteral("GATEWAY_ENABLE"), QStringLiteral("1"));
    c.parGen.set(QStringLiteral("TCP_GAT1"), QStringLiteral("10"));
    c.write(dir.path());
    const auto compiled = compileDir(dir.path());
    QByteArray image = compiled->image(GetParam().image);
    GetParam().damage(image);
    try {
        // Only the parameter image is damaged; its tables image stays intact, so the error must
        // come from the parameter side or from the two not matching.
        if (GetParam().image == BankImage::Parameters)
            compiler::decodeParameterImage(span(image), span(compiled->image(BankImage::Tables)));
        else
            compiler::decodeImage(span(image));
        // Reached when the decoder returns normally, which means that the damage went unnoticed.
        FAIL() << "accepted";
    } catch (const compiler::ImageError& e) {
        EXPECT_TRUE(e.text().contains(QLatin1String(GetParam().errorSays))) << e.text().toStdString();
    }
}

// Each entry changes as little as it can, so that the intended check is the one that answers. In
// the A image the second table starts at 16 + 4 × 10 = 56; writing 16 + 45 leaves 45 bytes, which
// is no whole number of 10-byte records. The address list starts 18 bytes after 56, past 3 records
// of 6 bytes. In the K image the rows follow the 2048-byte block at 16 bytes each and lie outside
// the checksum, so edits there need no reseal.
const Damage kDamages[] = {
    {"Empty", BankImage::A, [](QByteArray& b) { b.clear(); }, "neither"},
    {"ATooShort", BankImage::A, [](QByteArray& b) { b.truncate(40); }, "shorter than"},
    {"ATruncated", BankImage::A, [](QByteArray& b) { b.chop(1); }, "general section after them"},
    {"AOneByteLonger", BankImage::A, [](QByteArray& b) { b.append('\0'); }, "general section after them"},
    {"AOffsetPastEnd", BankImage::A, [](QByteArray& b) { put32(b, 8, 60000); }, "does not follow"},
    {"AOffsetsBackwards", BankImage::A, [](QByteArray& b) { put32(b, 4, 10); }, "byte 4"},
    {"APartialRecord", BankImage::A, [](QByteArray& b) { put32(b, 4, 16 + 45); }, "10-byte records"},
    {"AListDisagrees", BankImage::A, [](QByteArray& b) { b[16 + 40 + 18] = 99; }, "address list"},
    {"ACountDisagrees", BankImage::A, [](QByteArray& b) { b[b.size() - 34 + 28] = 5; }, "counts 5 translate"},
    {"AReservedByte", BankImage::A, [](QByteArray& b) { b[b.size() - 2] = 1; }, "reserved byte"},
    {"KBadChecksum", BankImage::K, [](QByteArray& b) { b[0x100] = 1; }, "checksum"},
    {"KTooShort", BankImage::K, [](QByteArray& b) { b.truncate(2000); }, "shorter than its 2048"},
    {"KLengthDisagrees", BankImage::K, [](QByteArray& b) { b.chop(16); }, "which make"},
    {"KTooManyEntries", BankImage::K,
     [](QByteArray& b) {
         // One more than the 1400 entries that the largest configuration has.
         put32(b, 0x48, 1401);
         reseal(b);
     },
     "1401 translate entries"},
    {"KTooManyRouting", BankImage::K,
     [](QByteArray& b) {
         put32(b, 0x50, 248);
         reseal(b);
     },
     "more than the 247"},
    {"KReservedField", BankImage::K,
     [](QByteArray& b) {
         b[0x200] = 7;
         reseal(b);
     },
     "byte 0x200"},
    {"KBaudCopyDiffers", BankImage::K,
     [](QByteArray& b) {
         // Flipping the lowest bit makes the copy differ from the rate at 0x0C whatever rate the
         // configuration holds.
         b[0x3C] = static_cast<char>(b[0x3C] ^ 1);
         reseal(b);
     },
     "baud rate"},
    {"KBaudNotInList", BankImage::K,
     [](QByteArray& b) {
         // Both copies get the same value; otherwise the check that compares them could answer
         // first.
         put32(b, 0x0C, 1234);
         put32(b, 0x3C, 1234);
         reseal(b);
     },
     "not in the baud rate list"},
    {"KBroadcastWhileOff", BankImage::K,
     [](QByteArray& b) {
         // The 16 bytes appended below are the row that this count announces, so the length still
         // agrees and the broadcast setting is what remains to object to.
         put32(b, 0x60, 1);
         b.append(QByteArray(16, '\0'));
         reseal(b);
     },
     "broadcast is off"},
    {"KEntryReserved", BankImage::K, [](QByteArray& b) { b[2048 + 15] = 1; }, "reserved byte 0x80F"},
    {"KSocketOutOfOrder", BankImage::K, [](QByteArray& b) { b[2048 + 4 * 16 + 1] = 2; }, "reserved-socket"},
    {"ParameterBadChecksum", BankImage::Parameters, [](QByteArray& b) { b[0x7FC] ^= 1; }, "checksum"},
    {"ParameterWrongSize", BankImage::Parameters, [](QByteArray& b) { b.append('\0'); }, "not 2048"},
    {"ParameterFixedField", BankImage::Parameters,
     [](QByteArray& b) {
         b[0x1B4] = 9;
         reseal(b);
     },
     "byte 0x1B4"},
    {"ParameterTableAddress", BankImage::Parameters,
     [](QByteArray& b) {
         put32(b, 0x4C, 0x90000);
         reseal(b);
     },
     "table address"},
    {"ParameterRoutingAddress", BankImage::Parameters,
     [](QByteArray& b) {
         // With 4 translate entries of 16 bytes the routing entries start at 0x80000 + 64, so the
         // bare start of the tables cannot be right.
         put32(b, 0x67C, 0x80000);
         reseal(b);
     },
     "routing entry address"},
    {"ParameterCountsPastTables", BankImage::Parameters,
     [](QByteArray& b) {
         // Claims 5 translate entries and moves both later addresses to match: 5 × 16 = 80, then 3
         // routing entries of 16 make 48. The parameter image then agrees with itself, and the
         // mismatch shows only against the tables image, which holds 4 + 3 rows.
         put32(b, 0x48, 5);
         put32(b, 0x67C, 0x80000 + 80);
         put32(b, 0x68C, 0x80000 + 80 + 48);
         reseal(b);
     },
     "does not belong"},
};

// The last argument builds each test's name from the entry, so names in kDamages must be unique
// and consist of letters and digits.
INSTANTIATE_TEST_SUITE_P(Table, DamagedImages, testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

// Garbage of every length is refused, never read past its end (the sanitizer build watches).
TEST(ImageDecoder, RandomBytesAreRefused) {
    const unsigned seed = seedBase();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    for (int i = 0; i < 300; ++i) {
        // Lengths run from 0 to 3000, so they fall on both sides of the 2048-byte block and
        // include the empty image.
        QByteArray junk(std::uniform_int_distribution<int>(0, 3000)(rng), '\0');
        for (char& ch : junk)
            ch = static_cast<char>(rng());
        // Every third image gets the first word of a real A image, 16, so that its random offsets
        // are examined too. Images shorter than four bytes are left alone because put32 needs room
        // for the word.
        if (i % 3 == 0 && junk.size() >= 4)
            put32(junk, 0, 16); // looks like an A image
        EXPECT_THROW(compiler::decodeImage(span(junk)), compiler::ImageError);
    }
}

} // namespace
