// CSV of the two tables: the RFC 4180 reader and writer, the dialects spreadsheets
// write, the files an import refuses (each with its line), every row check reported
// at once, and the warnings of the configuration check.
#include "configurator/tables/TableCsv.h"
#include "configurator/lang/MessageIds.h"
#include "configurator/lang/MessageTable.h"
#include "configurator/tables/Csv.h"
#include "configurator/tables/RoutingTableModel.h"
#include "configurator/tables/TableWarnings.h"
#include "configurator/tables/TranslateTableModel.h"

#include "tests/support/QtPrinters.h"

#include <QRandomGenerator>
#include <QStringEncoder>

#include <gtest/gtest.h>

#include <chrono>

using tables::CsvImport;
using tables::TableKind;

namespace {

// Built on the first call and kept for the whole run, so the tests can hold the reference and
// compare texts against the same table the import was given.
const MessageTable& english() {
    static const MessageTable table = [] {
        MessageTable t;
        t.setDefaultMessages();
        return t;
    }();
    return table;
}

// ---- the CSV layer ------------------------------------------------------------

QString randomField(QRandomGenerator& random) {
    // Pieces that are hard for CSV: separators, single and doubled quotes, both line ends, spaces
    // and characters of two to four UTF-8 bytes. Joined at random they also give mixes such as a
    // quote right before a line break.
    static const QStringList pieces = {
        "a", "Pump 3", ",", ";", "\t", "\"", "\"\"", "\n", "\r\n", " ", "é", "Größe", "温度", "😀", "x,y", "",
    };
    QString field;
    // Gives 0 to 4 pieces, so empty fields turn up as well.
    const int count = random.bounded(5);
    for (int i = 0; i < count; ++i)
        field += pieces.at(random.bounded(pieces.size()));
    return field;
}

TEST(Csv, WhatIsWrittenReadsBackFieldForField) {
    // The seeds start from the clock, so each run tries other tables. A failure prints its seed;
    // setting the base to that number makes it the first table tried.
    const quint32 base = static_cast<quint32>(std::chrono::steady_clock::now().time_since_epoch().count());
    for (quint32 i = 0; i < 200; ++i) {
        const quint32 seed = base + i;
        QRandomGenerator random(seed);
        std::vector<QStringList> records;
        // One to eight columns, the same number in each record of a table.
        const int columns = 1 + random.bounded(8);
        // Counts down to zero inclusive, which gives 1 to 20 records. There is at least one, so
        // taking the last record below is valid.
        for (int r = random.bounded(20); r >= 0; --r) {
            QStringList record;
            for (int c = 0; c < columns; ++c)
                record.append(randomField(random));
            records.push_back(record);
        }
        // A record of one empty field is written as an empty line, which reads as no
        // record at the end of the text: give the last record something to hold.
        records.back()[0] += QStringLiteral("end");
        const QByteArray bytes = tables::csv::write(records);
        const tables::csv::Parsed parsed = tables::csv::parse(QString::fromUtf8(bytes), QLatin1Char(','));
        ASSERT_EQ(parsed.fault, tables::csv::SyntaxFault::None) << "seed " << seed;
        // The size is asserted before the loop because the loop indexes the parsed records by the
        // positions of the written ones.
        ASSERT_EQ(parsed.records.size(), records.size()) << "seed " << seed;
        for (std::size_t r = 0; r < records.size(); ++r)
            ASSERT_EQ(parsed.records[r].fields, records[r]) << "seed " << seed << " record " << r;
    }
}

TEST(Csv, QuotesOnlyWhereNeededAndEndsRecordsWithCrLf) {
    // A comma, a quote, a line break and a leading space each call for quotes; an accented letter
    // and an empty field do not. The line break inside the field stays a bare LF, while records
    // end with CR LF.
    const QByteArray bytes =
        tables::csv::write({{"plain", "with,comma", "say \"hi\"", "two\nlines", " padded", "é"}, {"", "x"}});
    EXPECT_EQ(bytes,
              QByteArray("plain,\"with,comma\",\"say \"\"hi\"\"\",\"two\nlines\",\" padded\",\xC3\xA9\r\n"
                         ",x\r\n"));
}

TEST(Csv, RecordsKnowTheLineTheyStartOn) {
    const auto parsed =
        tables::csv::parse(QStringLiteral("a;b\r\n\"1\n2\r\n3\";x\n\"q\";y\rlast;z"), QLatin1Char(';'));
    ASSERT_EQ(parsed.records.size(), 4u);
    EXPECT_EQ(parsed.records[0].line, 1);
    EXPECT_EQ(parsed.records[1].line, 2);
    EXPECT_EQ(parsed.records[1].fields.at(0), QStringLiteral("1\n2\r\n3"));
    EXPECT_EQ(parsed.records[2].line, 5);
    EXPECT_EQ(parsed.records[3].line, 6);
    EXPECT_EQ(parsed.records[3].fields, QStringList({"last", "z"}));
}

TEST(Csv, AReaderKeepsTheFieldsAskedForAndCountsTheRest) {
    // The first record has five fields: "a", a space, "b" and two empty ones. The last one with
    // content has index 2, whether or not a space counts as content.
    const QString text = QStringLiteral("a, ,b,,\n,,,\n\"x\",\" \"\r\nlast");
    tables::csv::Reader reader(text, QLatin1Char(','));
    tables::csv::Record record;
    // The limit bounds what is stored, not what is read: one field is kept, yet all five are
    // counted. A file with a huge number of columns can thus be judged without holding its fields.
    ASSERT_TRUE(reader.next(record, 1));
    EXPECT_EQ(record.fields, QStringList({"a"}));
    EXPECT_EQ(record.fieldCount, 5);
    EXPECT_EQ(record.lastNonEmpty, 2);
    EXPECT_EQ(record.lastNonBlank, 2);
    // The same record object is used again with a limit of zero. Its fields must be empty now, so
    // nothing from the previous record may be left in it.
    ASSERT_TRUE(reader.next(record, 0));
    EXPECT_TRUE(record.fields.isEmpty());
    EXPECT_EQ(record.fieldCount, 4);
    // Emptiness cannot be told from the stored fields here, since none were kept; the record still
    // counts as empty because its four fields held nothing.
    EXPECT_TRUE(tables::csv::isEmptyRecord(record));
    ASSERT_TRUE(reader.next(record));
    EXPECT_EQ(record.line, 3);
    EXPECT_EQ(record.fields, QStringList({"x", " "}));
    // The two positions part here: the second field is a quoted space, so it is not empty (index
    // 1), but the last field that is not blank is "x" (index 0).
    EXPECT_EQ(record.lastNonEmpty, 1);
    EXPECT_EQ(record.lastNonBlank, 0);
    // A limit above the number of fields adds nothing: the record has its one field and is not
    // padded to five.
    ASSERT_TRUE(reader.next(record, 5));
    EXPECT_EQ(record.fields, QStringList({"last"}));
    EXPECT_FALSE(reader.next(record));
    // A false result alone does not tell the end of the text from a syntax error; the fault does.
    // None means that the text was read to its end.
    EXPECT_EQ(reader.fault(), tables::csv::SyntaxFault::None);
}

TEST(Csv, FindsTheLineThatIsNotUtf8) {
    // Zero means that the whole text is valid UTF-8; lines are counted from 1.
    EXPECT_EQ(tables::csv::firstLineNotUtf8("a\nb\xC3\xA9\n"), 0);
    EXPECT_EQ(tables::csv::firstLineNotUtf8("a\nb\nc\xE9\n"), 3);
    // A sequence cut off by the end of the data counts as invalid too.
    EXPECT_EQ(tables::csv::firstLineNotUtf8("\xC3"), 1);
}

// ---- import: dialects ----------------------------------------------------------

const std::vector<QStringList> kTranslateRows = {
    {"Holding Register", "100", "10.0.0.1", "0", "10", "Boiler, north; \"main\""},
    {"Coil Status", "5", "10.0.0.2", "7", "255", "two\nlines"},
    {"Input Register", "6", "192.168.1.125", "65535", "127", "Temperatur °C 温度"},
};

struct Dialect {
    const char* name;
    QByteArray bytes;
};

// The rows above as spreadsheets write them.
std::vector<Dialect> dialects() {
    // This text holds a comma, a semicolon and quotes, so it has to be quoted with either
    // separator and its inner quotes doubled.
    const QByteArray quotedMnemonic0 = "\"Boiler, north; \"\"main\"\"\"";
    const QByteArray row0 = "Holding Register,100,10.0.0.1,0,10," + quotedMnemonic0;
    // The line break inside the quotes stays an LF whatever ends the records, and the expected row
    // has the same LF: the import must not change line breaks within a field.
    const QByteArray row1 = "Coil Status,5,10.0.0.2,7,255,\"two\nlines\"";
    // The literal is split after the byte B0 because a hex escape takes in all hex digits that
    // follow, and the "C" of the text is one.
    const QByteArray row2 = "Input Register,6,192.168.1.125,65535,127,Temperatur \xC2\xB0"
                            "C \xE6\xB8\xA9\xE5\xBA\xA6";
    const QByteArray header = "DATA_TYPE,RTU_ADDRESS,TCP_ADD_DEV,TCP_ADDRESS,N_POINT,MNEMONIC";
    // Puts the line end after the last line too, so the case without a final line end adds its
    // last row outside this helper.
    auto join = [](const QByteArray& end, const QList<QByteArray>& lines) {
        QByteArray bytes;
        for (const QByteArray& line : lines)
            bytes += line + end;
        return bytes;
    };
    // Changes what stands before the first quote and leaves the rest alone. That is enough because
    // the mnemonic is the last column and the one row without quotes has no comma in its text.
    auto withSeparator = [](QByteArray line, char separator) {
        // Only the separators outside quotes: the three test rows quote only the mnemonic.
        const qsizetype quote = line.indexOf('"');
        QByteArray head = quote < 0 ? line : line.left(quote);
        head.replace(',', separator);
        return quote < 0 ? head : head + line.mid(quote);
    };
    const QByteArray plain = join("\r\n", {header, row0, row1, row2});
    // The trailing-column case has 8, 8, 7 and 6 fields in its four lines: surplus columns without
    // a title may be present or not, as long as they are empty. In the last case the columns come
    // in reverse order and must end up in the order of the grid.
    return {
        {"comma CRLF", plain},
        {"comma LF", join("\n", {header, row0, row1, row2})},
        {"byte order mark", "\xEF\xBB\xBF" + plain},
        {"UTF-16 with byte order mark",
         QByteArray("\xFF\xFE") +
             QByteArray(QStringEncoder(QStringEncoder::Utf16LE).encode(QString::fromUtf8(plain)))},
        {"semicolon", join("\r\n", {withSeparator(header, ';'), withSeparator(row0, ';'),
                                    withSeparator(row1, ';'), withSeparator(row2, ';')})},
        {"tab", join("\n", {withSeparator(header, '\t'), withSeparator(row0, '\t'), withSeparator(row1, '\t'),
                            withSeparator(row2, '\t')})},
        {"trailing empty rows", plain + ",,,,,\r\n\r\n,,,,,\r\n"},
        {"trailing empty columns", join("\r\n", {header + ",,", row0 + ",,", row1 + ",", row2})},
        {"no line end at the end", join("\r\n", {header, row0, row1}) + row2},
        {"quoted everything",
         join("\r\n",
              {"\"DATA_TYPE\",\"RTU_ADDRESS\",\"TCP_ADD_DEV\",\"TCP_ADDRESS\","
               "\"N_POINT\",\"MNEMONIC\"",
               "\"Holding Register\",\"100\",\"10.0.0.1\",\"0\",\"10\"," + quotedMnemonic0, row1, row2})},
        {"column titles, other order, other case",
         join("\r\n", {"mnemonic;NPoint;Address TCP;IP Address TCP;Address;data type",
                       quotedMnemonic0 + ";10;0;10.0.0.1;100;Holding Register",
                       "\"two\nlines\";255;7;10.0.0.2;5;Coil Status",
                       "Temperatur \xC2\xB0"
                       "C \xE6\xB8\xA9\xE5\xBA\xA6;127;65535;192.168.1.125;6;Input Register"})},
    };
}

TEST(CsvImport, EverySpreadsheetDialectGivesTheSameRows) {
    for (const Dialect& dialect : dialects()) {
        // The import gets raw bytes and no hint of encoding, separator or column order, so it has
        // to work all three out from the content.
        const CsvImport imported =
            tables::importTableCsv(dialect.bytes, TableKind::Translate, english(), false);
        EXPECT_TRUE(imported.passes())
            << dialect.name << ": " << imported.describe(english()).join('\n').toStdString();
        EXPECT_EQ(imported.rows, kTranslateRows) << dialect.name;
    }
}

// What a spreadsheet saves: UTF-8 with or without a byte order mark, or the Western
// European code page, which the import names in its note.
TEST(CsvImport, ReadsUtf8AndWindows1252) {
    const QByteArray header = "DATA_TYPE;RTU_ADDRESS;TCP_ADD_DEV;TCP_ADDRESS;N_POINT;MNEMONIC\r\n";
    // Several bytes of the last two cases differ between the encodings: 80 is the euro sign in
    // Windows-1252, and 93, 94 and 96 are the curly quotes and the dash.
    const struct {
        const char* name;
        QByteArray mnemonic; // as the file holds it
        bool windows1252;
    } cases[] = {
        {"UTF-8", "K\xC3\xA4lte \xC3\xA9t\xC3\xA9 5 \xE2\x82\xAC", false},
        {"UTF-8 with byte order mark", "K\xC3\xA4lte \xC3\xA9t\xC3\xA9 5 \xE2\x82\xAC", false},
        {"Windows-1252", "K\xE4lte \xE9t\xE9 5 \x80", true},
        {"Windows-1252 quotes and dash", "\x93K\xE4lte\x94 \x96 \xE9t\xE9 5 \x80", true},
    };
    // Runs parallel to the cases by index, so a case added or moved there needs the same change
    // here.
    const QString expected[] = {QStringLiteral(u"Kälte été 5 €"), QStringLiteral(u"Kälte été 5 €"),
                                QStringLiteral(u"Kälte été 5 €"), QStringLiteral(u"“Kälte” – été 5 €")};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        QByteArray bytes = header + "Coil Status;1;10.0.0.1;0;1;" + c.mnemonic + "\r\n";
        // The mark is tied to the position in the list: the second case has the same mnemonic
        // bytes as the first and differs only by this prefix.
        if (i == 1)
            bytes.prepend("\xEF\xBB\xBF");
        const CsvImport imported = tables::importTableCsv(bytes, TableKind::Translate, english(), false);
        ASSERT_TRUE(imported.passes())
            << c.name << ": " << imported.describe(english()).join('\n').toStdString();
        ASSERT_EQ(imported.rows.size(), 1u) << c.name;
        EXPECT_EQ(imported.rows[0].at(tables::TranslateTableModel::Mnemonic), expected[i]) << c.name;
        EXPECT_EQ(imported.readAsWindows1252, c.windows1252) << c.name;
        // The note is for the exception only: for UTF-8, with or without the mark, it is empty.
        EXPECT_EQ(imported.note(english()),
                  c.windows1252 ? QStringLiteral("Read as Windows-1252 (not UTF-8).") : QString())
            << c.name;
    }
}

