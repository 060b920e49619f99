#pragma once

#include <QString>
#include <QStringList>

// Every translatable text of the configurator, by message number (0..Count-1).
// Dialogs only read it; loadLanguage rebuilds it from the built-in English
// texts plus the overrides of one language file.
class MessageTable {
public:
    static constexpr int Count = 1000;

    // The text of one message; an out-of-range number or an empty table gives "".
    QString text(int number) const;
    QString operator[](int number) const { return text(number); }
    int size() const { return static_cast<int>(m_texts.size()); }

    // Empties the table and appends the built-in texts in number order.
    void setDefaultMessages();
    // Applies one language file to the table (which must hold all Count entries).
    // A missing file changes nothing. A file that is no regular file, is larger
    // than kMaxFileBytes or cannot be read changes nothing either: the returned
    // text says why, naming the file (empty when nothing went wrong).
    QString readLanguageFile(const QString& fileName);
    // setDefaultMessages, then the language file of curLanguage in dirLanguage;
    // when that file does not exist or is refused, curLanguage becomes "English"
    // and English.lng is applied when present. Returns why a file was refused
    // (empty when none was), so that the caller tells the user once.
    QString loadLanguage(const QString& dirLanguage, QString& curLanguage);
    // The language loadLanguage applied last ("English" for the built-in texts alone).
    QString language() const { return m_language; }

    // A language file of all Count texts is a few tens of kilobytes; the bound of the
    // project files leaves a wide margin and keeps a hostile file from costing
    // gigabytes of memory at every start.
    static constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;

    void setText(int number, const QString& text);

    static QString defaultText(int number);

private:
    QStringList m_texts;
    QString m_language = QStringLiteral("English");
};
