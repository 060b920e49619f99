// The streaming readers of the project files against the DOM they replace: the same
// documents refused with the same text, the same rows and element texts read from the
// rest, on hand-made oddities and on a large set of documents pieced together at random.
#include "configurator/project/FileError.h"
#include "configurator/project/ParGenFile.h"
#include "configurator/project/TableFile.h"
#include "configurator/project/XmlDocument.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace project;

namespace {

// What one reader made of a document: its rows and element texts, or its error.
struct Reading {
    // Set when the reader threw. The DOM reader parses before it fills in anything else, so the
    // other members are then still at their defaults.
    std::optional<QString> error;
    std::vector<TableRow> allRows;
    // The rows read under the limit kFewRows.
    std::vector<TableRow> firstRows;
    // Counts the rows past the limit too.
    std::size_t rowsInFile = 0;
    ParGen firstNode;
    ParGen byName;
    // Tells a missing root from one without known elements, since both leave the values empty.
    bool hasRootByName = false;
    bool hasRootFirstNode = false;

    // Compares every member, so a member added to Reading is checked without further work.
    bool operator==(const Reading&) const = default;
};

// Low enough for small documents to exceed it: kVarRows alone has four rows.
constexpr int kFewRows = 2;

// Parses once and takes every result from the same tree. This is the reference that byStream is
// measured against.
Reading byDom(const QByteArray& bytes, const TableFormat& format) {
    Reading r;
    try {
        const QDomDocument doc = parseXml(bytes, QStringLiteral("t.xml"));
        r.allRows = tableFromDocument(doc, format);
        r.firstRows = tableFromDocument(doc, format, kFewRows);
        // With no limit, the number of rows returned is the number in the document.
        r.rowsInFile = r.allRows.size();
        r.firstNode = parGenFromDocument(doc, RootLookup::FirstNode);
        r.byName = parGenFromDocument(doc, RootLookup::ByName);
        r.hasRootByName = !doc.firstChildElement(QString::fromLatin1(pargen::kRoot)).isNull();
        r.hasRootFirstNode = !firstNodeElement(doc).isNull();
    } catch (const FileError& e) {
        r.error = e.text();
    }
    return r;
}

Reading byStream(const QByteArray& bytes, const TableFormat& format) {
    Reading r;
    try {
        const QString path = QStringLiteral("t.xml");
        r.allRows = tableFromXml(bytes, path, format).rows;
        const TableContent few = tableFromXml(bytes, path, format, kFewRows);
        r.firstRows = few.rows;
        // Taken from the read with the limit, so comparing it with the DOM's full count shows
        // whether rows past the limit are still counted.
        r.rowsInFile = few.rowsInFile;
        const ParGenContent firstNode = parGenFromXml(bytes, path, RootLookup::FirstNode);
        const ParGenContent byName = parGenFromXml(bytes, path, RootLookup::ByName);
        r.firstNode = firstNode.values;
        r.byName = byName.values;
        r.hasRootByName = byName.hasRoot;
        r.hasRootFirstNode = firstNode.hasRoot;
    } catch (const FileError& e) {
        r.error = e.text();
    }
    return r;
}

// Puts a reading into words for a failed check. An absent cell is shown as - and an empty one as
// [], a difference that would otherwise be hard to spot.
std::string describe(const Reading& r) {
    if (r.error)
        return "error: " + r.error->toStdString();
    std::string text = "rows " + std::to_string(r.allRows.size()) + "/" + std::to_string(r.rowsInFile) +
                       " kept " + std::to_string(r.firstRows.size()) + "; roots " +
                       std::to_string(r.hasRootFirstNode) + std::to_string(r.hasRootByName) + "; by name {";
    for (auto it = r.byName.values.cbegin(); it != r.byName.values.cend(); ++it)
        text += it.key().toStdString() + "=[" + it.value().toStdString() + "] ";
    text += "} first node {";
    for (auto it = r.firstNode.values.cbegin(); it != r.firstNode.values.cend(); ++it)
        text += it.key().toStdString() + "=[" + it.value().toStdString() + "] ";
    for (const TableRow& row : r.allRows) {
        text += "\n  row";
        for (const auto& value : row)
            text += value ? " [" + value->toStdString() + "]" : " -";
    }
    return text + "}";
}

// Reads each document with both formats, whichever root it has, since neither the table readers
// nor the ParGen readers may depend on being given their own kind of file. Only the first 400
// bytes go into the message because some documents are tens of thousands of bytes long.
void expectSameReading(const QByteArray& bytes) {
    for (const TableFormat* format : {&varFormat(), &routingFormat()}) {
        const Reading dom = byDom(bytes, *format);
        const Reading stream = byStream(bytes, *format);
        EXPECT_TRUE(dom == stream) << "document: " << bytes.left(400).toStdString()
                                   << "\nDOM:    " << describe(dom) << "\nstream: " << describe(stream);
    }
}

// Four rows: an element with another name counts as a row as well, and so does one without
// attributes. They hold absent cells, an empty one and an escaped character.
const QByteArray kVarRows =
    "<row DATA_TYPE=\"3\" RTU_ADDRESS=\"1\" TCP_ADD_DEV_1=\"10\" MNEMONIC=\"a &amp; b\"/>"
    "<row N_POINT=\"5\"/><other RTU_SA=\"7\" IP_ADD_1=\"\"/><row/>";
// Has a text with blanks around it, which must be kept, and both ways of writing an empty element.
const QByteArray kParGenBody = "<TCP_MODE>2</TCP_MODE><TCP_PORT> 502 </TCP_PORT><BAUD></BAUD><TIME_OUT/>";

TEST(XmlScan, ReadsWhatTheDomReads) {
    const QByteArray var = "<TCP_MASTER_TO_RTU_SLAVE>" + kVarRows + "</TCP_MASTER_TO_RTU_SLAVE>";
    const QByteArray parGen = "<General_Parameter>" + kParGenBody + "</General_Parameter>";
    // No expected result is given for these documents: whatever the DOM makes of each is the right
    // answer. Where one offers several grounds for refusal, equal error texts require both readers
    // to stop at the same one. The runs of 63 and 64 nested elements make documents 64 and 65
    // levels deep once t is counted.
    const QByteArray cases[] = {
        var,
        var + "\n<!--SW_VERSION = 2.500-->\n",
        parGen,
        parGen + "<!--SW_VERSION = 2.500-->",
        // What stands before the root.
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + var,
        "<?xml version=\"1.0\"?><!-- c -->" + parGen,
        "<!-- c -->" + parGen,
        "<?pi data?>" + parGen,
        "<!DOCTYPE General_Parameter>" + parGen,
        "<!DOCTYPE TCP_MASTER_TO_RTU_SLAVE SYSTEM \"x.dtd\">" + var,
        "<!DOCTYPE a [<!ELEMENT a ANY><!ATTLIST row DATA_TYPE CDATA \"9\">]>" + var,
        "<!DOCTYPE a><!DOCTYPE a>" + var,
        "\n  \n" + parGen,
        "\xEF\xBB\xBF" + parGen,
        "<?xml version=\"1.0\"?>\n<!DOCTYPE a>\n<!--c-->\n" + parGen,
        // What stands after it.
        var + "<!DOCTYPE a>",
        var + "<?pi x?><!--c-->  ",
        var + "x",
        var + "<second/>",
        // Texts as the DOM gives them: blanks between elements dropped, CDATA kept, the
        // text of elements within an element included, comments and instructions not.
        "<General_Parameter><TCP_PORT><![CDATA[ ]]></TCP_PORT><BAUD> </BAUD></General_Parameter>",
        "<General_Parameter><TCP_PORT>5<![CDATA[ ]]>0<!--x-->2</TCP_PORT></General_Parameter>",
        "<General_Parameter><TCP_PORT>1<a>2<b>3</b></a> <?p?>4</TCP_PORT></General_Parameter>",
        "<General_Parameter><TCP_PORT>\xC2\xA0</TCP_PORT><BAUD>\xC2\xA0"
        "7 </BAUD></General_Parameter>",
        "<General_Parameter><TCP_PORT>&#32;</TCP_PORT><BAUD>&#160;</BAUD><PARITY>&#13;2&#10;</PARITY>"
        "</General_Parameter>",
        "<General_Parameter><TCP_PORT>a\r\nb\rc</TCP_PORT><BAUD>\t</BAUD></General_Parameter>",
        "<General_Parameter><TCP_PORT>1</TCP_PORT><TCP_PORT>2</TCP_PORT><x><BAUD>3</BAUD></x></"
        "General_Parameter>",
        "<General_Parameter><TCP_PORT/><TCP_PORT>2</TCP_PORT></General_Parameter>",
        "<!DOCTYPE a [<!ENTITY e \"zz\"><!ENTITY s \" \"><!ENTITY x SYSTEM \"x\">]>"
        "<General_Parameter><TCP_PORT>1&e;2</TCP_PORT><BAUD>&s;</BAUD><PARITY>1&x;2</PARITY></"
        "General_Parameter>",
        "<!DOCTYPE a [<!ENTITY e \"<BAUD>4</BAUD>\">]><General_Parameter>&e;</General_Parameter>",
        "<General_Parameter><TCP_PORT>&undefined;</TCP_PORT></General_Parameter>",
        "<Other><TCP_PORT>1</TCP_PORT></Other>",
        "<p:General_Parameter><TCP_PORT>1</TCP_PORT></p:General_Parameter>",
        "<General_Parameter xmlns=\"urn:x\"><TCP_PORT>1</TCP_PORT></General_Parameter>",
        // Rows: elements only, whatever their name, attributes by their exact name.
        "<t>text<row DATA_TYPE=\"1\"/><!--c--><?p?>more<x:row x:DATA_TYPE=\"2\" DATA_TYPE=\"3\"/></t>",
        "<t><row DATA_TYPE=\"a&#9;b\" RTU_ADDRESS=\" \n\" MNEMONIC=\"&lt;&gt;&quot;\"/><row><row/></row></t>",
        "<t xmlns:x=\"urn:x\"><row xmlns=\"urn:y\" DATA_TYPE=\"4\"/></t>",
        "<t/>",
        "<t></t>",
        "<t><row DATA_TYPE=\"1\" DATA_TYPE=\"2\"/></t>",
        // Refused, with the DOM's words and place.
        "",
        "   ",
        "<t>",
        "<t><row></t>",
        "<t></u>",
        "<t><![CDATA[x]]></t>]]>",
        "<a/><b/>",
        "<?xml version=\"1.0\"?><?xml version=\"1.0\"?><t/>",
        " <?xml version=\"1.0\"?><t/>",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><General_Parameter><TCP_PORT>\xE9</TCP_PORT>"
        "</General_Parameter>",
        "<General_Parameter><TCP_PORT>\xE9</TCP_PORT></General_Parameter>",
        "<t>\x01</t>",
        "<!DOCTYPE a [ junk ]><t/>",
        "<!DOCTYPE a [<!ENTITY a \"&b;\"><!ENTITY b \"&a;\">]><t>&a;</t>",
        QByteArray("<t>") + QByteArray("<a>").repeated(64) + QByteArray("</a>").repeated(64) + "</t>",
        QByteArray("<t>") + QByteArray("<a>").repeated(63) + QByteArray("</a>").repeated(63) + "</t>",
        QByteArray("<t>") + QByteArray("<a>").repeated(70) + "</b>",
        QByteArray("<!DOCTYPE a><!DOCTYPE a><t>") + QByteArray("<a>").repeated(70) +
            QByteArray("</a>").repeated(70) + "</t>",
    };
    for (const QByteArray& bytes : cases)
        expectSameReading(bytes);
}

// Long texts: the stream reader takes its input in pieces, and a piece of blanks that
// the DOM drops must be dropped here too.
TEST(XmlScan, LongTextsAndManyRows) {
    // The lengths lie closely around 8192 and at larger sizes, so that texts end just before, at
    // and just after such a boundary.
    for (int length : {8000, 8190, 8191, 8192, 8193, 16384, 70000}) {
        for (const char* filler : {" ", "x", " x ", "&amp;", "\xC3\xA9"}) {
            // The leading a keeps a text filled with blanks from being white space alone, which
            // would be dropped as a whole. Whole fillers are added, so the text can end up
            // slightly longer than asked: with &amp; a length of 8000 gives 1 + 1600 * 5 = 8001
            // bytes.
            QByteArray text = "a";
            while (text.size() < length)
                text += filler;
            expectSameReading("<General_Parameter><TCP_PORT>" + text + " </TCP_PORT><BAUD>" + text +
                              "</BAUD></General_Parameter>");
            // The same text is tried as an attribute value, and the rows are separated by a run of
            // blanks of the given length that must not turn into anything.
            expectSameReading("<t><row DATA_TYPE=\"" + text + "\"/>" + QByteArray(length, ' ') +
                              "<row MNEMONIC=\"" + text + "\"/></t>");
        }
    }
    expectSameReading("<t>" + QByteArray("<row DATA_TYPE=\"1\"/>\n").repeated(3000) + "</t>");
}

// Documents built at random from the pieces that make readers differ: mostly
// well-formed ones (declarations, document types, comments, CDATA, blanks, entities,
// nested and repeated elements), some broken by a stray piece.
class RandomDocument {
public:
    // The same seed gives the same documents in the same order, so a failure can be repeated.
    explicit RandomDocument(quint32 seed) : m_random(seed) {}