TEST(CsvImport, ExportedTableImportsAsItWas) {
    const QByteArray bytes = tables::exportTableCsv(TableKind::Translate, kTranslateRows);
    // The header has to be the very first thing in the file, so the export writes no byte order
    // mark, and it uses the field names and not the column titles.
    EXPECT_TRUE(bytes.startsWith("DATA_TYPE,RTU_ADDRESS,TCP_ADD_DEV,TCP_ADDRESS,N_POINT,MNEMONIC\r\n"));
    const CsvImport imported = tables::importTableCsv(bytes, TableKind::Translate, english(), false);
    EXPECT_TRUE(imported.passes());
    EXPECT_EQ(imported.rows, kTranslateRows);
}

// A cell a spreadsheet would run as a formula is written with a leading apostrophe, and
// the import takes it off again: whatever the text, it comes back as it was.
TEST(CsvImport, FormulaCellsTravelAsTextAndComeBackExactly) {
    struct Case {
        QString mnemonic;
        QByteArray written; // the cell in the file
    };
    // The apostrophe is added when the text starts like a formula, also behind a tab, a carriage
    // return or apostrophes of its own. So '=x becomes ''=x, and taking one off gives '=x again.
    // 'plain is no formula and stays as it is in both directions, which keeps the rule reversible.
    const Case cases[] = {
        {"=1+2", "'=1+2"},
        {"+49 30 1234", "'+49 30 1234"},
        {"-5 degrees", "'-5 degrees"},
        {"@SUM(A1:A9)", "'@SUM(A1:A9)"},
        {"\t=cmd", "'\t=cmd"},
        {"\r=cmd", "\"'\r=cmd\""},
        {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
        {"'=x", "''=x"}, // an apostrophe of its own before "=": one more
        {"''@x", "'''@x"},
        {"'plain", "'plain"}, // no formula: as it is
        {"'", "'"},
        {"it's =1", "it's =1"},
        {"a=b", "a=b"},
    };
    std::vector<QStringList> rows;
    // The number of rows so far serves as the address. Case 0 gets address 0, case 1 gets 1, so
    // each row can be found in the output by its index.
    for (const Case& c : cases)
        rows.push_back({"Coil Status", QString::number(rows.size()), "10.0.0.1", "0", "1", c.mnemonic});
    // Any column: an Address of "-0" is an integer the checks take.
    rows.push_back({"Coil Status", "-0", "10.0.0.1", "0", "1", "x"});
    const QByteArray bytes = tables::exportTableCsv(TableKind::Translate, rows);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The whole line is searched for and not just the mnemonic, so the mark is proved to be in
        // the right row and the other cells to have none.
        const QByteArray expected =
            "Coil Status," + QByteArray::number(qsizetype(i)) + ",10.0.0.1,0,1," + cases[i].written + "\r\n";
        EXPECT_TRUE(bytes.contains(expected)) << i << ": " << bytes.toStdString();
    }
    // A leading minus is enough for the mark, even in a number column. The import has to remove it
    // before the checks, or the address would be no integer.
    EXPECT_TRUE(bytes.contains("Coil Status,'-0,10.0.0.1,0,1,x\r\n")) << bytes.toStdString();

    const CsvImport imported = tables::importTableCsv(bytes, TableKind::Translate, english(), false);
    EXPECT_TRUE(imported.passes()) << imported.describe(english()).join('\n').toStdString();
    // One comparison covers both kinds: cells that got an apostrophe lose exactly one, and cells
    // that had one of their own keep it.
    EXPECT_EQ(imported.rows, rows);

    // A file made by hand: the mark is taken off wherever it stands.
    const CsvImport byHand = tables::importTableCsv(
        "MNEMONIC,DATA_TYPE,RTU_ADDRESS,TCP_ADD_DEV,TCP_ADDRESS,N_POINT\n'=A1,Coil Status,'-0,10.0.0.1,0,1\n",
        TableKind::Translate, english(), false);
    ASSERT_TRUE(byHand.passes());
    EXPECT_EQ(byHand.rows.front(), QStringList({"Coil Status", "-0", "10.0.0.1", "0", "1", "=A1"}));
}

