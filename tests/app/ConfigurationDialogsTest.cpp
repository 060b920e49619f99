/*
 * Drives the dialogs that create and open a configuration through their own widgets, and checks
 * what reaches the disk, the shared state and the user. Each test builds its own TempWorkspace,
 * fills or removes its projects folder where the case needs that, and hands its ctx to the dialog.
 * Where message boxes matter, a FakeMessageBoxes stands ready before the click or key that may
 * raise one and is read afterwards. Showing a dialog resets its contents, so the order of
 * preparing, showing and typing matters. The name rules and the preselection run as tables whose
 * labels become the test names.
 */
#include "configurator/app/NewConfigurationDialog.h"
#include "configurator/app/OpenConfigurationDialog.h"
#include "configurator/lang/MessageIds.h"
#include "tests/support/AppContextTestAccess.h"
#include "tests/support/FakeMessageBoxes.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempWorkspace.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Hidden and system entries are listed too, so that a stray dot file shows up when a folder is
// compared before and after. The order by name makes two listings comparable with ==. Only one
// level is read: something new inside a subfolder goes unnoticed.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                  QDir::Name);
}

struct CreateCase {
    // Becomes part of the test's name, so it must be unique within the table and consist of
    // letters, digits and underscores.
    const char* label;
    QString name;
    int message; // expected error message number, or -1 for success
    // The box also says which names are folder names (a name that is none).
    bool namesTheRule = false;
};

class NewConfigurationDialogRules : public ::testing::TestWithParam<CreateCase> {};

} // namespace

// One body serves both outcomes: a negative message number selects the checks for a created
// configuration, any other number those for a refusal that must leave the disk and the state as
// they were.
TEST_P(NewConfigurationDialogRules, CreateOrRefuse) {
    const CreateCase& c = GetParam();
    TempWorkspace ws;
    FakeMessageBoxes boxes;
    QDir().mkpath(ws.ctx.state.projectsDir + "/Existing/bin");
    // The target of the IntoParent case. It exists beforehand, so a missing parent cannot be what
    // makes that name fail, and it must still be empty at the end.
    QDir().mkpath(ws.path() + "/outside");
    TempWorkspace::writeFile(ws.ctx.state.projectsDir + "/Notes", "not a folder");
    // Both listings are taken after the preparations and before the dialog exists, so any later
    // difference comes from the dialog.
    const QStringList before = entries(ws.ctx.state.projectsDir);
    const QStringList workspaceBefore = entries(ws.path());
    // The state starts out on "Existing": a success then has to switch away from it, and a refusal
    // has to leave it alone.
    testState(ws.ctx).activeConfiguration = "Existing";
    testState(ws.ctx).configurationDir = ws.ctx.state.projectsDir + "/Existing";
    testState(ws.ctx).setProjectFiles();

    NewConfigurationDialog dialog(ws.ctx);
    dialog.show();
    // The name is typed after show(), because showing the dialog empties the field.
    dialog.nameEdit->setText(c.name);
    dialog.okButton->click();

    if (c.message < 0) {
        EXPECT_TRUE(boxes.shown.isEmpty());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_FALSE(dialog.isVisible());
        const QString folder = ws.ctx.state.projectsDir + "/" + c.name;
        // The new folder holds "bin" and nothing else. ParGen.xml and Routing.xml, checked below,
        // are therefore only paths in the state at this point, not files.
        EXPECT_EQ(entries(folder), QStringList{"bin"});
        // Compared with the name exactly as typed: " Plant 2 " keeps its outer blanks both here
        // and in the folder's name.
        EXPECT_EQ(ws.ctx.state.activeConfiguration, c.name);
        EXPECT_EQ(ws.ctx.state.configurationDir, folder);
        EXPECT_EQ(ws.ctx.state.parGenFile, folder + "/ParGen.xml");
        EXPECT_EQ(ws.ctx.state.routingTableFile, folder + "/Routing.xml");
    } else {
        const QString rule =
            c.namesTheRule ? QStringLiteral("\n") + ws.ctx.msg(MessageId::ConfigurationNameRule) : QString();
        // Comparing the whole list also proves that just one error box came up. For "a/b" its text
        // is message 30, a line break and the name rule; for "Notes" it is message 30 alone.
        EXPECT_EQ(boxes.errors(), QStringList{ws.ctx.msg(c.message) + rule});
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.nameEdit->text(), c.name); // kept for correcting
        EXPECT_EQ(ws.ctx.state.activeConfiguration, "Existing");
        EXPECT_EQ(entries(ws.ctx.state.projectsDir), before);
        EXPECT_EQ(entries(ws.path()), workspaceBefore);
        EXPECT_EQ(entries(ws.path() + "/outside"), QStringList{});
    }
}

