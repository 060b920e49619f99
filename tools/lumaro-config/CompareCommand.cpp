// lumaro-config compare CONFIG_DIR IMAGE_FILE|CONFIG_DIR2 [--json]
// List the differences between a configuration and an image or another configuration.

#include "configurator/routing/BankImageFile.h"
#include "tools/lumaro-config/Command.h"

#include "configurator/compiler/ConfigurationComparison.h"
#include "configurator/lang/MessageIds.h"
#include "configurator/lang/MessageTable.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace lumaro_config {

// Compares a configuration folder, the left side, with a second folder or a bank image, the right
// side, and prints each difference. run brings both sides into a DecodedConfiguration, by a route
// that depends on what the second path is, and hands them to compareConfigurations. Each
// difference is turned into a sentence once, and that sentence serves the text output and, through
// toJson, the JSON output. Exit code 0 means no difference, 1 at least one, and 2 a wrong argument
// or a side that could not be read.
extern const Command kCompare;

namespace {

// The keys depend on the kind of difference. A setting has "setting", "left" and "right"; a cell
// in row 3 has "table", "row": 3, "column", "left" and "right"; a row found on one side has
// "table", "row" and "only_in". The sentence in line is added to each as "text".
QJsonObject toJson(const compiler::Difference& d, const MessageTable& texts, const QString& line) {
    using Kind = compiler::Difference::Kind;
    QJsonObject o;
    if (d.kind == Kind::Setting) {
        o[QStringLiteral("setting")] = compiler::differenceName(d, texts);
    } else {
        o[QStringLiteral("table")] =
            d.translateTable ? QStringLiteral("translate") : QStringLiteral("routing");
        o[QStringLiteral("row")] = d.row;
    }
    if (d.kind == Kind::Setting || d.kind == Kind::Cell) {
        if (d.kind == Kind::Cell)
            o[QStringLiteral("column")] = compiler::differenceName(d, texts);
        o[QStringLiteral("left")] = d.left;
        o[QStringLiteral("right")] = d.right;
    } else {
        // Setting and Cell were handled above, so whatever is not OnlyLeft counts as a row of the
        // right side.
        o[QStringLiteral("only_in")] =
            d.kind == Kind::OnlyLeft ? QStringLiteral("left") : QStringLiteral("right");
    }
    o[QStringLiteral("text")] = line;
    return o;
}

int run(const CommandLine& line) {
    const QStringList& paths = line.positional;
    const bool json = line.optionSet;
    if (paths.size() != 2)
        return usageError(kCompare, QStringLiteral("a configuration folder and an image file or a second "
                                                   "configuration folder are needed"));
    const QString& configDir = paths[0];
    const QString& other = paths[1];
    if (!QFileInfo(configDir).isDir()) {
        printError(QStringLiteral("\"%1\" is not a configuration folder.").arg(configDir));
        return 2;
    }
    // Existence is enough here, because both a file and a folder are accepted; which of them it is
    // gets decided below.
    if (!QFileInfo::exists(other)) {
        printError(QStringLiteral("\"%1\" does not exist.").arg(other));
        return 2;
    }

    MessageTable texts;
    texts.setDefaultMessages();
    compiler::DecodedConfiguration left;
    compiler::DecodedConfiguration right;
    QString leftName;
    QString rightName;
    try {
        if (QFileInfo(other).isDir()) {
            // Two projects: every value, descriptions included, as the editors show them.
            left = compiler::readConfigurationFolder(configDir);
            right = compiler::readConfigurationFolder(other);
            leftName = QDir::toNativeSeparators(configDir);
            rightName = QDir::toNativeSeparators(other);
        } else {
            // Against an image: the project compiled in memory to the same kind of image,
            // so that only what the image holds is compared.
            right = routing::decodeBankImageFile(other);
            // The image has to be decoded before this call: its kind selects what the project is
            // compiled to. In the other order right.kind would still be that of a default
            // DecodedConfiguration.
            left = compiler::compileAndDecode(configDir, right.kind);
            leftName = texts.text(MessageId::TheProject);
            rightName = texts.text(MessageId::TheDevice);
        }
    } catch (const FileError& e) {
        // A failure on either side ends the run before anything goes to standard output, so a
        // reader of the JSON gets no partial document.
        printError(e.text());
        return 2;
    }

    const std::vector<compiler::Difference> differences = compiler::compareConfigurations(left, right);
    QStringList lines;
    for (const compiler::Difference& d : differences)
        lines << compiler::describeDifference(d, texts, leftName, rightName);
    if (json) {
        QJsonObject doc;
        doc[QStringLiteral("same")] = differences.empty();
        doc[QStringLiteral("left")] = leftName;
        doc[QStringLiteral("right")] = rightName;
        QJsonArray list;
        // lines was filled in the order of differences, so index i names the same difference in
        // both; sorting or filtering one of them alone would pair objects with the wrong text.
        for (std::size_t i = 0; i < differences.size(); ++i)
            list.append(toJson(differences[i], texts, lines.at(static_cast<qsizetype>(i))));
        doc[QStringLiteral("differences")] = list;
        // Taken from the right side, which is the image when one was given.
        doc[QStringLiteral("not_in_image")] = QJsonArray::fromStringList(right.notInImage);
        std::fputs(QJsonDocument(doc).toJson(QJsonDocument::Indented).constData(), stdout);
    } else if (differences.empty()) {
        std::printf("No differences: %s and %s hold the same configuration.\n",
                    leftName.toLocal8Bit().constData(), rightName.toLocal8Bit().constData());
    } else {
        for (const QString& line : lines)
            std::printf("%s\n", line.toLocal8Bit().constData());
    }
    return differences.empty() ? 0 : 1;
}

} // namespace

const Command kCompare = {
    "compare",
    "compare CONFIG_DIR IMAGE_FILE|CONFIG_DIR2 [--json]",
    "List the differences between a configuration and an image or another configuration",
    "json",
    "print one JSON document instead of lines",
    {{"CONFIG_DIR", "the configuration folder"},
     {"OTHER", "a bank image or a second configuration folder", "IMAGE_FILE|CONFIG_DIR2"}},
    run,
};

} // namespace lumaro_config
