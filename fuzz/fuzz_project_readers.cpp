// ParGen.xml, var.xml, Routing.xml and the settings file as their readers see them, and
// the streaming readers against the DOM.
#include "configurator/project/FileError.h"
#include "configurator/project/ParGenFile.h"
#include "configurator/project/TableFile.h"
#include "configurator/project/XmlDocument.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The streaming readers must read exactly what the DOM reads, and refuse what it refuses
// with the same text.
void compareWithStreamingReaders(const QByteArray& bytes, const QDomDocument* doc, const QString& domError) {
    // The same name as parseXml gets below, so that error texts which include it can still be
    // equal.
    const QString path = QStringLiteral("fuzz.xml");
    for (const project::TableFormat* format : {&project::varFormat(), &project::routingFormat()}) {
        try {
            // The limit of 2 cuts the rows but not the count: a file with 5 rows must give
            // rowsInFile 5 and the first 2 rows.
            const project::TableContent few = project::tableFromXml(bytes, path, *format, 2);
            // Getting here means the streaming reader accepted the bytes, so a null `doc`, which
            // stands for a DOM refusal, is a mismatch.
            if (!doc)
                std::abort();
            const auto all = project::tableFromDocument(*doc, *format);
            if (few.rowsInFile != all.size() || few.rows != project::tableFromDocument(*doc, *format, 2))
                std::abort();
        } catch (const FileError& e) {
            // A refusal is right only if the DOM refused too, and with the same text.
            if (doc || e.text() != domError)
                std::abort();
        }
    }
    for (const project::RootLookup lookup : {project::RootLookup::FirstNode, project::RootLookup::ByName}) {
        try {
            const project::ParGenContent content = project::parGenFromXml(bytes, path, lookup);
            if (!doc || content.values != project::parGenFromDocument(*doc, lookup))
                std::abort();
        } catch (const FileError& e) {
            if (doc || e.text() != domError)
                std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QDomDocument doc;
    try {
        doc = project::parseXml(bytes, QStringLiteral("fuzz.xml"));
    } catch (const FileError& e) {
        // Input the DOM refuses is still worth comparing: the streaming readers have to refuse it
        // as well.
        compareWithStreamingReaders(bytes, nullptr, e.text());
        return 0;
    }
    compareWithStreamingReaders(bytes, &doc, QString());
    for (const project::TableFormat* format : {&project::varFormat(), &project::routingFormat()}) {
        const auto all = project::tableFromDocument(doc, *format);
        // Reading with the format's own limit may return neither more than maxRows nor more than
        // the whole file holds.
        const auto used = project::tableFromDocument(doc, *format, format->maxRows);
        if (used.size() > static_cast<std::size_t>(format->maxRows) || used.size() > all.size())
            std::abort();
        // Every row needs one cell for each attribute of the format, whether or not the file gave
        // it a value.
        for (const auto& row : all) {
            if (row.size() != static_cast<std::size_t>(format->attributes.size()))
                std::abort();
        }
    }
    // Outside the try block on purpose: once a document has parsed, an exception from these calls
    // ends the run as a failure.
    project::parGenFromDocument(doc, project::RootLookup::FirstNode);
    project::parGenFromDocument(doc, project::RootLookup::ByName);
    const QDomElement root = project::firstNodeElement(doc);
    // An absent group gives a null element, so childText is tried on those too.
    for (const char* group : {"lastproj", "lastipadd", "lastlang", "lastinternet"})
        project::childText(root.firstChildElement(QString::fromLatin1(group)), QStringLiteral("projectname"));
    return 0;
}
