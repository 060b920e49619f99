#include "configurator/lang/MessageTable.h"

#include "tests/support/TempWorkspace.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

TEST(MessageTable, DefaultsHoldTheFirstSevenHundredTextsAsWritten) {
    MessageTable t;
    t.Set_Default_Messages();
    // The first table's 700 texts, then the numbers that came after it.
    ASSERT_EQ(t.size(), MessageTable::Count);
    ASSERT_GT(MessageTable::Count, 700);
    EXPECT_EQ(t.text(0), "Begin");
    EXPECT_EQ(t.text(9), "None Configuration Opened ");
    EXPECT_EQ(t.text(18), "Error! Project not Valid");
    EXPECT_EQ(t.text(44), " / ");
    EXPECT_EQ(t.text(168), QString("N") + QChar(0xB0));
    EXPECT_EQ(t.text(381), "");
    EXPECT_EQ(t.text(499), " ");
    EXPECT_EQ(t.text(518), " ");
    EXPECT_EQ(t.text(599), " ");
    EXPECT_EQ(t.text(611), "Error Secondary DNS!! DNS 4 must be between 0 and 255");
    EXPECT_EQ(t.text(699), " ");
    EXPECT_EQ(t.text(MessageTable::Count), "");
    EXPECT_EQ(t.text(-1), "");
}

TEST(MessageTable, LanguageFileOverridesAndRestartsFromDefaults) {
    TempWorkspace ws;
    TempWorkspace::writeFile(ws.file("LANGUAGE/Italiano.lng"),
                             "; heading\r\nSTR0 =Inizio\r\nSTR15 =Nuova\r\nSTR15 =Nuova Configurazione\r\n");
    TempWorkspace::writeFile(ws.file("LANGUAGE/Deutsch.lng"), "STR1 =Schritt 1\n");
    MessageTable t;
    QString lang = "Italiano";
    t.Load_Language(ws.ctx.state.Dir_Language, lang);
    EXPECT_EQ(lang, "Italiano");
    EXPECT_EQ(t.text(0), "Inizio");
    EXPECT_EQ(t.text(15), "Nuova Configurazione");
    EXPECT_EQ(t.text(16), "Open Configuration");

    lang = "Deutsch";
    t.Load_Language(ws.ctx.state.Dir_Language, lang);
    EXPECT_EQ(t.text(0), "Begin") << "an entry the file does not set shows the English text";
    EXPECT_EQ(t.text(1), "Schritt 1");
}

TEST(MessageTable, MissingLanguageFallsBackToEnglish) {
    TempWorkspace ws;
    MessageTable t;
    QString lang = "Klingon";
    t.Load_Language(ws.ctx.state.Dir_Language, lang);
    EXPECT_EQ(lang, "English");
    EXPECT_EQ(t.text(0), "Begin");

    TempWorkspace::writeFile(ws.file("LANGUAGE/English.lng"), "STR0 =Start\n");
    lang = "Klingon";
    t.Load_Language(ws.ctx.state.Dir_Language, lang);
    EXPECT_EQ(lang, "English");
    EXPECT_EQ(t.text(0), "Start");
}

TEST(MessageTable, Utf16FileWithCrLineEnds) {
    TempWorkspace ws;
    const QString content = QString("STR0 =B") + QChar(0xE9) + "gin\rSTR2 =" + QChar(0x00B6) + " two " + QChar(0x00B6) + "\r";
    QByteArray bytes("\xFF\xFE");
    for (QChar c : content) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    TempWorkspace::writeFile(ws.file("LANGUAGE/Fr.lng"), bytes);
    MessageTable t;
    QString lang = "Fr";
    t.Load_Language(ws.ctx.state.Dir_Language, lang);
    EXPECT_EQ(t.text(0), QString("B") + QChar(0xE9) + "gin");
    EXPECT_EQ(t.text(2), " two ");
}

} // namespace
