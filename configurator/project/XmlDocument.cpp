#include "configurator/project/XmlDocument.h"

#include "configurator/project/FileError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamWriter>

namespace project {

std::optional<QDomDocument> loadXmlDocument(const QString& path) {
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Cannot read \"%1\": %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    return parseXml(file.readAll(), path);
}

QDomDocument parseXml(const QByteArray& bytes, const QString& path) {
    QDomDocument doc;
    QString message;
    int line = 0;
    int column = 0;
    if (!doc.setContent(bytes, &message, &line, &column)) {
        throw FileError(QStringLiteral("\"%1\" is not a valid XML file (line %2, column %3: %4)")
                            .arg(QDir::toNativeSeparators(path))
                            .arg(line)
                            .arg(column)
                            .arg(message));
    }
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
    xml.writeComment(QStringLiteral("SW_VERSION = 2.500"));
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
    return bytes;
}

QByteArray withFileName(const QString& path, const std::function<QByteArray()>& serialise) {
    try {
        return serialise();
    } catch (const FileError& e) {
        throw FileError(QStringLiteral("Cannot write \"%1\": %2").arg(QDir::toNativeSeparators(path), e.text()));
    }
}

} // namespace project
