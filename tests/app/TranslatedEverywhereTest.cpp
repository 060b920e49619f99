// A language file that translates every message number leaves no English text on the
// screen: every widget of every window, in each page and mode, is walked after a live
// language change, and none of its texts may be one of the English defaults.
#include "configurator/app/AboutDialog.h"
#include "configurator/app/MainWindow.h"
#include "configurator/app/NewConfigurationDialog.h"
#include "configurator/app/OpenConfigurationDialog.h"
#include "configurator/app/OptionsDialog.h"
#include "configurator/editors/CommunicationSettingsDialog.h"
#include "configurator/editors/RoutingTableDialog.h"
#include "configurator/editors/TranslateTableDialog.h"
#include "configurator/lang/MessageIds.h"
#include "configurator/updatedialogs/EthernetUpdateDialog.h"
#include "configurator/updatedialogs/SerialUpdateDialog.h"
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

// Used both as the stem of the .lng file and as the name passed to loadLanguage(), so the two have
// to stay the same.
const QString kOther = QStringLiteral("Altra");

// Every message number translated: "‹n›" (a text no English default is).
void writeEveryNumberTranslated(const QString& dirLanguage) {
    // These three bytes are the UTF-8 byte order mark. The body must be UTF-8 as well, because the
    // angle quotes around the numbers are not ASCII.
    QByteArray file = "\xEF\xBB\xBF";
    // arg() replaces both %1 markers with the same number, so message 7 becomes the line "STR7
    // =‹7›". A text found on the screen therefore tells which message it came from.
    for (int n = 0; n < MessageTable::Count; ++n)
        file += QStringLiteral("STR%1 =\u2039%1\u203A\r\n").arg(n).toUtf8();
    TempWorkspace::writeFile(dirLanguage + QLatin1Char('/') + kOther + QStringLiteral(".lng"), file);
}

// The English defaults that are words: numbers and punctuation ("1", " / ") are the same
// in every language and may stay.
QSet<QString> englishWords() {
    // A set, because many messages may share one default and the walk only asks whether a text is
    // in it.
    QSet<QString> words;
    for (int n = 0; n < MessageTable::Count; ++n) {
        const QString text = MessageTable::defaultText(n).trimmed();
        // Two ASCII letters in a row make a text count as words: "OK" goes in, while "1", "/" or a
        // single letter stays out. The text is trimmed first, and check() in englishShown() trims
        // the shown text likewise, so outer blanks never hide a match.
        if (text.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2,}"))))
            words.insert(text);
    }
    return words;
}

// Gives the text as the user reads it. A label holding "<b>Port</b>" would not equal the default
// "Port" until its markup is removed.
QString plainText(const QLabel* label) {
    // A label in another format than plain text can still hold ordinary text, so the content
    // decides. Text without markup is returned untouched, which spares it the whitespace changes
    // of an HTML import.
    if (label->textFormat() == Qt::PlainText || !Qt::mightBeRichText(label->text()))
        return label->text();
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

// "where/widget: text" for each text shown by `window` that is an English default.
QStringList englishShown(QWidget* window, const QString& where) {
    // Built at the first call and kept for the later ones, since this function runs for many
    // windows, pages and modes.
    static const QSet<QString> english = englishWords();
    // Lets pending events run first, so that changes which widgets have queued are done before
    // their texts are read.
    QCoreApplication::processEvents();
    QStringList found;
    // Compares the whole trimmed text with the defaults but reports it untrimmed, together with
    // the object name that locates the widget.
    auto check = [&](const QObject* w, const QString& text) {
        if (english.contains(text.trimmed()))
            found.append(QStringLiteral("%1/%2: %3").arg(where, w->objectName(), text));
    };
    // findChildren() returns descendants only, so the title of the window itself is checked apart
    // from the loop.
    check(window, window->windowTitle());
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Skips what would stay hidden even with the window shown, such as the pages of a tab
        // widget that are not current. Callers must therefore switch to a page or mode before they
        // call this function for it.
        if (!w->isVisibleTo(window))
            continue;
        check(w, w->toolTip());
        if (auto* label = qobject_cast<QLabel*>(w)) {
            check(label, plainText(label));
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            check(button, button->text());
        } else if (auto* list = qobject_cast<QComboBox*>(w)) {
            // Goes through the whole list, not just the current item, because the user sees the
            // others on opening it.
            for (int i = 0; i < list->count(); ++i)
                check(list, list->itemText(i));
        } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                check(tabs, tabs->tabText(i));
        } else if (auto* header = qobject_cast<QHeaderView*>(w)) {
            // A header takes its texts from its model, so one without a model has nothing to
            // check.
            if (header->model())
                for (int i = 0; i < header->count(); ++i)
                    check(header, header->model()->headerData(i, header->orientation()).toString());
        }
    }
    return found;
}