// ---- import: files refused ----------------------------------------------------

struct BadFile {
    const char* name;
    QByteArray bytes;
    int line;    // of the first problem
    int message; // the text the first problem begins with (after its place)
};

TEST(CsvImport, RefusesBadFilesNamingTheLine) {
    const QByteArray header = "DATA_TYPE,RTU_ADDRESS,TCP_ADD_DEV,TCP_ADDRESS,N_POINT,MNEMONIC\r\n";
    const QByteArray good = "Coil Status,1,10.0.0.1,0,1,x\r\n";
    // The loop includes its upper bound, so there is one row more than the table holds. Row n is
    // on line n + 1, so the first row too many is on line RowCount + 2.
    QByteArray tooMany = header;
    for (int r = 0; r <= tables::TranslateTableModel::RowCount; ++r)
        tooMany += "Coil Status," + QByteArray::number(r) + ",10.0.0.1,0,1,\r\n";
    const BadFile cases[] = {
        {"empty", "", 0, MessageId::CsvNoHeader},
        {"only blank lines", "\r\n\r\n", 0, MessageId::CsvNoHeader},
        {"unknown header", "DATA_TYPE,RTU_ADDR,TCP_ADD_DEV,TCP_ADDRESS,N_POINT,MNEMONIC\r\n" + good, 1,
         MessageId::CsvUnknownColumn},
        {"column twice", "DATA_TYPE,RTU_ADDRESS,TCP_ADD_DEV,TCP_ADDRESS,N_POINT,Address\r\n" + good, 1,
         MessageId::CsvColumnTwice},
        {"column missing",
         "DATA_TYPE,RTU_ADDRESS,TCP_ADD_DEV,TCP_ADDRESS,N_POINT\r\nCoil Status,1,10.0.0.1,0,1\r\n", 1,
         MessageId::CsvMissingColumn},
        {"routing header", "RTU_SA,IP_ADD,TCP_SA,Reserved_Sock,Errors_Sock,UDP,Broadcast,MNEMONIC\r\n", 1,
         MessageId::CsvUnknownColumn},
        {"too few fields", header + good + good + "Coil Status,1,10.0.0.1,0,1\r\n", 4,
         MessageId::CsvFieldCount},
        {"too many fields", header + "Coil Status,1,10.0.0.1,0,1,x,y\r\n", 2, MessageId::CsvFieldCount},
        {"a field under an empty header",
         "DATA_TYPE,RTU_ADDRESS,TCP_ADD_DEV,TCP_ADDRESS,N_POINT,MNEMONIC,\r\n" + good +
             "Coil Status,1,10.0.0.1,0,1,x,y\r\n",
         3, MessageId::CsvFieldCount},
        {"an empty header inside", "DATA_TYPE,,RTU_ADDRESS,TCP_ADD_DEV,TCP_ADDRESS,N_POINT,MNEMONIC\r\n", 1,
         MessageId::CsvUnknownColumn},
        {"fields after a quoted line break", header + "Coil Status,1,10.0.0.1,0,1,\"a\nb\"\r\n1,2\r\n", 4,
         MessageId::CsvFieldCount},
        {"empty row inside", header + good + "\r\n" + good, 3, MessageId::CsvFieldCount},
        {"empty key", header + good + "Coil Status, ,10.0.0.1,0,1,x\r\n" + good, 3, MessageId::CsvEmptyKey},
        {"separators only inside", header + good + ",,,,,\r\n" + good, 3, MessageId::CsvEmptyKey},
        {"unclosed quote", header + good + "Coil Status,1,10.0.0.1,0,1,\"open\r\n" + good, 3,
         MessageId::CsvUnclosedQuote},
        {"text after a quote", header + "Coil Status,1,10.0.0.1,0,1,\"a\"b\r\n", 2,
         MessageId::CsvTextAfterQuote},
        // Not UTF-8, and not Windows-1252 either: 0x81 is "ü" in the old DOS code pages.
        {"neither UTF-8 nor Windows-1252",
         header + good +
             "Coil Status,1,10.0.0.1,0,1,Gr\xF6\xDF"
             "e \x81\r\n",
         3, MessageId::CsvNotText},
        {"a picture", QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16) + header, 2, MessageId::CsvNotText},
        {"UTF-16 without a byte order mark",
         QByteArray(
             QStringEncoder(QStringEncoder::Utf16LE).encode(QString::fromUtf8(header + "\xE2\x82\xAC"))),
         1, MessageId::CsvNotText},
        {"too many rows", tooMany, tables::TranslateTableModel::RowCount + 2, MessageId::CsvTooManyRows},
        {"too large", header + QByteArray(tables::csvFileLimit(), 'x'), 0, MessageId::CsvTooLarge},
    };
    // The line end is cut off so that the extra columns join the header line; the case below puts
    // it back.
    QByteArray wideHeader = header.trimmed();
    for (int i = 0; i < 200000; ++i)
        wideHeader += ",x";
    const BadFile more[] = {
        {"empty lines after the header only", header + QByteArray(100000, '\n') + "Coil Status",
         tables::TranslateTableModel::RowCount + 2, MessageId::CsvTooManyRows},
        {"a header of many unknown columns", wideHeader + "\r\n" + good, 1, MessageId::CsvUnknownColumn},
        {"a quote left open after many rows", header + QByteArray(300000, '\n') + "\"", 300002,
         MessageId::CsvUnclosedQuote},
    };
    std::vector<BadFile> all(std::begin(cases), std::end(cases));
    all.insert(all.end(), std::begin(more), std::end(more));
    for (const BadFile& bad : all) {
        const CsvImport imported = tables::importTableCsv(bad.bytes, TableKind::Translate, english(), false);
        // Has to stop the test: the first problem is taken from the list below, which needs at
        // least one entry.
        ASSERT_FALSE(imported.readable()) << bad.name;
        // However many fields or lines the file has, the problems listed are a handful per row.
        EXPECT_LE(imported.fileProblems.size(), 2u * tables::TranslateTableModel::RowCount) << bad.name;
        // A refused file gives no rows at all, not even the good ones before the fault, so a
        // caller cannot take over half a table.
        EXPECT_TRUE(imported.rows.empty()) << bad.name;
        const tables::CsvProblem& first = imported.fileProblems.front();
        EXPECT_EQ(first.line, bad.line) << bad.name;
        // Just the beginning is compared, because some texts go on with details such as a column
        // name or a number of fields.
        EXPECT_TRUE(first.text.startsWith(english().text(bad.message)))
            << bad.name << ": " << first.text.toStdString();
    }
}

