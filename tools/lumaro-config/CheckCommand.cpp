// lumaro-config check CONFIG_DIR [--json]
// Run every check of the editors and the compiler on a configuration.

#include "tools/lumaro-config/Command.h"
#include "tools/lumaro-config/TableArguments.h"

#include "configurator/tables/ConfigurationCheck.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace lumaro_config {

// Runs the configuration checks on one folder and reports what they find, as text lines or as one
// JSON document. run takes the folder from the parsed command line, passes it to
// tables::checkConfiguration and sends each finding through describe or toJson. Errors alone
// decide between exit codes 0 and 1; a wrong argument gives 2. The extern declaration gives the
// const kCheck external linkage and lets run name it before its definition.
extern const Command kCheck;

namespace {

using tables::ConfigurationFinding;

QJsonArray toJson(const std::vector<ConfigurationFinding>& findings) {
    QJsonArray array;
    for (const ConfigurationFinding& f : findings) {
        QJsonObject object;
        object.insert("file", f.file);
        // A row of 0 or less and an empty column or attribute become JSON null, so each object has
        // the same five keys: a finding with row 0 and no column still carries "row": null and
        // "column": null.
        object.insert("row", f.row > 0 ? QJsonValue(f.row) : QJsonValue());
        object.insert("column", f.column.isEmpty() ? QJsonValue() : QJsonValue(f.column));
        object.insert("attribute", f.attribute.isEmpty() ? QJsonValue() : QJsonValue(f.attribute));
        object.insert("message", f.message);
        array.append(object);
    }
    return array;
}

// "var.xml, row 3, Address TCP: <message>"
QString describe(const ConfigurationFinding& f) {
    // A finding with no file, row or column comes out as "configuration: <message>".
    QString where = f.file.isEmpty() ? QStringLiteral("configuration") : f.file;
    if (f.row > 0)
        where += QStringLiteral(", row %1").arg(f.row);
    if (!f.column.isEmpty())
        where += QStringLiteral(", %1").arg(f.column);
    return where + QStringLiteral(": ") + f.message;
}

int run(const CommandLine& line) {
    const bool json = line.optionSet;
    const QStringList& positional = line.positional;
    if (positional.size() != 1)
        return usageError(kCheck, QStringLiteral("check takes one configuration folder"));
    // The helper has already printed the usage error, so only the code is returned here.
    if (!isConfigurationFolder(kCheck, positional.at(0)))
        return 2;

    const tables::ConfigurationReport report =
        tables::checkConfiguration(positional.at(0), englishMessages());
    if (json) {
        QJsonObject object;
        object.insert("errors", toJson(report.errors));
        object.insert("warnings", toJson(report.warnings));
        std::fputs(QJsonDocument(object).toJson(QJsonDocument::Indented).constData(), stdout);
    } else {
        for (const ConfigurationFinding& f : report.errors)
            std::printf("error: %s\n", qPrintable(describe(f)));
        for (const ConfigurationFinding& f : report.warnings)
            std::printf("warning: %s\n", qPrintable(describe(f)));
        std::printf("%zu error%s, %zu warning%s\n", report.errors.size(),
                    report.errors.size() == 1 ? "" : "s", report.warnings.size(),
                    report.warnings.size() == 1 ? "" : "s");
    }
    // Warnings alone still give 0.
    return report.errors.empty() ? 0 : 1;
}

} // namespace

const Command kCheck = {
    "check",
    "check CONFIG_DIR [--json]",
    "Run every check of the editors and the compiler on a configuration",
    "json",
    "print the errors and warnings as one JSON document",
    {{"CONFIG_DIR", "the configuration folder"}},
    run,
};

} // namespace lumaro_config
