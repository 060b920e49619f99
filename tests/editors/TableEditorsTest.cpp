// The two table editor dialogs: loading at each showing, OK/Cancel/close box,
// the row buttons, load errors, round trips against fixture files, the grid's editors.
#include "configurator/editors/RoutingTableDialog.h"
#include "configurator/editors/TableGrid.h"
#include "configurator/editors/TranslateTableDialog.h"
#include "configurator/lang/MessageIds.h"
#include "configurator/project/ParGenFile.h"

#include "tests/support/FakeMessageBoxes.h"
#include "tests/support/OddFiles.h"
#include "tests/support/TempWorkspace.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <ostream>

// Drives the translate and routing table dialogs as a user would and checks their cells, the
// message boxes they raise and the bytes they save. A test writes its files into the fixture's
// temporary workspace, shows a dialog, which loads them, then edits through the model, mouse or
// keys and leaves. Answers to questions go into the fake message boxes beforehand, because a box
// is answered during the click that opens it. Helpers count rows from 1, as the dialogs do, while
// models count from 0. PrintTo stays outside the unnamed namespace so that gtest finds it by
// argument-dependent lookup for QString.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

using tables::RoutingTableModel;
using tables::TranslateTableModel;

// Returns the raw bytes, so one helper serves both for the input of a load and for the exact, byte
// for byte comparison after a save.
QByteArray fixture(const QString& name) {
    return TempWorkspace::readFile(testDataPath("editors/" + name));
}

// A missing button is recorded as a failure, but the test goes on and gets null back, since
// EXPECT_NE does not stop it. That is why click() tests the pointer before using it.
QPushButton* button(QWidget& dialog, const char* name) {
    auto* b = dialog.findChild<QPushButton*>(QLatin1String(name));
    EXPECT_NE(b, nullptr) << name;
    return b;
}

// Goes through a real mouse event on the button, not through a direct call of the dialog's method,
// so the connection from button to action is tested as well.
void click(QWidget& dialog, const char* name) {
    if (QPushButton* b = button(dialog, name))
        QTest::mouseClick(b, Qt::LeftButton);
}

// A showing as the user gets it: loaded, and any load error box already shown.
void showNow(QDialog& dialog) {
    dialog.show();
    // A load error box is raised from the event loop after show() returns. Without this call a
    // test would look at boxes.shown too early and find it empty.
    QCoreApplication::processEvents();
}

// Takes the row number as the user sees it, counted from 1: row 7 becomes model row 6. Column 1 is
// there merely to form a valid index, as the row buttons work on the current row.
void setCurrentRow(editors::TableEditorDialog& dialog, int row) {
    dialog.grid()->setCurrentIndex(dialog.model().index(row - 1, 1));
}

// Must run before the routing dialog is shown, because the showing is when ENABLE_BROADCAST is
// read. A null argument leaves the value unset but still writes the file.
void writeParGen(TempWorkspace& ws, const char* enableBroadcast) {
    project::ParGen values;
    if (enableBroadcast)
        values.set("ENABLE_BROADCAST", enableBroadcast);
    project::writeParGen(ws.ctx.state.parGenFile, values);
}

// gtest builds a new fixture for each test, so no file or recorded box carries over to the next.
// The dialogs are locals of the test bodies and refer to ws.ctx, so they are destroyed before the
// members declared here.
class Editors : public ::testing::Test {
protected:
    void SetUp() override { ws.makeConfiguration("Plant"); }
    TempWorkspace ws;
    FakeMessageBoxes boxes;
};

// ---- layout and texts ---------------------------------------------------------

TEST_F(Editors, NamesSizesAndTexts) {
    TranslateTableDialog translate(ws.ctx);
    RoutingTableDialog routing(ws.ctx);
    EXPECT_EQ(translate.objectName(), "translateTableDialog");
    EXPECT_EQ(routing.objectName(), "routingTableDialog");
    // The casts give both list elements the same type, which a braced list in a range-based for
    // needs in order to deduce its element type.
    for (QDialog* d : {static_cast<QDialog*>(&translate), static_cast<QDialog*>(&routing)}) {
        for (const char* name :
             {"titlePanel", "buttonPanel", "productCodeLabel", "productDescriptionLabel", "sga"})
            EXPECT_NE(d->findChild<QWidget*>(QLatin1String(name)), nullptr) << name;
        // Both editors show the same product code, description, window title and button texts by
        // default, so one loop checks them for the routing editor too.
        EXPECT_EQ(d->findChild<QLabel*>("productCodeLabel")->text(), "DI94863");
        EXPECT_EQ(d->findChild<QLabel*>("productDescriptionLabel")->text(), "Set Translate Table");
        EXPECT_EQ(d->windowTitle(), "Translate Table");
        EXPECT_EQ(button(*d, "okButton")->text(), "OK");
        EXPECT_EQ(button(*d, "cancelButton")->text(), "Cancel");
        EXPECT_EQ(button(*d, "deleteRowButton")->text(), "Delete Row");
        EXPECT_EQ(button(*d, "insertRowButton")->text(), "Insert Row");
    }
    EXPECT_EQ(translate.size(), QSize(800, 337));
    EXPECT_EQ(routing.size(), QSize(900, 337));

    const QStringList translateHeaders = {"Data Type",   "Address", "IP Address TCP",
                                          "Address TCP", "NPoint",  "Mnemonic"};
    const QList<int> translateWidths = {100, 85, 95, 85, 85, 146};
    // The row count is the fixed capacity of the grid, not the number of filled rows: no file has
    // been loaded here. Filled rows are counted by extent().
    EXPECT_EQ(translate.model().rowCount(), 1400);
    EXPECT_EQ(translate.grid()->numberingTitle(), "N°");
    EXPECT_EQ(translate.grid()->verticalHeader()->width(), 40);
    for (int c = 0; c < translateHeaders.size(); ++c) {
        EXPECT_EQ(translate.model().headerData(c, Qt::Horizontal).toString(), translateHeaders[c]);
        // The design's width, or more where the header needs it whole in bold.
        EXPECT_EQ(translate.grid()->columnWidth(c),
                  std::max(translateWidths[c], translate.grid()->headerTextWidth(translateHeaders[c])));
        EXPECT_GE(translate.grid()->columnWidth(c), translateWidths[c]);
    }
    const QStringList routingHeaders = {"Slave ID",      "IP Address TCP", "Slave ID TCP",
                                        "Reserved Sock", "Errors Sock",    "UDP",
                                        "Broadcast",     "Mnemonic"};
    const QList<int> routingWidths = {90, 100, 90, 90, 80, 30, 65, 290};
    EXPECT_EQ(routing.model().rowCount(), 247);
    for (int c = 0; c < routingHeaders.size(); ++c) {
        EXPECT_EQ(routing.model().headerData(c, Qt::Horizontal).toString(), routingHeaders[c]);
        EXPECT_EQ(routing.grid()->columnWidth(c),
                  std::max(routingWidths[c], routing.grid()->headerTextWidth(routingHeaders[c])));
        EXPECT_GE(routing.grid()->columnWidth(c), routingWidths[c]);
    }
    EXPECT_EQ(translate.grid()->verticalHeader()->defaultSectionSize(), 21);
    // Every row of the grid is 21 pixels high, the header row included.
    for (editors::TableEditorDialog* d : {static_cast<editors::TableEditorDialog*>(&translate),
                                          static_cast<editors::TableEditorDialog*>(&routing)}) {
        // The header gets its height when the view is laid out, so the dialog has to be shown
        // before it is measured.
        showNow(*d);
        EXPECT_EQ(d->grid()->horizontalHeader()->height(), 21);
        EXPECT_EQ(d->grid()->rowHeight(0), 21);
    }
    // Sections count from 0 and labels from 1, so the last section of 1400 rows, 1399, must read
    // 1400.
    EXPECT_EQ(translate.model().headerData(1399, Qt::Vertical).toString(), "1400");
    EXPECT_EQ(routing.model().headerData(246, Qt::Vertical).toString(), "247");
}

