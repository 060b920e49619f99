#include "configurator/compiler/ProjectSources.h"

#include "configurator/project/XmlDocument.h"

namespace compiler {

namespace {

TableSource loadTable(const QString& path, const project::TableFormat& format) {
    TableSource source;
    const auto doc = project::loadXmlDocument(path);
    if (!doc)
        return source;
    source.exists = true;
    source.rows = project::tableFromDocument(*doc, format, format.maxRows);
    return source;
}

} // namespace

template <typename T, typename Load> const T& ProjectSources::get(Slot<T>& slot, Load load) {
    if (!slot.loaded) {
        slot.loaded = true;
        try {
            slot.value = load();
        } catch (...) {
            slot.error = std::current_exception();
        }
    }
    if (slot.error)
        std::rethrow_exception(slot.error);
    return slot.value;
}

const ParGenSource& ProjectSources::parGen() {
    return get(m_parGen, [this] {
        ParGenSource source;
        const auto doc = project::loadXmlDocument(m_paths.parGen);
        if (!doc)
            return source;
        source.exists = true;
        source.hasRoot = !doc->firstChildElement(QString::fromLatin1(project::pargen::kRoot)).isNull();
        source.values = project::parGenFromDocument(*doc, project::RootLookup::ByName);
        return source;
    });
}

const TableSource& ProjectSources::var() {
    return get(m_var, [this] { return loadTable(m_paths.var, project::varFormat()); });
}

const TableSource& ProjectSources::routing() {
    return get(m_routing, [this] { return loadTable(m_paths.routing, project::routingFormat()); });
}

} // namespace compiler
