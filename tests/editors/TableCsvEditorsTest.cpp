// Export... and Import... in the two table editors: an import shows the rows in the
// grid (the file is written only by OK), a failed one leaves the grid as it was and
// lists the problems, an export writes what the grid shows.
#include "configurator/editors/CsvErrorsDialog.h"
#include "configurator/editors/RoutingTableDialog.h"
#include "configurator/editors/TableGrid.h"
#include "configurator/editors/TranslateTableDialog.h"
#include "configurator/lang/MessageIds.h"
#include "configurator/project/ParGenFile.h"
#include "configurator/project/TableFile.h"
#include "configurator/tables/TableCsv.h"
#include "configurator/ui/FileChooser.h"

#include "tests/support/FakeMessageBoxes.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempWorkspace.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using tables::RoutingTableModel;
using tables::TableKind;
using tables::TranslateTableModel;

// Names the file the user would choose; an empty text is a cancelled dialog.
class FakeFileChooser : public FileChooser {
public:
    // The fake registers itself for the time it lives and puts a null pointer back when it goes,
    // so no later call can reach a destroyed object.
    FakeFileChooser() { FileChooser::install(this); }
    ~FakeFileChooser() override { FileChooser::install(nullptr); }
    // Noting the title and start location before answering lets a test check how the dialog was
    // opened even when the answer is a cancel. The parent and the last argument are ignored.
    QString openFile(QWidget*, const QString& title, const QString& where, const QString&) override {
        titles.append(title);
        suggested.append(where);
        return next;
    }
    QString saveFile(QWidget*, const QString& title, const QString& where, const QString&) override {
        titles.append(title);
        suggested.append(where);
        return next;
    }
    // Starts empty, so a test that sets nothing plays a cancelled dialog. The value stays after a
    // call: two clicks in a row get the same answer unless the test changes or clears it.
    QString next;
    QStringList titles;
    // Grows by one entry for each dialog opened, by either method, and is not emptied between
    // clicks. Comparing the whole list therefore also proves how many dialogs came up.
    QStringList suggested;
};

