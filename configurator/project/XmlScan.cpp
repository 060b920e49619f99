#include "configurator/project/XmlScan.h"

#include "configurator/project/XmlDocument.h"

#include <QCoreApplication>
#include <QXmlStreamReader>

#include <vector>

namespace project {

namespace {

// The DOM reads the document with this same stream reader and adds a few refusals of
// its own; they are repeated here in its words, so that either reader refuses a file
// with the same text.
QString domText(const char* text) {
    return QCoreApplication::translate("QDomParser", text);
}

class Scan {
public:
    Scan(const QByteArray& bytes, const QString& path, XmlScanHandler& handler)
        : m_reader(bytes), m_path(path), m_handler(handler) {
        m_reader.setNamespaceProcessing(false);
    }

    void run() {
        prolog();
        body();
    }

private:
    [[noreturn]] void fail(const QString& message) const {
        throw notWellFormedXml(m_path, m_reader.lineNumber(), m_reader.columnNumber(), message);
    }

    // Up to the first token past the declarations and comments before the root.
    void prolog() {
        bool documentType = false;
        while (!m_reader.atEnd()) {
            m_reader.readNext();
            if (m_reader.hasError())
                fail(m_reader.errorString());
            switch (m_reader.tokenType()) {
            case QXmlStreamReader::StartDocument:
                // The DOM keeps an XML declaration as a processing instruction.
                if (!m_reader.documentVersion().isEmpty())
                    m_handler.topLevelNode();
                break;
            case QXmlStreamReader::DTD:
                if (documentType)
                    fail(domText("Multiple DTD sections are not allowed"));
                documentType = true;
                m_handler.documentType(m_reader.dtdName());
                break;
            case QXmlStreamReader::Comment:
            case QXmlStreamReader::ProcessingInstruction:
                m_handler.topLevelNode();
                break;
            default:
                return;
            }
        }
    }

    void body() {
        while (!m_reader.atEnd() && !m_reader.hasError()) {
            switch (m_reader.tokenType()) {
            case QXmlStreamReader::StartElement:
                m_handler.startElement(static_cast<int>(m_open.size()), m_reader.qualifiedName(),
                                       m_reader.attributes());
                m_open.push_back(m_reader.qualifiedName().toString());
                break;
            case QXmlStreamReader::EndElement:
                if (m_open.empty() || m_reader.qualifiedName() != m_open.back())
                    fail(domText("Unexpected end element '%1'").arg(m_reader.name()));
                m_open.pop_back();
                m_handler.endElement(static_cast<int>(m_open.size()));
                break;
            case QXmlStreamReader::Characters:
                if (keptByDom()) {
                    // No text at the top level of a document.
                    if (m_open.empty())
                        fail(domText("Error occurred while processing the element content"));
                    m_handler.text(m_reader.text());
                }
                break;
            case QXmlStreamReader::Comment:
            case QXmlStreamReader::ProcessingInstruction:
                if (m_open.empty())
                    m_handler.topLevelNode();
                break;
            case QXmlStreamReader::EntityReference:
                // An entity the reader cannot expand: the DOM holds a reference without text.
                break;
            default:
                fail(domText("Unexpected token"));
            }
            m_reader.readNext();
        }
        if (m_reader.hasError())
            fail(m_reader.errorString());
        if (!m_open.empty())
            fail(domText("Tag mismatch"));
    }

    // The DOM drops a piece of text made only of blanks, unless it is a CDATA section.
    bool keptByDom() const {
        return m_reader.isCDATA() || !(m_reader.isWhitespace() || m_reader.text().trimmed().isEmpty());
    }

    QXmlStreamReader m_reader;
    const QString& m_path;
    XmlScanHandler& m_handler;
    std::vector<QString> m_open; // names of the elements open around the reader, at most kMaxXmlDepth
};

} // namespace

void scanXml(const QByteArray& bytes, const QString& path, XmlScanHandler& handler) {
    checkXmlDepth(bytes, path);
    Scan(bytes, path, handler).run();
}

} // namespace project
