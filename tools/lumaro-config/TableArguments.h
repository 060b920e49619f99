#pragma once

#include "configurator/tables/TableCsv.h"

#include <QString>

#include <optional>

class MessageTable;

// What export, import and check share: the configuration folder, which table,
// the English texts the editors would show.
namespace lumaro_config {

struct Command;

// "translate" or "routing"; nullopt for anything else.
std::optional<tables::TableKind> tableKindNamed(const QString& name);

// The project file of the table in `configDir`.
QString tableFilePath(const QString& configDir, tables::TableKind kind);

// True when `dir` is a folder; otherwise prints the usage error and returns false.
bool isConfigurationFolder(const Command& command, const QString& dir);

// The built-in English texts, as the editors show them without a language file.
const MessageTable& englishMessages();

} // namespace lumaro_config