    // Builds a document from front to back: declaration, odd pieces, document type, root and what
    // follows it. The declaration can only come first, as XML allows it nowhere else.
    QByteArray next() {
        QByteArray bytes;
        if (m_random.bounded(3) == 0)
            bytes += "<?xml version=\"1.0\"?>";
        const char* const misc[] = {"<!--c-->", "<?p d?>", "\n", " "};
        for (int n = m_random.bounded(3); n > 0; --n)
            bytes += pick(misc);
        // Decided before the root is built, because element uses the entities e, s and x only when
        // they are declared. Two documents in three declare them.
        m_entities = m_random.bounded(3) != 0;
        if (m_entities)
            bytes += "<!DOCTYPE t [<!ENTITY e \" z \"><!ENTITY s \" \"><!ENTITY x SYSTEM \"u\">]>";
        else if (m_random.bounded(4) == 0)
            bytes += "<!DOCTYPE t>";
        for (int n = m_random.bounded(2); n > 0; --n)
            bytes += pick(misc);
        const char* const roots[] = {"General_Parameter", "TCP_MASTER_TO_RTU_SLAVE", "t",
                                     "p:General_Parameter"};
        element(bytes, pick(roots), 0);
        const char* const epilog[] = {"<!--SW_VERSION = 2.500-->", "\n", "<?p?>", " "};
        for (int n = m_random.bounded(3); n > 0; --n)
            bytes += pick(epilog);
        // About one document in five gets a stray piece. It can land at any byte, within a tag or
        // at the very end, which is why the bound is the size plus one. Not every stray does harm:
        // a quotation mark within a text leaves the document well-formed.
        if (m_random.bounded(5) == 0) {
            const char* const stray[] = {"<", "&", "]]>", "</x>", "<y>", "\"", "<!DOCTYPE t>", "\x01", "&q;"};
            bytes.insert(m_random.bounded(bytes.size() + 1), pick(stray));
        }
        return bytes;
    }

private:
    // The length of the list is deduced from the array, so pieces can be added to a list without
    // changing a count.
    template <std::size_t N> const char* pick(const char* const (&items)[N]) {
        return items[m_random.bounded(static_cast<int>(N))];
    }

