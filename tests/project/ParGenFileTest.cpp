/*
 * Takes ParGen values through XML and back, and checks both the bytes written and the values read.
 * Some tests go through a file with writeParGen and readParGen, others hand a parsed document
 * straight to parGenFromDocument. The two lookups find the root differently: FirstNode takes the
 * first node of the document if it is an element, whatever its name, while ByName looks for
 * General_Parameter wherever it stands at the top level. An absent element, an empty one and one
 * holding blanks must all stay distinct.
 */
#include "configurator/project/FileError.h"
#include "configurator/project/ParGenFile.h"
#include "configurator/project/XmlDocument.h"

#include "tests/support/TempWorkspace.h"

#include <gtest/gtest.h>

using namespace project;

namespace {

// Gives all 28 elements a value. Values and names are paired by position alone, so the list of
// values must follow the order of parGenElementNames and be just as long.
ParGen sampleParGen() {
    ParGen p;
    const QStringList values = {"2", "192", "168", "2", "205", "255", "255", "255", "0", "192", "168", "2", "1",
                                "502", "1", "1000", "0", "10", "0", "0", "1", "1", "7", "3", "1", "17", "1", "0"};
    for (int i = 0; i < 28; ++i)
        p.set(parGenElementNames().at(i), values.at(i));
    return p;
}

TEST(ParGenFile, BytesMatchFixtureAndReadBack) {
    TempWorkspace ws;
    const QString path = ws.file("ParGen.xml");
    writeParGen(path, sampleParGen());
    const QByteArray bytes = TempWorkspace::readFile(path);
    // Reading back would accept any layout the reader understands. Only the comparison with the
    // fixture fixes the order of the elements, the line breaks and the closing comment.
    EXPECT_EQ(bytes, TempWorkspace::readFile(testDataPath("project/ParGen_sample.xml")));

    // The root is both the first node and correctly named in a file the program wrote, so both
    // lookups must agree.
    for (auto lookup : {RootLookup::FirstNode, RootLookup::ByName}) {
        const auto back = readParGen(path, lookup);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, sampleParGen());
    }
}

TEST(ParGenFile, RootRulesAndAbsentVersusEmpty) {
    // BAUD is present but empty, TCP_MODE starts with a blank that must not be trimmed, and PARITY
    // is missing. They must read as an empty text, as " 2" and as no value.
    const QByteArray body = "<General_Parameter><TCP_PORT>502</TCP_PORT><BAUD/><TCP_MODE> 2</TCP_MODE></General_Parameter>";
    const QDomDocument plain = parseXml(body, "x");
    const ParGen p = parGenFromDocument(plain, RootLookup::FirstNode);
    EXPECT_EQ(p.value("TCP_PORT"), QString("502"));
    EXPECT_EQ(p.value("BAUD"), QString(""));
    EXPECT_EQ(p.value("TCP_MODE"), QString(" 2"));
    EXPECT_FALSE(p.value("PARITY").has_value());

    // A declaration or a comment becomes the first node of the document. FirstNode then meets
    // something that is not an element and reads nothing, without an error, while ByName passes
    // over it and still finds 502.
    for (const QByteArray& prefix : {QByteArray("<?xml version=\"1.0\"?>\n"), QByteArray("<!-- made by hand -->")}) {
        const QDomDocument doc = parseXml(prefix + body, "x");
        EXPECT_TRUE(parGenFromDocument(doc, RootLookup::FirstNode).values.isEmpty());
        EXPECT_EQ(parGenFromDocument(doc, RootLookup::ByName).value("TCP_PORT"), QString("502"));
    }
    // With a root of another name the results are reversed: FirstNode reads it and ByName finds
    // nothing.
    const QDomDocument other = parseXml("<Other><TCP_PORT>1</TCP_PORT></Other>", "x");
    EXPECT_EQ(parGenFromDocument(other, RootLookup::FirstNode).value("TCP_PORT"), QString("1"));
    EXPECT_TRUE(parGenFromDocument(other, RootLookup::ByName).values.isEmpty());
}

