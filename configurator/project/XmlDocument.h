#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>

#include <functional>
#include <optional>

class QXmlStreamWriter;

namespace project {

// Loads an XML file into a DOM. Returns nullopt when the file does not exist;
// throws FileError when it cannot be read or is not well-formed XML.
std::optional<QDomDocument> loadXmlDocument(const QString& path);

// Parses XML text; throws FileError naming `path` when it is not well-formed.
QDomDocument parseXml(const QByteArray& bytes, const QString& path);

// The first node of the document as an element: null when the first node is
// something else (an XML declaration, a comment, a document type, ...). Our readers take the root
// this way, so a file that starts with anything but its root element reads as empty.
QDomElement firstNodeElement(const QDomDocument& doc);

// The text of the first child element `name` of `parent`; nullopt when absent.
std::optional<QString> childText(const QDomElement& parent, const QString& name);

// The value of attribute `name`; nullopt when the attribute is absent.
std::optional<QString> attributeText(const QDomElement& element, const QString& name);

// Writes a project file: what `writeRoot` writes (the root element and its
// content), then the "SW_VERSION = 2.500" comment. No XML declaration, so the
// root is the first node; UTF-8, two-space indentation. Throws FileError when a
// text holds a character that XML cannot store.
QByteArray writeProjectDocument(const std::function<void(QXmlStreamWriter&)>& writeRoot);

// Runs `serialise`; a FileError it throws comes back naming the file `path`.
QByteArray withFileName(const QString& path, const std::function<QByteArray()>& serialise);

} // namespace project
