/*
 * Loads the three project files on demand and keeps each outcome, value or exception, in a slot.
 * The accessors hand a loader to get, which runs it on the first call after construction or reset.
 * A missing file is no error here: it comes back with exists false, for the caller to judge.
 */
#include "configurator/compiler/ProjectSources.h"

#include "configurator/compiler/CompileError.h"

#include <QDir>

namespace compiler {

namespace {

// Rows past the table's room would be left out of every image: the compile stops instead.
TableSource loadTable(const QString& path, const project::TableFormat& format) {
    TableSource source;
    auto content = project::readTableFile(path, format, format.maxRows);
    if (!content)
        return source;
    // A file of exactly maxRows rows still passes.
    if (content->rowsInFile > static_cast<std::size_t>(format.maxRows)) {
        throw CompileError(
            QStringLiteral("\"%1\" holds %2 rows; the table has room for %3, so the rows after "
                           "row %3 would be left out.")
                .arg(QDir::toNativeSeparators(path), QString::number(content->rowsInFile),
                     QString::number(format.maxRows)));
    }
    source.exists = true;
    source.rows = std::move(content->rows);
    return source;
}

} // namespace

template <typename T, typename Load> const T& ProjectSources::get(Slot<T>& slot, Load load) {
    if (!slot.loaded) {
        // Set before loading, so a load that throws is not repeated: the kept exception is thrown
        // again at each call until reset clears the slot.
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
        auto content = project::readParGenFile(m_paths.parGen, project::RootLookup::ByName);
        if (!content)
            return source;
        // Set even when the root is missing, so ParGenValues can report the two cases with
        // different errors.
        source.exists = true;
        source.hasRoot = content->hasRoot;
        source.values = std::move(content->values);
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
