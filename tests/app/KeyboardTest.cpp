// The program by keyboard alone: Tab walks every window in the order a reader reads it
// (top to bottom, and left to right along a line), and the main window shows which
// control has the focus.
#include "configurator/app/MainWindow.h"
#include "configurator/updatedialogs/DeviceComparisonDialog.h"
#include "tests/support/FakeLauncher.h"
#include "tests/support/FakeMessageBoxes.h"
#include "tests/support/RecordingDialogFactory.h"
#include "tests/support/TempWorkspace.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLayout>
#include <QSet>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// The widgets Tab reaches in `window`, in the order Tab reaches them.
QList<QWidget*> tabChain(QWidget* window) {
    QList<QWidget*> chain;
    QSet<QWidget*> seen;
    for (QWidget* w = window->nextInFocusChain(); w != window && !seen.contains(w);
         w = w->nextInFocusChain()) {
        seen.insert(w);
        if (w->isVisibleTo(window) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            chain.append(w);
    }
    return chain;
}

QRect rectIn(QWidget* window, const QWidget* w) {
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

QString nameOf(const QWidget* w) {
    QString name = w->objectName();
    for (const QWidget* p = w->parentWidget(); name.isEmpty() && p; p = p->parentWidget())
        name = p->objectName() + QStringLiteral("/") + QLatin1String(w->metaObject()->className());
    return name;
}

// "a -> b" for each step of the chain that goes back against the reading order: to a
// control wholly above the last one, or on its line but to its left.
QStringList againstReadingOrder(QWidget* window, const QString& where) {
    window->layout()->activate();
    QCoreApplication::processEvents();
    const QList<QWidget*> chain = tabChain(window);
    QStringList wrong;
    for (qsizetype i = 1; i < chain.size(); ++i) {
        const QRect a = rectIn(window, chain[i - 1]);
        const QRect b = rectIn(window, chain[i]);
        const bool above = b.bottom() < a.top();
        const bool sameLine = b.top() <= a.bottom() && a.top() <= b.bottom();
        if (above || (sameLine && b.right() < a.left()))
            wrong.append(QStringLiteral("%1: %2 -> %3").arg(where, nameOf(chain[i - 1]), nameOf(chain[i])));
    }
    return wrong;
}

class KeyboardTest : public ::testing::Test {
protected:
    KeyboardTest() {
        QDir().mkpath(dir.filePath(QStringLiteral("PROJECTS/Plant/bin")));
        window = std::make_unique<MainWindow>(dir.path(), &launcher, nullptr, &dialogs);
        window->createDialogs();
        window->ctx().session.openConfiguration(QStringLiteral("Plant"));
        window->retranslate();
    }
    QTemporaryDir dir;
    FakeMessageBoxes boxes;
    FakeLauncher launcher;
    RecordingDialogFactory dialogs;
    std::unique_ptr<MainWindow> window;
};

TEST_F(KeyboardTest, TabFollowsTheReadingOrderInEveryWindow) {
    window->show();
    QStringList wrong = againstReadingOrder(window.get(), QStringLiteral("main window"));
    window->hide();

    auto look = [&](QDialog* dialog, const QString& where) {
        dialog->show();
        const QStringList found = againstReadingOrder(dialog, where);
        EXPECT_FALSE(tabChain(dialog).isEmpty()) << where.toStdString();
        wrong += found;
    };
    for (QDialog* dialog :
         {static_cast<QDialog*>(dialogs.newConfigurationDialog()),
          static_cast<QDialog*>(dialogs.openConfigurationDialog()),
          static_cast<QDialog*>(dialogs.aboutDialog()), static_cast<QDialog*>(dialogs.translateTableDialog()),
          static_cast<QDialog*>(dialogs.routingTableDialog())}) {
        look(dialog, dialog->objectName());
        dialog->hide();
    }
    OptionsDialog* options = dialogs.optionsDialog();
    options->show();
    auto* tabs = options->findChild<QTabWidget*>(QStringLiteral("optionTabs"));
    for (int page = 0; page < tabs->count(); ++page) {
        tabs->setCurrentIndex(page);
        look(options, QStringLiteral("options page %1").arg(page + 1));
    }
    options->hide();

    CommunicationSettingsDialog* settings = dialogs.communicationSettingsDialog();
    settings->show();
    auto* mode = settings->findChild<QComboBox*>(QStringLiteral("operationModeCombo"));
    for (int m = 0; m < mode->count(); ++m) {
        mode->setCurrentIndex(m);
        look(settings, QStringLiteral("communication settings mode %1").arg(m));
    }
    settings->hide();

    SerialUpdateDialog* serial = dialogs.serialUpdateDialog();
    look(serial, QStringLiteral("serial page 1"));
    serial->findChild<QComboBox*>(QStringLiteral("portCombo"))->setEditText(QStringLiteral("/dev/null"));
    serial->goToNextPage();
    look(serial, QStringLiteral("serial page 2"));
    serial->hide();
    look(serial->deviceDialog(), QStringLiteral("device comparison"));
    serial->deviceDialog()->hide();

    EthernetUpdateDialog* ethernet = dialogs.ethernetUpdateDialog();
    look(ethernet, QStringLiteral("ethernet page 1"));
    ethernet->hide();
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QLatin1Char('\n')).toStdString();
}

// Each control that Tab reaches looks different while it has the focus, at every stop
// Tab makes in it: the user sees where the next key goes.
TEST_F(KeyboardTest, EveryFocusableControlOfTheMainWindowShowsItsFocus) {
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    const QList<QWidget*> chain = tabChain(window.get());
    ASSERT_GE(chain.size(), 6);
    // Once round by Tab, as a user goes, a picture of each control at each of its stops.
    chain.last()->setFocus();
    QTest::keyClick(chain.last(), Qt::Key_Tab);
    while (QApplication::focusWidget() == chain.last())
        QTest::keyClick(chain.last(), Qt::Key_Tab); // the last one's further stops
    ASSERT_EQ(QApplication::focusWidget(), chain.first());
    std::vector<std::pair<QWidget*, QImage>> stops;
    for (int press = 0; press < 3 * chain.size(); ++press) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        stops.emplace_back(focused, focused->grab().toImage());
        QTest::keyClick(focused, Qt::Key_Tab);
        if (QApplication::focusWidget() == chain.first())
            break;
    }
    QStringList unseen;
    for (QWidget* w : chain) {
        w->clearFocus();
        const QImage without = w->grab().toImage();
        bool reached = false;
        for (const auto& [focused, picture] : stops) {
            if (focused != w)
                continue;
            reached = true;
            if (picture == without)
                unseen.append(nameOf(w));
        }
        EXPECT_TRUE(reached) << nameOf(w).toStdString() << " is not reached by Tab";
    }
    EXPECT_TRUE(unseen.isEmpty()) << unseen.join(QLatin1Char(' ')).toStdString();
}

} // namespace
