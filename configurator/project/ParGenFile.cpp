/*
 * Carries the communication settings between ParGen.xml and a map of element texts. Reading from
 * disk goes through readParGenFile, which loads the bytes and hands them to a streaming scan;
 * parGenFromDocument takes the same texts from a DOM already built. Both readers and the writer
 * run on the one list of names, so a name missing from it is neither read nor written. Values stay
 * plain text throughout: no range or number is checked here.
 */
#include "configurator/project/ParGenFile.h"

#include "configurator/project/AtomicFile.h"
#include "configurator/project/RegularFile.h"
#include "configurator/project/XmlDocument.h"
#include "configurator/project/XmlScan.h"

#include <QXmlStreamWriter>

namespace project {

// Built once, on the first call. The order here is the order serialiseParGen writes, so moving an
// entry changes the file.
const QStringList& parGenElementNames() {
    static const QStringList names = [] {
        using namespace pargen;
        QStringList all{QLatin1String(kMode)};
        for (const OctetNames* octets : {&kIp, &kSubnet, &kGateway})
            for (const char* name : *octets)
                all << QLatin1String(name);
        all << QLatin1String(kPort) << QLatin1String(kGatewayEnable) << QLatin1String(kTimeOut)
            << QLatin1String(kNoDisconnect);
        for (const char* name : kFixedIp)
            all << QLatin1String(name);
        for (const char* name :
             {kSerial, kBaud, kParity, kStopBits, kSlaveAddress, kEnableBroadcast, kNoException})
            all << QLatin1String(name);
        return all;
    }();
    return names;
}

// The position is the index: 3 gives 9600, 7 gives 115200, 15 gives 12000000. A rate inserted in
// the middle would shift the meaning of every index after it.
const QList<int>& baudRates() {
    static const QList<int> rates = {1200,   2400,   4800,   9600,    19200,   38400,   57600,   115200,
                                     230400, 460800, 921600, 1000000, 1500000, 3000000, 6000000, 12000000};
    return rates;
}

// Looks the name up with constFind so that an absent element (nullopt) stays distinct from an
// empty one ("").
std::optional<QString> ParGen::value(const QString& name) const {
    const auto it = values.constFind(name);
    if (it == values.constEnd())
        return std::nullopt;
    return *it;
}

ParGen parGenFromDocument(const QDomDocument& doc, RootLookup lookup) {
    const QDomElement root = lookup == RootLookup::FirstNode
                                 ? firstNodeElement(doc)
                                 : doc.firstChildElement(QString::fromLatin1(pargen::kRoot));
    ParGen result;
    if (root.isNull())
        return result;
    for (const QString& name : parGenElementNames()) {
        // A name without a text is left out of the map rather than stored as "".
        if (auto text = childText(root, name))
            result.set(name, *text);
    }
    return result;
}

namespace {

// The root as `lookup` finds it; of each of the 28 names its first child element, whose
// text is the text of all it holds (elements within it included), as the DOM gives it.
class ParGenScan : public XmlScanHandler {
public:
    explicit ParGenScan(RootLookup lookup) : m_lookup(lookup) {}

    void topLevelNode() override { m_firstNodeSeen = true; }
    void documentType(QStringView name) override { m_documentType = m_documentType || !name.isEmpty(); }
    void startElement(int depth, QStringView name, const QXmlStreamAttributes&) override {
        if (depth == 0) {
            // Must be worked out before the flag below is set, or the root would count as its own
            // predecessor. With FirstNode, an earlier top-level node or a named document type
            // leaves hasRoot false, and then no element is gathered.
            m_content.hasRoot = m_lookup == RootLookup::FirstNode ? !m_firstNodeSeen && !m_documentType
                                                                  : name == QLatin1String(pargen::kRoot);
            m_firstNodeSeen = true;
        } else if (depth == 1 && m_content.hasRoot && parGenElementNames().contains(name) &&
                   !m_content.values.value(name.toString())) {
            m_element = name.toString();
            m_text.clear();
        }
    }
    void endElement(int depth) override {
        // Elements nested deeper also end while text is gathered; only the end at depth 1
        // completes the value. An element without text is stored here as "".
        if (depth == 1 && !m_element.isEmpty()) {
            m_content.values.set(m_element, m_text);
            m_element.clear();
        }
    }
    // Appends, because the text may arrive in pieces and from nested elements, for which m_element
    // remains set.
    void text(QStringView text) override {
        if (!m_element.isEmpty())
            m_text += text;
    }

    // Moves the result out, so it is called once, after the scan is done.
    ParGenContent take() { return std::move(m_content); }

private:
    RootLookup m_lookup;
    bool m_firstNodeSeen = false;
    bool m_documentType = false;
    QString m_element; // the element whose text is being gathered
    QString m_text;
    ParGenContent m_content;
};

} // namespace

ParGenContent parGenFromXml(const QByteArray& bytes, const QString& path, RootLookup lookup) {
    ParGenScan scan(lookup);
    scanXml(bytes, path, scan);
    return scan.take();
}

std::optional<ParGenContent> readParGenFile(const QString& path, RootLookup lookup) {
    const std::optional<QByteArray> bytes =
        readRegularFile(path, kMaxXmlFileBytes, QStringLiteral("a project file"));
    if (!bytes)
        return std::nullopt;
    return parGenFromXml(*bytes, path, lookup);
}

// Drops hasRoot: a file whose root was not found gives an empty ParGen here, just like a root with
// none of the names. A caller that must tell them apart needs readParGenFile.
std::optional<ParGen> readParGen(const QString& path, RootLookup lookup) {
    auto content = readParGenFile(path, lookup);
    if (!content)
        return std::nullopt;
    return std::move(content->values);
}

// Walks the name list, not the map, so a key outside the list is not written. A value that was
// absent comes back as "" when the file is read again, and the two records then compare unequal.
QByteArray serialiseParGen(const ParGen& values) {
    return writeProjectDocument([&](QXmlStreamWriter& xml) {
        xml.writeStartElement(QString::fromLatin1(pargen::kRoot));
        for (const QString& name : parGenElementNames())
            writeExactTextElement(xml, name, values.value(name).value_or(QString()));
        xml.writeEndElement();
    });
}

// The bytes are complete before writeFileAtomically is called, so a failure while serialising
// leaves the old file untouched.
void writeParGen(const QString& path, const ParGen& values) {
    writeFileAtomically(path, withFileName(path, [&] { return serialiseParGen(values); }));
}

} // namespace project
