#pragma once

#include "configurator/project/ElementNames.h"

#include <QByteArray>
#include <QDomDocument>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace project {

// ParGen.xml: the communication settings of one configuration, 28 text elements
// under the root pargen::kRoot, followed by the SW_VERSION comment.

// The 28 element names in the order they are written.
const QStringList& parGenElementNames();

// Baud rates by BAUD index (0..15); the dialog list and the compiler use the same order.
const QList<int>& baudRates();

// How a reader finds the root: the dialogs and the main window take the first
// node of the document, the compiler looks for the root element by its name.
enum class RootLookup { FirstNode, ByName };

// Element texts by name. An element that the file lacks is absent from the map,
// an element without text is present with "".
struct ParGen {
    QMap<QString, QString> values;

    std::optional<QString> value(const QString& name) const;
    void set(const QString& name, const QString& text) { values.insert(name, text); }
    bool operator==(const ParGen&) const = default;
};

ParGen parGenFromDocument(const QDomDocument& doc, RootLookup lookup);

// What a reader finds in the file: whether it found the root, and the element texts.
struct ParGenContent {
    bool hasRoot = false;
    ParGen values;
};

// The same as parGenFromDocument(parseXml(bytes, path), lookup), with parseXml's
// refusals, read in one streaming pass that keeps nothing but the 28 texts.
ParGenContent parGenFromXml(const QByteArray& bytes, const QString& path, RootLookup lookup);

// nullopt when the file does not exist; throws FileError when it is unreadable or not XML.
std::optional<ParGenContent> readParGenFile(const QString& path, RootLookup lookup);
std::optional<ParGen> readParGen(const QString& path, RootLookup lookup);

// The file's bytes: root, the 28 elements in their order (a value the record
// lacks is written empty), then the comment.
QByteArray serialiseParGen(const ParGen& values);

// Replaces the file atomically; throws FileError on failure.
void writeParGen(const QString& path, const ParGen& values);

} // namespace project
