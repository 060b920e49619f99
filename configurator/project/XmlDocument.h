#pragma once

#include "configurator/project/FileError.h"

#include <QDomDocument>
#include <QDomElement>
#include <QString>

#include <functional>
#include <optional>

class QXmlStreamWriter;

namespace project {

// Our XML files are small and flat (a table of at most 1400 rows is well under half a
// megabyte, and nothing nests more than three deep); these bounds leave a wide margin
// and keep a hostile file from costing minutes of work or gigabytes of memory.
inline constexpr qint64 kMaxXmlFileBytes = 4 * 1024 * 1024;
inline constexpr int kMaxXmlDepth = 64;

// Loads an XML file into a DOM. Returns nullopt when nothing is at `path`; throws
// FileError (naming the file) when something else than a regular file is there (a
// folder, a FIFO, a device, a dangling link, ...), when it is larger than
// kMaxXmlFileBytes, cannot be read, is not well-formed XML or nests deeper than
// kMaxXmlDepth. `what` names the kind of file in the size error ("a project file").
std::optional<QDomDocument> loadXmlDocument(const QString& path,
                                            const QString& what = QStringLiteral("a project file"));

// Parses XML text; throws FileError naming `path` when it is not well-formed or
// nests deeper than kMaxXmlDepth.
QDomDocument parseXml(const QByteArray& bytes, const QString& path);

// A streaming pass ahead of a full read: throws FileError naming `path` (and the
// line) when the document nests elements deeper than kMaxXmlDepth before it ends or
// turns out malformed. The DOM takes time that grows with the square of the nesting
// depth, the stream reader only what the document holds. A document the stream
// reader finds malformed is left to the full read, which reports it.
void checkXmlDepth(const QByteArray& bytes, const QString& path);

// The error of a document that is not well-formed, as every reader of ours words it.
FileError notWellFormedXml(const QString& path, qint64 line, qint64 column, const QString& message);

// The first node of the document as an element: null when the first node is
// something else (an XML declaration, a comment, a document type, ...). Our readers take the root
// this way, so a file that starts with anything but its root element reads as empty.
QDomElement firstNodeElement(const QDomDocument& doc);

// The text of the first child element `name` of `parent`; nullopt when absent.
std::optional<QString> childText(const QDomElement& parent, const QString& name);

// The value of attribute `name`; nullopt when the attribute is absent.
std::optional<QString> attributeText(const QDomElement& element, const QString& name);

// Writes a project file: what `writeRoot` writes (the root element and its
// content), then the "SW_VERSION = <program version>" comment. No XML declaration, so the
// root is the first node; UTF-8, two-space indentation. Throws FileError when a
// text holds a character that XML cannot store, or when the file would be larger
// than kMaxXmlFileBytes (no reader would load it).
QByteArray writeProjectDocument(const std::function<void(QXmlStreamWriter&)>& writeRoot);

// Writes <name>text</name> so that a DOM reader gives back exactly `text`: a DOM
// drops text made only of white space and reads a carriage return as a line feed.
// Such a text goes into a CDATA section, a carriage return becomes "&#13;". White
// space with a carriage return in it has no such form: FileError.
void writeExactTextElement(QXmlStreamWriter& xml, const QString& name, const QString& text);

// Runs `serialise`; a FileError it throws comes back naming the file `path`.
QByteArray withFileName(const QString& path, const std::function<QByteArray()>& serialise);

} // namespace project