// A failed ASSERT leaves only this helper, not the test that called it: the failure is recorded,
// no null button is clicked, and the test runs on without the click.
void click(QWidget& dialog, const char* name) {
    auto* button = dialog.findChild<QPushButton*>(QLatin1String(name));
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

// Takes in the blank rows below the table as well, so comparing two results covers the whole grid
// and not just its filled part.
std::vector<QStringList> gridRows(editors::TableEditorDialog& dialog) {
    return dialog.model().rowsOfCells(dialog.model().rowCount());
}

class CsvInEditors : public ::testing::Test {
protected:
    void SetUp() override { ws.makeConfiguration("Plant"); }
    // Each call writes to the same name in the workspace, so a test has one import file at a time
    // and a later call replaces the earlier content.
    QString csvFile(const QByteArray& bytes) {
        const QString path = ws.file("table.csv");
        TempWorkspace::writeFile(path, bytes);
        return path;
    }
    // Members are destroyed in reverse order: the chooser is uninstalled first and the workspace
    // goes last. Dialogs are local to the test bodies, so they are gone before any of these.
    TempWorkspace ws;
    FakeMessageBoxes boxes;
    FakeFileChooser chooser;
};

const QByteArray kVarXml =
    "<TCP_MASTER_TO_RTU_SLAVE>\n"
    "  <row DATA_TYPE=\"1\" RTU_ADDRESS=\"5\" TCP_ADD_DEV_1=\"10\" TCP_ADD_DEV_2=\"0\" "
    "TCP_ADD_DEV_3=\"0\" TCP_ADD_DEV_4=\"1\" TCP_ADDRESS=\"0\" N_POINT=\"1\" MNEMONIC=\"old\"/>\n"
    "</TCP_MASTER_TO_RTU_SLAVE>\n<!--SW_VERSION = 2.500-->\n";

TEST_F(CsvInEditors, ButtonsCarryTheirTexts) {
    TranslateTableDialog translate(ws.ctx);
    RoutingTableDialog routing(ws.ctx);
    // The casts give both pointers one type; without them the braced list of two different dialog
    // classes would not deduce.
    for (QDialog* dialog : {static_cast<QDialog*>(&translate), static_cast<QDialog*>(&routing)}) {
        EXPECT_EQ(dialog->findChild<QPushButton*>("exportButton")->text(), QStringLiteral("Export…"));
        EXPECT_EQ(dialog->findChild<QPushButton*>("importButton")->text(), QStringLiteral("Import…"));
    }
}

TEST_F(CsvInEditors, ImportShowsTheRowsAndOnlyOkWritesThem) {
    // The stored table is put in place before the dialog exists, so the grid opens with the row
    // "old" and the import has something to replace.
    TempWorkspace::writeFile(ws.ctx.state.translateTableFile, kVarXml);
    TranslateTableDialog dialog(ws.ctx);
    dialog.show();
    QCoreApplication::processEvents();
    // Uses the column titles and semicolons instead of the field names and commas. The first
    // mnemonic holds the separator itself, so it survives only if the quotes are honoured; the
    // second is empty.
    chooser.next = csvFile("Data Type;Address;IP Address TCP;Address TCP;NPoint;Mnemonic\r\n"
                           "Holding Register;100;10.0.0.9;0;10;\"Kessel; Süd\"\r\n"
                           "Input Status;7;10.0.0.8;3;8;\r\n");
    click(dialog, "importButton");
    EXPECT_EQ(chooser.titles, QStringList{ws.ctx.msg(MessageId::CsvImportTitle)});
    const std::vector<QStringList> rows = gridRows(dialog);
    EXPECT_EQ(rows[0], QStringList({"Holding Register", "100", "10.0.0.9", "0", "10", "Kessel; Süd"}));
    EXPECT_EQ(rows[1], QStringList({"Input Status", "7", "10.0.0.8", "3", "8", ""}));
    // The old row stood first. Had the import put its two rows ahead of it instead of replacing
    // the table, it would now be at index 2.
    EXPECT_EQ(rows[2], QStringList({"", "", "", "", "", ""})) << "the old row is gone";
    EXPECT_EQ(dialog.csvErrors(), nullptr);
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(TempWorkspace::readFile(ws.ctx.state.translateTableFile), kVarXml)
        << "nothing written before OK";

    click(dialog, "okButton");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Reads the file back through the project's own reader. Exactly two records also shows that
    // the blank grid rows were not saved.
    const auto saved = project::readTable(ws.ctx.state.translateTableFile, project::varFormat());
    ASSERT_EQ(saved.size(), 2u);
    // In the file "Holding Register" is the number 3. The mnemonic has index 8, not 5, because the
    // IP address takes four fields there: type 0, address 1, IP 2 to 5, TCP address 6, points 7.
    EXPECT_EQ(saved[0][0], QStringLiteral("3"));
    EXPECT_EQ(saved[0][8], QStringLiteral("Kessel; Süd"));
}

TEST_F(CsvInEditors, FailedImportLeavesTheGridAndListsEveryProblem) {
    TempWorkspace::writeFile(ws.ctx.state.translateTableFile, kVarXml);
    TranslateTableDialog dialog(ws.ctx);
    dialog.show();
    QCoreApplication::processEvents();
    // This edit makes the grid differ from the stored file. If a failed import restored the grid
    // by reading the file again, the edit would be lost and the comparison below would fail.
    dialog.model().setCell(1, TranslateTableModel::Address, "edited, not saved");
    const std::vector<QStringList> before = gridRows(dialog);

    chooser.next = csvFile("DATA_TYPE,RTU_ADDRESS,TCP_ADD_DEV,TCP_ADDRESS,N_POINT,MNEMONIC\n"
                           "Coil Status,1,10.0.0.1,0\n"
                           "Coil Status,,10.0.0.1,0,1,x\n");
    click(dialog, "importButton");
    EXPECT_EQ(gridRows(dialog), before);
    editors::CsvErrorsDialog* list = dialog.csvErrors();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->summary(), ws.ctx.msg(MessageId::CsvNotImported));
    EXPECT_EQ(list->problems(),
              QStringList({"Line 2: Wrong number of fields: 4 instead of 6",
                           "Line 3, column 2 (RTU_ADDRESS): " + ws.ctx.msg(MessageId::CsvEmptyKey)}));
    EXPECT_EQ(list->findChild<QPlainTextEdit*>("errorsText")->toPlainText(), list->problems().join('\n'));
    click(*list, "copyButton");
    EXPECT_EQ(QApplication::clipboard()->text(), list->problems().join('\n'));
    click(*list, "closeButton");
    // The list is still read through the same pointer after its Close button, so closing must hide
    // it and not delete it.
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(boxes.shown.isEmpty()) << "the list, not a message box";
    EXPECT_EQ(TempWorkspace::readFile(ws.ctx.state.translateTableFile), kVarXml);

    // A cancelled file dialog does nothing at all.
    chooser.next.clear();
    // With an empty file name the click must end before anything is read. The unsaved edit from
    // above is still part of the expected grid.
    click(dialog, "importButton");
    EXPECT_EQ(gridRows(dialog), before);
}

