// Every text the user sees fits its widget in any language. A language file whose
// every text is three times as long as the English one is loaded after the windows
// exist (a language change); then every window is shown, each page and mode, and
// each visible label, button, check box and tab is measured with its font.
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
#include "platform/SerialPortList.h"
#include "tests/support/AppContextTestAccess.h"
#include "tests/support/FakeLauncher.h"
#include "tests/support/FakeMessageBoxes.h"
#include "tests/support/LongLanguage.h"
#include "tests/support/RecordingDialogFactory.h"
#include "tests/support/ShotFolder.h"
#include "tests/support/TempWorkspace.h"
#include "tests/updatedialogs/UpdateFakes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

const QString kLong = QStringLiteral("Lungo");

void writeTripledLanguage(const QString& dirLanguage) {
    writeTripledLanguage(dirLanguage, kLong);
}

QString plainText(const QLabel* label) {
    if (label->textFormat() == Qt::PlainText || !Qt::mightBeRichText(label->text()))
        return label->text();
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

// "window/widget: needs N px, has M" for every visible text that is cut.
QStringList cutTexts(QWidget* window, const QString& where) {
    QCoreApplication::processEvents();
    // For a look by eye: LUMARO_SHOT_DIR names a folder for a picture of each window.
    if (const QString shots = shotFolder(); !shots.isEmpty()) {
        QDir().mkpath(shots);
        window->grab().save(shots + QStringLiteral("/long_") +
                            QString(where).replace(QRegularExpression("[^A-Za-z0-9]+"), "_") +
                            QStringLiteral(".png"));
    }
    QStringList cut;
    auto report = [&](const QWidget* w, int need, int have) {
        if (need > have)
            cut.append(
                QStringLiteral("%1/%2: needs %3 px, has %4").arg(where, w->objectName()).arg(need).arg(have));
    };
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window))
            continue;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            const QString text = plainText(label);
            if (text.isEmpty() || label->wordWrap())
                continue;
            const QFontMetrics metrics(label->font());
            int need = 0;
            for (const QString& line : text.split(QLatin1Char('\n')))
                need = qMax(need, metrics.horizontalAdvance(line));
            report(label, need, label->contentsRect().width() - 2 * label->margin());
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            if (!button->text().isEmpty())
                report(button, button->sizeHint().width(), button->width());
        } else if (auto* list = qobject_cast<QComboBox*>(w)) {
            // Closed, a list shows the chosen item in its field: every item must fit there.
            // (The editable port box shortens descriptions on purpose and shows them whole
            // in its open list.)
            if (list->isEditable())
                continue;
            QStyleOptionComboBox option;
            option.initFrom(list);
            option.editable = false;
            const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                              QStyle::SC_ComboBoxEditField, list);
            for (int i = 0; i < list->count(); ++i)
                report(list, list->fontMetrics().horizontalAdvance(list->itemText(i)), field.width());
        } else if (auto* header = qobject_cast<QHeaderView*>(w)) {
            // A grid header in bold, as the current column shows it, within its margins.
            if (header->orientation() != Qt::Horizontal || !header->model())
                continue;
            QFont bold = header->font();
            bold.setBold(true);
            const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            for (int i = 0; i < header->count(); ++i)
                report(header,
                       QFontMetrics(bold).horizontalAdvance(
                           header->model()->headerData(i, Qt::Horizontal).toString()) +
                           margins,
                       header->sectionSize(i));
        } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            // A tab must show its whole text, and stand within the bar (not behind scroll buttons).
            const QFontMetrics metrics(tabs->font());
            for (int i = 0; i < tabs->count(); ++i) {
                const QRect tab = tabs->tabRect(i);
                report(tabs, metrics.horizontalAdvance(tabs->tabText(i)),
                       qMin(tab.right() + 1, tabs->width()) - tab.left());
            }
        }
    }
    return cut;
}

class TextsFit : public ::testing::Test {
protected:
    TextsFit() {
        writeTripledLanguage(ws.ctx.state.languageDir);
        ws.makeConfiguration(QStringLiteral("Plant 1"));
    }
    void useLongTexts(AppContext& ctx) {
        QString language = kLong;
        ctx.messages.loadLanguage(ctx.state.languageDir, language);
        ASSERT_EQ(language, kLong);
        ASSERT_EQ(ctx.msg(MessageId::MainStep2), QStringLiteral("Step 2Step 2Step 2"));
    }

    FakeMessageBoxes boxes;
    TempWorkspace ws;
};

