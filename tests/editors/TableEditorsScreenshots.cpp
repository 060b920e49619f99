// Renders both table editors offscreen with a few rows, the translate editor
// with its Data Type drop-down open, and the list of a CSV import's problems
// (a refused file, and rows that fail the checks), into PNG files for a visual check:
//   tables_screenshots OUTPUT_DIR
#include "configurator/editors/CsvErrorsDialog.h"
#include "configurator/editors/RoutingTableDialog.h"
#include "configurator/editors/TableGrid.h"
#include "configurator/editors/TranslateTableDialog.h"
#include "configurator/project/ParGenFile.h"
#include "configurator/ui/FileChooser.h"

#include "tests/support/FakeMessageBoxes.h"
#include "tests/support/TempWorkspace.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QTest>

#include <cstdio>

namespace {

bool save(const QImage& image, const QString& path) {
    const bool ok = image.save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

// The dialog with any popups of the application painted over it where they stand.
QImage grabWithPopups(QWidget& dialog) {
    QImage image = dialog.grab().toImage();
    QPainter painter(&image);
    const QPoint origin = dialog.mapToGlobal(QPoint(0, 0));
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top == &dialog || !top->isVisible() || !(top->windowFlags() & Qt::Popup))
            continue;
        painter.drawPixmap(top->mapToGlobal(QPoint(0, 0)) - origin, top->grab());
    }
    return image;
}

// Always chooses the one file it was given.
class OneFile : public FileChooser {
public:
    QString openFile(QWidget*, const QString&, const QString&, const QString&) override { return path; }
    QString saveFile(QWidget*, const QString&, const QString&, const QString&) override { return path; }
    QString path;
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: tables_screenshots OUTPUT_DIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    TempWorkspace ws;
    ws.makeConfiguration("Plant");
    FakeMessageBoxes boxes;
    bool ok = true;

    TempWorkspace::writeFile(ws.ctx.state.translateTableFile,
                             TempWorkspace::readFile(testDataPath("editors/var_in.xml")));
    TranslateTableDialog translate(ws.ctx);
    translate.move(0, 0);
    translate.show();
    QCoreApplication::processEvents();
    QTest::qWait(50);
    ok &= save(translate.grab().toImage(), out + "/translate.png");

    QTableView* grid = translate.grid();
    const QModelIndex cell = translate.model().index(4, tables::TranslateTableModel::DataType);
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    QTest::qWait(20);
    if (auto* combo = grid->findChild<QComboBox*>("CellDropDown")) {
        combo->showPopup();
        QTest::qWait(300); // the popup animates open
    }
    ok &= save(grabWithPopups(translate), out + "/translate_dropdown.png");

    project::ParGen parGen;
    parGen.set("ENABLE_BROADCAST", "1");
    project::writeParGen(ws.ctx.state.parGenFile, parGen);
    TempWorkspace::writeFile(ws.ctx.state.routingTableFile,
                             TempWorkspace::readFile(testDataPath("editors/routing_edited.xml")));
    RoutingTableDialog routing(ws.ctx);
    routing.move(0, 0);
    routing.show();
    QCoreApplication::processEvents();
    routing.grid()->setCurrentIndex(routing.model().index(1, 1));
    QTest::qWait(50);
    ok &= save(routing.grab().toImage(), out + "/routing.png");

    // The problems of an import, as the user gets them over the editor.
    OneFile chooser;
    FileChooser::install(&chooser);
    chooser.path = ws.file("refused.csv");
    TempWorkspace::writeFile(chooser.path, "DATA_TYPE;RTU_ADDRESS;TCP_ADD_DEV;TCP_ADDRESS;NPOINTS;MNEMONIC\n"
                                           "Coil Status;1;10.0.0.1;0;1;x\n");
    translate.importCsv();
    QTest::qWait(50);
    if (editors::CsvErrorsDialog* list = translate.csvErrors())
        ok &= save(list->grab().toImage(), out + "/csv_refused.png");
    translate.csvErrors()->close();
    chooser.path = ws.file("rows.csv");
    QByteArray rows =
        "Slave ID,IP Address TCP,Slave ID TCP,Reserved Sock,Errors Sock,UDP,Broadcast,Mnemonic\r\n";
    for (int r = 1; r <= 30; ++r)
        rows += QByteArray::number(r % 7 == 0 ? 300 : r) + ",10.0.0." + QByteArray::number(r) + "," +
                (r % 5 == 0 ? "256" : "1") + ",N,,N,N,\"Drive " + QByteArray::number(r) + ", north\"\r\n";
    TempWorkspace::writeFile(chooser.path, rows);
    routing.importCsv();
    QTest::qWait(50);
    if (editors::CsvErrorsDialog* list = routing.csvErrors())
        ok &= save(list->grab().toImage(), out + "/csv_row_errors.png");
    ok &= save(routing.grab().toImage(), out + "/routing_imported.png");
    FileChooser::install(nullptr);
    return ok && boxes.shown.isEmpty() ? 0 : 1;
}