    // Appends one element with everything in it and calls itself for the children. The root has
    // depth 0.
    void element(QByteArray& bytes, const QByteArray& name, int depth) {
        bytes += "<" + name;
        const char* const attributes[] = {" DATA_TYPE=\"1\"",  " RTU_SA=\"\"",
                                          " IP_ADD_1=\" 2 \"", " MNEMONIC=\"a&amp;b&#10;\"",
                                          " x:N_POINT=\"3\"",  " N_POINT=\"&e;\""};
        for (int n = m_random.bounded(3); n > 0; --n) {
            const QByteArray attribute = pick(attributes);
            // An entity that is not declared would get the whole document refused, so the
            // attribute is left out.
            if (attribute.contains("&e;") && !m_entities)
                continue;
            // An attribute given twice would make the document malformed. The last < in the bytes
            // opens the tag being written, so only that tag is searched. The name is compared with
            // its leading blank, which keeps " N_POINT" from being found in " x:N_POINT".
            if (!bytes.mid(bytes.lastIndexOf('<')).contains(attribute.left(attribute.indexOf('='))))
                bytes += attribute;
        }
        // Elements at depth 4 are always closed at once, which ends the recursion. Higher up this
        // happens to about one in four.
        if (depth > 3 || m_random.bounded(4) == 0) {
            bytes += "/>";
            return;
        }
        bytes += ">";
        const char* const texts[] = {" ",        "\n  ",    "5",    " 5 ",   "\xC2\xA0",      "&amp;",
                                     "&e;",      "&s;",     "&x;",  "&#32;", "<![CDATA[ ]]>", "<![CDATA[x]]>",
                                     "<!--c-->", "<?p d?>", "\r\n", "\t"};
        const char* const children[] = {"row", "TCP_PORT", "BAUD", "TIME_OUT", "a", "x:row"};
        // Up to five pieces, each a text or a child element with equal chance, so that blanks,
        // entities and CDATA end up between elements as well as inside them.
        for (int n = m_random.bounded(6); n > 0; --n) {
            const QByteArray text = pick(texts);
            // Three characters starting with & match just &e;, &s; and &x;. The other two, &amp;
            // and &#32;, are longer and need no declaration.
            if (text.startsWith('&') && text.size() == 3 && !m_entities)
                continue;
            if (m_random.bounded(2) == 0)
                bytes += text;
            else
                element(bytes, pick(children), depth + 1);
        }
        bytes += "</" + name + ">";
    }