TEST_F(TextsFit, MainWindowAndItsDialogs) {
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("PROJECTS/Boiler House/bin")));
    writeTripledLanguage(dir.filePath(QStringLiteral("LANGUAGE")));
    FakeLauncher launcher;
    RecordingDialogFactory dialogs;
    MainWindow w(dir.path(), &launcher, nullptr, &dialogs);
    w.createDialogs();
    w.show();
    // Where a user has it: centred on the screen, then the language switched live.
    const QRect area = w.screen()->availableGeometry();
    w.move(area.center() - w.rect().center());
    useLongTexts(w.ctx());
    w.applyLanguage();
    QCoreApplication::processEvents();
    saveShot(w, QStringLiteral("main-long-language"));
    // It grew, but stays narrow enough for a 1280 pixel screen, and was moved to lie
    // within this screen as far as it can (this one is narrower than a desktop's).
    EXPECT_GT(w.width(), 694);
    EXPECT_LE(w.frameGeometry().width(), 1280);
    const QRect frame = w.frameGeometry();
    EXPECT_GE(frame.left(), area.left());
    EXPECT_GE(frame.top(), area.top());
    if (frame.width() <= area.width())
        EXPECT_LE(frame.right(), area.right());
    else
        EXPECT_EQ(frame.left(), area.left());
    QStringList cut = cutTexts(&w, QStringLiteral("main, no configuration"));
    testState(w.ctx()).activeConfiguration = QStringLiteral("Boiler House");
    testState(w.ctx()).configurationDir = w.ctx().state.projectsDir + QStringLiteral("/Boiler House");
    w.retranslate();
    cut += cutTexts(&w, QStringLiteral("main, a configuration"));

    for (QDialog* dialog : {static_cast<QDialog*>(dialogs.newConfigurationDialog()),
                            static_cast<QDialog*>(dialogs.openConfigurationDialog()),
                            static_cast<QDialog*>(dialogs.aboutDialog())}) {
        dialog->show();
        cut += cutTexts(dialog, dialog->objectName());
        dialog->hide();
    }
    dialogs.optionsDialog()->show();
    auto* tabs = dialogs.optionsDialog()->findChild<QTabWidget*>(QStringLiteral("optionTabs"));
    for (int page = 0; page < tabs->count(); ++page) {
        tabs->setCurrentIndex(page);
        cut += cutTexts(dialogs.optionsDialog(), QStringLiteral("optionsDialog page %1").arg(page + 1));
    }
    dialogs.optionsDialog()->hide();
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
}

TEST_F(TextsFit, EditorsAndUpdateDialogs) {
    CommunicationSettingsDialog parGen(ws.ctx);
    TranslateTableDialog translate(ws.ctx);
    RoutingTableDialog routing(ws.ctx);
    platform::FixedSerialPortLister ports({"ttyUSB0"});
    SerialUpdateDialog serial(ws.ctx);
    serial.setPortLister(&ports);
    FakeCheckClock clock;
    FakeEchoClient echo(clock);
    EthernetUpdateDialog ethernet(ws.ctx);
    ethernet.setEchoClient(&echo);
    ethernet.setCheckClock(&clock);

    useLongTexts(ws.ctx);
    for (LangAware* texts :
         std::initializer_list<LangAware*>{&parGen, &translate, &routing, &serial, &ethernet})
        texts->retranslate();

    QStringList cut;
    parGen.show();
    auto* mode = parGen.findChild<QComboBox*>(QStringLiteral("operationModeCombo"));
    for (int m = 0; m < mode->count(); ++m) {
        mode->setCurrentIndex(m);
        cut += cutTexts(&parGen, QStringLiteral("communicationSettingsDialog mode %1").arg(m));
    }
    for (QDialog* editor : {static_cast<QDialog*>(&translate), static_cast<QDialog*>(&routing)}) {
        editor->show();
        cut += cutTexts(editor, editor->objectName());
        editor->hide();
    }
    serial.show();
    cut += cutTexts(&serial, QStringLiteral("serialUpdateDialog page 1"));
    serial.goToNextPage();
    cut += cutTexts(&serial, QStringLiteral("serialUpdateDialog page 2"));

    ethernet.show();
    echo.answer = [](int, qint64) { return 0; };
    ethernet.checkConnection();
    cut += cutTexts(&ethernet, QStringLiteral("ethernetUpdateDialog page 1, device found"));
    echo.answer = nullptr;
    ethernet.checkConnection();
    cut += cutTexts(&ethernet, QStringLiteral("ethernetUpdateDialog page 1, no device"));
    echo.answer = [](int, qint64) { return 0; };
    ethernet.checkConnection();
    ethernet.goToNextPage();
    cut += cutTexts(&ethernet, QStringLiteral("ethernetUpdateDialog page 2"));
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
}

} // namespace