TEST(CsvImport, ListsEveryBadRowOfTheFileAtOnce) {
    // Too few fields, an empty key and too many fields in consecutive rows: each kind is found
    // although the row before it has already failed.
    const QByteArray bytes = "DATA_TYPE,RTU_ADDRESS,TCP_ADD_DEV,TCP_ADDRESS,N_POINT,MNEMONIC\n"
                             "Coil Status,1,10.0.0.1,0,1\n"
                             "Coil Status,,10.0.0.1,0,1,x\n"
                             "Coil Status,3,10.0.0.1,0,1,x,y\n";
    const CsvImport imported = tables::importTableCsv(bytes, TableKind::Translate, english(), false);
    ASSERT_EQ(imported.fileProblems.size(), 3u);
    EXPECT_EQ(imported.fileProblems[0].line, 2);
    EXPECT_EQ(imported.fileProblems[1].line, 3);
    // The empty key is one cell, so this problem names its column, counted from 1 in the file.
    // Here that is 2, RTU_ADDRESS.
    EXPECT_EQ(imported.fileProblems[1].column, 2);
    EXPECT_EQ(imported.fileProblems[2].line, 4);
    EXPECT_EQ(imported.describe(english()).at(1),
              english().text(MessageId::CsvLine) +
                  "3, column 2 (RTU_ADDRESS): " + english().text(MessageId::CsvEmptyKey));
}

