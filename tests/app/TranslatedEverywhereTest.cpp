// A language file that translates every message number leaves no English text on the
// screen: every widget of every window, in each page and mode, is walked after a live
// language change, and none of its texts may be one of the English defaults.
#include "configurator/app/About.h"
#include "configurator/app/LumaroneFirmWare.h"
#include "configurator/app/New_Project.h"
#include "configurator/app/OpenConf.h"
#include "configurator/app/SoftOptions.h"
#include "configurator/editors/ParGen2.h"
#include "configurator/editors/TFRouting_Slave_Address.h"
#include "configurator/editors/TFTranslateTable_863.h"
#include "configurator/lang/MessageIds.h"
#include "configurator/update/BootSer.h"
#include "configurator/update/BootTCP.h"
#include "tests/support/AppContextTestAccess.h"
#include "tests/support/FakeLauncher.h"
#include "tests/support/FakeMessageBoxes.h"
#include "tests/support/RecordingDialogFactory.h"
#include "tests/support/TempWorkspace.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

const QString kOther = QStringLiteral("Altra");

// Every message number translated: "‹n›" (a text no English default is).
void writeEveryNumberTranslated(const QString& dirLanguage) {
    QByteArray file = "\xEF\xBB\xBF";
    for (int n = 0; n < MessageTable::Count; ++n)
        file += QStringLiteral("STR%1 =\u2039%1\u203A\r\n").arg(n).toUtf8();
    TempWorkspace::writeFile(dirLanguage + QLatin1Char('/') + kOther + QStringLiteral(".lng"), file);
}

// The English defaults that are words: numbers and punctuation ("1", " / ") are the same
// in every language and may stay.
QSet<QString> englishWords() {
    QSet<QString> words;
    for (int n = 0; n < MessageTable::Count; ++n) {
        const QString text = MessageTable::defaultText(n).trimmed();
        if (text.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2,}"))))
            words.insert(text);
    }
    return words;
}

QString plainText(const QLabel* label) {
    if (label->textFormat() == Qt::PlainText || !Qt::mightBeRichText(label->text()))
        return label->text();
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

// "where/widget: text" for each text shown by `window` that is an English default.
QStringList englishShown(QWidget* window, const QString& where) {
    static const QSet<QString> english = englishWords();
    QCoreApplication::processEvents();
    QStringList found;
    auto check = [&](const QObject* w, const QString& text) {
        if (english.contains(text.trimmed()))
            found.append(QStringLiteral("%1/%2: %3").arg(where, w->objectName(), text));
    };
    check(window, window->windowTitle());
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window))
            continue;
        check(w, w->toolTip());
        if (auto* label = qobject_cast<QLabel*>(w)) {
            check(label, plainText(label));
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            check(button, button->text());
        } else if (auto* list = qobject_cast<QComboBox*>(w)) {
            for (int i = 0; i < list->count(); ++i)
                check(list, list->itemText(i));
        } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                check(tabs, tabs->tabText(i));
        } else if (auto* header = qobject_cast<QHeaderView*>(w)) {
            if (header->model())
                for (int i = 0; i < header->count(); ++i)
                    check(header, header->model()->headerData(i, header->orientation()).toString());
        }
    }
    return found;
}

