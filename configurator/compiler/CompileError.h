#pragma once

#include "configurator/project/FileError.h"

namespace compiler {

// A project file that cannot be compiled: the text names the file and the element
// or row at fault. It is a FileError so that callers catching file errors see it too.
class CompileError : public FileError {
public:
    using FileError::FileError;
};

} // namespace compiler
