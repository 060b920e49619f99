#include "configurator/project/XmlDocument.h"

#include "configurator/project/FileError.h"
#include "configurator/project/FileKind.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace project {

namespace {

QString nativePath(const QString& path) {
    return QDir::toNativeSeparators(path);
}

[[noreturn]] void cannotRead(const QString& path, const QString& why) {
    throw FileError(QStringLiteral("Cannot read \"%1\": %2").arg(nativePath(path), why));
}

QString megabytes(qint64 bytes) {
    return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

// Opens a regular file for reading without ever opening anything else: the path is
// looked at first, opened without blocking (a FIFO put there meanwhile cannot hold
// us up) and the opened file is checked again.
int openRegularFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        cannotRead(path, QString::fromLocal8Bit(std::strerror(errno)));
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        cannotRead(path, QStringLiteral("it is no longer a regular file"));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// A streaming pass ahead of the DOM: the DOM takes time that grows with the square of
// the nesting depth, the stream reader only what the document holds. A document the
// stream reader finds malformed is left to the DOM, which reports it as always.
void checkDepth(const QByteArray& bytes, const QString& path) {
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

} // namespace

std::optional<QDomDocument> loadXmlDocument(const QString& path, const QString& what) {
    const FileKind kind = fileKind(path);
    if (kind == FileKind::Missing)
        return std::nullopt;
    if (kind != FileKind::Regular)
        throw FileError(
            QStringLiteral("Cannot read \"%1\": it %2.").arg(nativePath(path), describeFileKind(kind)));

    QFile file;
    if (!file.open(openRegularFile(path), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        cannotRead(path, file.errorString());
    auto tooLarge = [&](qint64 size) {
        throw FileError(QStringLiteral("\"%1\" is %2; %3 holds at most %4.")
                            .arg(nativePath(path), megabytes(size), what, megabytes(kMaxXmlFileBytes)));
    };
    if (file.size() > kMaxXmlFileBytes)
        tooLarge(file.size());
    // The file may grow while it is read: never take more than the limit.
    const QByteArray bytes = file.read(kMaxXmlFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        cannotRead(path, file.errorString());
    if (bytes.size() > kMaxXmlFileBytes)
        tooLarge(bytes.size());
    return parseXml(bytes, path);
}

QDomDocument parseXml(const QByteArray& bytes, const QString& path) {
    checkDepth(bytes, path);
    QDomDocument doc;
    QString message;
    int line = 0;
    int column = 0;
    if (!doc.setContent(bytes, &message, &line, &column)) {
        throw FileError(QStringLiteral("\"%1\" is not a valid XML file (line %2, column %3: %4)")
                            .arg(nativePath(path))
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
        throw FileError(
            QStringLiteral("Cannot write \"%1\": %2").arg(QDir::toNativeSeparators(path), e.text()));
    }
}

} // namespace project
