#include "configurator/lang/MessageTable.h"

#include "configurator/lang/LanguageFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString MessageTable::text(int number) const {
    if (number < 0 || number >= m_texts.size())
        return QString();
    return m_texts.at(number);
}

void MessageTable::setText(int number, const QString& text) {
    if (number >= 0 && number < m_texts.size())
        m_texts[number] = text;
}

void MessageTable::Set_Default_Messages() {
    m_texts.clear();
    m_texts.reserve(Count);
    for (int i = 0; i < Count; ++i)
        m_texts.append(defaultText(i));
}

void MessageTable::Read_Lang_File(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString content = lang::decodeLanguageFile(file.readAll());
    for (const QString& line : lang::splitLines(content)) {
        if (auto entry = lang::parseLangLine(line))
            setText(entry->number, entry->text);
    }
}

void MessageTable::Load_Language(const QString& dirLanguage, QString& curLanguage) {
    Set_Default_Messages();
    const QString chosen = QDir(dirLanguage).filePath(curLanguage + ".lng");
    if (QFileInfo(chosen).isFile()) {
        Read_Lang_File(chosen);
        return;
    }
    curLanguage = "English";
    const QString english = QDir(dirLanguage).filePath("English.lng");
    if (QFileInfo(english).isFile())
        Read_Lang_File(english);
}
