// A CSV file as the table editors and lumaro-config import it. The first byte
// chooses the table and whether slave ID 0 is allowed; the rest is the file.
// A file that passes exports to CSV that imports to the same rows again.
#include "configurator/lang/MessageTable.h"
#include "configurator/tables/TableCsv.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const MessageTable messages = [] {
        MessageTable t;
        t.setDefaultMessages();
        return t;
    }();
    if (size == 0)
        return 0;
    const tables::TableKind kind = data[0] & 1 ? tables::TableKind::Routing : tables::TableKind::Translate;
    const bool broadcast = (data[0] & 2) != 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    const tables::CsvImport imported = tables::importTableCsv(bytes, kind, messages, broadcast);
    if (!imported.readable() && !imported.rows.empty())
        std::abort(); // a refused file never hands rows on
    if (!imported.passes())
        return 0;
    const tables::CsvImport again =
        tables::importTableCsv(tables::exportTableCsv(kind, imported.rows), kind, messages, broadcast);
    if (!again.passes() || again.rows != imported.rows)
        std::abort();
    return 0;
}