TEST_F(CsvInEditors, RowsThatFailAChecksAreShownAndListed) {
    project::ParGen parGen;
    parGen.set("ENABLE_BROADCAST", "1");
    // The setting has to be on disk before the dialog is opened, because the check of slave ID 0
    // depends on it: with broadcast off that row would fail too and the list would hold two
    // problems.
    project::writeParGen(ws.ctx.state.parGenFile, parGen);
    RoutingTableDialog dialog(ws.ctx);
    dialog.show();
    QCoreApplication::processEvents();
    // Tab-separated this time. The file is well formed, and only the TCP_SA of 300 in the second
    // row breaks a check, so the rows are taken over and not refused.
    chooser.next = csvFile("RTU_SA\tIP_ADD\tTCP_SA\tReserved_Sock\tErrors_Sock\tUDP\tBroadcast\tMNEMONIC\n"
                           "0\t10.0.0.1\t1\tN\t\tN\tY\tall\n"
                           "9\t10.0.0.2\t300\tN\t\tN\tN\t\n");
    click(dialog, "importButton");
    EXPECT_EQ(gridRows(dialog)[0], QStringList({"0", "10.0.0.1", "1", "N", "", "N", "Y", "all"}))
        << "slave ID 0 passes: broadcast is enabled";
    // The failing value is shown as it was in the file, so the user can correct it in the grid.
    EXPECT_EQ(gridRows(dialog)[1][2], QStringLiteral("300"));
    ASSERT_NE(dialog.csvErrors(), nullptr);
    EXPECT_EQ(dialog.csvErrors()->summary(), ws.ctx.msg(MessageId::CsvImportedWithErrors));
    EXPECT_EQ(dialog.csvErrors()->problems(),
              QStringList{"Line 3, column 3 (TCP_SA): " + ws.ctx.msg(MessageId::RoutingErrorInRow) + "2" +
                          ws.ctx.msg(MessageId::RoutingErrorSlaveIdTcp)});
    // OK checks again and still refuses, as always.
    click(dialog, "okButton");
    // The box carries the check's text without the file position, since OK looks at the grid and
    // not at the CSV file.
    EXPECT_EQ(boxes.lastText(),
              ws.ctx.msg(MessageId::RoutingErrorInRow) + "2" + ws.ctx.msg(MessageId::RoutingErrorSlaveIdTcp));
    // No routing table was stored beforehand, so the file's absence proves that the refused OK
    // wrote nothing.
    EXPECT_FALSE(QFile::exists(ws.ctx.state.routingTableFile));
}

