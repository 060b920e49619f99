#pragma once

#include <QString>
#include <QStringList>

// Every translatable text of the configurator, by message number (0..Count-1).
// Dialogs only read it; Load_Language rebuilds it from the built-in English
// texts plus the overrides of one language file.
class MessageTable {
public:
    static constexpr int Count = 900;

    // The text of one message; an out-of-range number or an empty table gives "".
    QString text(int number) const;
    QString operator[](int number) const { return text(number); }
    int size() const { return static_cast<int>(m_texts.size()); }

    // Empties the table and appends the built-in texts in number order.
    void Set_Default_Messages();
    // Applies one language file to the table (which must hold all Count entries).
    // A file that cannot be opened changes nothing.
    void Read_Lang_File(const QString& fileName);
    // Set_Default_Messages, then the language file of curLanguage in dirLanguage;
    // when that file does not exist, curLanguage becomes "English" and
    // English.lng is applied when present.
    void Load_Language(const QString& dirLanguage, QString& curLanguage);

    void setText(int number, const QString& text);

    static QString defaultText(int number);

private:
    QStringList m_texts;
};
