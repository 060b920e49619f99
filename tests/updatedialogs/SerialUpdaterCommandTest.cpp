// The serial updater's command line without the dialog: the seven parameters, the
// language file before them, and the two reasons not to start the updater.
#include "configurator/devices/SerialUpdaterCommand.h"
#include "platform/CommandLine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

class SerialUpdaterCommandTest : public ::testing::Test {
protected:
    SerialUpdaterCommandTest() {
        // Blanks in every folder: each stays one parameter.
        request.portPath = QStringLiteral("/dev/ttyUSB0");
        request.dirMaster = dir.filePath(QStringLiteral("MASTER files"));
        request.dirConf = dir.filePath(QStringLiteral("PROJECTS/Plant 1"));
        request.dirLanguage = dir.filePath(QStringLiteral("LANGUAGE"));
        request.language = QStringLiteral("English");
        writeFile(request.dirMaster + QStringLiteral("/sim94863_A.sim"), "A");
    }
    QString path(const char* relative) const { return dir.filePath(QLatin1String(relative)); }

    QTemporaryDir dir;
    SerialUpdateRequest request;
};

} // namespace

TEST_F(SerialUpdaterCommandTest, SevenParametersInTheOrderTheUpdaterReadsThem) {
    const struct {
        bool fw, fr, pw, pr;
        const char* words; // parameters 2..5
    } cases[] = {
        {true, true, true, true, "FW FR PW PR"},
        {false, false, false, false, "NO NO NO NO"},
        // Read-back choices are passed on as they stand.
        {false, true, true, false, "NO FR PW NO"},
        {true, false, false, true, "FW NO NO PR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        request.firmware = c.fw;
        request.readFirmware = c.fr;
        request.configuration = c.pw;
        request.readConfiguration = c.pr;
        const auto result = serialUpdaterCommand(request);
        const auto* command = std::get_if<SerialUpdaterCommand>(&result);
        ASSERT_NE(command, nullptr);
        QStringList expected{QStringLiteral("/dev/ttyUSB0")};
        expected += QString::fromLatin1(c.words).split(QLatin1Char(' '));
        expected += {path("MASTER files"), path("PROJECTS/Plant 1/bin/")};
        EXPECT_EQ(command->arguments, expected);
        EXPECT_EQ(serialUpdaterArguments(request), expected);
        // The launcher splits the line with the updater's rules and gets the same parameters.
        EXPECT_EQ(platform::splitCommandLine(command->commandLine), expected);
    }
}

TEST_F(SerialUpdaterCommandTest, EachProblemNamesWhatIsWrong) {
    using Kind = SerialUpdaterProblem::Kind;
    const struct {
        const char* name;
        QStringList masterFiles; // the MASTER folder's files, replacing sim94863_A.sim
        bool firmware;
        QString dirConf;  // empty: the fixture's
        QString portPath; // empty: the fixture's
        std::optional<Kind> problem;
        QString argument;
    } cases[] = {
        {"no firmware, firmware chosen", {}, true, {}, {}, Kind::FirmwareMissing, path("MASTER files")},
        {"other files only",
         {"readme.txt", "sim94863_B.sim"},
         true,
         {},
         {},
         Kind::FirmwareMissing,
         path("MASTER files")},
        {"no firmware, firmware not chosen", {}, false, {}, {}, std::nullopt, {}},
        {"variant K only", {"sim94863_K.sim"}, true, {}, {}, std::nullopt, {}},
        {"name in other case", {"SIM94863_A.SIM"}, true, {}, {}, std::nullopt, {}},
        {"quote in the configuration folder",
         {"sim94863_A.sim"},
         true,
         path("PROJECTS/Plant \"A\""),
         {},
         Kind::ArgumentWithQuote,
         path("PROJECTS/Plant \"A\"/bin/")},
        {"quote in the port",
         {"sim94863_A.sim"},
         true,
         {},
         "/dev/pts/\"3",
         Kind::ArgumentWithQuote,
         "/dev/pts/\"3"},
        // The firmware is named first: the box the user can act on before anything else.
        {"both", {}, true, path("PROJECTS/Plant \"A\""), {}, Kind::FirmwareMissing, path("MASTER files")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(request.dirMaster).removeRecursively();
        QDir().mkpath(request.dirMaster);
        for (const QString& name : c.masterFiles)
            writeFile(request.dirMaster + QLatin1Char('/') + name, "x");
        SerialUpdateRequest r = request;
        r.firmware = c.firmware;
        if (!c.dirConf.isEmpty())
            r.dirConf = c.dirConf;
        if (!c.portPath.isEmpty())
            r.portPath = c.portPath;
        const auto result = serialUpdaterCommand(r);
        const auto* problem = std::get_if<SerialUpdaterProblem>(&result);
        if (!c.problem) {
            EXPECT_EQ(problem, nullptr);
            ASSERT_TRUE(std::holds_alternative<SerialUpdaterCommand>(result));
            EXPECT_EQ(std::get<SerialUpdaterCommand>(result).arguments.size(), 7);
            continue;
        }
        ASSERT_NE(problem, nullptr);
        EXPECT_EQ(problem->kind, *c.problem);
        EXPECT_EQ(problem->argument, c.argument);
    }
}

TEST_F(SerialUpdaterCommandTest, TheLanguageFileComesFirstWhenThereIsOneToPass) {
    writeFile(path("LANGUAGE/Deutsch.lng"), "STR704 =Warten...\n");
    writeFile(path("LANGUAGE/English.lng"), "STR704 =Wait...\n");
    writeFile(path("LANG \"Q\"/Deutsch.lng"), "STR704 =Warten...\n");
    const struct {
        const char* language;
        QString dirLanguage;
        QStringList before; // what comes before the seven parameters
    } cases[] = {
        {"Deutsch", path("LANGUAGE"), {"--language", path("LANGUAGE/Deutsch.lng")}},
        {"English", path("LANGUAGE"), {}},             // the updater's own texts are English
        {"Klingon", path("LANGUAGE"), {}},             // no such file: nothing to pass
        {"Deutsch", path("LANGUAGE/Deutsch.lng"), {}}, // no folder: nothing to pass
        // A file the updater's rules cannot pass is left out, not refused: English then.
        {"Deutsch", path("LANG \"Q\""), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language + (" in " + c.dirLanguage.toStdString()));
        request.language = QLatin1String(c.language);
        request.dirLanguage = c.dirLanguage;
        const auto result = serialUpdaterCommand(request);
        ASSERT_TRUE(std::holds_alternative<SerialUpdaterCommand>(result));
        const SerialUpdaterCommand& command = std::get<SerialUpdaterCommand>(result);
        EXPECT_EQ(command.arguments, c.before + serialUpdaterArguments(request));
        EXPECT_EQ(platform::splitCommandLine(command.commandLine), command.arguments);
    }
}
