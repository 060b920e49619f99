#include "configurator/app/New_Project.h"
#include "configurator/app/OpenConf.h"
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

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                  QDir::Name);
}

struct CreateCase {
    const char* label;
    QString name;
    int message; // expected error message number, or -1 for success
};

class NewProjectRules : public ::testing::TestWithParam<CreateCase> {};

} // namespace

TEST_P(NewProjectRules, CreateOrRefuse) {
    const CreateCase& c = GetParam();
    TempWorkspace ws;
    FakeMessageBoxes boxes;
    QDir().mkpath(ws.ctx.state.Dir_Projects + "/Existing/bin");
    QDir().mkpath(ws.path() + "/outside");
    TempWorkspace::writeFile(ws.ctx.state.Dir_Projects + "/Notes", "not a folder");
    const QStringList before = entries(ws.ctx.state.Dir_Projects);
    const QStringList workspaceBefore = entries(ws.path());
    testState(ws.ctx).Active_Conf = "Existing";
    testState(ws.ctx).Dir_Conf = ws.ctx.state.Dir_Projects + "/Existing";
    testState(ws.ctx).Set_Files();

    TFNew_Project dialog(ws.ctx);
    dialog.show();
    dialog.E_New_Proj->setText(c.name);
    dialog.Btn_OK->click();

    if (c.message < 0) {
        EXPECT_TRUE(boxes.shown.isEmpty());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_FALSE(dialog.isVisible());
        const QString folder = ws.ctx.state.Dir_Projects + "/" + c.name;
        EXPECT_EQ(entries(folder), QStringList{"bin"});
        EXPECT_EQ(ws.ctx.state.Active_Conf, c.name);
        EXPECT_EQ(ws.ctx.state.Dir_Conf, folder);
        EXPECT_EQ(ws.ctx.state.File_ParGen, folder + "/ParGen.xml");
        EXPECT_EQ(ws.ctx.state.File_Routing, folder + "/Routing.xml");
    } else {
        EXPECT_EQ(boxes.errors(), QStringList{ws.ctx.msg(c.message)});
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.E_New_Proj->text(), c.name); // kept for correcting
        EXPECT_EQ(ws.ctx.state.Active_Conf, "Existing");
        EXPECT_EQ(entries(ws.ctx.state.Dir_Projects), before);
        EXPECT_EQ(entries(ws.path()), workspaceBefore);
        EXPECT_EQ(entries(ws.path() + "/outside"), QStringList{});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, NewProjectRules,
    ::testing::Values(CreateCase{"Plain", "Plant", -1}, CreateCase{"BlanksKeptAsTyped", " Plant 2 ", -1},
                      CreateCase{"NonAscii", QString::fromUtf8("Anlage Süd"), -1},
                      CreateCase{"Empty", "", 32}, CreateCase{"Exists", "Existing", 31},
                      CreateCase{"NameOfAPlainFile", "Notes", 30},
                      CreateCase{"ExistingFolderThroughSlash", "Existing/bin", 31},
                      CreateCase{"Slash", "a/b", 30}, CreateCase{"IntoParent", "../outside/x", 30},
                      CreateCase{"ParentItself", "..", 31}, CreateCase{"Dot", ".", 31},
                      CreateCase{"Backslash", "a\\b", 30}, CreateCase{"Absolute", "/tmp/x", 30},
                      CreateCase{"Hidden", ".plant", 30}, CreateCase{"DoubleQuote", "my \"plant\"", 30},
                      CreateCase{"ControlCharacter", QString("a") + QChar(9) + "b", 30}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(NewProject, MissingProjectsFolderIsNotCreatedOnTheWay) {
    TempWorkspace ws;
    FakeMessageBoxes boxes;
    ASSERT_TRUE(QDir(ws.ctx.state.Dir_Projects).removeRecursively());
    TFNew_Project dialog(ws.ctx);
    dialog.show();
    dialog.E_New_Proj->setText("Plant");
    dialog.Btn_OK->click();
    EXPECT_EQ(boxes.errors(), QStringList{ws.ctx.msg(MessageId::NewNameNotValid)});
    EXPECT_FALSE(QFileInfo::exists(ws.ctx.state.Dir_Projects));
    EXPECT_EQ(ws.ctx.state.Active_Conf, "");
}

TEST(NewProject, EnterActsLikeOkExactlyOnce) {
    TempWorkspace ws;
    FakeMessageBoxes boxes;
    TFNew_Project dialog(ws.ctx);
    dialog.show();
    // Empty: one error box, not two.
    QTest::keyClick(dialog.E_New_Proj, Qt::Key_Return);
    EXPECT_EQ(boxes.errors(), QStringList{ws.ctx.msg(MessageId::NewNameEmpty)});
    EXPECT_TRUE(dialog.isVisible());
    boxes.clear();
    dialog.E_New_Proj->setText("Plant");
    QTest::keyClick(dialog.E_New_Proj, Qt::Key_Enter);
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(ws.ctx.state.Active_Conf, "Plant");
}

// The button band, shown: OK left of Cancel, and the default button the dialog chose
// (Open's OK; none in New, where Enter belongs to the name field).
TEST(ConfigurationDialogs, ButtonBandKeepsOrderAndDefault) {
    TempWorkspace ws;
    TFNew_Project create(ws.ctx);
    TFOpenConf open(ws.ctx);
    struct Case {
        QDialog* dialog;
        QPushButton* ok;
        QPushButton* cancel;
        bool okIsDefault;
    };
    for (const Case& c : {Case{&create, create.Btn_OK, create.Btn_Cancel, false},
                          Case{&open, open.Btn_OK, open.Btn_Cancel, true}}) {
        c.dialog->show();
        QCoreApplication::processEvents();
        const QRect ok(c.ok->mapTo(c.dialog, QPoint()), c.ok->size());
        const QRect cancel(c.cancel->mapTo(c.dialog, QPoint()), c.cancel->size());
        EXPECT_LT(ok.right(), cancel.left()) << c.dialog->objectName().toStdString();
        EXPECT_TRUE(c.dialog->rect().contains(cancel)) << c.dialog->objectName().toStdString();
        EXPECT_EQ(c.ok->isDefault(), c.okIsDefault) << c.dialog->objectName().toStdString();
        EXPECT_FALSE(c.cancel->isDefault()) << c.dialog->objectName().toStdString();
        c.dialog->hide();
    }
}

TEST(NewProject, EveryShowingStartsWithAnEmptyNameAndTheTexts) {
    TempWorkspace ws;
    TFNew_Project dialog(ws.ctx);
    EXPECT_EQ(dialog.size(), QSize(331, 162));
    EXPECT_EQ(dialog.windowTitle(), "Create New Configuration");
    EXPECT_EQ(dialog.L_SW_Code->text(), "DI94863");
    EXPECT_EQ(dialog.Label1->text(), ws.ctx.msg(MessageId::NewNameLabel));
    EXPECT_EQ(dialog.Btn_OK->text(), ws.ctx.msg(MessageId::NewOk));
    EXPECT_EQ(dialog.Btn_Cancel->text(), ws.ctx.msg(MessageId::NewCancel));
    dialog.E_New_Proj->setText("left over");
    dialog.show();
    EXPECT_EQ(dialog.E_New_Proj->text(), "");
    dialog.Btn_Cancel->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST(OpenConf, ListsFoldersOnlyWithoutHiddenOnes) {
    TempWorkspace ws;
    for (const char* name : {"beta", "Alpha", "gamma 3", ".hidden", "bin"})
        QDir().mkpath(ws.ctx.state.Dir_Projects + "/" + name);
    TempWorkspace::writeFile(ws.ctx.state.Dir_Projects + "/file.xml", "<x/>");
    TFOpenConf dialog(ws.ctx);
    dialog.Load_Existing_Configuration();
    EXPECT_EQ(dialog.SL, (QStringList{"Alpha", "beta", "bin", "gamma 3"}));
}

TEST(OpenConf, UnlistableProjectsFolderGivesAnEmptyList) {
    TempWorkspace ws;
    ASSERT_TRUE(QDir(ws.ctx.state.Dir_Projects).removeRecursively());
    TFOpenConf dialog(ws.ctx);
    dialog.show();
    EXPECT_TRUE(dialog.SL.isEmpty());
    EXPECT_EQ(dialog.ListBox1->count(), 0);
    EXPECT_EQ(dialog.Name_Conf, "");
}

TEST(OpenConf, SearchIgnoresTheCaseOfAToZOnly) {
    TempWorkspace ws;
    TFOpenConf dialog(ws.ctx);
    dialog.SL = {"Plant", QString::fromUtf8("ÄRGER"), "plant", "Zone-9"};
    struct Case {
        QString snc;
        int position;
    } cases[] = {{"plant", 0},
                 {"PLANT", 0},
                 {"zone-9", 3},
                 {QString::fromUtf8("ÄRGER"), 1},
                 {QString::fromUtf8("ärger"), -1},
                 {"Plan", -1},
                 {"", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(dialog.Search_Open_Conf(c.snc), c.position) << c.snc.toStdString();
}

struct PreselectCase {
    const char* label;
    QString activeFolder; // the name part of Dir_Conf; empty for none
    QString selected;
};

class OpenConfPreselect : public ::testing::TestWithParam<PreselectCase> {};

TEST_P(OpenConfPreselect, ChoosesTheActiveOrTheFirst) {
    TempWorkspace ws;
    for (const char* name : {"Alpha", "Plant", "Zulu"})
        QDir().mkpath(ws.ctx.state.Dir_Projects + "/" + name);
    const PreselectCase& c = GetParam();
    testState(ws.ctx).Dir_Conf =
        c.activeFolder.isEmpty() ? QString() : ws.ctx.state.Dir_Projects + "/" + c.activeFolder;
    TFOpenConf dialog(ws.ctx);
    dialog.Name_Conf = "stale";
    dialog.show();
    ASSERT_NE(dialog.ListBox1->currentItem(), nullptr);
    EXPECT_EQ(dialog.ListBox1->currentItem()->text(), c.selected);
    EXPECT_EQ(dialog.Name_Conf, c.selected);
}

INSTANTIATE_TEST_SUITE_P(Cases, OpenConfPreselect,
                         ::testing::Values(PreselectCase{"Active", "Plant", "Plant"},
                                           PreselectCase{"OtherCase", "pLANT", "Plant"},
                                           PreselectCase{"Vanished", "Gone", "Alpha"},
                                           PreselectCase{"NoneActive", "", "Alpha"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(OpenConf, SelectionSetsTheNameAndDoubleClickDoesNotEnd) {
    TempWorkspace ws;
    for (const char* name : {"Alpha", "Plant"})
        QDir().mkpath(ws.ctx.state.Dir_Projects + "/" + name);
    TFOpenConf dialog(ws.ctx);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.ListBox1->setFocus();
    QTest::keyClick(dialog.ListBox1, Qt::Key_Down);
    EXPECT_EQ(dialog.Name_Conf, "Plant");
    const QRect first = dialog.ListBox1->visualItemRect(dialog.ListBox1->item(0));
    QTest::mouseDClick(dialog.ListBox1->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.Name_Conf, "Alpha");
    dialog.Btn_OK->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Name_Conf, "Alpha");
}

TEST(OpenConf, ListFollowsFoldersAddedBetweenShowings) {
    TempWorkspace ws;
    TFOpenConf dialog(ws.ctx);
    EXPECT_EQ(dialog.size(), QSize(377, 351));
    EXPECT_EQ(dialog.windowTitle(), "Open Configuration");
    EXPECT_EQ(dialog.Label1->text(), ws.ctx.msg(MessageId::OpenListLabel));
    dialog.show();
    EXPECT_EQ(dialog.ListBox1->count(), 0);
    dialog.Btn_Cancel->click();
    QDir().mkpath(ws.ctx.state.Dir_Projects + "/Added");
    dialog.show();
    EXPECT_EQ(dialog.ListBox1->count(), 1);
    EXPECT_EQ(dialog.Name_Conf, "Added");
}
