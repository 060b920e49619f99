/*
 * Helpers shared by the subcommands: they turn the table and folder arguments into a table kind, a
 * file path or a usage error, and supply the English messages.
 */
#include "tools/lumaro-config/TableArguments.h"

#include "configurator/lang/MessageTable.h"
#include "tools/lumaro-config/Command.h"

#include <QDir>
#include <QFileInfo>

namespace lumaro_config {

std::optional<tables::TableKind> tableKindNamed(const QString& name) {
    if (name == QLatin1String("translate"))
        return tables::TableKind::Translate;
    if (name == QLatin1String("routing"))
        return tables::TableKind::Routing;
    return std::nullopt;
}

QString tableFilePath(const QString& configDir, tables::TableKind kind) {
    return QDir(configDir).filePath(kind == tables::TableKind::Translate ? QStringLiteral("var.xml")
                                                                         : QStringLiteral("Routing.xml"));
}

// On false the usage error is already printed; the caller only returns 2.
bool isConfigurationFolder(const Command& command, const QString& dir) {
    if (QFileInfo(dir).isDir())
        return true;
    usageError(command, QStringLiteral("\"%1\" is not a configuration folder").arg(dir));
    return false;
}

const MessageTable& englishMessages() {
    // Built once, on the first call, and kept until the program ends, so callers may hold the
    // reference.
    static const MessageTable table = [] {
        MessageTable t;
        t.setDefaultMessages();
        return t;
    }();
    return table;
}

} // namespace lumaro_config
