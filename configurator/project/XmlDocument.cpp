#include "configurator/project/XmlDocument.h"

#include "configurator/project/FileError.h"
#include "configurator/project/Product.h"
#include "configurator/project/RegularFile.h"

#include <QDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace project {

namespace {

QString nativePath(const QString& path) {
    return QDir::toNativeSeparators(path);
}

} // namespace

void checkXmlDepth(const QByteArray& bytes, const QString& path) {
    QXmlStreamReader reader(bytes);
    reader.setNamespaceProcessing(false);
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++depth > kMaxXmlDepth)
                throw FileError(QStringLiteral("\"%1\" nests elements more than %2 deep (line %3); "
                                               "a project file nests them at most %2 deep.")
                                    .arg(nativePath(path))
                                    .arg(kMaxXmlDepth)
                                    .arg(reader.lineNumber()));
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
}

FileError notWellFormedXml(const QString& path, qint64 line, qint64 column, const QString& message) {
    return FileError(QStringLiteral("\"%1\" is not a valid XML file (line %2, column %3: %4)")
                         .arg(nativePath(path))
                         .arg(line)
                         .arg(column)
                         .arg(message));
}

std::optional<QDomDocument> loadXmlDocument(const QString& path, const QString& what) {
    const std::optional<QByteArray> bytes = readRegularFile(path, kMaxXmlFileBytes, what);
    if (!bytes)
        return std::nullopt;
    return parseXml(*bytes, path);
}

QDomDocument parseXml(const QByteArray& bytes, const QString& path) {
    checkXmlDepth(bytes, path);
    QDomDocument doc;
    QString message;
    int line = 0;
    int column = 0;
    if (!doc.setContent(bytes, &message, &line, &column))
        throw notWellFormedXml(path, line, column, message);
    return doc;
}

QDomElement firstNodeElement(const QDomDocument& doc) {
    // Qt keeps a document type declaration out of the child list, yet it is a node
    // that stands before the root like a comment does.
    if (!doc.doctype().name().isEmpty())
        return {};
    return doc.firstChild().toElement();
}

std::optional<QString> childText(const QDomElement& parent, const QString& name) {
    const QDomElement child = parent.firstChildElement(name);
    if (child.isNull())
        return std::nullopt;
    return child.text();
}

std::optional<QString> attributeText(const QDomElement& element, const QString& name) {
    if (element.isNull() || !element.hasAttribute(name))
        return std::nullopt;
    return element.attribute(name);
}

QByteArray writeProjectDocument(const std::function<void(QXmlStreamWriter&)>& writeRoot) {
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    writeRoot(xml);
    xml.writeComment(QStringLiteral("SW_VERSION = ") + QLatin1String(kProgramVersion));
    // The stream writer leaves out characters that XML cannot hold (control
    // characters pasted into a text) and only raises its error flag: refuse
    // instead of saving something other than what the user sees.
    if (xml.hasError())
        throw FileError(QStringLiteral("A text holds a character that cannot be stored in an XML file "
                                       "(a control character); remove it and save again."));
    // The stream writer starts a formatted document with a line break; the root
    // element is to be the very first thing in the file.
    while (bytes.startsWith('\n'))
        bytes.remove(0, 1);
    bytes.append('\n');
    // Never write what the readers refuse to load (a long text grows as XML: "&" takes five bytes).
    if (bytes.size() > kMaxXmlFileBytes)
        throw FileError(
            QStringLiteral("The file would be %1 bytes long, more than the %2 bytes a project file "
                           "may have, and could not be read again; shorten the texts and save again.")
                .arg(bytes.size())
                .arg(kMaxXmlFileBytes));
    return bytes;
}

void writeExactTextElement(QXmlStreamWriter& xml, const QString& name, const QString& text) {
    xml.writeStartElement(name);
    if (!text.isEmpty() && text.trimmed().isEmpty()) {
        if (text.contains(QLatin1Char('\r')))
            throw FileError(QStringLiteral("A text made only of blanks holds a carriage return, which an XML "
                                           "file cannot keep; remove it and save again."));
        xml.writeCDATA(text);
    } else {
        const QStringList parts = text.split(QLatin1Char('\r'));
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (i > 0)
                xml.writeEntityReference(QStringLiteral("#13"));
            xml.writeCharacters(parts[i]); // an empty one too: <a></a> as ever, not <a/>
        }
    }
    xml.writeEndElement();
}

QByteArray withFileName(const QString& path, const std::function<QByteArray()>& serialise) {
    try {
        return serialise();
    } catch (const FileError& e) {
        throw FileError(
            QStringLiteral("Cannot write \"%1\": %2").arg(QDir::toNativeSeparators(path), e.text()));
    }
}

} // namespace project
