// Load and OK of a full translate table (1400 rows of var.xml): the model alone
// and the dialog with its grid attached; its export to CSV and import back.
#include "configurator/editors/TranslateTableDialog.h"
#include "configurator/lang/MessageTable.h"
#include "configurator/project/AtomicFile.h"
#include "configurator/state/AppContext.h"
#include "configurator/tables/TableCsv.h"
#include "configurator/tables/TranslateTableModel.h"
#include "configurator/ui/MessageBoxes.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// Answers nothing and shows nothing: a benchmark never opens a box.
class SilentBoxes : public MessageBoxes {
public:
    // An error box would mean the table or a step was refused, and the figures would then time the
    // wrong path, so the run stops at once.
    void error(QWidget*, const QString& text) override {
        std::fprintf(stderr, "unexpected error box: %s\n", qPrintable(text));
        std::abort();
    }
    bool question(QWidget*, const QString&) override { return false; }
};

// A temporary workspace holding one project, Bench, whose translate table has every row filled.
// The benchmarks share it, and those that save write over the same table file.
struct Workspace {
    QTemporaryDir dir;
    AppContext ctx;

    Workspace() {
        ctx.messages.setDefaultMessages();
        ctx.session.setWorkspace(dir.path());
        // The project folder has to exist before the configuration is opened, and the table's path
        // is read from the state only after that.
        QDir().mkpath(dir.filePath(QStringLiteral("PROJECTS/Bench")));
        ctx.session.openConfiguration(QStringLiteral("Bench"));
        QByteArray bytes = "<TCP_MASTER_TO_RTU_SLAVE>\n";
        for (int r = 0; r < tables::TranslateTableModel::RowCount; ++r) {
            bytes +=
                QStringLiteral(
                    "  <row DATA_TYPE=\"%1\" RTU_ADDRESS=\"%2\" TCP_ADD_DEV_1=\"192\" TCP_ADD_DEV_2=\"168\" "
                    "TCP_ADD_DEV_3=\"%3\" TCP_ADD_DEV_4=\"%4\" TCP_ADDRESS=\"%5\" N_POINT=\"%6\" "
                    "MNEMONIC=\"Line %7 pump\"/>\n")
                    .arg(r % 4 + 1)
                    .arg(r * 40)
                    .arg(r / 250)
                    .arg(r % 250 + 1)
                    .arg(r * 10)
                    .arg(r % 100 + 1)
                    .arg(r + 1)
                    .toUtf8();
        }
        bytes += "</TCP_MASTER_TO_RTU_SLAVE>\n<!--SW_VERSION = 2.500-->\n";
        QFile file(ctx.state.translateTableFile);
        // A table cut short would make every later figure meaningless, so a partial write ends the
        // program.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            std::abort();
    }
};

// Built at the first call, not at program start, so the QApplication and the silent boxes from
// main are already in place. Being static, it is destroyed only after main has returned.
Workspace& workspace() {
    static Workspace ws;
    return ws;
}

void BM_ModelLoad(benchmark::State& state) {
    tables::TranslateTableModel model;
    for (auto _ : state) {
        // The same model is loaded again on each pass, so its construction is not timed.
        const QStringList errors = model.load(workspace().ctx.state.translateTableFile);
        benchmark::DoNotOptimize(errors);
    }
    // Checked once after the loop: a load that dropped rows would look faster than it is.
    if (model.extent() != 1400)
        state.SkipWithError("not all rows loaded");
}

void BM_ModelCheckAndSave(benchmark::State& state) {
    tables::TranslateTableModel model;
    // Loading happens before the loop, so only the check and the save are timed.
    model.load(workspace().ctx.state.translateTableFile);
    for (auto _ : state) {
        // A true result from check means the table was refused.
        if (model.check(workspace().ctx.messages))
            state.SkipWithError("check failed");
        model.save(workspace().ctx.state.translateTableFile);
    }
}

void BM_DialogPrepareToShow(benchmark::State& state) {
    TranslateTableDialog dialog(workspace().ctx);
    // The dialog is shown before the loop, so the passes work on a visible grid and leave out the
    // first showing.
    dialog.show();
    for (auto _ : state) {
        dialog.prepareToShow();
        // Runs the events that prepareToShow left in the queue, so their cost counts in the pass
        // that caused them.
        QCoreApplication::processEvents();
    }
    dialog.hide();
}

void BM_DialogOk(benchmark::State& state) {
    TranslateTableDialog dialog(workspace().ctx);
    dialog.show();
    for (auto _ : state) {
        dialog.confirm();
        QCoreApplication::processEvents();
    }
    // Anything but Accepted means that confirm turned the table down, and the time would then be
    // that of a refusal.
    if (dialog.result() != QDialog::Accepted)
        state.SkipWithError("OK did not close the dialog");
}

// var.xml to a CSV file, as `lumaro-config export` and the editor's Export do it.
void BM_CsvExport(benchmark::State& state) {
    const QString csvPath = workspace().dir.filePath("translate.csv");
    tables::TranslateTableModel model;
    for (auto _ : state) {
        // Reading var.xml is part of each pass, so this figure includes a load as well as the CSV
        // writing.
        if (!model.load(workspace().ctx.state.translateTableFile).isEmpty())
            state.SkipWithError("load failed");
        project::writeFileAtomically(
            csvPath, tables::exportTableCsv(tables::TableKind::Translate, model.rowsOfCells(model.extent())));
    }
}

// The CSV file back: parsed, every row checked, var.xml written.
void BM_CsvImport(benchmark::State& state) {
    const QString csvPath = workspace().dir.filePath("translate.csv");
    {
        // The import writes its own CSV file first, untimed, so it also works when a filter leaves
        // BM_CsvExport out.
        tables::TranslateTableModel model;
        model.load(workspace().ctx.state.translateTableFile);
        project::writeFileAtomically(
            csvPath, tables::exportTableCsv(tables::TableKind::Translate, model.rowsOfCells(model.extent())));
    }
    tables::TranslateTableModel model;
    for (auto _ : state) {
        const tables::CsvImport imported = tables::importTableCsvFile(csvPath, tables::TableKind::Translate,
                                                                      workspace().ctx.messages, false);
        // The row count is checked too, so an import that passes but loses rows is not taken for a
        // fast one.
        if (!imported.passes() || imported.rows.size() != 1400)
            state.SkipWithError("import refused");
        model.setRows(imported.rows);
        model.save(workspace().ctx.state.translateTableFile);
    }
}

// Benchmarks run in the order they are registered here; the unit only sets how the times are
// printed.
BENCHMARK(BM_ModelLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvExport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvImport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelCheckAndSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DialogPrepareToShow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DialogOk)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin while QApplication is constructed, so this must come first. It
    // lets the dialogs run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SilentBoxes boxes;
    // Must precede the benchmarks, since the first use of the workspace or a dialog could
    // otherwise meet the real boxes.
    MessageBoxes::install(&boxes);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The boxes object is local to main while the shared workspace outlives it, so the pointer is
    // withdrawn before it would dangle.
    MessageBoxes::install(nullptr);
    return 0;
}