TEST_F(Editors, SetLangTakesNewTexts) {
    TranslateTableDialog translate(ws.ctx);
    RoutingTableDialog routing(ws.ctx);
    // The dialogs already exist with the default texts. Changing the message table afterwards must
    // reach them through retranslate(), which works because they refer to the workspace's context
    // and hold no snapshot of its texts.
    ws.ctx.messages.setText(MessageId::TranslateCaption, "Tabella");
    ws.ctx.messages.setText(MessageId::TranslateNumbering, "Nr");
    ws.ctx.messages.setText(MessageId::TranslateMnemonic, "Descrizione");
    ws.ctx.messages.setText(MessageId::TranslateInsertRow, "Inserisci");
    ws.ctx.messages.setText(MessageId::RoutingCaption, "Routing");
    ws.ctx.messages.setText(MessageId::RoutingBroadcast, "Diffusione");
    ws.ctx.messages.setText(MessageId::RoutingNumbering, "#");
    translate.retranslate();
    routing.retranslate();
    EXPECT_EQ(translate.windowTitle(), "Tabella");
    EXPECT_EQ(translate.grid()->numberingTitle(), "Nr");
    EXPECT_EQ(translate.model().headerData(TranslateTableModel::Mnemonic, Qt::Horizontal).toString(),
              "Descrizione");
    EXPECT_EQ(button(translate, "insertRowButton")->text(), "Inserisci");
    EXPECT_EQ(routing.windowTitle(), "Routing");
    EXPECT_EQ(routing.grid()->numberingTitle(), "#");
    EXPECT_EQ(routing.model().headerData(RoutingTableModel::Broadcast, Qt::Horizontal).toString(),
              "Diffusione");
}

// ---- round trips ------------------------------------------------------------------

