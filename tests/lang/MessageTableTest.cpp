/*
 * Checks the message table from its built-in texts to the texts a language file puts over them.
 * Each load starts again from the defaults, applies the chosen file and falls back to English when
 * that file is missing or refused. The language name goes in by reference and comes back as the
 * one really in use, while the return value tells of a problem or is empty. The tests write their
 * files into a temporary workspace, among them ones too large or of a kind that must not be read.
 */
#include "configurator/lang/MessageTable.h"

#include "tests/support/TempWorkspace.h"

#include <QFile>
#include <QFileInfo>

#include <functional>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

TEST(MessageTable, DefaultsHoldTheFirstSevenHundredTextsAsWritten) {
    MessageTable t;
    t.setDefaultMessages();
    // The first table's 700 texts, then the numbers that came after it.
    ASSERT_EQ(t.size(), MessageTable::Count);
    // The table must reach past the first 700 texts, or number 700 below would not exist.
    ASSERT_GT(MessageTable::Count, 700);
    EXPECT_EQ(t.text(0), "Begin");
    // The blank at the end belongs to the text, as do the single blanks checked below; trimming
    // the defaults would break these checks.
    EXPECT_EQ(t.text(9), "No Configuration Opened ");
    EXPECT_EQ(t.text(18), "Error! Project not Valid");
    EXPECT_EQ(t.text(44), " / ");
    EXPECT_EQ(t.text(168), QString("N") + QChar(0xB0));
    EXPECT_EQ(t.text(381), "");
    EXPECT_EQ(t.text(499), " ");
    EXPECT_EQ(t.text(518), " ");
    EXPECT_EQ(t.text(599), " ");
    EXPECT_EQ(t.text(611), "Error Secondary DNS!! DNS 4 must be between 0 and 255");
    EXPECT_EQ(t.text(699), " ");
    EXPECT_EQ(t.text(700), "DI94863 Serial Update"); // the first of the later numbers
    // Numbers run from 0 to Count - 1. One past the end and a negative number both give an empty
    // text.
    EXPECT_EQ(t.text(MessageTable::Count), "");
    EXPECT_EQ(t.text(-1), "");
}

TEST(MessageTable, LanguageFileOverridesAndRestartsFromDefaults) {
    TempWorkspace ws;
    // STR15 is set twice and the later line wins; the heading sets nothing.
    TempWorkspace::writeFile(ws.file("LANGUAGE/Italiano.lng"),
                             "; heading\r\nSTR0 =Inizio\r\nSTR15 =Nuova\r\nSTR15 =Nuova Configurazione\r\n");
    TempWorkspace::writeFile(ws.file("LANGUAGE/Deutsch.lng"), "STR1 =Schritt 1\n");
    MessageTable t;
    QString lang = "Italiano";
    t.loadLanguage(ws.ctx.state.languageDir, lang);
    EXPECT_EQ(lang, "Italiano");
    EXPECT_EQ(t.text(0), "Inizio");
    EXPECT_EQ(t.text(15), "Nuova Configurazione");
    EXPECT_EQ(t.text(16), "Open Configuration");

    // The same table is loaded again on purpose: "Inizio" must be gone from entry 0, although the
    // German file sets only entry 1.
    lang = "Deutsch";
    t.loadLanguage(ws.ctx.state.languageDir, lang);
    EXPECT_EQ(t.text(0), "Begin") << "an entry the file does not set shows the English text";
    EXPECT_EQ(t.text(1), "Schritt 1");
}

TEST(MessageTable, MissingLanguageFallsBackToEnglish) {
    TempWorkspace ws;
    MessageTable t;
    // There is no English.lng yet, so the fallback shows the built-in texts; once the file exists,
    // its "Start" is used.
    QString lang = "Klingon";
    t.loadLanguage(ws.ctx.state.languageDir, lang);
    EXPECT_EQ(lang, "English");
    EXPECT_EQ(t.text(0), "Begin");

    TempWorkspace::writeFile(ws.file("LANGUAGE/English.lng"), "STR0 =Start\n");
    // Set again because the first load changed it to "English", which would no longer test the
    // fallback.
    lang = "Klingon";
    t.loadLanguage(ws.ctx.state.languageDir, lang);
    EXPECT_EQ(lang, "English");
    EXPECT_EQ(t.text(0), "Start");
}

