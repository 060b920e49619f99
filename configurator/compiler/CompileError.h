#pragma once

#include "configurator/project/FileError.h"

namespace compiler {

// A project file that cannot be compiled: the text names the file and the element
// or row at fault. It is a FileError so that callers catching file errors see it too.
// Where the fault is one value, the error also tells the row and the element or
// attribute apart, for callers that point at it.
class CompileError : public FileError {
public:
    using FileError::FileError;
    CompileError(const QString& text, int row, const QString& name)
        : FileError(text), m_row(row), m_name(name) {}

    // The 1-based row of var.xml or Routing.xml; 0 when the fault is in no row.
    int row() const { return m_row; }
    // The element of ParGen.xml or the attribute of the row; empty when the fault is in none.
    const QString& name() const { return m_name; }

private:
    int m_row = 0;
    QString m_name;
};

} // namespace compiler