TEST_F(Editors, TranslateLoadEditSaveMatchesFixture) {
    // The file has to be in place before the dialog is shown, since loading happens at the showing
    // and not in the constructor.
    TempWorkspace::writeFile(ws.ctx.state.translateTableFile, fixture("var_in.xml"));
    TranslateTableDialog dialog(ws.ctx);
    // Created before the first showing so that it also watches the load, the row insertion and the
    // deletion. In Fatal mode a model that breaks Qt's rules for its signals or indexes aborts the
    // test at once.
    QAbstractItemModelTester tester(&dialog.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    showNow(dialog);
    ASSERT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();

    auto& table = dialog.table();
    EXPECT_EQ(table.cell(0, TranslateTableModel::DataType), "Coil Status");
    EXPECT_EQ(table.cell(0, TranslateTableModel::Mnemonic), "Pump <1> & \"A\"");
    EXPECT_EQ(table.cell(1, TranslateTableModel::DataType), "Input Status");
    EXPECT_EQ(table.cell(1, TranslateTableModel::IpAddressTcp), "192.168.1.11");
    EXPECT_EQ(table.cell(2, TranslateTableModel::DataType), "Holding Register");
    EXPECT_EQ(table.cell(3, TranslateTableModel::DataType), "Input Register");
    EXPECT_EQ(table.cell(3, TranslateTableModel::IpAddressTcp), "10.1.2.4");
    EXPECT_EQ(table.extent(), 4);

    // Insertion at row 2 moves the old rows 2, 3 and 4 to 3, 4 and 5. Below, index 1 is therefore
    // the new row, index 2 the old row 2 and index 3 the old row 3, while the row deleted as
    // number 5 is the old row 4. Four rows remain to be saved.
    setCurrentRow(dialog, 2);
    click(dialog, "insertRowButton");
    EXPECT_TRUE(boxes.shown.isEmpty()); // insertion asks nothing
    // The lower case type and the zero-padded address are deliberate input: both must pass the
    // check on OK and lead to exactly the bytes of var_edited.xml.
    const QStringList added = {"input register", "50", "192.168.001.005", "7", "2", "new"};
    for (int c = 0; c < added.size(); ++c)
        table.setCell(1, c, added[c]);
    table.setCell(2, TranslateTableModel::NPoint, "9");
    table.setCell(3, TranslateTableModel::DataType, "holding register");
    table.setCell(3, TranslateTableModel::IpAddressTcp, "010.000.000.001");
    setCurrentRow(dialog, 5);
    // The answer has to be queued before the click, as the question is asked and answered inside
    // it. True means Yes.
    boxes.answers = {true};
    click(dialog, "deleteRowButton");
    EXPECT_EQ(boxes.lastText(), "Are you sure to delete the Row number 5");

    click(dialog, "okButton");
    // Looks at errors() and not at shown, because the question about deleting the row is still
    // recorded there.
    EXPECT_TRUE(boxes.errors().isEmpty()) << boxes.lastText().toStdString();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(TempWorkspace::readFile(ws.ctx.state.translateTableFile), fixture("var_edited.xml"));
}

TEST_F(Editors, RoutingLoadEditSaveMatchesFixture) {
    // Switches broadcast on for the showing below. In that state a Slave ID of 0 passes the check,
    // which it does not without it.
    writeParGen(ws, "1");
    TempWorkspace::writeFile(ws.ctx.state.routingTableFile, fixture("routing_in.xml"));
    RoutingTableDialog dialog(ws.ctx);
    QAbstractItemModelTester tester(&dialog.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    showNow(dialog);
    ASSERT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();
    EXPECT_TRUE(dialog.broadcastEnabled());

    auto& table = dialog.table();
    // The older row without the optional attributes reads as unticked boxes and no error count.
    EXPECT_EQ(table.cell(1, RoutingTableModel::ReservedSock), "N");
    EXPECT_EQ(table.cell(1, RoutingTableModel::ErrorsSock), "");
    EXPECT_EQ(table.cell(1, RoutingTableModel::Udp), "N");
    EXPECT_EQ(table.cell(1, RoutingTableModel::Broadcast), "N");
    EXPECT_EQ(table.cell(0, RoutingTableModel::IpAddressTcp), "10.1.2.3");

    // Tick UDP of row 1 with the mouse, as the user does.
    QTableView* grid = dialog.grid();
    const QModelIndex udp = table.index(0, RoutingTableModel::Udp);
    // visualRect() is in viewport coordinates, so the click goes to the viewport and not to the
    // grid. The centre of the cell is where the tick box is; a click near the cell's edge would
    // change nothing.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(udp).center());
    EXPECT_EQ(table.cell(0, RoutingTableModel::Udp), "Y");
    // Sets the tick through the role a view uses for check boxes; it must end up in the cell as Y,
    // just as the mouse click did one cell earlier.
    table.setData(table.index(1, RoutingTableModel::ReservedSock), Qt::Checked, Qt::CheckStateRole);
    // A count of 0 is not the same as an empty cell. This row was loaded without a count, so the
    // comparison with the fixture also covers adding one.
    table.setCell(1, RoutingTableModel::ErrorsSock, "0");

    click(dialog, "okButton");
    EXPECT_TRUE(boxes.errors().isEmpty()) << boxes.lastText().toStdString();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(TempWorkspace::readFile(ws.ctx.state.routingTableFile), fixture("routing_edited.xml"));
}

TEST_F(Editors, MissingFilesOpenEmptyAndOkCreatesEmptyTables) {
    TranslateTableDialog translate(ws.ctx);
    RoutingTableDialog routing(ws.ctx);
    showNow(translate);
    showNow(routing);
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(translate.table().extent(), 0);
    // Without a ParGen.xml broadcast counts as switched off, and that is no error worth a box.
    EXPECT_FALSE(routing.broadcastEnabled());
    click(translate, "okButton");
    click(routing, "okButton");
    // OK writes the file even if nothing was entered: an empty root element followed by the
    // version comment.
    EXPECT_EQ(TempWorkspace::readFile(ws.ctx.state.translateTableFile),
              "<TCP_MASTER_TO_RTU_SLAVE/>\n<!--SW_VERSION = 2.500-->\n");
    EXPECT_EQ(TempWorkspace::readFile(ws.ctx.state.routingTableFile),
              "<Routing_Slave_Address/>\n<!--SW_VERSION = 2.500-->\n");
}

TEST_F(Editors, RoutingRowBelowBlankIsCheckedButNotSaved) {
    RoutingTableDialog dialog(ws.ctx);
    showNow(dialog);
    auto& table = dialog.table();
    // Goes into rows 1 and 3 and leaves row 2 blank, to tell apart how far the check reaches and
    // how far the saving does.
    const QStringList row = {"1", "10.1.2.3", "1", "N", "", "N", "N", "first"};
    for (int c = 0; c < row.size(); ++c) {
        table.setCell(0, c, row[c]);
        table.setCell(2, c, row[c]);
    }
    table.setCell(2, RoutingTableModel::SlaveId, "2");
    // One above the upper limit of 255. The error must name row 3, which proves that the check
    // does not stop at the blank row 2.
    table.setCell(2, RoutingTableModel::SlaveIdTcp, "256");
    click(dialog, "okButton");
    EXPECT_EQ(boxes.errors(), QStringList{"Error in Row 3!! Slave ID TCP must be between 0 and 255"});
    // The check runs over the table before writing begins, so a failure in a later row leaves no
    // file behind, not even one with the valid first row.
    EXPECT_FALSE(QFileInfo::exists(ws.ctx.state.routingTableFile));
    EXPECT_TRUE(dialog.isVisible());

    table.setCell(2, RoutingTableModel::SlaveIdTcp, "255");
    click(dialog, "okButton");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Two rows are filled and valid, yet one is saved: writing ends at the blank row 2, so row 3
    // stays out of the file.
    EXPECT_EQ(project::readTable(ws.ctx.state.routingTableFile, project::routingFormat()).size(), 1u);
}

// ---- OK, Cancel, close box ------------------------------------------------------------

TEST_F(Editors, FailingCheckShowsOneErrorAndWritesNothing) {
    TempWorkspace::writeFile(ws.ctx.state.translateTableFile, fixture("var_in.xml"));
    TranslateTableDialog dialog(ws.ctx);
    showNow(dialog);
    dialog.table().setCell(2, TranslateTableModel::AddressTcp, "70000");
    // A second failure, in row 4. The expected list holds just the error of row 3, so checking
    // must stop at the first failing row and not open a box for the next one.
    dialog.table().setCell(3, TranslateTableModel::Address, "x");
    click(dialog, "okButton");
    EXPECT_EQ(boxes.errors(), QStringList{"Error in Row 3!! Address TCP must be between 0 and 65535"});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(TempWorkspace::readFile(ws.ctx.state.translateTableFile), fixture("var_in.xml"));
}

// The three ways out of an editor: the Cancel button, Escape and the close box.
enum class Leave { CancelButton, Escape, CloseBox };

// Takes the ways a user has, not a direct call of reject(), so that the three paths are shown to
// meet in the same question and the same result.
void leave(editors::TableEditorDialog& dialog, Leave way) {
    switch (way) {
    case Leave::CancelButton:
        click(dialog, "cancelButton");
        break;
    case Leave::Escape:
        // Sent to the grid, which has the keyboard in normal use. With no cell editor open the key
        // must pass through the grid to the dialog, which turns it into a rejection.
        QTest::keyClick(dialog.grid(), Qt::Key_Escape);
        break;
    case Leave::CloseBox:
        // Runs the dialog's close event, as the window's close box does.
        dialog.close();
        break;
    }
}

TEST_F(Editors, LeavingWithoutAChangeAsksNothingAndNextShowingReloads) {
    TempWorkspace::writeFile(ws.ctx.state.translateTableFile, fixture("var_in.xml"));
    TranslateTableDialog dialog(ws.ctx);
    for (const Leave way : {Leave::CancelButton, Leave::Escape, Leave::CloseBox}) {
        // The same dialog object is shown again in each round, so this also checks that a showing
        // starts from the file and not from what the previous round left.
        showNow(dialog);
        EXPECT_EQ(dialog.table().cell(0, TranslateTableModel::Mnemonic), "Pump <1> & \"A\"");
        // A change undone is no change.
        dialog.table().setCell(0, TranslateTableModel::Mnemonic, "edited");
        // Puts back the loaded text. The dialog must compare its content with what was loaded; a
        // mere flag raised at the first edit would bring up the question here.
        dialog.table().setCell(0, TranslateTableModel::Mnemonic, "Pump <1> & \"A\"");
        leave(dialog, way);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_TRUE(boxes.shown.isEmpty()); // no question on leaving
        EXPECT_EQ(TempWorkspace::readFile(ws.ctx.state.translateTableFile), fixture("var_in.xml"));
    }
    showNow(dialog);
    EXPECT_EQ(dialog.table().cell(0, TranslateTableModel::Mnemonic), "Pump <1> & \"A\"");
    EXPECT_EQ(dialog.table().extent(), 4);
}

// After a change every way out asks the communication settings dialog's question, with
// Save beside Yes and No: Save saves and leaves, Yes leaves without saving (the next
// showing reloads the file), No goes back to the edits. Only Save writes the file.
TEST_F(Editors, LeavingAfterAChangeAsksToSaveDiscardOrGoBack) {
    writeParGen(ws, "1");
    TempWorkspace::writeFile(ws.ctx.state.translateTableFile, fixture("var_in.xml"));
    TempWorkspace::writeFile(ws.ctx.state.routingTableFile, fixture("routing_in.xml"));
    TranslateTableDialog translate(ws.ctx);
    RoutingTableDialog routing(ws.ctx);
    using Answer = MessageBoxes::UnsavedAnswer;
    for (editors::TableEditorDialog* dialog : {static_cast<editors::TableEditorDialog*>(&translate),
                                               static_cast<editors::TableEditorDialog*>(&routing)}) {
        const QString file =
            dialog == &translate ? ws.ctx.state.translateTableFile : ws.ctx.state.routingTableFile;
        const QByteArray before = TempWorkspace::readFile(file);
        // The mnemonic is the last column in both models, index 5 of 6 for translate and 7 of 8
        // for routing, which lets one loop serve both dialogs.
        const int mnemonic = dialog->model().columnCount() - 1;
        for (const Leave way : {Leave::CancelButton, Leave::Escape, Leave::CloseBox}) {
            for (const Answer answer : {Answer::Back, Answer::Discard, Answer::Save}) {
                const std::string where = dialog->objectName().toStdString() + ", way " +
                                          std::to_string(int(way)) + ", answer " +
                                          std::to_string(int(answer));
                // The Save round before may have left "edited" in the file. Loaded again, that
                // text would make the edit below no change at all, and no question would come.
                TempWorkspace::writeFile(file, before);
                showNow(*dialog);
                boxes.clear();
                dialog->model().setCell(0, mnemonic, "edited");
                boxes.unsavedAnswers = {answer};
                leave(*dialog, way);
                // Stops the test on failure, because the following lines take the first entry and
                // must not do so on an empty list.
                ASSERT_EQ(boxes.shown.size(), 1) << where;
                EXPECT_TRUE(boxes.shown.first().question) << where;
                EXPECT_EQ(boxes.shown.first().text, "Do you want to exit without saving changes?") << where;
                EXPECT_EQ(boxes.saveTexts.last(), "Save") << where;
                // Back is the one answer that keeps the editor on screen; after it the result is
                // not checked, as the dialog has not finished.
                EXPECT_EQ(dialog->isVisible(), answer == Answer::Back) << where;
                if (answer != Answer::Back) {
                    EXPECT_EQ(dialog->result(),
                              answer == Answer::Save ? QDialog::Accepted : QDialog::Rejected)
                        << where;
                }
                // Leaving does not clear the model, even with Discard. The edit is dropped by the
                // reload at the next showing, which the Discard branch below checks.
                EXPECT_EQ(dialog->model().cell(0, mnemonic), "edited") << where;
                const QByteArray after = TempWorkspace::readFile(file);
                // One comparison covers the three answers: the bytes must be the same for Back and
                // Discard and must differ for Save.
                EXPECT_EQ(after == before, answer != Answer::Save) << where;
                if (answer == Answer::Save) {
                    EXPECT_TRUE(after.contains("MNEMONIC=\"edited\"")) << where;
                }
                // hide() passes by the close event and reject(), so it asks nothing. After Back
                // the dialog is still visible and has to be hidden, or the next show() would not
                // count as a new showing and would not reload.
                dialog->hide();
                if (answer == Answer::Discard) {
                    showNow(*dialog);
                    EXPECT_NE(dialog->model().cell(0, mnemonic), "edited") << where << ": reloaded";
                    dialog->hide();
                }
            }
        }
    }
}

// Each kind of change counts, and Save with a failing check stays in the editor.
TEST_F(Editors, EveryKindOfChangeIsAskedAbout) {
    TempWorkspace::writeFile(ws.ctx.state.translateTableFile, fixture("var_in.xml"));
    TranslateTableDialog dialog(ws.ctx);
    // Each change is a callable that the loop runs on a freshly loaded table, so none of them can
    // profit from a change made before it.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"typed", [&] { dialog.table().setCell(2, TranslateTableModel::Address, "77"); }},
        {"cell emptied", [&] { dialog.table().setCell(3, TranslateTableModel::Mnemonic, ""); }},
        {"row inserted", [&] { dialog.insertRowAtCursor(); }},
        {"row deleted",
         [&] {
             boxes.answers = {true};
             dialog.deleteRowAtCursor();
             // Drops the question about deleting the row, so that the loop counts just the one box
             // that comes on leaving.
             boxes.clear();
         }},
        {"typed in an open cell editor",
         [&] {
             const QModelIndex cell = dialog.model().index(0, TranslateTableModel::Mnemonic);
             dialog.grid()->setCurrentIndex(cell);
             dialog.grid()->edit(cell);
             auto* editor = qobject_cast<QLineEdit*>(dialog.grid()->indexWidget(cell));
             // Inside the lambda ASSERT_NE returns from the lambda alone; the loop goes on with
             // its own checks. It needs the lambda to return void.
             ASSERT_NE(editor, nullptr);
             // The text now stands in the line edit and not yet in the model. hasUnsavedChanges()
             // has to take the open editor into account, or this typing would be lost without a
             // question.
             editor->setText("not yet committed");
         }},
    };
    for (const auto& [what, change] : changes) {
        // Reloads the table from the file, which undoes the change of the previous round.
        showNow(dialog);
        boxes.clear();
        change();
        EXPECT_TRUE(dialog.hasUnsavedChanges()) << what;
        // No answer is queued for this question, so the fake gives its default. The check that the
        // dialog stays visible depends on that default being No, going back.
        dialog.close();
        EXPECT_EQ(boxes.shown.size(), 1) << what;
        EXPECT_TRUE(dialog.isVisible()) << what << ": No goes back";
        dialog.hide();
    }
    // Save runs OK's check: a failing row keeps the editor open, with its error shown.
    showNow(dialog);
    boxes.clear();
    dialog.table().setCell(1, TranslateTableModel::Address, "x");
    // Save takes the same path as the OK button, including its check. The x in Address of row 2
    // fails there, so the dialog must stay open and the file keep its bytes.
    boxes.unsavedAnswers = {MessageBoxes::UnsavedAnswer::Save};
    click(dialog, "cancelButton");
    EXPECT_TRUE(dialog.isVisible());
    // The question on leaving is recorded too but does not count as an error, so this list holds
    // just the message from the check.
    EXPECT_EQ(boxes.errors(), QStringList{"Error in Row 2!! Address must be between 0 and 65535"});
    EXPECT_EQ(TempWorkspace::readFile(ws.ctx.state.translateTableFile), fixture("var_in.xml"));
}

TEST_F(Editors, WriteFailureNamesTheFileAndKeepsTheDialogOpen) {
    TranslateTableDialog translate(ws.ctx);
    RoutingTableDialog routing(ws.ctx);
    showNow(translate);
    showNow(routing);
    // A folder where the file should be: the rename over it fails.
    QDir().mkpath(ws.ctx.state.translateTableFile + "/x");
    // The inner folder keeps the outer one from being empty, so a rename cannot replace it. Both
    // folders are made after the showings, so that loading reports nothing and the two errors
    // below come from writing.
    QDir().mkpath(ws.ctx.state.routingTableFile + "/x");
    click(translate, "okButton");
    click(routing, "okButton");
    // The errors are in the order of the clicks, translate first and routing second. The size is
    // asserted because the next lines index into the list.
    ASSERT_EQ(boxes.errors().size(), 2);
    EXPECT_TRUE(boxes.errors()[0].contains("var.xml")) << boxes.errors()[0].toStdString();
    EXPECT_TRUE(boxes.errors()[1].contains("Routing.xml")) << boxes.errors()[1].toStdString();
    EXPECT_TRUE(translate.isVisible());
    EXPECT_TRUE(routing.isVisible());
    EXPECT_NE(translate.result(), QDialog::Accepted);
}

// ---- row buttons ------------------------------------------------------------------------

TEST_F(Editors, DeleteRowAsksWithTheRowNumberAndNoChangesNothing) {
    TempWorkspace::writeFile(ws.ctx.state.translateTableFile, fixture("var_in.xml"));
    TranslateTableDialog translate(ws.ctx);
    RoutingTableDialog routing(ws.ctx);
    showNow(translate);
    showNow(routing);
    // Numbered mnemonics show which row has moved where: after a deletion the text in a cell tells
    // which original row now stands there.
    for (int r = 0; r < 10; ++r) {
        translate.table().setCell(r, TranslateTableModel::Mnemonic, QString("m%1").arg(r + 1));
        routing.table().setCell(r, RoutingTableModel::Mnemonic, QString("m%1").arg(r + 1));
    }
    const struct {
        editors::TableEditorDialog* dialog;
        int column;
        const char* question;
    } editors[] = {{&translate, TranslateTableModel::Mnemonic, "Are you sure to delete the Row number 7"},
                   {&routing, RoutingTableModel::Mnemonic, "Are you sure to delete the Row number 7"}};
    for (const auto& e : editors) {
        setCurrentRow(*e.dialog, 7);
        boxes.clear();
        boxes.answers = {false};
        click(*e.dialog, "deleteRowButton");
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_TRUE(boxes.shown[0].question);
        EXPECT_EQ(boxes.shown[0].text, e.question);
        EXPECT_EQ(e.dialog->model().cell(6, e.column), "m7");
        // Yes deletes row 7, index 6. The rows below move up, so m8 takes the place of m7, while
        // index 5 keeps m6. The current row is still 7 because the No before changed nothing.
        boxes.answers = {true};
        click(*e.dialog, "deleteRowButton");
        EXPECT_EQ(e.dialog->model().cell(6, e.column), "m8");
        EXPECT_EQ(e.dialog->model().cell(5, e.column), "m6");
        // The question comes for an empty row too.
        setCurrentRow(*e.dialog, 200);
        // Row 200 lies within both grids, of 1400 and 247 rows, and holds nothing in either.
        boxes.answers = {false};
        click(*e.dialog, "deleteRowButton");
        EXPECT_EQ(boxes.lastText(), "Are you sure to delete the Row number 200");
    }
}

TEST_F(Editors, InsertRowAtTheCurrentRowWithoutQuestion) {
    RoutingTableDialog dialog(ws.ctx);
    showNow(dialog);
    // Fills the grid to its last row, so that the insertion has to push something out at the end.
    for (int r = 0; r < 247; ++r)
        dialog.table().setCell(r, RoutingTableModel::Mnemonic, QString("m%1").arg(r + 1));
    // Inserting at row 5 leaves m1 to m4 alone, puts a blank row at index 4 and moves m5 to index
    // 5. The row count stays at 247, so m246 ends up at index 246 and m247 drops out.
    setCurrentRow(dialog, 5);
    click(dialog, "insertRowButton");
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(dialog.table().cell(3, RoutingTableModel::Mnemonic), "m4");
    EXPECT_EQ(dialog.table().cell(4, RoutingTableModel::Mnemonic), "");
    EXPECT_EQ(dialog.table().cell(5, RoutingTableModel::Mnemonic), "m5");
    EXPECT_EQ(dialog.table().cell(246, RoutingTableModel::Mnemonic), "m246");
    // The static operation works on any grid of the same shape.
    RoutingTableDialog::deleteRow(247, dialog.table());
    // The deletion took the row number counted from 1, so 247 meant index 246. m246 is gone, a
    // blank row fills the end, and the row above is untouched.
    EXPECT_EQ(dialog.table().cell(246, RoutingTableModel::Mnemonic), "");
    EXPECT_EQ(dialog.table().cell(245, RoutingTableModel::Mnemonic), "m245");
}

// ---- load errors --------------------------------------------------------------------------

TEST_F(Editors, RowLackingARequiredAttributeStopsLoadingThere) {
    TempWorkspace::writeFile(ws.ctx.state.translateTableFile, fixture("var_missing_attribute.xml"));
    TempWorkspace::writeFile(ws.ctx.state.routingTableFile, fixture("routing_missing_attribute.xml"));
    TranslateTableDialog translate(ws.ctx);
    // Calls show() alone instead of showNow(), as the next line has to look before the event loop
    // has run.
    translate.show();
    EXPECT_TRUE(boxes.shown.isEmpty()); // the box waits until the editor is on screen
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.errors().size(), 1);
    EXPECT_TRUE(boxes.errors()[0].contains("var.xml"));
    EXPECT_TRUE(boxes.errors()[0].contains("row 3"));
    EXPECT_TRUE(boxes.errors()[0].contains("N_POINT"));
    EXPECT_TRUE(translate.isVisible());
    EXPECT_EQ(translate.table().cell(0, TranslateTableModel::Mnemonic), "one");
    EXPECT_EQ(translate.table().cell(1, TranslateTableModel::Mnemonic), "two");
    // The failing third row must not be left half filled, and the row after it is not loaded
    // either, although the two rows before it stay.
    EXPECT_EQ(translate.table().cell(2, TranslateTableModel::Mnemonic), "");
    EXPECT_EQ(translate.table().cell(3, TranslateTableModel::Mnemonic), "");
    // DATA_TYPE 9 loads as an empty Data Type, which OK then refuses.
    EXPECT_EQ(translate.table().cell(1, TranslateTableModel::DataType), "");
    // Clears the load error, so that the list compared after OK holds the check's message alone.
    boxes.clear();
    click(translate, "okButton");
    EXPECT_EQ(boxes.errors(),
              QStringList{"Error in Row 2" + MessageTable::defaultText(MessageId::TranslateErrorDataType)});

    boxes.clear();
    RoutingTableDialog routing(ws.ctx);
    showNow(routing);
    ASSERT_EQ(boxes.errors().size(), 1);
    EXPECT_TRUE(boxes.errors()[0].contains("Routing.xml"));
    EXPECT_TRUE(boxes.errors()[0].contains("row 2"));
    EXPECT_TRUE(boxes.errors()[0].contains("TCP_SA"));
    EXPECT_EQ(routing.table().cell(0, RoutingTableModel::Mnemonic), "one");
    // Loading stopped at row 2, which leaves the one row read before it.
    EXPECT_EQ(routing.table().extent(), 1);
}

