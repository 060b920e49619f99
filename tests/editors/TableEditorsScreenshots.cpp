// Renders both table editors offscreen with a few rows, the translate editor
// with its Data Type drop-down open, the list of a CSV import's problems (a refused
// file, rows that fail the checks, lines longer than the list), the failing cells
// marked, the question on leaving after a change, in English and in a language of
// thrice the length (NAME_long.png), into PNG files for a visual check:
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
#include <QTimer>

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

// Grabs the modal box the editor opens on leaving after a change, then answers No.
class GrabbingBoxes : public FakeMessageBoxes {
public:
    UnsavedAnswer unsavedChanges(QWidget* parent, const QString& text, const QString& saveText) override {
        QTimer::singleShot(300, [this] {
            if (QWidget* box = QApplication::activeModalWidget(); box && box->inherits("QMessageBox")) {
                grabbed = box->grab().toImage();
                box->close();
            }
        });
        MessageBoxes* real = &MessageBoxes::current();
        MessageBoxes::install(nullptr);
        const UnsavedAnswer answer = MessageBoxes::current().unsavedChanges(parent, text, saveText);
        MessageBoxes::install(real);
        return answer;
    }
    QImage grabbed;
};

// Renders everything once, in the language the message table holds; `suffix` marks the file names.
bool render(TempWorkspace& ws, const QString& out, const QString& suffix) {
    auto name = [&](const char* base) {
        return out + QLatin1Char('/') + QLatin1String(base) + suffix + ".png";
    };
    bool ok = true;
    TempWorkspace::writeFile(ws.ctx.state.translateTableFile,
                             TempWorkspace::readFile(testDataPath("editors/var_in.xml")));
    TranslateTableDialog translate(ws.ctx);
    translate.move(0, 0);
    translate.show();
    QCoreApplication::processEvents();
    QTest::qWait(50);
    ok &= save(translate.grab().toImage(), name("translate"));

    editors::TableGrid* grid = translate.grid();
    const QModelIndex cell = translate.model().index(4, tables::TranslateTableModel::DataType);
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    QTest::qWait(20);
    if (auto* combo = grid->findChild<QComboBox*>("CellDropDown")) {
        combo->showPopup();
        QTest::qWait(300); // the popup animates open
    }
    ok &= save(grabWithPopups(translate), name("translate_dropdown"));
    grid->commitOpenEditor();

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
    ok &= save(routing.grab().toImage(), name("routing"));

    // The problems of an import, as the user gets them over the editor.
    OneFile chooser;
    FileChooser::install(&chooser);
    chooser.path = ws.file("refused.csv");
    TempWorkspace::writeFile(chooser.path, "DATA_TYPE;RTU_ADDRESS;TCP_ADD_DEV;TCP_ADDRESS;NPOINTS;MNEMONIC\n"
                                           "Coil Status;1;10.0.0.1;0;1;x\n");
    translate.importCsv();
    QTest::qWait(50);
    if (editors::CsvErrorsDialog* list = translate.csvErrors())
        ok &= save(list->grab().toImage(), name("csv_refused"));
    translate.csvErrors()->close();
    chooser.path = ws.file("rows.csv");
    QByteArray rows =
        "RTU_SA,IP_ADD,TCP_SA,Reserved_Sock,Errors_Sock,UDP,Broadcast,MNEMONIC\r\n";
    for (int r = 1; r <= 30; ++r)
        rows += QByteArray::number(r % 7 == 0 ? 300 : r) + ",10.0.0." + QByteArray::number(r) + "," +
                (r % 5 == 0 ? "256" : "1") + ",N,,N,N,\"Drive " + QByteArray::number(r) + ", north\"\r\n";
    TempWorkspace::writeFile(chooser.path, rows);
    routing.importCsv();
    QTest::qWait(50);
    if (editors::CsvErrorsDialog* list = routing.csvErrors())
        ok &= save(list->grab().toImage(), name("csv_row_errors"));
    routing.csvErrors()->close();
    // The failing cells marked, the count of rows read under the grid.
    routing.grid()->scrollTo(routing.model().index(4, 0), QAbstractItemView::PositionAtTop);
    QTest::qWait(50);
    ok &= save(routing.grab().toImage(), name("routing_imported"));
    // OK stands on the first failing cell.
    routing.confirm();
    QTest::qWait(50);
    ok &= save(routing.grab().toImage(), name("routing_ok_first_error"));

    // A spreadsheet's plain CSV in the Western European code page, read as such.
    chooser.path = ws.file("cp1252.csv");
    TempWorkspace::writeFile(chooser.path, "DATA_TYPE;RTU_ADDRESS;TCP_ADD_DEV;TCP_ADDRESS;N_POINT;MNEMONIC\r\n"
                                           "Coil Status;1;10.0.0.1;0;1;K\xE4lte \x80\r\n"
                                           "Holding Register;2;10.0.0.1;0;200;\x93"
                                           "Druck\x94 \x96 S\xFC"
                                           "d\r\n");
    translate.importCsv();
    QTest::qWait(50);
    if (editors::CsvErrorsDialog* list = translate.csvErrors())
        ok &= save(list->grab().toImage(), name("csv_1252_errors"));
    translate.csvErrors()->close();
    ok &= save(translate.grab().toImage(), name("translate_1252"));

    // Problems longer than a line: wrapped, never scrolled sideways.
    chooser.path = ws.file("long.csv");
    TempWorkspace::writeFile(chooser.path, "DATA_TYPE,RTU_ADDRESS,TCP_ADD_DEV,TCP_ADDRESS,N_POINT," +
                                               QByteArray("Beschreibung der Anlage ").repeated(12) + "\r\n");
    translate.importCsv();
    QTest::qWait(50);
    if (editors::CsvErrorsDialog* list = translate.csvErrors())
        ok &= save(list->grab().toImage(), name("csv_long_lines"));
    translate.csvErrors()->close();

    // Leaving after a change: the question with its three answers.
    auto* fakes = static_cast<GrabbingBoxes*>(&MessageBoxes::current());
    fakes->grabbed = QImage();
    translate.reject();
    ok &= !fakes->grabbed.isNull() && save(fakes->grabbed, name("leave_question"));
    FileChooser::install(nullptr);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    // Offscreen, unless the caller chose a screen (offscreen:configfile=... for its size).
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: tables_screenshots OUTPUT_DIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    TempWorkspace ws;
    ws.makeConfiguration("Plant");
    GrabbingBoxes boxes;
    bool ok = render(ws, out, QString());
    // The longest language a window must hold: every text three times over.
    for (int n = 0; n < MessageTable::Count; ++n)
        ws.ctx.messages.setText(n, MessageTable::defaultText(n).repeated(3));
    MessageBoxes::setButtonTexts(QStringLiteral("OKOKOK"), QStringLiteral("YesYesYes"),
                                 QStringLiteral("NoNoNo"));
    ok &= render(ws, out, QStringLiteral("_long"));
    return ok ? 0 : 1;
}