TEST_F(CsvInEditors, ExportWritesWhatTheGridShows) {
    TempWorkspace::writeFile(ws.ctx.state.translateTableFile, kVarXml);
    TranslateTableDialog dialog(ws.ctx);
    dialog.show();
    QCoreApplication::processEvents();
    // Typed but not saved, and still in its editor when Export is pressed.
    const QModelIndex cell = dialog.model().index(0, TranslateTableModel::Mnemonic);
    // The order matters: the cell is made current and its editor opened, and only then does the
    // focused widget below belong to that cell.
    dialog.grid()->setCurrentIndex(cell);
    dialog.grid()->edit(cell);
    // Changes the text inside the open editor without committing it, so the model still holds
    // "old". The export shows the new text only if it closes the editor first.
    QApplication::focusWidget()->setProperty("text", QStringLiteral("new, \"quoted\""));
    // Row 1 gets just a type and an address. The export makes no checks: it writes the lower-case
    // type as typed and the four blank cells as empty fields.
    dialog.model().setCell(1, TranslateTableModel::DataType, "coil status");
    dialog.model().setCell(1, TranslateTableModel::Address, "9");
    // The blank address in row 2 ends the table, so this cell in row 3 must not reach the file.
    dialog.model().setCell(3, TranslateTableModel::Address, "below a blank row: not part of the table");

    const QString target = ws.file("out.csv");
    chooser.next = target;
    click(dialog, "exportButton");
    EXPECT_EQ(chooser.titles, QStringList{ws.ctx.msg(MessageId::CsvExportTitle)});
    // The mnemonic has a comma and quotes, so the field is quoted and its inner quotes are
    // doubled: new, "quoted" becomes "new, ""quoted""".
    EXPECT_EQ(TempWorkspace::readFile(target),
              QByteArray("DATA_TYPE,RTU_ADDRESS,TCP_ADD_DEV,TCP_ADDRESS,N_POINT,MNEMONIC\r\n"
                         "Coil Status,5,10.0.0.1,0,1,\"new, \"\"quoted\"\"\"\r\n"
                         "coil status,9,,,,\r\n"));
    EXPECT_EQ(TempWorkspace::readFile(ws.ctx.state.translateTableFile), kVarXml);
    EXPECT_TRUE(boxes.shown.isEmpty());

    // A file that cannot be written: an error box, and the grid as it was.
    chooser.next = ws.file("no folder/out.csv");
    click(dialog, "exportButton");
    ASSERT_EQ(boxes.errors().size(), 1);
    EXPECT_TRUE(boxes.errors().front().contains("no folder")) << boxes.errors().front().toStdString();
}

// The colour the grid paints behind a cell, at its top-left inside corner.
QColor cellColour(editors::TableEditorDialog& dialog, int row, int column) {
    // visualRect gives viewport coordinates, so the viewport is grabbed and not the whole grid
    // with its headers. The cell must be scrolled into view first, or the point lies outside the
    // picture.
    QTableView* grid = dialog.grid();
    const QRect rect = grid->visualRect(dialog.model().index(row, column));
    return grid->viewport()->grab().toImage().pixelColor(rect.topLeft() + QPoint(3, 3));
}

