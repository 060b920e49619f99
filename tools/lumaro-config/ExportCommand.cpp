// lumaro-config export CONFIG_DIR translate|routing [FILE.csv]
// Write the translate or routing table as CSV.

#include "tools/lumaro-config/Command.h"

namespace lumaro_config {

namespace {

int run(const QStringList& args) {
    Q_UNUSED(args);
    printError(QStringLiteral("\"export\" is not available yet."));
    return 2;
}

} // namespace

extern const Command kExport;
const Command kExport = {
    "export",
    "export CONFIG_DIR translate|routing [FILE.csv]",
    "Write the translate or routing table as CSV",
    run,
};

} // namespace lumaro_config
