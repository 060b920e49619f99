/*
 * Checks the steps that need no device: turning the argument list into options, comparing written
 * bytes with a copy read back, loading a file under a size bound, and finding a file whose name
 * differs in case. The option and comparison tests run tables over values held in memory. The
 * loading and lookup tests share a fixture that gives each test its own temporary directory, so
 * files made by one are not there for the next. Each table row streams its name or its arguments
 * into the failure message, because one loop covers the whole table.
 */
#include "updater/UpdateFile.h"
#include "updater/UpdateOptions.h"
#include "updater/UpdateSequence.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace updater;

namespace {

// The flags stand in the order of the words FW, FR, PW, PR, so a row reads from left to right.
// They hold the expected result, not what was typed: a read word can be present and its flag still
// false.
struct OptionsCase {
    QStringList parameters;
    bool fw, fr, pw, pr;
};

TEST(UpdateOptions, OptionWordsWholeAndInAnyCase) {
    const QString m = QStringLiteral("/w/MASTER"), b = QStringLiteral("/w/PROJECTS/p/bin/");
    // A read flag needs the write flag of the same part: in the third row FR is given, but NO
    // stands for FW, so both firmware flags are false. Words must match whole and untrimmed: "FWX"
    // and " FW" fail and take the valid FR down with them.
    const OptionsCase cases[] = {
        {{"/dev/ttyUSB0", "FW", "FR", "PW", "PR", m, b}, true, true, true, true},
        {{"/dev/ttyUSB0", "fw", "fR", "Pw", "pr", m, b}, true, true, true, true},
        {{"/dev/ttyUSB0", "NO", "FR", "PW", "NO", m, b}, false, false, true, false},
        {{"/dev/ttyUSB0", "FW", "NO", "NO", "PR", m, b}, true, false, false, false},
        {{"/dev/ttyUSB0", "FWX", "FR", "P W", "PR", m, b}, false, false, false, false},
        {{"/dev/ttyUSB0", " FW", "FR", "PW ", "PR", m, b}, false, false, false, false},
        {{"/dev/ttyUSB0"}, false, false, false, false},
    };
    for (const OptionsCase& c : cases) {
        const UpdateOptions o = parseUpdateArguments(c.parameters);
        const QString name = c.parameters.join(QLatin1Char('|'));
        EXPECT_TRUE(o.hasParameters);
        EXPECT_EQ(o.writeFirmware, c.fw) << name.toStdString();
        EXPECT_EQ(o.readFirmware, c.fr) << name.toStdString();
        EXPECT_EQ(o.writeConfiguration, c.pw) << name.toStdString();
        EXPECT_EQ(o.readConfiguration, c.pr) << name.toStdString();
        EXPECT_EQ(o.portPath, QStringLiteral("/dev/ttyUSB0"));
    }
    // The two folders come from the sixth and seventh arguments and are kept as given, including
    // the trailing slash. A port alone already counts as having parameters; an empty list does
    // not.
    const UpdateOptions full = parseUpdateArguments(cases[0].parameters);
    EXPECT_EQ(full.masterFolder, m);
    EXPECT_EQ(full.binFolder, b);
    EXPECT_FALSE(parseUpdateArguments({}).hasParameters);
    EXPECT_TRUE(parseUpdateArguments({}).binFolder.isEmpty());
}

class CompareTest : public ::testing::Test {
protected:
    // Returns the full path once the bytes are on disk, since the QFile closes as the function
    // ends. The open is checked with EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    QString write(const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QTemporaryDir dir;
};

TEST(CompareFiles, ComparesTheWrittenFilesBytesOnly) {
    // Byte i holds i modulo 256, so offset 250 holds 0xFA and offset 999 holds 0xE7. The values
    // put there below, 0x7F and 0x01, are therefore real differences.
    QByteArray file(1000, '\0');
    for (int i = 0; i < file.size(); ++i)
        file[i] = static_cast<char>(i);
    QByteArray differsAt250 = file;
    differsAt250[250] = '\x7F';
    QByteArray differsAtLast = file;
    differsAtLast[999] = '\x01';
    // The written length sets the extent of the comparison: 1000 bytes match a copy of 1024 whose
    // last 24 are padding, but not a copy of 999. An empty file matches whatever block came back.
    struct Case {
        const char* name;
        QByteArray written, copy;
        bool equal;
    } cases[] = {
        {"same", file, file, true},
        {"copy in whole blocks", file, file + QByteArray(24, '\0'), true},
        {"copy shorter", file, file.left(999), false},
        {"differs inside the second pass", file, differsAt250, false},
        {"differs at the last byte", file, differsAtLast, false},
        {"empty file, one block read", QByteArray(), QByteArray(128, '\0'), true},
        {"200 bytes exactly", file.left(200), file.left(200), true},
        {"nothing read back", file, QByteArray(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sameBytes(c.written, c.copy), c.equal) << c.name;
}

// The file is read once, whole, and only when it is a regular file within the bound; a
// FIFO is refused at once instead of waiting for a writer.
TEST_F(CompareTest, LoadsOnlyRegularFilesWithinTheBound) {
    const QByteArray bytes(300, 'b');
    write("bank.bin", bytes);
    write("exact.bin", QByteArray(256, 'e'));
    write("empty.bin", QByteArray());
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("fifo.bin")).constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.bin"));
    ASSERT_TRUE(QFile::link(dir.filePath("bank.bin"), dir.filePath("link.bin")));
    // The bound is inclusive, as 300 bytes load under a bound of 300. A link counts as the file it
    // points to, and a path that goes through a regular file is Missing, not NotRegular.
    struct Case {
        const char* name;
        UpdateFile::Problem problem;
        qsizetype size;
    } const cases[] = {
        {"bank.bin", UpdateFile::Problem::None, 300},
        {"link.bin", UpdateFile::Problem::None, 300},
        {"exact.bin", UpdateFile::Problem::None, 256},
        {"empty.bin", UpdateFile::Problem::None, 0},
        {"fifo.bin", UpdateFile::Problem::NotRegular, 0},
        {"folder.bin", UpdateFile::Problem::NotRegular, 0},
        {"missing.bin", UpdateFile::Problem::Missing, 0},
        {"bank.bin/inside", UpdateFile::Problem::Missing, 0},
    };
    for (const Case& c : cases) {
        const UpdateFile file = loadUpdateFile(dir.filePath(QLatin1String(c.name)), 300);
        EXPECT_EQ(file.problem, c.problem) << c.name;
        EXPECT_EQ(file.bytes.size(), c.size) << c.name;
    }
    EXPECT_EQ(loadUpdateFile(dir.filePath("bank.bin"), 300).bytes, bytes);
    // One byte over the bound: the real size is still reported, for use in a message, but no
    // content is handed out.
    const UpdateFile tooLarge = loadUpdateFile(dir.filePath("bank.bin"), 299);
    EXPECT_EQ(tooLarge.problem, UpdateFile::Problem::TooLarge);
    EXPECT_EQ(tooLarge.size, 300u);
    EXPECT_TRUE(tooLarge.bytes.isEmpty());
}

// A match yields the spelling found on disk. Without a match, or without the folder, the path
// comes back as it was asked for, so the caller still has a name to report.
TEST_F(CompareTest, FindsFilesWithoutRegardToCase) {
    write("bank_k.bin", "k");
    write("Sim94863_K.sim", "s");
    EXPECT_EQ(findFileIgnoringCase(dir.filePath("bank_K.bin")), dir.filePath("bank_k.bin"));
    EXPECT_EQ(findFileIgnoringCase(dir.filePath("sim94863_K.sim")), dir.filePath("Sim94863_K.sim"));
    EXPECT_EQ(findFileIgnoringCase(dir.filePath("bank_k.bin")), dir.filePath("bank_k.bin"));
    EXPECT_EQ(findFileIgnoringCase(dir.filePath("bank_A.bin")), dir.filePath("bank_A.bin"));
    EXPECT_EQ(findFileIgnoringCase(dir.filePath("nofolder/bank_A.bin")), dir.filePath("nofolder/bank_A.bin"));
}

} // namespace