// Imported rows that fail a check: their failing cells are marked (colour and the
// check's text) until edited to a value that passes; OK goes to the first of them.
TEST_F(CsvInEditors, FailingCellsStayMarkedUntilTheyPass) {
    TranslateTableDialog dialog(ws.ctx);
    // At this height rows 40 and 55 lie below the visible part when the grid is at its top, so the
    // scrolling tested further down has a real distance to cover.
    dialog.resize(800, 337);
    dialog.show();
    QCoreApplication::processEvents();
    QByteArray csv = "DATA_TYPE,RTU_ADDRESS,TCP_ADD_DEV,TCP_ADDRESS,N_POINT,MNEMONIC\n";
    // Sixty rows, of which two fail. Row 40 breaks two checks at once, 256 in the IP address and
    // 128 points for a holding register; row 55 has an address above 65535.
    for (int r = 1; r <= 60; ++r) {
        if (r == 40)
            csv += "Holding Register,400,10.0.0.256,0,128,bad ip and points\n";
        else if (r == 55)
            csv += "Coil Status,70000,10.0.0.1,0,1,bad address\n";
        else
            csv += "Coil Status," + QByteArray::number(r) + ",10.0.0.1,0,1,\n";
    }
    chooser.next = csvFile(csv);
    click(dialog, "importButton");
    auto& table = dialog.table();
    const QString rowText = ws.ctx.msg(MessageId::TranslateErrorInRow);
    // The index is 0-based while the text counts rows from 1: index 39 goes with "40" and index 54
    // with "55".
    const struct {
        int row; // 0-based
        int column;
        QString check;
    } failing[] = {
        {39, TranslateTableModel::IpAddressTcp,
         rowText + "40" + ws.ctx.msg(MessageId::TranslateErrorIpAddressTcp)},
        {39, TranslateTableModel::NPoint,
         rowText + "40" + ws.ctx.msg(MessageId::TranslateErrorRegisterPoints)},
        {54, TranslateTableModel::Address, rowText + "55" + ws.ctx.msg(MessageId::TranslateErrorAddress)},
    };
    // Counting over the whole table catches a mark in a place it should not be, which looking at
    // the three known cells alone would miss.
    int marked = 0;
    for (int r = 0; r < table.rowCount(); ++r)
        for (int c = 0; c < table.columnCount(); ++c)
            marked += table.cellMark(r, c).isEmpty() ? 0 : 1;
    EXPECT_EQ(marked, int(std::size(failing)));
    for (const auto& f : failing) {
        EXPECT_EQ(table.cellMark(f.row, f.column), f.check);
        EXPECT_EQ(table.index(f.row, f.column).data(Qt::ToolTipRole).toString(), f.check);
    }
    // A passing cell in the same row has no tooltip at all, so the mark belongs to the cell and
    // not to its row.
    EXPECT_EQ(table.index(39, TranslateTableModel::Address).data(Qt::ToolTipRole), QVariant());

    // The user sees the marks: the grid paints a marked cell, and only it, in the warning colour.
    dialog.grid()->scrollTo(table.index(39, 0), QAbstractItemView::PositionAtCenter);
    // Lets the scrolling and painting take effect before the viewport is grabbed for its colours.
    QCoreApplication::processEvents();
    EXPECT_EQ(cellColour(dialog, 39, TranslateTableModel::NPoint), editors::MarkedCellDelegate::markColour());
    EXPECT_NE(cellColour(dialog, 39, TranslateTableModel::AddressTcp),
              editors::MarkedCellDelegate::markColour());

    // Still failing: still marked. Passing: the mark goes, the others stay.
    table.setCell(39, TranslateTableModel::NPoint, "200");
    // 200 is a different value but still too many points for a holding register, so an edit alone
    // must not clear the mark. 100 is within the range and does.
    EXPECT_FALSE(table.cellMark(39, TranslateTableModel::NPoint).isEmpty());
    table.setCell(39, TranslateTableModel::NPoint, "100");
    EXPECT_TRUE(table.cellMark(39, TranslateTableModel::NPoint).isEmpty());
    EXPECT_EQ(table.cellMark(39, TranslateTableModel::IpAddressTcp), failing[0].check);
    // A row inserted above moves the marks with their rows; its blank key ends the
    // table there, but the rows below keep their marks.
    dialog.grid()->setCurrentIndex(table.index(9, 0));
    // The new row takes index 9 and pushes the rest down by one, so the marks move from 39 to 40
    // and from 54 to 55.
    dialog.insertRowAtCursor();
    EXPECT_TRUE(table.cellMark(39, TranslateTableModel::IpAddressTcp).isEmpty());
    EXPECT_FALSE(table.cellMark(40, TranslateTableModel::IpAddressTcp).isEmpty());
    EXPECT_FALSE(table.cellMark(55, TranslateTableModel::Address).isEmpty());
    // Filled, the table reaches them again: the texts name their new rows.
    const QStringList row = {"Coil Status", "900", "10.0.0.1", "0", "1", ""};
    for (int c = 0; c < row.size(); ++c)
        table.setCell(9, c, row[c]);
    EXPECT_EQ(table.cellMark(40, TranslateTableModel::IpAddressTcp),
              rowText + "41" + ws.ctx.msg(MessageId::TranslateErrorIpAddressTcp));
    // Answers the question asked before a row is deleted. With the inserted row gone, the marks
    // and the row numbers in their texts are back where they started.
    boxes.answers = {true};
    dialog.deleteRowAtCursor();
    EXPECT_EQ(table.cellMark(39, TranslateTableModel::IpAddressTcp), failing[0].check);

    // OK stands on the first failing cell, scrolled into view, and names its error.
    dialog.grid()->scrollToTop();
    // The cursor is placed far from the failing row, so finding it there after OK proves that OK
    // moved it.
    dialog.grid()->setCurrentIndex(table.index(0, 0));
    // Forgets the deletion question, so the boxes looked at below come from OK alone.
    boxes.clear();
    click(dialog, "okButton");
    EXPECT_EQ(boxes.errors(), QStringList{failing[0].check});
    EXPECT_EQ(dialog.grid()->currentIndex(), table.index(39, TranslateTableModel::IpAddressTcp));
    EXPECT_TRUE(dialog.grid()->viewport()->rect().contains(
        dialog.grid()->visualRect(table.index(39, TranslateTableModel::IpAddressTcp))));
    EXPECT_TRUE(dialog.isVisible());

    // Corrected: no mark left, and OK saves.
    table.setCell(39, TranslateTableModel::IpAddressTcp, "10.0.0.25");
    table.setCell(54, TranslateTableModel::Address, "7000");
    // Checked before OK is pressed: the marks have to go with the edits themselves, not with the
    // saving.
    for (int r = 0; r < table.rowCount(); ++r)
        for (int c = 0; c < table.columnCount(); ++c)
            ASSERT_TRUE(table.cellMark(r, c).isEmpty()) << r << "," << c;
    click(dialog, "okButton");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// What an import says of itself: how many rows it read, and the code page of a
// spreadsheet's plain CSV; a file that is no text says how to save it.
TEST_F(CsvInEditors, ImportSaysHowManyRowsAndHowItReadThem) {
    TranslateTableDialog dialog(ws.ctx);
    dialog.show();
    QCoreApplication::processEvents();
    auto* status = dialog.findChild<QLabel*>("statusLabel");
    ASSERT_NE(status, nullptr);
    EXPECT_FALSE(status->isVisible());
    const QByteArray header = "Data Type;Address;IP Address TCP;Address TCP;NPoint;Mnemonic\r\n";
    // The second case holds "ä" as the single byte E4 and "€" as 80, which is valid Windows-1252
    // but not UTF-8, so the status gains a second line.
    const struct {
        const char* name;
        QByteArray rows;
        QString status;
        QString firstMnemonic;
    } cases[] = {
        {"UTF-8", "Coil Status;1;10.0.0.1;0;1;K\xC3\xA4lte\r\nCoil Status;2;10.0.0.1;0;1;\r\n",
         "Rows imported: 2", QStringLiteral(u"Kälte")},
        {"Windows-1252", "Coil Status;1;10.0.0.1;0;1;K\xE4lte \x80\r\n",
         "Rows imported: 1\nRead as Windows-1252 (not UTF-8).", QStringLiteral(u"Kälte €")},
    };
    for (const auto& c : cases) {
        // The same dialog serves both cases, so the second one also checks that the status of the
        // first is replaced and not added to.
        chooser.next = csvFile(header + c.rows);
        click(dialog, "importButton");
        EXPECT_EQ(dialog.statusText(), c.status) << c.name;
        EXPECT_TRUE(status->isVisible()) << c.name;
        EXPECT_EQ(dialog.model().cell(0, TranslateTableModel::Mnemonic), c.firstMnemonic) << c.name;
        EXPECT_TRUE(boxes.shown.isEmpty()) << c.name;
        EXPECT_EQ(dialog.csvErrors(), nullptr) << c.name;
    }
    chooser.next = csvFile(header + "Coil Status;1;10.0.0.1;0;1;\x81\r\n");
    click(dialog, "importButton");
    ASSERT_NE(dialog.csvErrors(), nullptr);
    EXPECT_EQ(dialog.csvErrors()->problems(),
              QStringList{"Line 2: The file is neither UTF-8 nor Windows-1252 text: save it from the "
                          "spreadsheet as \"CSV UTF-8\"."});
    // The next showing starts afresh.
    dialog.hide();
    dialog.show();
    // The label was showing before the dialog was hidden, so this holds only if showing the dialog
    // clears it.
    EXPECT_FALSE(status->isVisible());
    EXPECT_TRUE(dialog.statusText().isEmpty());
}

// The list of problems reads without scrolling sideways: as wide as its longest line
// while the screen has room, and wrapped beyond.
TEST_F(CsvInEditors, ProblemListReadsWithoutScrollingSideways) {
    TranslateTableDialog dialog(ws.ctx);
    dialog.show();
    QCoreApplication::processEvents();
    const QRect screen = dialog.screen()->availableGeometry();
    // The letters stand where the last column name belongs, so the unknown name makes one very
    // long problem line: 120 letters for the first layout, 2000 for one that has to wrap.
    for (const int length : {120, 2000}) {
        chooser.next = csvFile("DATA_TYPE,RTU_ADDRESS,TCP_ADD_DEV,TCP_ADDRESS,N_POINT," +
                               QByteArray(length, 'M') + "\r\n");
        click(dialog, "importButton");
        editors::CsvErrorsDialog* list = dialog.csvErrors();
        ASSERT_NE(list, nullptr);
        // The list needs its layout done before widths and scroll ranges mean anything.
        QCoreApplication::processEvents();
        auto* text = list->findChild<QPlainTextEdit*>("errorsText");
        EXPECT_EQ(text->horizontalScrollBar()->maximum(), 0) << length;
        EXPECT_LE(list->frameGeometry().width(), screen.width()) << length;
        const QString longest = list->problems().first();
        const int needed = text->fontMetrics().horizontalAdvance(longest);
        // The text must fit unwrapped only if it takes less than half the screen. On a small
        // screen or with a large font even the shorter line may wrap, and the check is left out.
        if (needed < screen.width() / 2) {
            EXPECT_GE(text->viewport()->width(), needed) << length << ": the line needs no wrapping";
        }
        list->close();
    }
}

// Export and Import start in the user's documents folder, then in the folder used last,
// never in the workspace; the folder is remembered with the settings.
TEST_F(CsvInEditors, ExportAndImportStartInTheUsersFolders) {
    TranslateTableDialog dialog(ws.ctx);
    dialog.show();
    QCoreApplication::processEvents();
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Where the platform's documents folder does not exist, the home folder is expected instead.
    if (!QFileInfo(documents).isDir())
        documents = QDir::homePath();
    // Both dialogs are cancelled, so the second suggestion also shows that a cancel does not
    // change the folder.
    chooser.next.clear();
    click(dialog, "exportButton");
    click(dialog, "importButton");
    EXPECT_EQ(chooser.suggested, QStringList({documents + "/translate.csv", documents + "/translate.csv"}));

    const QString folder = ws.file("exports");
    // The folder has to exist, as the export below must succeed.
    QDir().mkpath(folder);
    chooser.next = folder + "/plant.csv";
    click(dialog, "exportButton");
    EXPECT_EQ(ws.ctx.state.lastCsvFolder, folder);
    chooser.next.clear();
    chooser.suggested.clear();
    click(dialog, "importButton");
    // A second dialog with the same context: it starts in the folder the other one used, but
    // suggests a file name of its own.
    RoutingTableDialog routing(ws.ctx);
    routing.show();
    click(routing, "exportButton");
    EXPECT_EQ(chooser.suggested, QStringList({folder + "/translate.csv", folder + "/routing.csv"}));
}

} // namespace
