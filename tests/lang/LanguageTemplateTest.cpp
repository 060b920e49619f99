// The English language file shipped in a fresh workspace must reproduce the
// built-in texts exactly, so a translation started from it changes nothing
// that the translator did not touch.
#include "configurator/lang/MessageTable.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace {

const QString kLanguageDir = QStringLiteral(LUMARO_TEMPLATE_DIR "/LANGUAGE");

TEST(LanguageTemplate, EnglishFileSetsEveryMessageToItsDefault) {
    const QString file = QDir(kLanguageDir).filePath(QStringLiteral("English.lng"));
    ASSERT_TRUE(QFile::exists(file));
    MessageTable table;
    table.setDefaultMessages();
    // Start from texts that differ everywhere: each line must set its entry.
    for (int n = 0; n < MessageTable::Count; ++n)
        table.setText(n, QStringLiteral("<not set %1>").arg(n));
    table.readLanguageFile(file);
    for (int n = 0; n < MessageTable::Count; ++n)
        EXPECT_EQ(table.text(n), MessageTable::defaultText(n)) << "message " << n;
}

TEST(LanguageTemplate, LoadingEnglishGivesTheDefaults) {
    MessageTable table;
    QString language = QStringLiteral("English");
    table.loadLanguage(kLanguageDir, language);
    EXPECT_EQ(language, QStringLiteral("English"));
    ASSERT_EQ(table.size(), MessageTable::Count);
    for (int n = 0; n < MessageTable::Count; ++n)
        ASSERT_EQ(table.text(n), MessageTable::defaultText(n)) << "message " << n;
}

TEST(LanguageTemplate, DefaultFlagIsA48By48Bitmap) {
    QFile file(QDir(kLanguageDir).filePath(QStringLiteral("DefaultFlag.bmp")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_TRUE(bytes.startsWith("BM"));
    const QImage image = QImage::fromData(bytes, "BMP");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(48, 48));
}

} // namespace