// Every check the editor makes, each failing row reported with its line and the
// file's own column, not only the first.
TEST(CsvImport, ReportsEveryFailingCheckByLineAndColumn) {
    const QByteArray bytes = "MNEMONIC;N_POINT;TCP_ADDRESS;TCP_ADD_DEV;RTU_ADDRESS;DATA_TYPE\r\n"
                             "\"ok\";1;0;10.0.0.1;0;Coil Status\r\n"
                             "\"two\r\nlines\";128;70000;10.0.0.256;65536;Holding Register\r\n"
                             "x;0;1;1.2.3;1;Pump\r\n";
    const CsvImport imported = tables::importTableCsv(bytes, TableKind::Translate, english(), false);
    ASSERT_TRUE(imported.readable());
    EXPECT_EQ(imported.rows.size(), 3u);
    struct Expected {
        int line, column, row, message;
    };
    const Expected expected[] = {
        {3, 5, 2, MessageId::TranslateErrorAddress},    {3, 4, 2, MessageId::TranslateErrorIpAddressTcp},
        {3, 3, 2, MessageId::TranslateErrorAddressTcp}, {3, 2, 2, MessageId::TranslateErrorRegisterPoints},
        {5, 6, 3, MessageId::TranslateErrorDataType},   {5, 4, 3, MessageId::TranslateErrorIpAddressTcp},
    };
    // The number is asserted so that the loop below can index both lists.
    ASSERT_EQ(imported.rowProblems.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const tables::CsvProblem& problem = imported.rowProblems[i];
        EXPECT_EQ(problem.line, expected[i].line) << i;
        EXPECT_EQ(problem.column, expected[i].column) << i;
        EXPECT_EQ(problem.row, expected[i].row) << i;
        EXPECT_TRUE(problem.text.endsWith(english().text(expected[i].message))) << problem.text.toStdString();
    }
    // The place comes from the file and is put in front; the row number inside the text comes from
    // the check itself.
    EXPECT_EQ(imported.rowProblems[0].describe(english()),
              "Line 3, column 5 (RTU_ADDRESS): " + english().text(MessageId::TranslateErrorInRow) + "2" +
                  english().text(MessageId::TranslateErrorAddress));
}

