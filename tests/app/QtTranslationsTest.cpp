// Qt's own texts follow the language chosen, where the system has Qt's translations of it.
#include "configurator/app/QtTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A button text of Qt's own, as its dialogs show it.
QString qtCancel() {
    return QCoreApplication::translate("QPlatformTheme", "Cancel");
}

TEST(QtTranslations, ALanguageFileNameGivesItsLocale) {
    const struct {
        const char* name;
        QLocale::Language language; // AnyLanguage: none
    } cases[] = {{"Deutsch", QLocale::German},          {"german", QLocale::German},
                 {"Italiano", QLocale::Italian},        {"Français", QLocale::French},
                 {"ESPAÑOL", QLocale::Spanish},         {"English", QLocale::English},
                 {"Klingonisch", QLocale::AnyLanguage}, {"", QLocale::AnyLanguage}};
    for (const auto& c : cases) {
        const std::optional<QLocale> locale = QtTranslations::localeOf(QString::fromUtf8(c.name));
        if (c.language == QLocale::AnyLanguage)
            EXPECT_FALSE(locale.has_value()) << c.name;
        else
            EXPECT_EQ(locale.value_or(QLocale::c()).language(), c.language) << c.name;
    }
}

TEST(QtTranslations, QtsTextsFollowTheLanguageAndGoBackToEnglish) {
    QtTranslations translations;
    if (!QFileInfo::exists(QDir(translations.folder).filePath("qtbase_de.qm")))
        GTEST_SKIP() << "Qt's German translations are not installed in " << translations.folder.toStdString();
    ASSERT_EQ(qtCancel(), "Cancel");
    EXPECT_TRUE(translations.use("Deutsch"));
    EXPECT_EQ(qtCancel(), "Abbrechen");
    EXPECT_FALSE(translations.use("English"));
    EXPECT_EQ(qtCancel(), "Cancel");
    EXPECT_TRUE(translations.use("Deutsch"));
    EXPECT_FALSE(translations.use("Klingonisch")); // a language of no locale: English again
    EXPECT_EQ(qtCancel(), "Cancel");
}

// Where the system has no translations of Qt, nothing changes and nothing fails.
TEST(QtTranslations, WithoutQtsTranslationsNothingChanges) {
    QTemporaryDir empty;
    QtTranslations translations;
    translations.folder = empty.path();
    EXPECT_FALSE(translations.use("Deutsch"));
    EXPECT_EQ(qtCancel(), "Cancel");
}

} // namespace
