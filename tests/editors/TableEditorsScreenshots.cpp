// Renders both table editors offscreen with a few rows, and the translate
// editor with its Data Type drop-down open, into PNG files for a visual check:
//   tables_screenshots OUTPUT_DIR
#include "configurator/editors/TFRouting_Slave_Address.h"
#include "configurator/editors/TFTranslateTable_863.h"
#include "configurator/editors/TableGrid.h"
#include "configurator/project/ParGenFile.h"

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

    TempWorkspace::writeFile(ws.ctx.state.File_Var,
                             TempWorkspace::readFile(testDataPath("editors/var_in.xml")));
    TFTranslateTable_863 translate(ws.ctx);
    translate.move(0, 0);
    translate.show();
    QCoreApplication::processEvents();
    QTest::qWait(50);
    ok &= save(translate.grab().toImage(), out + "/translate.png");

    QTableView* grid = translate.grid();
    const QModelIndex cell = translate.model().index(4, editors::TranslateTableModel::DataType);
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
    project::writeParGen(ws.ctx.state.File_ParGen, parGen);
    TempWorkspace::writeFile(ws.ctx.state.File_Routing,
                             TempWorkspace::readFile(testDataPath("editors/routing_edited.xml")));
    TFRouting_Slave_Address routing(ws.ctx);
    routing.move(0, 0);
    routing.show();
    QCoreApplication::processEvents();
    routing.grid()->setCurrentIndex(routing.model().index(1, 1));
    QTest::qWait(50);
    ok &= save(routing.grab().toImage(), out + "/routing.png");
    return ok && boxes.shown.isEmpty() ? 0 : 1;
}
