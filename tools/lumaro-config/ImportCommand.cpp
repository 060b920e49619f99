// lumaro-config import CONFIG_DIR translate|routing FILE.csv [--dry-run]
// Read the translate or routing table from CSV.

#include "tools/lumaro-config/Command.h"
#include "tools/lumaro-config/TableArguments.h"

#include "configurator/project/FileError.h"
#include "configurator/tables/RoutingTableModel.h"
#include "configurator/tables/TranslateTableModel.h"

#include <QDir>

#include <cstdio>
#include <memory>

namespace lumaro_config {

extern const Command kImport;

namespace {

using editors::TableKind;

int run(const QStringList& args) {
    bool dryRun = false;
    const auto arguments = positionalArguments(kImport, args, QStringLiteral("--dry-run"), dryRun);
    if (!arguments)
        return 2;
    const QStringList& positional = *arguments;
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
    bool broadcastEnable = false;
    if (*kind == TableKind::Routing) {
        try {
            broadcastEnable =
                editors::RoutingTableModel::readBroadcastEnable(QDir(configDir).filePath("ParGen.xml"));
        } catch (const FileError& e) {
            printError(e.text());
            return 1;
        }
    }
    const editors::CsvImport imported =
        editors::importTableCsvFile(positional.at(2), *kind, messages, broadcastEnable);
    if (!imported.passes()) {
        for (const QString& line : imported.describe(messages))
            printError(QStringLiteral("%1: %2").arg(positional.at(2), line));
        printError(QStringLiteral("nothing imported; %1 is unchanged").arg(tableFilePath(configDir, *kind)));
        return 1;
    }

    const QString tablePath = tableFilePath(configDir, *kind);
    if (dryRun) {
        std::printf("%zu rows pass the checks; --dry-run: %s not written\n", imported.rows.size(),
                    qPrintable(tablePath));
        return 0;
    }
    // Saved exactly as the editor's OK saves the same grid.
    try {
        if (*kind == TableKind::Translate) {
            auto model = std::make_unique<editors::TranslateTableModel>();
            model->setRows(imported.rows);
            model->save(tablePath);
        } else {
            auto model = std::make_unique<editors::RoutingTableModel>();
            model->setRows(imported.rows);
            model->save(tablePath);
        }
    } catch (const FileError& e) {
        printError(e.text());
        return 1;
    }
    std::printf("%zu rows imported into %s\n", imported.rows.size(), qPrintable(tablePath));
    return 0;
}

} // namespace

const Command kImport = {
    "import",
    "import CONFIG_DIR translate|routing FILE.csv [--dry-run]",
    "Read the translate or routing table from CSV",
    run,
};

} // namespace lumaro_config
