// lumaro-config decode IMAGE_FILE CONFIG_DIR [--force]
// Decode a bank image into the project files that compile to it.

#include "tools/lumaro-config/Command.h"

namespace lumaro_config {

namespace {

int run(const QStringList& args) {
    Q_UNUSED(args);
    printError(QStringLiteral("\"decode\" is not available yet."));
    return 2;
}

} // namespace

extern const Command kDecode;
const Command kDecode = {
    "decode",
    "decode IMAGE_FILE CONFIG_DIR [--force]",
    "Decode a bank image into the project files that compile to it",
    run,
};

} // namespace lumaro_config
