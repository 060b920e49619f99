#include "configurator/compiler/Compiler.h"

#include "configurator/compiler/ConfigurationCompiler.h"

#include <memory>

namespace compiler {

void compileAndSave(const QString& fileParGen, const QString& fileVar, const QString& fileRouting,
                    const QString& binDir) {
    // Six 100000-byte buffers: on the heap, not on the caller's stack.
    auto compiler = std::make_unique<ConfigurationCompiler>(ProjectPaths{fileParGen, fileVar, fileRouting});
    compiler->compileConfiguration();
    compiler->saveBankFiles(binDir);
}

} // namespace compiler
