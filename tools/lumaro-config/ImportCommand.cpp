// lumaro-config import CONFIG_DIR translate|routing FILE.csv [--dry-run]
// Read the translate or routing table from CSV.

#include "tools/lumaro-config/Command.h"

namespace lumaro_config {

namespace {

int run(const QStringList& args) {
    Q_UNUSED(args);
    printError(QStringLiteral("\"import\" is not available yet."));
    return 2;
}

} // namespace

extern const Command kImport;
const Command kImport = {
    "import",
    "import CONFIG_DIR translate|routing FILE.csv [--dry-run]",
    "Read the translate or routing table from CSV",
    run,
};

} // namespace lumaro_config