TEST(ParGenFile, MissingFileAndMalformedXml) {
    TempWorkspace ws;
    // A missing file is not an error: the reader returns no value, and only a file that exists but
    // cannot be parsed makes it throw.
    EXPECT_FALSE(readParGen(ws.file("nope.xml"), RootLookup::FirstNode).has_value());
    const QString bad = ws.file("ParGen.xml");
    // In turn: an empty file, tags closed in the wrong order, two roots, and an attribute given
    // twice.
    for (const QByteArray& content : {QByteArray(""), QByteArray("<a><b></a>"), QByteArray("<a/><b/>"),
                                      QByteArray("<a x=\"1\" x=\"2\"/>")}) {
        TempWorkspace::writeFile(bad, content);
        try {
            readParGen(bad, RootLookup::FirstNode);
            ADD_FAILURE() << "accepted: " << content.constData();
        } catch (const FileError& e) {
            EXPECT_TRUE(e.text().contains("ParGen.xml")) << e.text().toStdString();
        }
    }
}

// Texts an XML reader would change (white space alone is dropped, a carriage return
// read as a line feed) are written so that they read back unchanged, by every reader.
TEST(ParGenFile, TextsXmlWouldNormaliseReadBackUnchanged) {
    // U+2000 and U+3000 are white space in Unicode but not in the XML grammar, so a writer that
    // looks only for blanks, tabs and line ends would miss them. The sequence "]]>" must not stand
    // as it is in XML text. The empty text has to come back as present and empty, not as absent.
    const QString cases[] = {" ",
                             "   ",
                             "\t",
                             "\n",
                             QString(QChar(0x2000)),
                             QString(QChar(0x2000)) + " " + QChar(0x3000),
                             "a\rb",
                             "\r\n1\r",
                             " 502 ",
                             "x\r",
                             "]]>",
                             ""};
    TempWorkspace ws;
    const QString path = ws.file("ParGen.xml");
    for (const QString& text : cases) {
        ParGen p = sampleParGen();
        p.set("TCP_PORT", text);
        // With a 1 at the end the text is no longer white space alone, so the same characters are
        // also tried in front of visible text: " " becomes " 1".
        p.set("TCP_IP1", text + "1");
        writeParGen(path, p);
        for (auto lookup : {RootLookup::FirstNode, RootLookup::ByName}) {
            const auto back = readParGen(path, lookup);
            ASSERT_TRUE(back.has_value());
            EXPECT_EQ(back->value("TCP_PORT"), text) << text.toStdString();
            EXPECT_EQ(back->value("TCP_IP1"), text + "1") << text.toStdString();
            // The whole set is compared as well, so that a text with special characters cannot
            // disturb the elements around it.
            EXPECT_EQ(*back, p) << text.toStdString();
        }
    }
}

// White space with a carriage return has no form a DOM reader keeps: refused, and the
// file on disk stays as it was.
TEST(ParGenFile, BlankTextWithCarriageReturnIsRefused) {
    TempWorkspace ws;
    const QString path = ws.file("ParGen.xml");
    writeParGen(path, sampleParGen());
    // The file holds a valid sample at this point. If the refusal came only after writing had
    // begun, these bytes would change.
    const QByteArray before = TempWorkspace::readFile(path);
    // Each of these texts is white space throughout. A carriage return next to visible text, as in
    // "a\rb", is accepted by the test above.
    for (const QString& text : {QString("\r"), QString(" \r\n "), QString("\r") + QChar(0x2000)}) {
        ParGen p = sampleParGen();
        p.set("TIME_OUT", text);
        try {
            writeParGen(path, p);
            ADD_FAILURE() << "written: " << text.toStdString();
        } catch (const FileError& e) {
            EXPECT_TRUE(e.text().contains("ParGen.xml")) << e.text().toStdString();
        }
        EXPECT_EQ(TempWorkspace::readFile(path), before);
    }
}

} // namespace
