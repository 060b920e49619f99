/*
 * Matches a language name to a locale and swaps the application's Qt translator for the one of
 * that locale. At most one translator is held, and the destructor takes it out of the application
 * before it is freed.
 */
#include "configurator/app/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

QtTranslations::QtTranslations() : folder(QLibraryInfo::path(QLibraryInfo::TranslationsPath)) {}

QtTranslations::~QtTranslations() {
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
}

std::optional<QLocale> QtTranslations::localeOf(const QString& language) {
    const QString name = language.trimmed();
    if (name.isEmpty())
        return std::nullopt;
    const QList<QLocale> all =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    for (const QLocale& locale : all) {
        if (locale.language() == QLocale::C)
            continue;
        // matchingLocales lists a language once per country, so the first hit decides the language
        // and the country of that entry is dropped.
        if (name.compare(locale.nativeLanguageName(), Qt::CaseInsensitive) == 0 ||
            name.compare(QLocale::languageToString(locale.language()), Qt::CaseInsensitive) == 0)
            return QLocale(locale.language()); // the language's main country
    }
    return std::nullopt;
}

bool QtTranslations::use(const QString& language) {
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
        m_translator.reset();
    }
    const std::optional<QLocale> locale = localeOf(language);
    if (!locale || locale->language() == QLocale::English)
        return false;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(*locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder))
        return false;
    // The application does not take ownership of an installed translator, so m_translator must
    // keep it alive.
    QCoreApplication::installTranslator(translator.get());
    m_translator = std::move(translator);
    return true;
}