TEST(CsvImport, RoutingChecksFollowTheBroadcastSetting) {
    // Row 1 has slave ID 0, which depends on the setting. Rows 2 and 3 share the ID 7, which fails
    // either way.
    const QByteArray bytes =
        "Slave ID,IP Address TCP,Slave ID TCP,Reserved Sock,Errors Sock,UDP,Broadcast,Mnemonic\n"
        "0,10.0.0.1,1,N,,N,Y,all\n"
        "7,10.0.0.2,1,Y,5,N,N,\n"
        "7,10.0.0.3,1,N,,N,N,\n";
    const CsvImport disabled = tables::importTableCsv(bytes, TableKind::Routing, english(), false);
    ASSERT_TRUE(disabled.readable());
    ASSERT_EQ(disabled.rowProblems.size(), 2u);
    EXPECT_EQ(disabled.rowProblems[0].line, 2);
    EXPECT_TRUE(disabled.rowProblems[0].text.endsWith(english().text(MessageId::RoutingErrorSlaveId)));
    EXPECT_EQ(disabled.rowProblems[1].line, 4);
    EXPECT_EQ(disabled.rowProblems[1].text, english().text(MessageId::RoutingErrorInRow) + "3" +
                                                english().text(MessageId::RoutingErrorSlaveIdUsed) + "7" +
                                                english().text(MessageId::RoutingAlreadyUsedInRow) + "2");

    // The same bytes with broadcast enabled: the problem of ID 0 is gone and the repeated ID
    // remains, so the setting affects that one check.
    const CsvImport enabled = tables::importTableCsv(bytes, TableKind::Routing, english(), true);
    ASSERT_EQ(enabled.rowProblems.size(), 1u);
    EXPECT_EQ(enabled.rowProblems[0].line, 4);
    EXPECT_EQ(enabled.rows.at(0), QStringList({"0", "10.0.0.1", "1", "N", "", "N", "Y", "all"}));
}

