// lumaro-config compare CONFIG_DIR IMAGE_FILE|CONFIG_DIR2 [--json]
// List the differences between a configuration and an image or another configuration.

#include "tools/lumaro-config/Command.h"

namespace lumaro_config {

namespace {

int run(const QStringList& args) {
    Q_UNUSED(args);
    printError(QStringLiteral("\"compare\" is not available yet."));
    return 2;
}

} // namespace

extern const Command kCompare;
const Command kCompare = {
    "compare",
    "compare CONFIG_DIR IMAGE_FILE|CONFIG_DIR2 [--json]",
    "List the differences between a configuration and an image or another configuration",
    run,
};

} // namespace lumaro_config