    QRandomGenerator m_random;
    bool m_entities = false; // the document type declares e, s and x
};

TEST(XmlScan, RandomDocumentsReadAlike) {
    // The seed is fixed, so every run compares the same 5000 documents.
    RandomDocument documents(20240528);
    int accepted = 0;
    for (int i = 0; i < 5000; ++i) {
        const QByteArray bytes = documents.next();
        expectSameReading(bytes);
        // Stops at the first document that is read differently, whose message is enough to work
        // from. Going on could print thousands more.
        if (HasFailure())
            return;
        // Which format is used makes no difference here, as the DOM refuses a document while
        // parsing it, before the format comes in.
        accepted += byDom(bytes, varFormat()).error ? 0 : 1;
    }
    // Most of them are read, not refused: the comparison covers what they hold.
    EXPECT_GT(accepted, 2500);
}

TEST(XmlScan, RowsPastTheLimitAreCountedNotKept) {
    // Each repetition adds two rows, because x counts as one too: 1000 repetitions make 2000 rows.
    const QByteArray bytes = "<t>" + QByteArray("<row DATA_TYPE=\"1\"/><x/>").repeated(1000) + "</t>";
    const TableContent content = tableFromXml(bytes, "t.xml", varFormat(), 3);
    EXPECT_EQ(content.rowsInFile, 2000u);
    ASSERT_EQ(content.rows.size(), 3u);
    EXPECT_EQ(content.rows[0][0], QString("1"));
    // The second row is the first x, which has no attributes, so its cells are absent.
    EXPECT_FALSE(content.rows[1][0].has_value());
    // A limit of 0 keeps no rows at all and does not mean unlimited. Leaving the argument out is
    // what gives all 2000.
    EXPECT_EQ(tableFromXml(bytes, "t.xml", varFormat(), 0).rows.size(), 0u);
    EXPECT_EQ(tableFromXml(bytes, "t.xml", varFormat()).rows.size(), 2000u);
}

} // namespace