// ---- checks over the whole table ----------------------------------------------

TEST(CheckAll, FirstErrorIsTheOneTheEditorShows) {
    tables::RoutingTableModel routing;
    // Row 2 has a slave ID and an IP address that fail. Row 3 repeats the ID of row 1 and exceeds
    // two limits with 256 and 10001. Rows 1, 3, 4 and 5 are all reserved, which is one problem of
    // the whole table and is reported once.
    routing.setRows({{"5", "10.0.0.1", "1", "Y", "10", "N", "N", ""},
                     {"300", "bad", "1", "N", "", "N", "N", ""},
                     {"5", "10.0.0.1", "256", "Y", "10001", "N", "N", ""},
                     {"6", "10.0.0.1", "1", "Y", "1", "N", "N", ""},
                     {"8", "10.0.0.1", "1", "Y", "1", "N", "N", ""}});
    const auto all = routing.checkAll(english());
    std::vector<int> messages;
    for (const auto& e : all)
        messages.push_back(e.message);
    // The order is part of the check: row by row, and within a row by column, with the problem of
    // the whole table at the end.
    EXPECT_EQ(messages,
              (std::vector<int>{MessageId::RoutingErrorSlaveId, MessageId::RoutingErrorIpAddressTcp,
                                MessageId::RoutingErrorSlaveIdUsed, MessageId::RoutingErrorSlaveIdTcp,
                                MessageId::RoutingErrorSocketErrors, MessageId::RoutingTooManyReserved}));
    ASSERT_TRUE(routing.check(english()));
    // The single check must agree with the head of the full list, or the editor would show another
    // error than the import.
    EXPECT_EQ(routing.check(english())->text, all.front().text);
    // The third entry is the repeated ID; the earlier row is counted from 1, so it names the first
    // row.
    EXPECT_EQ(all[2].earlierRow, 1);
}

// ---- warnings ------------------------------------------------------------------