TEST_F(Editors, MalformedFilesAreNamedAndOpenEmpty) {
    TempWorkspace::writeFile(ws.ctx.state.translateTableFile, fixture("malformed.xml"));
    TempWorkspace::writeFile(ws.ctx.state.routingTableFile, fixture("malformed.xml"));
    TempWorkspace::writeFile(ws.ctx.state.parGenFile,
                             "<General_Parameter><ENABLE_BROADCAST>1</General_Parameter>");
    // ParGen.xml is malformed at this point as well, yet one error is expected here: the translate
    // editor does not report on that file, while the routing editor below does.
    TranslateTableDialog translate(ws.ctx);
    showNow(translate);
    ASSERT_EQ(boxes.errors().size(), 1);
    // The box shows the path with the separators of the platform, so the expected path is
    // converted before the search.
    EXPECT_TRUE(boxes.errors()[0].contains(QDir::toNativeSeparators(ws.ctx.state.translateTableFile)));
    EXPECT_EQ(translate.table().extent(), 0);

    boxes.clear();
    RoutingTableDialog routing(ws.ctx);
    showNow(routing);
    // Two files fail, and each gets its own box. ParGen.xml is reported first and the failure does
    // not keep the routing table from being tried after it.
    ASSERT_EQ(boxes.errors().size(), 2);
    EXPECT_TRUE(boxes.errors()[0].contains("ParGen.xml"));
    EXPECT_TRUE(boxes.errors()[1].contains("Routing.xml"));
    EXPECT_FALSE(routing.broadcastEnabled());
    EXPECT_EQ(routing.table().extent(), 0);
}

