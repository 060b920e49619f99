#include "configurator/tables/TableFileBytes.h"

#include "configurator/project/AtomicFile.h"
#include "configurator/project/FileError.h"
#include "configurator/project/XmlDocument.h"

#include <QDir>

#include <algorithm>

namespace tables {

namespace {

QString valueOf(const project::TableRow& row, std::size_t i) {
    return i < row.size() ? row[i].value_or(QString()) : QString();
}

// The first row (1-based) whose texts do not come back as they went in; 0 when all do.
int firstRowNotReadBack(const std::vector<project::TableRow>& written,
                        const std::vector<project::TableRow>& read, qsizetype attributes) {
    for (std::size_t r = 0; r < written.size(); ++r) {
        if (r >= read.size())
            return static_cast<int>(r) + 1;
        for (std::size_t i = 0; i < static_cast<std::size_t>(attributes); ++i) {
            if (valueOf(written[r], i) != valueOf(read[r], i))
                return static_cast<int>(r) + 1;
        }
    }
    return 0;
}

} // namespace

QByteArray tableFileBytes(const QString& path, const project::TableFormat& format,
                          const std::vector<project::TableRow>& rows) {
    // The writer refuses a file larger than the readers take and control characters.
    const QByteArray bytes =
        project::withFileName(path, [&] { return project::serialiseTable(format, rows); });
    // What else XML would change on the way (a line end in a text, a character it
    // does not allow) shows when the file is read as the editors and the compiler read it.
    const std::vector<project::TableRow> read = project::tableFromXml(bytes, path, format).rows;
    int row = firstRowNotReadBack(rows, read, format.attributes.size());
    if (row == 0 && read.size() != rows.size())
        row = static_cast<int>(std::min(read.size(), rows.size())) + 1;
    if (row > 0)
        throw FileError(
            QStringLiteral("Cannot write \"%1\": row %2 would not read back as it is: a text holds "
                           "a character that an XML file cannot keep; remove it and save again.")
                .arg(QDir::toNativeSeparators(path))
                .arg(row));
    return bytes;
}

void saveTableFile(const QString& path, const project::TableFormat& format,
                   const std::vector<project::TableRow>& rows) {
    project::writeFileAtomically(path, tableFileBytes(path, format, rows));
}

} // namespace tables