struct WarningCase {
    const char* name;
    std::vector<QStringList> rows;
    // Rows counted from 1; an empty list means that the case must give no warning at all.
    std::vector<int> warnedRows; // in order
    // Not looked at when there are no warnings, so those cases simply hold 0.
    int message;                 // of the first warning
};

TEST(Warnings, TranslateRowsThatAreDeadOrAmbiguous) {
    // A row covers its address up to address + points - 1. Addresses 0 and 10 with 10 points each
    // are 0 to 9 and 10 to 19, so they are apart; 0 and 9 share address 9. 50 to 99 lies inside 0
    // to 99. 65500 with 100 points ends at 65599, past 65535. Types are compared without regard to
    // case, and a gap is reported at the blank row.
    const WarningCase cases[] = {
        {"apart",
         {{"Holding Register", "0", "1.1.1.1", "0", "10", ""},
          {"Holding Register", "10", "1.1.1.1", "0", "10", ""}},
         {},
         0},
        {"other data type",
         {{"Holding Register", "0", "1.1.1.1", "0", "10", ""},
          {"Input Register", "0", "1.1.1.1", "0", "10", ""}},
         {},
         0},
        {"same key twice",
         {{"Coil Status", "5", "1.1.1.1", "0", "1", ""}, {"coil status", "5", "1.1.1.2", "0", "1", ""}},
         {2},
         MessageId::WarnInsideRow},
        {"inside",
         {{"Holding Register", "0", "1.1.1.1", "0", "100", ""},
          {"Holding Register", "50", "1.1.1.1", "0", "50", ""}},
         {2},
         MessageId::WarnInsideRow},
        {"overlap",
         {{"Holding Register", "0", "1.1.1.1", "0", "10", ""},
          {"Holding Register", "9", "1.1.1.1", "0", "10", ""}},
         {2},
         MessageId::WarnOverlapRow},
        {"past 65535",
         {{"Coil Status", "65500", "1.1.1.1", "0", "100", ""}},
         {1},
         MessageId::WarnPastLastAddress},
        {"past 65535 on the TCP side",
         {{"Coil Status", "0", "1.1.1.1", "65535", "2", ""}},
         {1},
         MessageId::WarnPastLastAddress},
        {"rows below a blank",
         {{"Coil Status", "0", "1.1.1.1", "0", "1", ""},
          {"", "", "", "", "", ""},
          {"Coil Status", "5", "1.1.1.1", "0", "1", ""}},
         {2},
         MessageId::WarnBlankKey},
        {"failing rows are left to the checks",
         {{"Coil Status", "0", "1.1.1.1", "0", "5", ""}, {"Pump", "0", "1.1.1.1", "0", "5", ""}},
         {},
         0},
    };
    for (const WarningCase& c : cases) {
        // A new model for each case, so no rows are left over from a longer table before it.
        tables::TranslateTableModel model;
        model.setRows(c.rows);
        const auto warnings = tables::translateWarnings(model, english());
        std::vector<int> rows;
        for (const auto& w : warnings)
            rows.push_back(w.row);
        // The complete list is compared, so a warning too many fails as well as one that does not
        // come.
        EXPECT_EQ(rows, c.warnedRows) << c.name;
        if (!warnings.empty()) {
            EXPECT_TRUE(warnings.front().text.contains(english().text(c.message))) << c.name;
        }
    }
}

TEST(Warnings, RoutingRowsTheCompilerDropsOrReadsOtherwise) {
    tables::RoutingTableModel model;
    // Enabled in the model, so slave ID 0 passes the editor's check and the row is there to be
    // warned about.
    model.setBroadcastEnable(true);
    // Row 1 is the broadcast row, row 2 has a lower-case "y" for the reserved socket, and row 3
    // has an empty UDP cell, which gives no warning in either call.
    model.setRows({{"0", "1.1.1.1", "1", "N", "", "N", "Y", ""},
                   {"5", "1.1.1.1", "1", "y", "", "N", "N", ""},
                   {"6", "1.1.1.1", "1", "N", "", "", "N", ""}});
    // "01" is an integer equal to 1 for the editor, but not the "1" the compiler asks for.
    auto warnings = tables::routingWarnings(model, QStringLiteral("01"), english());
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0].row, 1);
    EXPECT_TRUE(warnings[0].text.endsWith(english().text(MessageId::WarnBroadcastDropped)));
    EXPECT_EQ(warnings[1].row, 2);
    // This warning names its cell, the lower-case "y"; it does not depend on the broadcast setting
    // and so comes again in the second call.
    EXPECT_EQ(warnings[1].column, tables::RoutingTableModel::ReservedSock);
    // With exactly "1" the broadcast row is no longer dropped and its warning disappears; the rows
    // are unchanged, so the difference comes from the setting's text alone.
    warnings = tables::routingWarnings(model, QStringLiteral("1"), english());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].row, 2);
}

} // namespace