// Something other than a file where var.xml belongs is shown in the error box like a
// malformed file, naming the file and what it is; the table opens empty (a FIFO is
// never opened, so the dialog cannot hang on it).
TEST_F(Editors, TableFileThatIsNoRegularFileIsNamedAndOpensEmpty) {
    for (const test_support::OddFile& odd : test_support::oddFiles()) {
        SCOPED_TRACE(odd.kind);
        // Clears away what the previous round created. QFile::remove() does not delete a folder,
        // so removeRecursively() follows for that case; make() needs the path to be free.
        QFile::remove(ws.ctx.state.translateTableFile);
        QDir(ws.ctx.state.translateTableFile).removeRecursively();
        ASSERT_TRUE(odd.make(ws.ctx.state.translateTableFile));
        boxes.clear();
        // A new dialog in each round, so an empty table is the outcome of this load and no
        // leftover of an earlier one.
        TranslateTableDialog translate(ws.ctx);
        showNow(translate);
        ASSERT_EQ(boxes.errors().size(), 1);
        EXPECT_TRUE(boxes.errors()[0].contains(QDir::toNativeSeparators(ws.ctx.state.translateTableFile)));
        EXPECT_TRUE(boxes.errors()[0].contains(odd.says)) << boxes.errors()[0].toStdString();
        EXPECT_EQ(translate.table().extent(), 0);
    }
}

