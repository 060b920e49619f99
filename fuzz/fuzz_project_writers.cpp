// The project file writers: whatever texts a user types, a file that is written
// reads back with exactly those texts (or the write is refused).
#include "configurator/project/FileError.h"
#include "configurator/project/ParGenFile.h"
#include "configurator/project/TableFile.h"
#include "configurator/project/XmlDocument.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The input as UTF-16 texts, cut at each 0xFFFF unit.
QStringList textsOf(const std::uint8_t* data, std::size_t size) {
    // Two bytes make one unit and an odd last byte is dropped: 5 bytes give 2 units. Splitting
    // keeps empty parts, so neighbouring separators yield empty texts.
    const QString all(reinterpret_cast<const QChar*>(data), static_cast<qsizetype>(size / 2));
    return all.split(QChar(0xFFFF));
}

// Aborting is what makes the fuzzer record the input as a failure.
void check(bool ok) {
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QStringList texts = textsOf(data, size);
    // The odd byte that textsOf drops picks the table, so the same texts can be tried with either
    // format.
    const bool routing = size % 2 == 1;
    const project::TableFormat& format = routing ? project::routingFormat() : project::varFormat();

    std::vector<project::TableRow> rows;
    project::TableRow row;
    for (const QString& text : texts) {
        row.push_back(text);
        if (row.size() == static_cast<std::size_t>(format.attributes.size())) {
            rows.push_back(row);
            row.clear();
        }
    }
    // Fills up an unfinished last row with unset cells, which have to read back as empty texts.
    if (!row.empty()) {
        row.resize(static_cast<std::size_t>(format.attributes.size()));
        rows.push_back(row);
    }
    try {
        const QByteArray bytes = project::serialiseTable(format, rows);
        const auto back = project::tableFromDocument(project::parseXml(bytes, "t.xml"), format);
        // Checked before the loop, which indexes `back` by the rows that were written.
        check(back.size() == rows.size());
        for (std::size_t r = 0; r < rows.size(); ++r) {
            for (std::size_t c = 0; c < rows[r].size(); ++c)
                check(back[r][c] == rows[r][c].value_or(QString()));
        }
    } catch (const FileError&) {
    }

    project::ParGen parGen;
    // Pairs texts with element names in order; surplus texts are ignored and surplus names stay
    // unset.
    for (qsizetype i = 0; i < texts.size() && i < project::parGenElementNames().size(); ++i)
        parGen.set(project::parGenElementNames().at(i), texts.at(i));
    try {
        const QByteArray bytes = project::serialiseParGen(parGen);
        const auto back =
            project::parGenFromDocument(project::parseXml(bytes, "p.xml"), project::RootLookup::FirstNode);
        // Goes through all names, not just those set above: an unset one must read back as empty.
        for (const QString& name : project::parGenElementNames())
            check(back.value(name) == parGen.value(name).value_or(QString()));
    } catch (const FileError&) {
    }
    return 0;
}