// Findings from the windows are gathered in one list and judged at the end, so a single run names
// the leftover texts of them all.
TEST(TranslatedEverywhere, NoEnglishDefaultIsShownInAnyWindow) {
    FakeMessageBoxes boxes;
    QTemporaryDir dir;
    // The folder of the configuration that is made active further down.
    QDir().mkpath(dir.filePath(QStringLiteral("PROJECTS/Boiler House/bin")));
    writeEveryNumberTranslated(dir.filePath(QStringLiteral("LANGUAGE")));
    FakeLauncher launcher;
    RecordingDialogFactory dialogs;
    MainWindow w(dir.path(), &launcher, nullptr, &dialogs);
    // The dialogs are created before the language is loaded. They start with the earlier texts and
    // have to be retranslated in place, which is the case this test is about.
    w.createDialogs();
    w.show();
    // A live change, as the options dialog makes it.
    QString language = kOther;
    w.ctx().messages.loadLanguage(w.ctx().state.languageDir, language);
    // If the load did not leave the requested name in place, the walk would judge some other
    // language, so the test stops here.
    ASSERT_EQ(language, kOther);
    w.applyLanguage();

    QStringList english = englishShown(&w, QStringLiteral("main, no configuration"));
    // The state is set directly instead of through the open dialog, so retranslate() is called by
    // hand to bring the main window in line with it before the second walk.
    testState(w.ctx()).activeConfiguration = QStringLiteral("Boiler House");
    testState(w.ctx()).configurationDir = w.ctx().state.projectsDir + QStringLiteral("/Boiler House");
    w.retranslate();
    testState(w.ctx()).setProjectFiles();
    english += englishShown(&w, QStringLiteral("main, a configuration"));

    // The casts give the pointers one common type, which the braced list needs.
    for (QDialog* dialog :
         {static_cast<QDialog*>(dialogs.newConfigurationDialog()),
          static_cast<QDialog*>(dialogs.openConfigurationDialog()),
          static_cast<QDialog*>(dialogs.aboutDialog()), static_cast<QDialog*>(dialogs.translateTableDialog()),
          static_cast<QDialog*>(dialogs.routingTableDialog())}) {
        dialog->show();
        english += englishShown(dialog, dialog->objectName());
        dialog->hide();
    }
    dialogs.optionsDialog()->show();
    auto* tabs = dialogs.optionsDialog()->findChild<QTabWidget*>(QStringLiteral("optionTabs"));
    for (int page = 0; page < tabs->count(); ++page) {
        // Makes the page current, since englishShown() passes over the widgets of the other pages.
        tabs->setCurrentIndex(page);
        english +=
            englishShown(dialogs.optionsDialog(), QStringLiteral("optionsDialog page %1").arg(page + 1));
    }
    dialogs.optionsDialog()->hide();

    dialogs.communicationSettingsDialog()->show();
    auto* mode =
        dialogs.communicationSettingsDialog()->findChild<QComboBox*>(QStringLiteral("operationModeCombo"));
    for (int m = 0; m < mode->count(); ++m) {
        // Walks the dialog again after each change of mode, because the mode may decide which
        // widgets and texts are visible.
        mode->setCurrentIndex(m);
        english += englishShown(dialogs.communicationSettingsDialog(),
                                QStringLiteral("communicationSettingsDialog mode %1").arg(m));
    }
    dialogs.communicationSettingsDialog()->hide();

    dialogs.serialUpdateDialog()->show();
    english += englishShown(dialogs.serialUpdateDialog(), QStringLiteral("serialUpdateDialog page 1"));
    // The port is typed in as text, so reaching the second page does not depend on the serial
    // ports this machine has.
    dialogs.serialUpdateDialog()
        ->findChild<QComboBox*>(QStringLiteral("portCombo"))
        ->setEditText(QStringLiteral("/dev/null"));
    static_cast<SerialUpdateDialog*>(dialogs.serialUpdateDialog())->goToNextPage();
    english += englishShown(dialogs.serialUpdateDialog(), QStringLiteral("serialUpdateDialog page 2"));
    dialogs.serialUpdateDialog()->hide();
    dialogs.ethernetUpdateDialog()->show();
    english += englishShown(dialogs.ethernetUpdateDialog(), QStringLiteral("ethernetUpdateDialog page 1"));
    dialogs.ethernetUpdateDialog()->hide();
    // On failure the message lists one "where/widget: text" line for each finding.
    EXPECT_TRUE(english.isEmpty()) << english.join(QLatin1Char('\n')).toStdString();
    // The walk saw the translated texts, not an empty window.
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("step1Label"))->text(), QStringLiteral("\u20391\u203A"));
}

// The message boxes' buttons speak the language too.
TEST(TranslatedEverywhere, MessageBoxButtonsFollowTheLanguage) {
    TempWorkspace ws;
    writeEveryNumberTranslated(ws.ctx.state.languageDir);
    FakeLauncher launcher;
    RecordingDialogFactory dialogs;
    MainWindow w(ws.path(), &launcher, nullptr, &dialogs);
    QString language = kOther;
    w.ctx().messages.loadLanguage(w.ctx().state.languageDir, language);
    w.applyLanguage();
    MessageBoxes::install(nullptr); // the real boxes
    // question chooses between askQuestion() and showError(). The expected button texts are built
    // from the message ids in the same ‹n› form that the language file uses.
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
        // The timer is armed before the box opens because the call below blocks in the box's own
        // event loop, and the callback runs inside that loop. Capturing by reference works since
        // the box returns before shown goes out of scope.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            for (QAbstractButton* button : box->buttons())
                shown.append(button->text());
            // Closes the box; without this the blocking call below would not return.
            box->reject();
        });
        if (c.question)
            askQuestion(&w, QStringLiteral("?"));
        else
            showError(&w, QStringLiteral("!"));
        // The order of the buttons depends on the platform's style, so both lists are sorted
        // before they are compared.
        shown.sort();
        QStringList expected = c.buttons;
        expected.sort();
        EXPECT_EQ(shown, expected);
    }
    // Back to English for whoever runs next in this process.
    MessageBoxes::setButtonTexts(QStringLiteral("OK"), QStringLiteral("Yes"), QStringLiteral("No"));
}

} // namespace