TEST_F(Editors, MoreRowsThanTheGridHoldsAreReportedAndTheFirstOnesLoaded) {
    // Builds 1401 rows, one more than the grid's 1400, with the row's own number as its address.
    // The address 1400 at index 1399 then proves that the first 1400 rows were kept in order and
    // the last was left out.
    QByteArray bytes = "<TCP_MASTER_TO_RTU_SLAVE>\n";
    for (int r = 1; r <= 1401; ++r)
        bytes +=
            QString(
                "<row DATA_TYPE=\"1\" RTU_ADDRESS=\"%1\" TCP_ADD_DEV_1=\"1\" TCP_ADD_DEV_2=\"1\" "
                "TCP_ADD_DEV_3=\"1\" TCP_ADD_DEV_4=\"1\" TCP_ADDRESS=\"0\" N_POINT=\"1\" MNEMONIC=\"\"/>\n")
                .arg(r)
                .toUtf8();
    bytes += "</TCP_MASTER_TO_RTU_SLAVE>\n";
    TempWorkspace::writeFile(ws.ctx.state.translateTableFile, bytes);
    TranslateTableDialog dialog(ws.ctx);
    showNow(dialog);
    ASSERT_EQ(boxes.errors().size(), 1);
    EXPECT_TRUE(boxes.errors()[0].contains("1401 rows")) << boxes.errors()[0].toStdString();
    EXPECT_EQ(dialog.table().cell(1399, TranslateTableModel::Address), "1400");
    EXPECT_EQ(dialog.table().extent(), 1400);
}

