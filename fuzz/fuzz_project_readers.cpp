// ParGen.xml, var.xml, Routing.xml and the settings file as their readers see them.
#include "configurator/project/FileError.h"
#include "configurator/project/ParGenFile.h"
#include "configurator/project/TableFile.h"
#include "configurator/project/XmlDocument.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QDomDocument doc;
    try {
        doc = project::parseXml(bytes, QStringLiteral("fuzz.xml"));
    } catch (const FileError&) {
        return 0;
    }
    for (const project::TableFormat* format : {&project::varFormat(), &project::routingFormat()}) {
        const auto all = project::tableFromDocument(doc, *format);
        const auto used = project::tableFromDocument(doc, *format, format->maxRows);
        if (used.size() > static_cast<std::size_t>(format->maxRows) || used.size() > all.size())
            std::abort();
        for (const auto& row : all) {
            if (row.size() != static_cast<std::size_t>(format->attributes.size()))
                std::abort();
        }
    }
    project::parGenFromDocument(doc, project::RootLookup::FirstNode);
    project::parGenFromDocument(doc, project::RootLookup::ByName);
    const QDomElement root = project::firstNodeElement(doc);
    for (const char* group : {"lastproj", "lastipadd", "lastlang", "lastinternet"})
        project::childText(root.firstChildElement(QString::fromLatin1(group)), QStringLiteral("projectname"));
    return 0;
}