TEST(TranslatedEverywhere, NoEnglishDefaultIsShownInAnyWindow) {
    FakeMessageBoxes boxes;
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("PROJECTS/Boiler House/bin")));
    writeEveryNumberTranslated(dir.filePath(QStringLiteral("LANGUAGE")));
    FakeLauncher launcher;
    RecordingDialogFactory dialogs;
    TFLumaroneFirmWare w(dir.path(), &launcher, nullptr, &dialogs);
    w.createDialogs();
    w.show();
    // A live change, as the options dialog makes it.
    QString language = kOther;
    w.ctx().messages.Load_Language(w.ctx().state.Dir_Language, language);
    ASSERT_EQ(language, kOther);
    w.Change_Language();

    QStringList english = englishShown(&w, QStringLiteral("main, no configuration"));
    testState(w.ctx()).Active_Conf = QStringLiteral("Boiler House");
    testState(w.ctx()).Dir_Conf = w.ctx().state.Dir_Projects + QStringLiteral("/Boiler House");
    w.Set_Lang();
    testState(w.ctx()).Set_Files();
    english += englishShown(&w, QStringLiteral("main, a configuration"));

    for (QDialog* dialog :
         {static_cast<QDialog*>(dialogs.FNew_Project()), static_cast<QDialog*>(dialogs.FOpenConf()),
          static_cast<QDialog*>(dialogs.FAbout()), static_cast<QDialog*>(dialogs.FTranslateTable_863()),
          static_cast<QDialog*>(dialogs.FRouting_Slave_Address())}) {
        dialog->show();
        english += englishShown(dialog, dialog->objectName());
        dialog->hide();
    }
    dialogs.FSoftOptions()->show();
    auto* tabs = dialogs.FSoftOptions()->findChild<QTabWidget*>(QStringLiteral("PC_Options"));
    for (int page = 0; page < tabs->count(); ++page) {
        tabs->setCurrentIndex(page);
        english += englishShown(dialogs.FSoftOptions(), QStringLiteral("FSoftOptions page %1").arg(page + 1));
    }
    dialogs.FSoftOptions()->hide();

    dialogs.FParGen2()->show();
    auto* mode =
        dialogs.FParGen2()->findChild<QComboBox*>(QStringLiteral("CB_OperationMode_OperationMode_863"));
    for (int m = 0; m < mode->count(); ++m) {
        mode->setCurrentIndex(m);
        english += englishShown(dialogs.FParGen2(), QStringLiteral("FParGen2 mode %1").arg(m));
    }
    dialogs.FParGen2()->hide();

    dialogs.FBootSer()->show();
    english += englishShown(dialogs.FBootSer(), QStringLiteral("FBootSer page 1"));
    dialogs.FBootSer()
        ->findChild<QComboBox*>(QStringLiteral("CB_Com"))
        ->setEditText(QStringLiteral("/dev/null"));
    static_cast<TFBootSer*>(dialogs.FBootSer())->Btn_NextClick();
    english += englishShown(dialogs.FBootSer(), QStringLiteral("FBootSer page 2"));
    dialogs.FBootSer()->hide();
    dialogs.FBootTCP()->show();
    english += englishShown(dialogs.FBootTCP(), QStringLiteral("FBootTCP page 1"));
    dialogs.FBootTCP()->hide();
    EXPECT_TRUE(english.isEmpty()) << english.join(QLatin1Char('\n')).toStdString();
    // The walk saw the translated texts, not an empty window.
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("L_Step_1"))->text(), QStringLiteral("\u20391\u203A"));
}

// The message boxes' buttons speak the language too.
TEST(TranslatedEverywhere, MessageBoxButtonsFollowTheLanguage) {
    TempWorkspace ws;
    writeEveryNumberTranslated(ws.ctx.state.Dir_Language);
    FakeLauncher launcher;
    RecordingDialogFactory dialogs;
    TFLumaroneFirmWare w(ws.path(), &launcher, nullptr, &dialogs);
    QString language = kOther;
    w.ctx().messages.Load_Language(w.ctx().state.Dir_Language, language);
    w.Change_Language();
    MessageBoxes::install(nullptr); // the real boxes
    struct Case {
        bool question;
        QStringList buttons;
    } cases[] = {
        {false, {QStringLiteral("\u2039%1\u203A").arg(MessageId::BoxOk)}},
        {true,
         {QStringLiteral("\u2039%1\u203A").arg(MessageId::BoxYes),
          QStringLiteral("\u2039%1\u203A").arg(MessageId::BoxNo)}},
    };
    for (const Case& c : cases) {
        QStringList shown;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            for (QAbstractButton* button : box->buttons())
                shown.append(button->text());
            box->reject();
        });
        if (c.question)
            Ask_Question(&w, QStringLiteral("?"));
        else
            Show_Error(&w, QStringLiteral("!"));
        shown.sort();
        QStringList expected = c.buttons;
        expected.sort();
        EXPECT_EQ(shown, expected);
    }
    // Back to English for whoever runs next in this process.
    MessageBoxes::setButtonTexts(QStringLiteral("OK"), QStringLiteral("Yes"), QStringLiteral("No"));
}

} // namespace
