// lumaro-config export CONFIG_DIR translate|routing [FILE.csv]
// Write the translate or routing table as CSV.

#include "tools/lumaro-config/Command.h"
#include "tools/lumaro-config/TableArguments.h"

#include "configurator/project/AtomicFile.h"
#include "configurator/project/FileError.h"
#include "configurator/tables/RoutingTableModel.h"
#include "configurator/tables/TranslateTableModel.h"

#include <cstdio>
#include <memory>

namespace lumaro_config {

// Writes one table of a configuration as CSV, to a file or to standard output. run picks the table
// by name, loads it through the same model class that import uses, takes its rows as cells and
// formats them with exportTableCsv. A table that loads with errors is not exported at all.
extern const Command kExport;

namespace {

using tables::TableKind;

int run(const CommandLine& line) {
    const QStringList& args = line.positional;
    if (args.size() < 2 || args.size() > 3)
        return usageError(
            kExport, QStringLiteral("export takes a configuration folder, a table and an optional file"));
    const auto kind = tableKindNamed(args.at(1));
    if (!kind)
        return usageError(kExport,
                          QStringLiteral("unknown table \"%1\": use translate or routing").arg(args.at(1)));
    if (!isConfigurationFolder(kExport, args.at(0)))
        return 2;

    // The table as the editor would show it after opening, up to its first blank key.
    QStringList errors;
    // Both branches fill errors and rows in the same form, so the code after them does not depend
    // on the model class.
    std::vector<QStringList> rows;
    const QString tablePath = tableFilePath(args.at(0), *kind);
    if (*kind == TableKind::Translate) {
        auto model = std::make_unique<tables::TranslateTableModel>();
        errors = model->load(tablePath);
        rows = model->rowsOfCells(model->extent());
    } else {
        // broadcastEnabled only matters to the checks: no ParGen.xml is read for an export.
        auto model = std::make_unique<tables::RoutingTableModel>();
        // The empty first argument stands in place of the ParGen.xml path.
        errors = model->load(QString(), tablePath);
        rows = model->rowsOfCells(model->extent());
    }
    if (!errors.isEmpty()) {
        for (const QString& error : errors)
            printError(error);
        printError(QStringLiteral("nothing exported"));
        return 1;
    }

    const QByteArray csv = tables::exportTableCsv(*kind, rows);
    if (args.size() == 2) {
        // The flush is checked as well as the count, because buffered output can fail only when it
        // is really written, on a full disk for example.
        if (std::fwrite(csv.constData(), 1, static_cast<std::size_t>(csv.size()), stdout) !=
                static_cast<std::size_t>(csv.size()) ||
            std::fflush(stdout) != 0) {
            printError(QStringLiteral("cannot write to standard output"));
            return 1;
        }
        return 0;
    }
    try {
        project::writeFileAtomically(args.at(2), csv);
    } catch (const FileError& e) {
        printError(e.text());
        return 1;
    }
    // Goes to stderr, which leaves standard output to the CSV alone.
    std::fprintf(stderr, "%zu rows exported to %s\n", rows.size(), qPrintable(args.at(2)));
    return 0;
}

} // namespace

// The two nullptr say that export has no flag, so run does not look at optionSet.
const Command kExport = {
    "export",
    "export CONFIG_DIR translate|routing [FILE.csv]",
    "Write the translate or routing table as CSV",
    nullptr,
    nullptr,
    {{"CONFIG_DIR", "the configuration folder"},
     {"TABLE", "the table: translate or routing", "translate|routing"},
     {"FILE.csv", "the CSV file to write (standard output without it)", "[FILE.csv]"}},
    run,
};

} // namespace lumaro_config
