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
#include <QTest>

#include <gtest/gtest.h>

namespace {

using tables::RoutingTableModel;
using tables::TableKind;
using tables::TranslateTableModel;

// Names the file the user would choose; an empty text is a cancelled dialog.
class FakeFileChooser : public FileChooser {
public:
    FakeFileChooser() { FileChooser::install(this); }
    ~FakeFileChooser() override { FileChooser::install(nullptr); }
    QString openFile(QWidget*, const QString& title, const QString&, const QString&) override {
        titles.append(title);
        return next;
    }
    QString saveFile(QWidget*, const QString& title, const QString&, const QString&) override {
        titles.append(title);
        return next;
    }
    QString next;
    QStringList titles;
};

void click(QWidget& dialog, const char* name) {
    auto* button = dialog.findChild<QPushButton*>(QLatin1String(name));
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

std::vector<QStringList> gridRows(editors::TableEditorDialog& dialog) {
    return dialog.model().rowsOfCells(dialog.model().rowCount());
}

class CsvInEditors : public ::testing::Test {
protected:
    void SetUp() override { ws.makeConfiguration("Plant"); }
    QString csvFile(const QByteArray& bytes) {
        const QString path = ws.file("table.csv");
        TempWorkspace::writeFile(path, bytes);
        return path;
    }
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
    for (QDialog* dialog : {static_cast<QDialog*>(&translate), static_cast<QDialog*>(&routing)}) {
        EXPECT_EQ(dialog->findChild<QPushButton*>("exportButton")->text(), QStringLiteral("Export…"));
        EXPECT_EQ(dialog->findChild<QPushButton*>("importButton")->text(), QStringLiteral("Import…"));
    }
}

TEST_F(CsvInEditors, ImportShowsTheRowsAndOnlyOkWritesThem) {
    TempWorkspace::writeFile(ws.ctx.state.translateTableFile, kVarXml);
    TranslateTableDialog dialog(ws.ctx);
    dialog.show();
    QCoreApplication::processEvents();
    chooser.next = csvFile("Data Type;Address;IP Address TCP;Address TCP;NPoint;Mnemonic\r\n"
                           "Holding Register;100;10.0.0.9;0;10;\"Kessel; Süd\"\r\n"
                           "Input Status;7;10.0.0.8;3;8;\r\n");
    click(dialog, "importButton");
    EXPECT_EQ(chooser.titles, QStringList{ws.ctx.msg(MessageId::CsvImportTitle)});
    const std::vector<QStringList> rows = gridRows(dialog);
    EXPECT_EQ(rows[0], QStringList({"Holding Register", "100", "10.0.0.9", "0", "10", "Kessel; Süd"}));
    EXPECT_EQ(rows[1], QStringList({"Input Status", "7", "10.0.0.8", "3", "8", ""}));
    EXPECT_EQ(rows[2], QStringList({"", "", "", "", "", ""})) << "the old row is gone";
    EXPECT_EQ(dialog.csvErrors(), nullptr);
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(TempWorkspace::readFile(ws.ctx.state.translateTableFile), kVarXml)
        << "nothing written before OK";

    click(dialog, "okButton");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const auto saved = project::readTable(ws.ctx.state.translateTableFile, project::varFormat());
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0][0], QStringLiteral("3"));
    EXPECT_EQ(saved[0][8], QStringLiteral("Kessel; Süd"));
}

TEST_F(CsvInEditors, FailedImportLeavesTheGridAndListsEveryProblem) {
    TempWorkspace::writeFile(ws.ctx.state.translateTableFile, kVarXml);
    TranslateTableDialog dialog(ws.ctx);
    dialog.show();
    QCoreApplication::processEvents();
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
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(boxes.shown.isEmpty()) << "the list, not a message box";
    EXPECT_EQ(TempWorkspace::readFile(ws.ctx.state.translateTableFile), kVarXml);

    // A cancelled file dialog does nothing at all.
    chooser.next.clear();
    click(dialog, "importButton");
    EXPECT_EQ(gridRows(dialog), before);
}

TEST_F(CsvInEditors, RowsThatFailAChecksAreShownAndListed) {
    project::ParGen parGen;
    parGen.set("ENABLE_BROADCAST", "1");
    project::writeParGen(ws.ctx.state.parGenFile, parGen);
    RoutingTableDialog dialog(ws.ctx);
    dialog.show();
    QCoreApplication::processEvents();
    chooser.next = csvFile("RTU_SA\tIP_ADD\tTCP_SA\tReserved_Sock\tErrors_Sock\tUDP\tBroadcast\tMNEMONIC\n"
                           "0\t10.0.0.1\t1\tN\t\tN\tY\tall\n"
                           "9\t10.0.0.2\t300\tN\t\tN\tN\t\n");
    click(dialog, "importButton");
    EXPECT_EQ(gridRows(dialog)[0], QStringList({"0", "10.0.0.1", "1", "N", "", "N", "Y", "all"}))
        << "slave ID 0 passes: broadcast is enabled";
    EXPECT_EQ(gridRows(dialog)[1][2], QStringLiteral("300"));
    ASSERT_NE(dialog.csvErrors(), nullptr);
    EXPECT_EQ(dialog.csvErrors()->summary(), ws.ctx.msg(MessageId::CsvImportedWithErrors));
    EXPECT_EQ(dialog.csvErrors()->problems(),
              QStringList{"Line 3, column 3 (TCP_SA): " + ws.ctx.msg(MessageId::RoutingErrorInRow) + "2" +
                          ws.ctx.msg(MessageId::RoutingErrorSlaveIdTcp)});
    // OK checks again and still refuses, as always.
    click(dialog, "okButton");
    EXPECT_EQ(boxes.lastText(),
              ws.ctx.msg(MessageId::RoutingErrorInRow) + "2" + ws.ctx.msg(MessageId::RoutingErrorSlaveIdTcp));
    EXPECT_FALSE(QFile::exists(ws.ctx.state.routingTableFile));
}

TEST_F(CsvInEditors, ExportWritesWhatTheGridShows) {
    TempWorkspace::writeFile(ws.ctx.state.translateTableFile, kVarXml);
    TranslateTableDialog dialog(ws.ctx);
    dialog.show();
    QCoreApplication::processEvents();
    // Typed but not saved, and still in its editor when Export is pressed.
    const QModelIndex cell = dialog.model().index(0, TranslateTableModel::Mnemonic);
    dialog.grid()->setCurrentIndex(cell);
    dialog.grid()->edit(cell);
    QApplication::focusWidget()->setProperty("text", QStringLiteral("new, \"quoted\""));
    dialog.model().setCell(1, TranslateTableModel::DataType, "coil status");
    dialog.model().setCell(1, TranslateTableModel::Address, "9");
    dialog.model().setCell(3, TranslateTableModel::Address, "below a blank row: not part of the table");

    const QString target = ws.file("out.csv");
    chooser.next = target;
    click(dialog, "exportButton");
    EXPECT_EQ(chooser.titles, QStringList{ws.ctx.msg(MessageId::CsvExportTitle)});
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

} // namespace
