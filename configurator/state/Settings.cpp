/*
 * Moves the program's remembered choices between AppState and an XML settings file. Reading has
 * two outcomes: a file that is absent or cannot be loaded sends everything through setDefaults,
 * while a loaded one is looked up value by value, each with its own fallback. Writing builds the
 * complete bytes in memory before the file is touched. The group and element names are spelled out
 * separately in readSettings and serialiseSettings, so a change to one must be made in the other,
 * or the value silently falls back to its default.
 */
#include "configurator/state/Settings.h"

#include "configurator/project/AtomicFile.h"
#include "configurator/project/FileError.h"
#include "configurator/project/XmlDocument.h"

#include <QXmlStreamWriter>

#include <optional>

namespace settings {

namespace {

// AppState's own initialisers repeat these two values; keep them in step, or a fresh state differs
// from one that was reset.
const QString kDefaultIp = QStringLiteral("192.168.2.205");
const QString kDefaultLanguage = QStringLiteral("English");

// The text of root/group/value; nullopt when the group or the value element is missing.
std::optional<QString> valueText(const QDomElement& root, const char* group, const char* value) {
    // A document without a root element arrives here as a null element, so every lookup gives
    // nullopt and every value its default.
    if (root.isNull())
        return std::nullopt;
    const QDomElement groupElement = root.firstChildElement(QString::fromLatin1(group));
    if (groupElement.isNull())
        return std::nullopt;
    return project::childText(groupElement, QString::fromLatin1(value));
}

} // namespace

// The three project file paths are left alone here; Session::loadSettings clears them afterwards,
// when it applies the empty configuration name.
void setDefaults(AppState& state) {
    state.activeConfiguration.clear();
    state.configurationDir.clear();
    state.lastIpAddress = kDefaultIp;
    state.currentLanguage = kDefaultLanguage;
    state.internetEnabled = false;
    state.updateCheckEnabled = false;
    state.lastSerialPort.clear();
    state.lastCsvFolder.clear();
}

ReadResult readSettings(const QString& path, AppState& state) {
    ReadResult result;
    std::optional<QDomDocument> doc;
    try {
        doc = project::loadXmlDocument(path, QStringLiteral("a settings file"));
    } catch (const FileError& e) {
        setDefaults(state);
        // Set although nothing was read: this sets a damaged file apart from a missing one, which
        // leaves both flags false.
        result.found = true;
        result.malformed = true;
        result.problem = e.text();
        return result;
    }
    if (!doc) {
        setDefaults(state);
        return result;
    }
    result.found = true;

    // The first node of the document is the root, whatever its name.
    const QDomElement root = project::firstNodeElement(*doc);
    // The name is taken as it stands and configurationDir is not touched;
    // Session::useConfigurationFolder checks the name and sets the folder.
    state.activeConfiguration = valueText(root, "lastproj", "projectname").value_or(QString());
    state.lastIpAddress = valueText(root, "lastipadd", "ipaddress").value_or(kDefaultIp);
    state.currentLanguage = valueText(root, "lastlang", "language").value_or(kDefaultLanguage);
    // Only the text "1" switches an option on; "true" or a missing element reads as off.
    state.internetEnabled =
        valueText(root, "lastinternet", "enable_internet").value_or(QString()) == QLatin1String("1");
    state.updateCheckEnabled =
        valueText(root, "lastinternet", "enable_update").value_or(QString()) == QLatin1String("1");
    // Older files have no port: that reads as none.
    state.lastSerialPort = valueText(root, "lastport", "port").value_or(QString());
    state.lastCsvFolder = valueText(root, "lastcsv", "folder").value_or(QString());
    return result;
}

QByteArray serialiseSettings(const AppState& state) {
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    auto group = [&](const char* name, const char* value, const QString& text) {
        xml.writeStartElement(QString::fromLatin1(name));
        xml.writeTextElement(QString::fromLatin1(value), text);
        xml.writeEndElement();
    };
    const auto flag = [](bool set) { return set ? QStringLiteral("1") : QStringLiteral("0"); };

    xml.writeStartElement(QStringLiteral("Conf_Settings"));
    group("lastproj", "projectname", state.activeConfiguration);
    group("lastipadd", "ipaddress", state.lastIpAddress);
    group("lastlang", "language", state.currentLanguage);
    // Written by hand because this group holds two values, and the helper closes its group after
    // one.
    xml.writeStartElement(QStringLiteral("lastinternet"));
    xml.writeTextElement(QStringLiteral("enable_internet"), flag(state.internetEnabled));
    xml.writeTextElement(QStringLiteral("enable_update"), flag(state.updateCheckEnabled));
    xml.writeEndElement();
    group("lastport", "port", state.lastSerialPort);
    // Written once there is one, so that a file without it stays as it always was.
    if (!state.lastCsvFolder.isEmpty())
        group("lastcsv", "folder", state.lastCsvFolder);
    xml.writeEndElement();
    // No XML declaration: the root is the very first thing in the file.
    while (bytes.startsWith('\n'))
        bytes.remove(0, 1);
    bytes.append('\n');
    return bytes;
}

void writeSettings(const QString& path, const AppState& state) {
    project::writeFileAtomically(path, serialiseSettings(state));
}

} // namespace settings
