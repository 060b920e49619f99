/*
 * Writes tables as XML and reads them back, with one element for each row and one attribute for
 * each column the format lists. A cell is an optional text: no value stands for an attribute that
 * is absent, an empty text for one that is there but empty. Reading is lenient about a missing
 * file or an unexpected first node, which give an empty table, while writing a text that XML
 * cannot hold throws and leaves the old file in place.
 */
#include "configurator/project/FileError.h"
#include "configurator/project/ParGenFile.h"
#include "configurator/project/TableFile.h"
#include "configurator/project/XmlDocument.h"

#include "tests/support/TempWorkspace.h"

#include <gtest/gtest.h>

using namespace project;

namespace {

// A null pointer makes an absent cell, while "" makes one that is present and empty.
TableRow row(std::initializer_list<const char*> texts) {
    TableRow r;
    for (const char* t : texts)
        r.push_back(t ? std::optional<QString>(QString::fromUtf8(t)) : std::nullopt);
    return r;
}

TEST(TableFile, RoutingBytesMatchFixtureAndReadBack) {
    TempWorkspace ws;
    const QString path = ws.file("Routing.xml");
    // The last cell of the first row holds <, >, & and quotation marks, which have to be escaped
    // within an attribute. The second row has empty cells, which must not come back as absent.
    const std::vector<TableRow> rows = {
        row({"1", "10", "1", "2", "3", "1", "Y", "100", "N", "N", "Pump <1> & \"A\""}),
        row({"0", "192", "168", "0", "255", "0", "N", "", "N", "Y", ""})};
    writeTable(path, routingFormat(), rows);
    EXPECT_EQ(TempWorkspace::readFile(path), TempWorkspace::readFile(testDataPath("project/Routing_sample.xml")));
    EXPECT_EQ(readTable(path, routingFormat()), rows);
}

TEST(TableFile, EmptyTableAndMissingFile) {
    TempWorkspace ws;
    const QString path = ws.file("var.xml");
    // A file that does not exist reads the same as a table without rows, so callers cannot tell
    // the two apart from the result.
    EXPECT_TRUE(readTable(path, varFormat()).empty());
    writeTable(path, varFormat(), {});
    EXPECT_EQ(TempWorkspace::readFile(path), QByteArray("<TCP_MASTER_TO_RTU_SLAVE/>\n<!--SW_VERSION = 2.500-->\n"));
    EXPECT_TRUE(readTable(path, varFormat()).empty());
}

TEST(TableFile, AbsentAttributesRowLimitAndFirstNodeRoot) {
    const QByteArray body = "<TCP_MASTER_TO_RTU_SLAVE><row DATA_TYPE=\"3\" MNEMONIC=\"\"/><row/><row N_POINT=\"5\"/>"
                            "</TCP_MASTER_TO_RTU_SLAVE>";
    const auto rows = tableFromDocument(parseXml(body, "x"), varFormat());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0], QString("3"));
    // Columns follow the order of the format, not of the document: MNEMONIC is the second
    // attribute in the text but lands in column 8. It is empty here, whereas column 1 is not in
    // the element at all.
    EXPECT_EQ(rows[0][8], QString(""));
    EXPECT_FALSE(rows[0][1].has_value());
    EXPECT_EQ(rows[2][varFormat().column("N_POINT")], QString("5"));
    // The limit cuts the three rows to two and is not an error.
    EXPECT_EQ(tableFromDocument(parseXml(body, "x"), varFormat(), 2).size(), 2u);
    // As with FirstNode in the other project file, a declaration or a comment before the root
    // hides it, and the result is an empty table.
    EXPECT_TRUE(tableFromDocument(parseXml("<?xml version=\"1.0\"?>" + body, "x"), varFormat()).empty());
    EXPECT_TRUE(tableFromDocument(parseXml("<!--c-->" + body, "x"), varFormat()).empty());
}

} // namespace

namespace {

TEST(TableFile, TextWithAControlCharacterIsRefusedNotTruncated) {
    TempWorkspace ws;
    const QString path = ws.file("var.xml");
    TempWorkspace::writeFile(path, "previous");
    // The var format has nine columns, and those not set below stay absent.
    TableRow r(9);
    r[0] = "3";
    // XML 1.0 does not allow U+0001 even as a character reference, so there is no way to escape
    // it.
    r[8] = QString("Pump") + QChar(0x01) + "A";
    try {
        writeTable(path, varFormat(), {r});
        ADD_FAILURE() << "saved a text the file cannot hold";
    } catch (const FileError& e) {
        EXPECT_TRUE(e.text().contains("var.xml")) << e.text().toStdString();
    }
    EXPECT_EQ(TempWorkspace::readFile(path), QByteArray("previous"));
}

} // namespace
