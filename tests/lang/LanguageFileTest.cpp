/*
 * Checks how the bytes of a language file become text, then lines, then numbered messages. A table
 * of single lines goes through one parameterised test, which expects either no entry at all or an
 * exact number and text. The decoder gets raw bytes with and without byte order marks, and the
 * splitter gets strings with mixed line ends.
 */
#include "configurator/lang/LanguageFile.h"

#include <gtest/gtest.h>

using lang::parseLangLine;

namespace {

struct LineCase {
    const char* name;
    QString line;
    int number; // -1: the line sets nothing
    QString text;
};

// Given by its code, so the test doesn't depend on the encoding of this source. Between two of
// these marks a text keeps its outer blanks.
const QChar P(0x00B6);

class LangLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(LangLine, Parses) {
    const LineCase& c = GetParam();
    const auto entry = parseLangLine(c.line);
    // A rejected line has no number or text to compare, so the case's text is ignored.
    if (c.number < 0) {
        EXPECT_FALSE(entry.has_value()) << c.name;
        return;
    }
    // Stops here on an empty result, since the lines below read through it.
    ASSERT_TRUE(entry.has_value()) << c.name;
    EXPECT_EQ(entry->number, c.number) << c.name;
    EXPECT_EQ(entry->text, c.text) << c.name;
}

// The character just before the equals sign is never part of the number: "STR15 =" gives 15, but
// "STR15=" gives 1. Texts are trimmed unless pilcrows enclose them, and "/#/" starts a comment. A
// line left with no text sets nothing, while a single pilcrow sets an empty text.
INSTANTIATE_TEST_SUITE_P(
    Rules, LangLine,
    ::testing::Values(
        LineCase{"blank before equals", "STR15 =Hello", 15, "Hello"},
        LineCase{"char before equals is skipped", "STR15=Hello", 1, "Hello"},
        LineCase{"any skipped char", "STR15x=Hello", 15, "Hello"},
        LineCase{"trimmed line and text", "  \tSTR15 =   Hello world  \t", 15, "Hello world"},
        LineCase{"699 ends the first table", "STR699 =Last", 699, "Last"},
        LineCase{"700 is a later number", "STR700 =Yes", 700, "Yes"},
        LineCase{"999 is the last", "STR999 =Last", 999, "Last"},
        LineCase{"1000 out of range", "STR1000 =No", -1, ""},
        LineCase{"negative", "STR-1 =No", -1, ""},
        LineCase{"not a number", "STRab =No", -1, ""},
        LineCase{"no equals", "STR15 Hello", -1, ""},
        LineCase{"lower-case str", "str15 =No", -1, ""},
        LineCase{"empty text", "STR15 =   ", -1, ""},
        LineCase{"comment only", "STR15 = /#/ just a note", -1, ""},
        LineCase{"comment cut", "STR15 = Text  /#/ note", 15, "Text"},
        LineCase{"pilcrows keep blanks", QString("STR15 = %1 Some words %1 /#/ note").arg(P), 15, " Some words "},
        LineCase{"pilcrow then words then blank",
                 QString("STR15 =%1words %1/#/comment").arg(P), 15, "words "},
        LineCase{"single pilcrow is empty text", QString("STR15 =%1").arg(P), 15, ""},
        LineCase{"later pilcrow ends text", QString("STR15 =abc%1def").arg(P), 15, "abc"},
        LineCase{"first equals counts", "STR15 =a=b", 15, "a=b"},
        LineCase{"number with blanks", "STR 42  =x", 42, "x"}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so "empty text" becomes
        // "empty_text". Two case names must not become equal this way, as the names have to be
        // unique.
        std::string n = info.param.name;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

TEST(LanguageFileDecode, ByteOrderMarksAndCodePage) {
    // Windows-1252 without a mark: B6 is the pilcrow, 80 the euro sign.
    EXPECT_EQ(lang::decodeLanguageFile(QByteArray("a\xB6\x80")), QString("a") + QChar(0xB6) + QChar(0x20AC));
    EXPECT_EQ(lang::decodeLanguageFile(QByteArray("\xEF\xBB\xBF\xC2\xB6x")), QString(QChar(0xB6)) + "x");
    // The length is given because the bytes contain zeros, which would otherwise end the array
    // early. The literal is split after FE because the A would be read as another hex digit of the
    // escape.
    EXPECT_EQ(lang::decodeLanguageFile(QByteArray("\xFF\xFE" "A\0B\0", 6)), QString("AB"));
    EXPECT_EQ(lang::decodeLanguageFile(QByteArray("\xFE\xFF\0A\0B", 6)), QString("AB"));
}

TEST(LanguageFileDecode, LineEndings) {
    // A CR followed by LF is one line end; two CRs, as below, are two and leave an empty line
    // between them.
    EXPECT_EQ(lang::splitLines("a\r\nb\nc\rd"), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(lang::splitLines("a\r\rb"), (QStringList{"a", "", "b"}));
}

} // namespace
