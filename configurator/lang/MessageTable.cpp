/*
 * Keeps the message texts in a list indexed by number. loadLanguage fills it with the built-in
 * texts, then readLanguageFile decodes a file, splits it into lines and hands each parsed entry to
 * setText. That order matters: setText only overwrites existing slots, so on an empty list every
 * entry would be dropped.
 */
#include "configurator/lang/MessageTable.h"

#include "configurator/lang/LanguageFile.h"
#include "configurator/project/FileError.h"
#include "configurator/project/FileKind.h"
#include "configurator/project/RegularFile.h"

#include <QDir>

QString MessageTable::text(int number) const {
    if (number < 0 || number >= m_texts.size())
        return QString();
    return m_texts.at(number);
}

void MessageTable::setText(int number, const QString& text) {
    if (number >= 0 && number < m_texts.size())
        m_texts[number] = text;
}

void MessageTable::setDefaultMessages() {
    m_texts.clear();
    m_texts.reserve(Count);
    for (int i = 0; i < Count; ++i)
        m_texts.append(defaultText(i));
}

QString MessageTable::readLanguageFile(const QString& fileName) {
    std::optional<QByteArray> bytes;
    try {
        bytes = project::readRegularFile(fileName, kMaxFileBytes, QStringLiteral("a language file"));
    } catch (const FileError& e) {
        return e.text();
    }
    if (!bytes)
        return {};
    const QString content = lang::decodeLanguageFile(*bytes);
    for (const QString& line : lang::splitLines(content)) {
        // A line that does not parse is skipped, and a number that occurs twice keeps its last
        // text.
        if (auto entry = lang::parseLangLine(line))
            setText(entry->number, entry->text);
    }
    return {};
}

QString MessageTable::loadLanguage(const QString& dirLanguage, QString& curLanguage) {
    setDefaultMessages();
    const QString chosen = QDir(dirLanguage).filePath(curLanguage + ".lng");
    QString problem;
    // Only a missing file falls back to English silently; one that exists but is refused leaves
    // its reason in problem.
    if (project::fileKind(chosen) != project::FileKind::Missing) {
        problem = readLanguageFile(chosen);
        if (problem.isEmpty()) {
            m_language = curLanguage;
            return {};
        }
        // Refused: English, so that the choice is not stored and met again at every start.
        if (curLanguage == QLatin1String("English")) {
            m_language = curLanguage;
            return problem;
        }
    }
    curLanguage = "English";
    m_language = curLanguage;
    const QString english = QDir(dirLanguage).filePath("English.lng");
    const QString englishProblem = readLanguageFile(english);
    // Both files can be refused; the reasons are then joined by a line break, the chosen
    // language's first.
    if (!englishProblem.isEmpty())
        problem += (problem.isEmpty() ? QString() : QStringLiteral("\n")) + englishProblem;
    return problem;
}