TEST_F(Editors, BroadcastEnableFollowsParGen) {
    // "01" counts as switched on, so the value is not matched as the exact text 1. A value such as
    // Y, a missing element, a missing file or a comment ahead of the root element leaves broadcast
    // off.
    const struct {
        const char* name;
        const char* bytes; // nullptr: no ParGen.xml
        bool enabled;
    } cases[] = {
        {"no file", nullptr, false},
        {"1", "<General_Parameter><ENABLE_BROADCAST>1</ENABLE_BROADCAST></General_Parameter>", true},
        {"01", "<General_Parameter><ENABLE_BROADCAST>01</ENABLE_BROADCAST></General_Parameter>", true},
        {"0", "<General_Parameter><ENABLE_BROADCAST>0</ENABLE_BROADCAST></General_Parameter>", false},
        {"Y", "<General_Parameter><ENABLE_BROADCAST>Y</ENABLE_BROADCAST></General_Parameter>", false},
        {"no element", "<General_Parameter><TCP_MODE>2</TCP_MODE></General_Parameter>", false},
        {"comment before the root",
         "<!--x--><General_Parameter><ENABLE_BROADCAST>1</ENABLE_BROADCAST></General_Parameter>", false},
    };
    // One dialog goes through the whole list, so the switch has to be read anew at each showing
    // and must also go back to off after it was on.
    RoutingTableDialog dialog(ws.ctx);
    for (const auto& c : cases) {
        QFile::remove(ws.ctx.state.parGenFile);
        if (c.bytes)
            TempWorkspace::writeFile(ws.ctx.state.parGenFile, c.bytes);
        showNow(dialog);
        EXPECT_EQ(dialog.broadcastEnabled(), c.enabled) << c.name;
        // With Slave ID 0 the row is valid only while broadcast is on. The same row therefore
        // passes or fails by the setting alone, which is what checkAndSave() returns below.
        dialog.table().setCell(0, RoutingTableModel::SlaveId, "0");
        dialog.table().setCell(0, RoutingTableModel::IpAddressTcp, "1.1.1.1");
        dialog.table().setCell(0, RoutingTableModel::SlaveIdTcp, "0");
        boxes.clear();
        EXPECT_EQ(dialog.checkAndSave(), c.enabled) << c.name;
        if (!c.enabled) {
            EXPECT_EQ(boxes.lastText(),
                      "Error in Row 1" + MessageTable::defaultText(MessageId::RoutingErrorSlaveId))
                << c.name;
        }
        dialog.hide();
    }
    // The boxes are cleared in each round, so this covers the last case alone, in which the
    // refused Slave ID gives one error.
    EXPECT_TRUE(boxes.errors().size() <= 1);
}

// ---- grid editors --------------------------------------------------------------------------