// A name that leads to an existing folder expects 31 even when it is no proper folder name:
// "Existing/bin", "." and ".." get 31, while "a/b", which leads nowhere, gets 30 with the rule.
// "Notes" is a well-formed name taken by a plain file, hence 30 without the rule.
INSTANTIATE_TEST_SUITE_P(
    Names, NewConfigurationDialogRules,
    ::testing::Values(
        CreateCase{"Plain", "Plant", -1}, CreateCase{"BlanksKeptAsTyped", " Plant 2 ", -1},
        CreateCase{"NonAscii", QString::fromUtf8("Anlage Süd"), -1}, CreateCase{"Empty", "", 32},
        CreateCase{"Exists", "Existing", 31}, CreateCase{"NameOfAPlainFile", "Notes", 30},
        CreateCase{"ExistingFolderThroughSlash", "Existing/bin", 31}, CreateCase{"Slash", "a/b", 30, true},
        CreateCase{"IntoParent", "../outside/x", 30, true}, CreateCase{"ParentItself", "..", 31},
        CreateCase{"Dot", ".", 31}, CreateCase{"Backslash", "a\\b", 30, true},
        CreateCase{"Absolute", "/tmp/x", 30, true}, CreateCase{"Hidden", ".plant", 30, true},
        CreateCase{"DoubleQuote", "my \"plant\"", 30, true},
        CreateCase{"ControlCharacter", QString("a") + QChar(9) + "b", 30, true}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(NewConfiguration, MissingProjectsFolderIsNotCreatedOnTheWay) {
    TempWorkspace ws;
    FakeMessageBoxes boxes;
    // The rest means something only if the folder is really gone, so a failed removal ends the
    // test here.
    ASSERT_TRUE(QDir(ws.ctx.state.projectsDir).removeRecursively());
    NewConfigurationDialog dialog(ws.ctx);
    dialog.show();
    dialog.nameEdit->setText("Plant");
    dialog.okButton->click();
    EXPECT_EQ(boxes.errors(), QStringList{ws.ctx.msg(MessageId::NewNameNotValid)});
    // "Plant" is a valid name, so only the missing parent stands in its way. Creating the whole
    // path in one go would bring the projects folder back, which this check rules out.
    EXPECT_FALSE(QFileInfo::exists(ws.ctx.state.projectsDir));
    EXPECT_EQ(ws.ctx.state.activeConfiguration, "");
}

// Uses both keys, Return on the main block and Enter on the keypad. Either could reach the dialog
// through the name field and through a default button, which would run the OK action twice.
TEST(NewConfiguration, EnterActsLikeOkExactlyOnce) {
    TempWorkspace ws;
    FakeMessageBoxes boxes;
    NewConfigurationDialog dialog(ws.ctx);
    dialog.show();
    // Empty: one error box, not two.
    QTest::keyClick(dialog.nameEdit, Qt::Key_Return);
    EXPECT_EQ(boxes.errors(), QStringList{ws.ctx.msg(MessageId::NewNameEmpty)});
    EXPECT_TRUE(dialog.isVisible());
    // Forgets the first box, so that the check below sees only what the second key press raises.
    boxes.clear();
    dialog.nameEdit->setText("Plant");
    QTest::keyClick(dialog.nameEdit, Qt::Key_Enter);
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(ws.ctx.state.activeConfiguration, "Plant");
}

// The button band, shown: OK left of Cancel, and the default button the dialog chose
// (Open's OK; none in New, where Enter belongs to the name field).
TEST(ConfigurationDialogs, ButtonBandKeepsOrderAndDefault) {
    TempWorkspace ws;
    NewConfigurationDialog create(ws.ctx);
    OpenConfigurationDialog open(ws.ctx);
    struct Case {
        QDialog* dialog;
        QPushButton* ok;
        QPushButton* cancel;
        bool okIsDefault;
    };
    for (const Case& c : {Case{&create, create.okButton, create.cancelButton, false},
                          Case{&open, open.okButton, open.cancelButton, true}}) {
        c.dialog->show();
        // Lets pending show and layout events run, so that the positions read next are the ones on
        // screen.
        QCoreApplication::processEvents();
        // Mapped into the dialog's coordinates, since a button's own geometry is relative to its
        // direct parent, which need not be the dialog.
        const QRect ok(c.ok->mapTo(c.dialog, QPoint()), c.ok->size());
        const QRect cancel(c.cancel->mapTo(c.dialog, QPoint()), c.cancel->size());
        // QRect::right() is left + width - 1, so buttons that touch still pass: OK at x 10 and 80
        // wide ends at 89, and Cancel may begin at 90.
        EXPECT_LT(ok.right(), cancel.left()) << c.dialog->objectName().toStdString();
        EXPECT_TRUE(c.dialog->rect().contains(cancel)) << c.dialog->objectName().toStdString();
        EXPECT_EQ(c.ok->isDefault(), c.okIsDefault) << c.dialog->objectName().toStdString();
        EXPECT_FALSE(c.cancel->isDefault()) << c.dialog->objectName().toStdString();
        c.dialog->hide();
    }
}

TEST(NewConfiguration, EveryShowingStartsWithAnEmptyNameAndTheTexts) {
    TempWorkspace ws;
    NewConfigurationDialog dialog(ws.ctx);
    EXPECT_EQ(dialog.size(), QSize(331, 162));
    EXPECT_EQ(dialog.windowTitle(), "Create New Configuration");
    EXPECT_EQ(dialog.productCodeLabel->text(), "DI94863");
    EXPECT_EQ(dialog.promptLabel->text(), ws.ctx.msg(MessageId::NewNameLabel));
    EXPECT_EQ(dialog.okButton->text(), ws.ctx.msg(MessageId::NewOk));
    EXPECT_EQ(dialog.cancelButton->text(), ws.ctx.msg(MessageId::NewCancel));
    // Text set before the dialog is shown stands in for what an earlier showing left behind;
    // show() has to clear it.
    dialog.nameEdit->setText("left over");
    dialog.show();
    EXPECT_EQ(dialog.nameEdit->text(), "");
    dialog.cancelButton->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST(OpenConfigurationDialog, ListsFoldersOnlyWithoutHiddenOnes) {
    TempWorkspace ws;
    for (const char* name : {"beta", "Alpha", "gamma 3", ".hidden", "bin"})
        QDir().mkpath(ws.ctx.state.projectsDir + "/" + name);
    TempWorkspace::writeFile(ws.ctx.state.projectsDir + "/file.xml", "<x/>");
    OpenConfigurationDialog dialog(ws.ctx);
    // Called without showing the dialog: this call alone has to fill configurationNames from the
    // disk.
    dialog.openSelected();
    // "bin" is listed like any other folder here; ".hidden" and the plain file are left out.
    EXPECT_EQ(dialog.configurationNames, (QStringList{"Alpha", "beta", "bin", "gamma 3"}));
}

TEST(OpenConfigurationDialog, UnlistableProjectsFolderGivesAnEmptyList) {
    TempWorkspace ws;
    ASSERT_TRUE(QDir(ws.ctx.state.projectsDir).removeRecursively());
    OpenConfigurationDialog dialog(ws.ctx);
    dialog.show();
    EXPECT_TRUE(dialog.configurationNames.isEmpty());
    EXPECT_EQ(dialog.configurationList->count(), 0);
    EXPECT_EQ(dialog.configurationName, "");
}

TEST(OpenConfigurationDialog, SearchIgnoresTheCaseOfAToZOnly) {
    TempWorkspace ws;
    OpenConfigurationDialog dialog(ws.ctx);
    // Set directly, so the search runs without folders on disk. "Plant" and "plant" differ only in
    // case, and the first one wins: "plant" gives 0, although its exact spelling stands at 2.
    // "Plan" gives -1, because whole names are compared, not beginnings.
    dialog.configurationNames = {"Plant", QString::fromUtf8("ÄRGER"), "plant", "Zone-9"};
    struct Case {
        QString name;
        int position;
    } cases[] = {{"plant", 0},
                 {"PLANT", 0},
                 {"zone-9", 3},
                 {QString::fromUtf8("ÄRGER"), 1},
                 {QString::fromUtf8("ärger"), -1},
                 {"Plan", -1},
                 {"", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(dialog.findConfiguration(c.name), c.position) << c.name.toStdString();
}

struct PreselectCase {
    const char* label;
    QString activeFolder; // the name part of configurationDir; empty for none
    QString selected;
};

class OpenConfigurationDialogPreselect : public ::testing::TestWithParam<PreselectCase> {};

TEST_P(OpenConfigurationDialogPreselect, ChoosesTheActiveOrTheFirst) {
    TempWorkspace ws;
    for (const char* name : {"Alpha", "Plant", "Zulu"})
        QDir().mkpath(ws.ctx.state.projectsDir + "/" + name);
    const PreselectCase& c = GetParam();
    testState(ws.ctx).configurationDir =
        c.activeFolder.isEmpty() ? QString() : ws.ctx.state.projectsDir + "/" + c.activeFolder;
    OpenConfigurationDialog dialog(ws.ctx);
    // A leftover value that showing the dialog must replace with the selected name.
    dialog.configurationName = "stale";
    dialog.show();
    // Must hold before the next line dereferences the item.
    ASSERT_NE(dialog.configurationList->currentItem(), nullptr);
    EXPECT_EQ(dialog.configurationList->currentItem()->text(), c.selected);
    EXPECT_EQ(dialog.configurationName, c.selected);
}

// "pLANT" finds the folder "Plant" and takes over the spelling of the list. A folder that is gone,
// or no active one, falls back to the first entry, "Alpha".
INSTANTIATE_TEST_SUITE_P(Cases, OpenConfigurationDialogPreselect,
                         ::testing::Values(PreselectCase{"Active", "Plant", "Plant"},
                                           PreselectCase{"OtherCase", "pLANT", "Plant"},
                                           PreselectCase{"Vanished", "Gone", "Alpha"},
                                           PreselectCase{"NoneActive", "", "Alpha"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(OpenConfigurationDialog, SelectionSetsTheNameAndDoubleClickOpens) {
    TempWorkspace ws;
    for (const char* name : {"Alpha", "Plant"})
        QDir().mkpath(ws.ctx.state.projectsDir + "/" + name);
    OpenConfigurationDialog dialog(ws.ctx);
    dialog.show();
    // The mouse events below need a window that is really on screen with its items laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.configurationList->setFocus();
    // No configuration is active, so "Alpha" is preselected and one step down reaches "Plant".
    QTest::keyClick(dialog.configurationList, Qt::Key_Down);
    EXPECT_EQ(dialog.configurationName, "Plant");
    EXPECT_TRUE(dialog.isVisible()); // choosing alone ends nothing
    // A double-click on another item opens that one, as OK would: the press and release
    // of its first click, then the double click, as a mouse sends them.
    const QRect first = dialog.configurationList->visualItemRect(dialog.configurationList->item(0));
    // Sent to the viewport, because an item view takes its mouse events there and visualItemRect()
    // gives viewport coordinates.
    QTest::mouseClick(dialog.configurationList->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_TRUE(dialog.isVisible()); // one click only chooses
    QTest::mouseDClick(dialog.configurationList->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The key had chosen "Plant", so "Alpha" here shows that the mouse moved the selection before
    // the dialog closed.
    EXPECT_EQ(dialog.configurationName, "Alpha");
    EXPECT_EQ(ws.ctx.state.activeConfiguration, "Alpha");
}

TEST(OpenConfigurationDialog, ListFollowsFoldersAddedBetweenShowings) {
    TempWorkspace ws;
    OpenConfigurationDialog dialog(ws.ctx);
    EXPECT_EQ(dialog.size(), QSize(377, 351));
    EXPECT_EQ(dialog.windowTitle(), "Open Configuration");
    EXPECT_EQ(dialog.promptLabel->text(), ws.ctx.msg(MessageId::OpenListLabel));
    dialog.show();
    EXPECT_EQ(dialog.configurationList->count(), 0);
    dialog.cancelButton->click();
    // Added while the dialog is hidden; the same object must read the folder again at its next
    // showing and preselect the new entry.
    QDir().mkpath(ws.ctx.state.projectsDir + "/Added");
    dialog.show();
    EXPECT_EQ(dialog.configurationList->count(), 1);
    EXPECT_EQ(dialog.configurationName, "Added");
}
