#include "configurator/compiler/Compiler.h"

#include "configurator/compiler/ConfigurationCompiler.h"

#include <memory>

namespace compiler {

void Compile_And_Save(const QString& fileParGen, const QString& fileVar, const QString& fileRouting,
                      const QString& binDir) {
    // Six 100000-byte buffers: on the heap, not on the caller's stack.
    auto compiler = std::make_unique<ConfigurationCompiler>(ProjectPaths{fileParGen, fileVar, fileRouting});
    compiler->Compile_Configuration();
    compiler->Save_Bank_Files(binDir);
}

} // namespace compiler