TEST(MessageTable, Utf16FileWithCrLineEnds) {
    TempWorkspace ws;
    const QString content =
        QString("STR0 =B") + QChar(0xE9) + "gin\rSTR2 =" + QChar(0x00B6) + " two " + QChar(0x00B6) + "\r";
    // The mark FF FE announces UTF-16 with the low byte first, so each character is written that
    // way below: U+00E9 becomes E9 00.
    QByteArray bytes("\xFF\xFE");
    for (QChar c : content) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    TempWorkspace::writeFile(ws.file("LANGUAGE/Fr.lng"), bytes);
    MessageTable t;
    QString lang = "Fr";
    t.loadLanguage(ws.ctx.state.languageDir, lang);
    EXPECT_EQ(t.text(0), QString("B") + QChar(0xE9) + "gin");
    EXPECT_EQ(t.text(2), " two ");
}

// On Linux the value is in kilobytes. It is the highest use so far and never falls, so only its
// growth between two calls says something.
long peakResidentKb() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A language file that is huge, or no file at all, is refused with a text naming it;
// the English texts are used and "English" becomes the language, so that the refused
// choice is not stored and met again at the next start. Nothing large is read.
TEST(MessageTable, OversizedOrOddLanguageFileIsRefusedAndEnglishUsed) {
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
    };
    const Case cases[] = {
        {"sparse 1 GB file",
         [](const QString& path) {
             // The file must exist before truncate can lengthen it to 1 GB, and the added part
             // takes no disk space. The valid first line would show as "Huge" in entry 0 if the
             // start of the file were applied.
             TempWorkspace::writeFile(path, "STR0 =Huge\n");
             ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), 1LL << 30), 0);
         }},
        {"one byte over the bound",
         [](const QString& path) {
             // The first line has 11 bytes, so 11 + kMaxFileBytes - 10 is one more than the bound.
             TempWorkspace::writeFile(path,
                                      "STR0 =Huge\n" + QByteArray(MessageTable::kMaxFileBytes - 10, ' '));
         }},
        {"FIFO",
         [](const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0); }},
        {"link to /dev/zero", [](const QString& path) { ASSERT_TRUE(QFile::link("/dev/zero", path)); }},
        {"folder", [](const QString& path) { ASSERT_TRUE(QDir().mkpath(path)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempWorkspace ws;
        TempWorkspace::writeFile(ws.file("LANGUAGE/English.lng"), "STR1 =First step\n");
        const QString path = ws.file("LANGUAGE/Huge.lng");
        c.make(path);
        MessageTable t;
        QString lang = "Huge";
        // Taken after the file is made, so memory used for writing it is not counted against the
        // load. The limit of 64 * 1024 KB is 64 MB, far below the 1 GB file.
        const long before = peakResidentKb();
        const QString problem = t.loadLanguage(ws.ctx.state.languageDir, lang);
        EXPECT_LT(peakResidentKb() - before, 64 * 1024) << "kilobytes more at the peak";
        EXPECT_TRUE(problem.contains(QDir::toNativeSeparators(path))) << problem.toStdString();
        EXPECT_EQ(lang, "English");
        EXPECT_EQ(t.size(), MessageTable::Count);
        EXPECT_EQ(t.text(0), "Begin");
        EXPECT_EQ(t.text(1), "First step") << "English.lng still applies";
    }

    // The bound itself is accepted, and a file is applied whole.
    TempWorkspace ws;
    const QString path = ws.file("LANGUAGE/Big.lng");
    // This first line is one byte shorter than "STR0 =Huge", at 10 bytes, so the file is exactly
    // kMaxFileBytes long.
    TempWorkspace::writeFile(path, "STR0 =Big\n" + QByteArray(MessageTable::kMaxFileBytes - 10, ' '));
    ASSERT_EQ(QFileInfo(path).size(), MessageTable::kMaxFileBytes);
    MessageTable t;
    QString lang = "Big";
    // An empty return means that there was no problem, and the chosen name is kept.
    EXPECT_EQ(t.loadLanguage(ws.ctx.state.languageDir, lang), "");
    EXPECT_EQ(lang, "Big");
    EXPECT_EQ(t.text(0), "Big");

    // English.lng itself refused: the built-in texts, and the problem is told.
    TempWorkspace::writeFile(ws.file("LANGUAGE/English.lng"), "STR0 =Start\n");
    ASSERT_EQ(::truncate(QFile::encodeName(ws.file("LANGUAGE/English.lng")).constData(), 1LL << 30), 0);
    // The refused file is met once as the choice itself and once as the fallback for a missing
    // one. Either way its name may appear only once in the problem text. Entry 0 held "Big" from
    // the load before, so "Begin" shows that the defaults were restored.
    for (const QString chosen : {"English", "Missing"}) {
        lang = chosen;
        const QString problem = t.loadLanguage(ws.ctx.state.languageDir, lang);
        EXPECT_EQ(problem.count("English.lng"), 1) << problem.toStdString();
        EXPECT_EQ(lang, "English");
        EXPECT_EQ(t.text(0), "Begin");
    }
}

} // namespace
