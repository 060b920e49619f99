#pragma once

#include <QString>

namespace compiler {

// Compiles one configuration and writes its six bank files into `binDir` (which
// must exist). Throws FileError (CompileError for a project file that cannot be
// compiled) with a text for the user; on a compile error no bank file is touched,
// and a bank file that cannot be written leaves all six old ones in place.
void compileAndSave(const QString& fileParGen, const QString& fileVar, const QString& fileRouting,
                    const QString& binDir);

} // namespace compiler