TEST_F(Editors, DataTypeDropDownOffersTheFourTypesAndTakesTypedText) {
    TranslateTableDialog dialog(ws.ctx);
    showNow(dialog);
    QTableView* grid = dialog.grid();
    const QModelIndex cell = dialog.model().index(0, TranslateTableModel::DataType);
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    auto* combo = grid->findChild<QComboBox*>("CellDropDown");
    ASSERT_NE(combo, nullptr);
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    EXPECT_EQ(items, (QStringList{"Coil Status", "Input Status", "Holding Register", "Input Register"}));
    EXPECT_TRUE(combo->isEditable());
    combo->setCurrentIndex(2);
    // QComboBox emits activated() when the user picks an item, not when setCurrentIndex() is
    // called from code, so the test emits it itself. The cell must take the choice right away,
    // while the editor is still open.
    Q_EMIT combo->activated(2);
    EXPECT_EQ(dialog.model().cell(0, TranslateTableModel::DataType), "Holding Register");

    // Typed text is taken as it stands (the check judges it later).
    combo->setEditText("Coils");
    QTest::keyClick(combo, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate commits and closes the editor queued
    // processEvents() does not delete objects that were released with deleteLater(). Without this
    // line the closed combo box could still be a child of the grid, and the findChild() below
    // might return it instead of the new editor.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(dialog.model().cell(0, TranslateTableModel::DataType), "Coils");
    grid->edit(cell);
    combo = grid->findChild<QComboBox*>("CellDropDown");
    ASSERT_NE(combo, nullptr);
    combo->setEditText("input register");
    QTest::keyClick(combo, Qt::Key_Return);
    QCoreApplication::processEvents();
    // Compared without regard to case, so the test accepts the text as typed as well as the
    // spelling of the list.
    EXPECT_EQ(dialog.model().cell(0, TranslateTableModel::DataType).toUpper(), "INPUT REGISTER");
    EXPECT_TRUE(dialog.isVisible()); // Enter in the grid neither saves nor closes
    EXPECT_FALSE(QFileInfo::exists(ws.ctx.state.translateTableFile));
}

// The four data types show in the user's language; the cells, the checks and the
// file keep the English names and their codes.
TEST_F(Editors, DataTypesShowTranslatedAndSaveAsBefore) {
    TempWorkspace::writeFile(ws.ctx.state.translateTableFile, fixture("var_in.xml"));
    const QStringList german = {"Spulenstatus", "Eingangsstatus", "Halteregister (Holding-Register)",
                                "Eingangsregister"};
    TranslateTableDialog dialog(ws.ctx);
    // Relies on the four message ids being consecutive, starting at DataTypeCoilStatus and in the
    // same order as dataTypeTexts(). Another order would put a name on the wrong type.
    for (int i = 0; i < german.size(); ++i)
        ws.ctx.messages.setText(MessageId::DataTypeCoilStatus + i, german[i]);
    dialog.retranslate();
    showNow(dialog);
    auto& table = dialog.table();
    for (int r = 0; r < 4; ++r) {
        const QModelIndex cell = table.index(r, TranslateTableModel::DataType);
        // The two roles must differ: the display shows the translation while the edit text stays
        // English. The first four rows of the fixture hold the four types in list order, which is
        // why r indexes both lists.
        EXPECT_EQ(cell.data(Qt::DisplayRole).toString(), german[r]) << r;
        EXPECT_EQ(cell.data(Qt::EditRole).toString(), TranslateTableModel::dataTypeTexts()[r]) << r;
    }
    // Each name shows whole, however long the translation.
    EXPECT_GE(
        dialog.grid()->columnWidth(TranslateTableModel::DataType),
        static_cast<QAbstractItemView*>(dialog.grid())->sizeHintForColumn(TranslateTableModel::DataType));
    // OK without a change writes the same rows, codes and all.
    const auto before = project::readTable(ws.ctx.state.translateTableFile, project::varFormat());
    click(dialog, "okButton");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Compares the rows as read back and not the bytes, so a difference in the layout of the file
    // does not matter while a changed type code does.
    EXPECT_EQ(project::readTable(ws.ctx.state.translateTableFile, project::varFormat()), before);

    // OK has closed the dialog, so it is shown again and loads the file that was just saved.
    showNow(dialog);
    QTableView* grid = dialog.grid();
    const QModelIndex cell = table.index(0, TranslateTableModel::DataType);
    // A typed translation is matched without regard to case and stored under its English name:
    // "eingangsregister" becomes "Input Register". "Coils" matches nothing and stays as typed for
    // the check to judge. The English "input status" is not in the German list either and is kept
    // as it stands.
    const struct {
        const char* typed; // nullptr: the list's third item is chosen
        const char* stored;
    } cases[] = {{nullptr, "Holding Register"},
                 {"eingangsregister", "Input Register"},
                 {"Coils", "Coils"},
                 {"input status", "input status"}};
    for (const auto& c : cases) {
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        auto* combo = grid->findChild<QComboBox*>("CellDropDown");
        ASSERT_NE(combo, nullptr);
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        EXPECT_EQ(items, german);
        if (!c.typed) {
            combo->setCurrentIndex(2);
            Q_EMIT combo->activated(2);
        } else {
            combo->setEditText(c.typed);
            QTest::keyClick(combo, Qt::Key_Return);
        }
        QCoreApplication::processEvents();
        // Gets rid of the closed combo box before the next round searches for one by the same
        // name.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(table.cell(0, TranslateTableModel::DataType), c.stored) << c.stored;
    }
    // Sets a type whose code can be recognised in the file: Input Register is the fourth in the
    // list and is saved as 4, checked in the first field of the first row.
    table.setCell(0, TranslateTableModel::DataType, "Input Register");
    click(dialog, "okButton");
    const auto saved = project::readTable(ws.ctx.state.translateTableFile, project::varFormat());
    ASSERT_EQ(saved.size(), 4u);
    EXPECT_EQ(saved[0][0], QString("4"));
}

TEST_F(Editors, TypingOnAFilledCellReplacesItsText) {
    TranslateTableDialog dialog(ws.ctx);
    showNow(dialog);
    // focusWidget() returns null while no window of the application is active, so the dialog is
    // activated and waited for before keys are sent.
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QTableView* grid = dialog.grid();
    // "Hold" is completed to the list's "Holding Register", while "x" begins no item and is kept.
    // For the address, 45 must replace 123; an editor that opened with the cursor at the end would
    // give 12345.
    const struct {
        int column;
        const char* before;
        const char* typed;
        const char* after;
    } cases[] = {
        {TranslateTableModel::DataType, "Coil Status", "Hold", "Holding Register"}, // the list completes it
        {TranslateTableModel::DataType, "Coil Status", "x", "x"},
        {TranslateTableModel::Address, "123", "45", "45"},
    };
    for (const auto& c : cases) {
        dialog.table().setCell(0, c.column, c.before);
        // The previous round ended with Tab, so the focus and the current cell are set anew. No
        // editor is opened here: the first key has to do that, and the keys after it then go to
        // the editor that took the focus.
        grid->setFocus();
        grid->setCurrentIndex(dialog.model().index(0, c.column));
        // Each key goes where the user's key would: the widget that has the focus.
        for (const char ch : std::string(c.typed))
            QTest::keyClick(QApplication::focusWidget(), ch);
        // Tab commits the text and leaves the cell, so the model can be read directly afterwards.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(dialog.table().cell(0, c.column), c.after) << c.typed;
    }
}

TEST_F(Editors, OkTakesTheTextOfAnOpenCellEditor) {
    TranslateTableDialog dialog(ws.ctx);
    showNow(dialog);
    // A complete, valid row, so that the check passes and the one thing that can go missing is the
    // text still in the open editor.
    const QStringList row = {"Coil Status", "1", "1.2.3.4", "0", "1", ""};
    for (int c = 0; c < row.size(); ++c)
        dialog.table().setCell(0, c, row[c]);
    QTableView* grid = dialog.grid();
    const QModelIndex mnemonic = dialog.model().index(0, TranslateTableModel::Mnemonic);
    grid->setCurrentIndex(mnemonic);
    grid->edit(mnemonic);
    auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(mnemonic));
    ASSERT_NE(editor, nullptr);
    editor->setText("typed last");
    dialog.confirm(); // no focus change on the way
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const auto saved = project::readTable(ws.ctx.state.translateTableFile, project::varFormat());
    ASSERT_EQ(saved.size(), 1u);
    // The mnemonic is column 5 in the grid but field 8 in the file, because the single IP address
    // column is stored as four attributes: type 0, address 1, IP 2 to 5, TCP address 6, points 7,
    // mnemonic 8.
    EXPECT_EQ(saved[0][8], QString("typed last"));
}

TEST_F(Editors, CheckBoxCellsToggleWithMouseAndSpace) {
    RoutingTableDialog dialog(ws.ctx);
    showNow(dialog);
    QTableView* grid = dialog.grid();
    // The row is empty, so its box starts from a blank cell and not from N. The first click gives
    // Y and the second N; it does not go back to blank.
    const QModelIndex reserved = dialog.model().index(3, RoutingTableModel::ReservedSock);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(reserved).center());
    EXPECT_EQ(dialog.model().cell(3, RoutingTableModel::ReservedSock), "Y");
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(reserved).center());
    EXPECT_EQ(dialog.model().cell(3, RoutingTableModel::ReservedSock), "N");
    grid->setCurrentIndex(reserved);
    // Space acts on the current cell, which is why the index is set just before. It turns the N
    // left by the second click into Y again.
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(dialog.model().cell(3, RoutingTableModel::ReservedSock), "Y");
    // A click beside the box, in the same cell, changes nothing.
    const QRect rect = grid->visualRect(dialog.model().index(3, RoutingTableModel::Broadcast));
    // Two pixels from the left edge is inside the cell but outside the box in its centre. The cell
    // must stay blank: even an N would show that the click had been taken as a toggle.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 2, rect.center().y()));
    EXPECT_EQ(dialog.model().cell(3, RoutingTableModel::Broadcast), "");
}

} // namespace
