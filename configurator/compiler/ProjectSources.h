#pragma once

#include "configurator/project/ParGenFile.h"
#include "configurator/project/TableFile.h"

#include <QString>

#include <exception>
#include <optional>
#include <vector>

namespace compiler {

// The project files of one configuration.
struct ProjectPaths {
    QString parGen;
    QString var;
    QString routing;
};

// ParGen.xml as the compiler sees it: the elements of the top-level element
// General_Parameter (found by name, whatever stands before it).
struct ParGenSource {
    bool exists = false;
    bool hasRoot = false;
    project::ParGen values;
};

// var.xml or Routing.xml: the rows of the document's first node. A file of more
// rows than the table holds is a CompileError, not a table cut short.
struct TableSource {
    bool exists = false;
    std::vector<project::TableRow> rows;
};

// The files of one compile, each read from disk once and then served to every
// step that reads it. A file that is not well-formed XML throws its FileError at
// every step that reads it, so errors surface in the order the steps meet them.
class ProjectSources {
public:
    explicit ProjectSources(ProjectPaths paths) : m_paths(std::move(paths)) {}

    const ProjectPaths& paths() const { return m_paths; }
    // Forgets what was read: the next compile reads the files afresh.
    void reset() {
        m_parGen = {};
        m_var = {};
        m_routing = {};
    }

    const ParGenSource& parGen();
    const TableSource& var();
    const TableSource& routing();

private:
    template <typename T> struct Slot {
        bool loaded = false;
        T value;
        std::exception_ptr error;
    };
    template <typename T, typename Load> const T& get(Slot<T>& slot, Load load);

    ProjectPaths m_paths;
    Slot<ParGenSource> m_parGen;
    Slot<TableSource> m_var;
    Slot<TableSource> m_routing;
};

} // namespace compiler
