// lumaro-config check CONFIG_DIR [--json]
// Run every check of the editors and the compiler on a configuration.

#include "tools/lumaro-config/Command.h"

namespace lumaro_config {

namespace {

int run(const QStringList& args) {
    Q_UNUSED(args);
    printError(QStringLiteral("\"check\" is not available yet."));
    return 2;
}

} // namespace

extern const Command kCheck;
const Command kCheck = {
    "check",
    "check CONFIG_DIR [--json]",
    "Run every check of the editors and the compiler on a configuration",
    run,
};

} // namespace lumaro_config
