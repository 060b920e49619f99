// lumaro-config import CONFIG_DIR translate|routing FILE.csv [--dry-run]
// Read the translate or routing table from CSV.

#include "tools/lumaro-config/Command.h"
#include "tools/lumaro-config/TableArguments.h"

#include "configurator/project/AtomicFile.h"
#include "configurator/project/FileError.h"
#include "configurator/project/FileKind.h"
#include "configurator/tables/RoutingTableModel.h"
#include "configurator/tables/TableFileBytes.h"
#include "configurator/tables/TranslateTableModel.h"

#include <QDir>

#include <cstdio>
#include <memory>

namespace lumaro_config {

// Replaces one table of a configuration with the rows of a CSV file, or with --dry-run only
// reports what would happen. The data goes from the CSV through the checks of importTableCsvFile
// into a table model, from there to the rows to save and then to the finished bytes of the XML
// file. The table file is touched only in the last step, so a refusal before it leaves the old
// table in place. Both modes share the path up to the bytes, and so accept and refuse the same
// input.
extern const Command kImport;

namespace {

using tables::TableKind;

int run(const CommandLine& line) {
    const bool dryRun = line.optionSet;
    const QStringList& positional = line.positional;
    if (positional.size() != 3)
        return usageError(kImport, QStringLiteral("import takes a configuration folder, a table and a file"));
    const auto kind = tableKindNamed(positional.at(1));
    if (!kind)
        return usageError(
            kImport, QStringLiteral("unknown table \"%1\": use translate or routing").arg(positional.at(1)));
    const QString configDir = positional.at(0);
    if (!isConfigurationFolder(kImport, configDir))
        return 2;

    const MessageTable& messages = englishMessages();
    // Stays false for the translate table, for which ParGen.xml is not read. For routing it must
    // be known before the CSV is checked, so an unreadable ParGen.xml ends the import here.
    bool broadcastEnable = false;
    if (*kind == TableKind::Routing) {
        try {
            broadcastEnable =
                tables::RoutingTableModel::readBroadcastEnable(QDir(configDir).filePath("ParGen.xml"));
        } catch (const FileError& e) {
            printError(e.text());
            return 1;
        }
    }
    const QString csvPath = positional.at(2);
    const QString tablePath = tableFilePath(configDir, *kind);
    // Prints the reasons and then a closing line that fits the mode, and returns 1 for run to pass
    // on. It serves refusals before the write only, as it says that the table is unchanged.
    auto refuse = [&](const QStringList& lines) {
        for (const QString& line : lines)
            printError(line);
        printError(dryRun ? QStringLiteral("--dry-run: the import would write nothing; %1 stays as it is")
                                .arg(tablePath)
                          : QStringLiteral("nothing imported; %1 is unchanged").arg(tablePath));
        return 1;
    };
    const tables::CsvImport imported = tables::importTableCsvFile(csvPath, *kind, messages, broadcastEnable);
    // A note is not a refusal: it is printed even when the rows pass, and the import goes on.
    if (const QString note = imported.note(messages); !note.isEmpty())
        printError(QStringLiteral("%1: %2").arg(csvPath, note));
    if (!imported.passes()) {
        QStringList lines;
        for (const QString& line : imported.describe(messages))
            lines << QStringLiteral("%1: %2").arg(csvPath, line);
        return refuse(lines);
    }

    // The file exactly as the editor's OK saves the same grid, and only when the program
    // can read it back (its size, characters XML cannot carry): checked before anything
    // is replaced, and by --dry-run alike.
    std::vector<project::TableRow> rows;
    // The imported cells pass through the model because rowsToSave decides which rows reach the
    // file. The counts printed below are therefore those of the saved rows, not of the CSV lines.
    if (*kind == TableKind::Translate) {
        auto model = std::make_unique<tables::TranslateTableModel>();
        model->setRows(imported.rows);
        rows = model->rowsToSave();
    } else {
        auto model = std::make_unique<tables::RoutingTableModel>();
        model->setRows(imported.rows);
        rows = model->rowsToSave();
    }
    const project::TableFormat& format =
        *kind == TableKind::Translate ? project::varFormat() : project::routingFormat();
    QByteArray bytes;
    try {
        bytes = tables::tableFileBytes(tablePath, format, rows);
    } catch (const FileError& e) {
        // An unreadable result is refused like a failed check, in a dry run too.
        return refuse({e.text()});
    }

    if (dryRun) {
        // Only the wording depends on this: anything but Missing is reported as "replace".
        const bool exists = project::fileKind(tablePath) != project::FileKind::Missing;
        std::printf(
            "%zu rows pass the checks; the import would %s %s (%lld bytes); --dry-run: nothing written\n",
            rows.size(), exists ? "replace" : "create", qPrintable(tablePath),
            static_cast<long long>(bytes.size()));
        return 0;
    }
    try {
        // The bytes are complete by now, so what can still fail here is the writing itself.
        project::writeFileAtomically(tablePath, bytes);
    } catch (const FileError& e) {
        printError(e.text());
        return 1;
    }
    std::printf("%zu rows imported into %s\n", rows.size(), qPrintable(tablePath));
    return 0;
}

} // namespace

// The "dry-run" flag reaches run as optionSet.
const Command kImport = {
    "import",
    "import CONFIG_DIR translate|routing FILE.csv [--dry-run]",
    "Read the translate or routing table from CSV",
    "dry-run",
    "run the same checks and write nothing",
    {{"CONFIG_DIR", "the configuration folder"},
     {"TABLE", "the table: translate or routing", "translate|routing"},
     {"FILE.csv", "the CSV file to read"}},
    run,
};

} // namespace lumaro_config
