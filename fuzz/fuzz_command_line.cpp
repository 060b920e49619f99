// The updater's command-line splitting, and joining arguments so that they split back unchanged.
#include "platform/CommandLine.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString line = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList arguments = platform::splitCommandLine(line);
    for (const QString& argument : arguments) {
        if (argument.contains(QLatin1Char('"')))
            std::abort(); // quotes only group, they are never kept
    }
    if (platform::splitCommandLine(platform::joinCommandLine(arguments)) != arguments)
        std::abort();
    return 0;
}
