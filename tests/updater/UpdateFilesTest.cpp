#include "updater/UpdateOptions.h"
#include "updater/UpdateSequence.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace updater;

namespace {

struct OptionsCase {
    QStringList parameters;
    bool fw, fr, pw, pr;
};

TEST(UpdateOptions, OptionWordsWholeAndInAnyCase) {
    const QString m = QStringLiteral("/w/MASTER"), b = QStringLiteral("/w/PROJECTS/p/bin/");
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
        EXPECT_EQ(o.Write_Firm, c.fw) << name.toStdString();
        EXPECT_EQ(o.Read_Firm, c.fr) << name.toStdString();
        EXPECT_EQ(o.Write_Proj, c.pw) << name.toStdString();
        EXPECT_EQ(o.Read_Proj, c.pr) << name.toStdString();
        EXPECT_EQ(o.Port_Param, QStringLiteral("/dev/ttyUSB0"));
    }
    const UpdateOptions full = parseUpdateArguments(cases[0].parameters);
    EXPECT_EQ(full.Master_Folder, m);
    EXPECT_EQ(full.Bin_Folder, b);
    EXPECT_FALSE(parseUpdateArguments({}).hasParameters);
    EXPECT_TRUE(parseUpdateArguments({}).Bin_Folder.isEmpty());
}

TEST(ReadBackNames, StampWithoutLeadingZeros) {
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7, 8));
    EXPECT_EQ(readBackStamp(when), QStringLiteral("2026345678"));
    const QDateTime later(QDate(2026, 12, 31), QTime(23, 59, 58, 999));
    EXPECT_EQ(readBackStamp(later), QStringLiteral("20261231235958999"));
    EXPECT_EQ(firmwareReadBackName(QStringLiteral("/w/MASTER"), QStringLiteral("123")),
              QStringLiteral("/w/MASTER/USB123.b79"));
    EXPECT_EQ(bankReadBackName(QStringLiteral("/w/bin/"), QStringLiteral("123")),
              QStringLiteral("/w/bin/ParGen_123.b79"));
}

class CompareTest : public ::testing::Test {
protected:
    QString write(const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(CompareTest, ComparesTheWrittenFilesBytesAndDeletesTheCopy) {
    QByteArray file(1000, '\0');
    for (int i = 0; i < file.size(); ++i)
        file[i] = static_cast<char>(i);
    QByteArray differsAt250 = file;
    differsAt250[250] = '\x7F';
    QByteArray differsAtLast = file;
    differsAtLast[999] = '\x01';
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
    };
    for (const Case& c : cases) {
        const QString written = write("written.bin", c.written);
        const QString copy = write("copy.b79", c.copy);
        EXPECT_EQ(Compare_Files(written, copy), c.equal) << c.name;
        EXPECT_FALSE(QFile::exists(copy)) << c.name;
        EXPECT_TRUE(QFile::exists(written)) << c.name;
    }
}

TEST_F(CompareTest, MissingCopyIsADifference) {
    const QString written = write("written.bin", "abc");
    EXPECT_FALSE(Compare_Files(written, dir.filePath("nothing.b79")));
}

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
