#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QXmlStreamAttributes>

namespace project {

// What a DOM of the document would hold, handed over piece by piece in document
// order and never kept: a file of four megabytes of tiny elements takes hundreds of
// megabytes as a DOM, and our readers want a few values out of it. Depth 0 is the
// root element.
class XmlScanHandler {
public:
    virtual ~XmlScanHandler() = default;

    // A node at the top level that is not the root element: the XML declaration, a
    // comment or a processing instruction, before or after the root.
    virtual void topLevelNode() {}
    // The document type declaration (the DOM keeps it apart from the top-level nodes).
    virtual void documentType(QStringView name) { Q_UNUSED(name); }
    virtual void startElement(int depth, QStringView qualifiedName, const QXmlStreamAttributes& attributes) {
        Q_UNUSED(depth);
        Q_UNUSED(qualifiedName);
        Q_UNUSED(attributes);
    }
    virtual void endElement(int depth) { Q_UNUSED(depth); }
    // A text or CDATA node inside the element last started and not yet ended: the
    // pieces the DOM keeps (it drops those made only of white space, except CDATA).
    virtual void text(QStringView text) { Q_UNUSED(text); }
};

// Reads `bytes` as parseXml() does, without building the DOM: the same documents are
// refused with the same FileError (naming `path`), and `handler` is told what the DOM
// would hold. A document refused part-way has told the handler about its beginning.
void scanXml(const QByteArray& bytes, const QString& path, XmlScanHandler& handler);

} // namespace project
