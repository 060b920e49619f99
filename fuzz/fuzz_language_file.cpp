// A language file as the message table reads it: decoding, lines, entries.
#include "configurator/lang/LanguageFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const QString& line : lang::splitLines(lang::decodeLanguageFile(bytes))) {
        if (const auto entry = lang::parseLangLine(line)) {
            if (entry->number < 0)
                std::abort(); // a line never sets a negative message number
        }
    }
    return 0;
}
