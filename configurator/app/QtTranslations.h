#pragma once

#include <QLocale>
#include <QString>

#include <memory>
#include <optional>

class QTranslator;

// Qt's own texts (the buttons and labels of its file and input dialogs, the context menu
// of a text field) in the language the user chose, where the system has Qt's
// translations of it (on Debian the package qt6-translations-l10n). Where it has none,
// Qt's texts stay English and nothing else changes.
class QtTranslations {
public:
    QtTranslations();
    ~QtTranslations();
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;

    // Puts the translations of `language` (a language file's name, "Deutsch" or "German")
    // in place of those in use. English, or a name of no language, takes them away.
    // True when a file of translations was loaded.
    bool use(const QString& language);

    // The locale a language file's name stands for: its name in the language itself
    // ("Deutsch", "Italiano", "Français") or in English ("German"), in any case.
    static std::optional<QLocale> localeOf(const QString& language);

    // Where Qt's translations are looked for; tests point it elsewhere.
    QString folder;

private:
    std::unique_ptr<QTranslator> m_translator;
};
