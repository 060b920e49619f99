/*
 * Carries out what the table editors share: building the window, loading, checking, saving, CSV
 * exchange and the question before leaving. The model holds the working table between load and
 * save, and the functions in m_description do what depends on the kind of table. Showing loads the
 * model and keeps a copy of its cells, which later tells whether anything would be lost. OK
 * commits the open cell editor, checks, saves and only then closes. Import replaces the rows in
 * the model alone, so they reach the configuration by the same check and save.
 */
#include "configurator/editors/TableEditorDialog.h"
#include "configurator/ui/DialogLook.h"

#include "configurator/editors/CsvErrorsDialog.h"
#include "configurator/editors/RouteQueryBox.h"
#include "configurator/editors/TableGrid.h"
#include "configurator/lang/MessageIds.h"
#include "configurator/project/AtomicFile.h"
#include "configurator/project/FileError.h"
#include "configurator/state/AppContext.h"
#include "configurator/tables/TextTableModel.h"
#include "configurator/ui/FileChooser.h"
#include "configurator/ui/MessageBoxes.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace editors {

using namespace tables;

namespace {

// A lower limit only: retranslate() widens a button whose text needs more.
constexpr int kButtonWidth = 100;

QPushButton* makeButton(const char* name, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    // No default button: Enter in the grid must never save or close the editor.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setMinimumWidth(kButtonWidth);
    return button;
}

} // namespace

DialogFrame::TitleBand tableEditorTitleBand() {
    DialogFrame::TitleBand title;
    title.codePointSize = 20;
    title.codeBold = true;
    title.height = 69;
    title.spacing = 2;
    title.stretchBelow = true;
    return title;
}

// The base reads description.objectName before the member initialiser moves the description away.
// From then on the body must use m_description, not the parameter.
TableEditorDialog::TableEditorDialog(AppContext& ctx, TableEditorDescription description,
                                     TextTableModel* model, QWidget* parent)
    : DialogFrame(description.objectName, parent, true), m_ctx(ctx), m_description(std::move(description)),
      m_model(model) {
    addTitleBand(tableEditorTitleBand());
    productCodeLabel->setText(ctx.state.productCode);

    sga = new TableGrid(this);
    sga->setObjectName(QStringLiteral("sga"));
    // Owned by the dialog, and parented after the grid so that the grid goes first.
    m_model->setParent(this);
    sga->setModel(m_model);

    frameLayout()->addWidget(sga, 1);
    // What an import did, under the grid: one line that needs no answer.
    m_statusLabel = new QLabel(this);
    m_statusLabel->setObjectName(QStringLiteral("statusLabel"));
    m_statusLabel->setContentsMargins(8, 4, 8, 0);
    m_statusLabel->setWordWrap(true);
    m_statusLabel->hide();
    frameLayout()->addWidget(m_statusLabel);

    okButton = makeButton("okButton", this);
    cancelButton = makeButton("cancelButton", this);
    deleteRowButton = makeButton("deleteRowButton", this);
    insertRowButton = makeButton("insertRowButton", this);
    exportButton = makeButton("exportButton", this);
    importButton = makeButton("importButton", this);
    QDialogButtonBox* buttons =
        addButtonBox({.filled = false, .height = 40, .margins = {8, 6, 8, 6}, .spacing = 8});
    // OK, Cancel and the row buttons at the left end (the box puts only ResetRole
    // there), the file buttons at the right.
    for (QPushButton* button : {okButton, cancelButton, deleteRowButton, insertRowButton})
        buttons->addButton(button, QDialogButtonBox::ResetRole);
    buttons->addButton(exportButton, QDialogButtonBox::ActionRole);
    buttons->addButton(importButton, QDialogButtonBox::ActionRole);

    connect(okButton, &QPushButton::clicked, this, [this] { confirm(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { reject(); });
    connect(deleteRowButton, &QPushButton::clicked, this, [this] { deleteRowAtCursor(); });
    connect(insertRowButton, &QPushButton::clicked, this, [this] { insertRowAtCursor(); });
    connect(exportButton, &QPushButton::clicked, this, [this] { exportCsv(); });
    connect(importButton, &QPushButton::clicked, this, [this] { importCsv(); });

    sga->setNumberingWidth(m_description.numberingWidth);
    for (int c = 0; c < m_description.columnWidths.size(); ++c)
        sga->setColumnWidth(c, m_description.columnWidths.at(c));
    // An empty function means the editor has no special columns, and calling it would throw.
    if (m_description.setUpGrid)
        m_description.setUpGrid(*sga);
    // A cell that is edited may pass now: its mark goes (the marks' own signals aside).
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                // In Qt an empty role list means that any role may have changed, so it counts as
                // an edit. Without this filter, a signal sent for a change of marks would start
                // another check from here.
                if (roles.isEmpty() || roles.contains(Qt::EditRole))
                    recheckMarks();
            });
    resize(m_description.clientSize);
    // Comes last because it needs the buttons, grid and model made above. The route box and the
    // CSV problem list do not exist yet, hence the null tests in retranslate().
    retranslate();
}

void TableEditorDialog::retranslate() {
    const TableEditorDescription::Texts& texts = m_description.texts;
    setWindowTitle(m_ctx.msg(texts.caption));
    productDescriptionLabel->setText(m_ctx.msg(texts.description));
    okButton->setText(m_ctx.msg(texts.ok));
    cancelButton->setText(m_ctx.msg(texts.cancel));
    deleteRowButton->setText(m_ctx.msg(texts.deleteRow));
    insertRowButton->setText(m_ctx.msg(texts.insertRow));
    exportButton->setText(m_ctx.msg(MessageId::CsvExportButton));
    importButton->setText(m_ctx.msg(MessageId::CsvImportButton));
    // Six buttons share the band: in a language with long texts none may be squeezed
    // below its text, the dialog grows instead.
    for (QPushButton* button :
         {okButton, cancelButton, deleteRowButton, insertRowButton, exportButton, importButton}) {
        // Worked out from the current text each time, so a button can also become narrower again:
        // a hint of 140 gives 140, a hint of 80 gives 100.
        button->setMinimumWidth(std::max(kButtonWidth, button->sizeHint().width()));
    }
    if (m_csvErrors)
        m_csvErrors->retranslate();
    if (m_routeBox)
        m_routeBox->retranslate();
    sga->setNumberingTitle(m_ctx.msg(texts.numbering));
    QStringList headers;
    for (int number : std::as_const(m_description.headerMessages))
        headers.append(m_ctx.msg(number));
    m_model->setHeaders(headers);
    if (m_description.retranslateGrid)
        m_description.retranslateGrid(*sga, *m_model, m_ctx.messages);
    // Runs after the new headers are set, and starts from the described widths, not from those a
    // previous language left behind.
    sga->fitToHeaders(m_description.columnWidths, m_description.numberingWidth);
}

void TableEditorDialog::prepareToShow() {
    const QStringList errors = m_description.load(*m_model, m_ctx.state);
    // Taken after the load, even a faulty one, so rows missing because of a load fault do not
    // count as the user's changes. It covers all rows, not just those within the extent.
    m_loadedCells = m_model->rowsOfCells(m_model->rowCount());
    m_statusLabel->clear();
    m_statusLabel->hide();
    resetCurrentCell();
    reportLoadErrors(errors);
}

// Writes nothing itself: confirm() saves once this returns true.
bool TableEditorDialog::checkAndSave() {
    if (const auto error = m_description.check(*m_model, m_ctx.messages)) {
        // The user sees every failing cell, stands on the first and reads its error.
        m_model->markCells(m_description.checkAll(*m_model, m_ctx.messages));
        goToCell(*error);
        showError(this, error->text);
        return false;
    }
    return true;
}

// Error rows count from 1 and columns from 0, with a negative column for none: row 3, column -1
// selects index (2, 0). A row outside the table leaves the cursor where it is.
void TableEditorDialog::goToCell(const CheckError& error) {
    if (error.row < 1 || error.row > m_model->rowCount())
        return;
    const QModelIndex cell = m_model->index(error.row - 1, std::max(error.column, 0));
    sga->setCurrentIndex(cell);
    sga->scrollTo(cell, QAbstractItemView::PositionAtCenter);
}

// Checks the whole table again, so one edit can clear marks in other rows too. With no marks the
// check is skipped, which spares ordinary typing the cost.
void TableEditorDialog::recheckMarks() {
    if (m_model->hasMarks())
        m_model->keepMarksStillFailing(m_description.checkAll(*m_model, m_ctx.messages),
                                       m_description.extent(*m_model));
}

// Although const, this commits the open cell editor and so may change the model. Contents are
// compared, so a value changed and then typed back counts as unchanged.
bool TableEditorDialog::hasUnsavedChanges() const {
    sga->commitOpenEditor();
    return m_model->rowsOfCells(m_model->rowCount()) != m_loadedCells;
}

QString TableEditorDialog::statusText() const {
    return m_statusLabel->text();
}

void TableEditorDialog::reject() {
    // Visibility is tested first, so a hidden dialog closes without a question and without
    // touching its cell editor.
    if (!isVisible() || !hasUnsavedChanges()) {
        DialogFrame::reject();
        return;
    }
    // The communication settings dialog's question, with saving as a third way out.
    switch (askUnsavedChanges(this, m_ctx.msg(MessageId::CommExitWithoutSaving),
                              m_ctx.msg(MessageId::UnsavedSave))) {
    case MessageBoxes::UnsavedAnswer::Save:
        // Goes the same way as OK, so a failed check or write leaves the dialog open instead of
        // losing the edits.
        confirm();
        break;
    case MessageBoxes::UnsavedAnswer::Discard:
        // The base version is named because a plain reject() would come back here and ask again.
        DialogFrame::reject();
        break;
    case MessageBoxes::UnsavedAnswer::Back:
        break;
    }
}

void TableEditorDialog::insertRow(int rowNumber, TextTableModel& tableModel) {
    tableModel.insertEmptyRow(rowNumber - 1);
}

void TableEditorDialog::deleteRow(int rowNumber, TextTableModel& tableModel) {
    tableModel.removeRowShifting(rowNumber - 1);
}

void TableEditorDialog::confirm() {
    // Must come before the check, or text still in the cell editor would be neither checked nor
    // saved.
    sga->commitOpenEditor();
    if (!checkAndSave())
        return;
    try {
        m_description.save(*m_model, m_ctx.state);
    } catch (const FileError& e) {
        // Returns without accept(), so the edited rows stay in the grid for another try.
        showError(this, e.text());
        return;
    }
    accept();
}

void TableEditorDialog::deleteRowAtCursor() {
    sga->commitOpenEditor();
    // Read before the question, so the row named in it is the one deleted. The commit above lets
    // the open editor finish before rows move under it.
    const int row = currentRow();
    if (askQuestion(this, m_ctx.msg(m_description.deleteQuestionMessage) + QString::number(row)))
        deleteRow(row, *m_model);
}

void TableEditorDialog::insertRowAtCursor() {
    // With no current cell this is row 1, so the empty row goes in at the top.
    insertRow(currentRow(), *m_model);
}

namespace {

// CSV files go to and come from the user's own folders, never the workspace: the
// folder of the last export or import, else the documents folder.
QString suggestedCsvFile(const AppState& state, TableKind kind) {
    QString folder = state.lastCsvFolder;
    // The remembered folder may have been removed or unplugged since, so it is used only if it
    // still exists.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The documents location can be empty or not exist either, and then the home folder serves.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return QDir(folder).filePath(kind == TableKind::Translate ? QStringLiteral("translate.csv")
                                                              : QStringLiteral("routing.csv"));
}

} // namespace

// Runs no check, so a table with failing cells can be exported as well. Only the rows within the
// extent are written, unlike the comparison for unsaved changes, which takes all rows.
void TableEditorDialog::exportCsv() {
    sga->commitOpenEditor();
    const QString path = FileChooser::current().saveFile(this, m_ctx.msg(MessageId::CsvExportTitle),
                                                         suggestedCsvFile(m_ctx.state, m_description.csvKind),
                                                         m_ctx.msg(MessageId::CsvFileFilter));
    if (path.isEmpty())
        return;
    const QByteArray csv =
        exportTableCsv(m_description.csvKind, m_model->rowsOfCells(m_description.extent(*m_model)));
    try {
        project::writeFileAtomically(path, csv);
    } catch (const FileError& e) {
        showError(this, e.text());
        return;
    }
    // Reached only after a successful write, so a folder that could not be written to is not
    // remembered.
    m_ctx.session.setLastCsvFolder(QFileInfo(path).absolutePath());
}

void TableEditorDialog::importCsv() {
    sga->commitOpenEditor();
    const QString path = FileChooser::current().openFile(this, m_ctx.msg(MessageId::CsvImportTitle),
                                                         suggestedCsvFile(m_ctx.state, m_description.csvKind),
                                                         m_ctx.msg(MessageId::CsvFileFilter));
    if (path.isEmpty())
        return;
    // Remembered before the file is read, so the next file dialog starts there even if this import
    // fails.
    m_ctx.session.setLastCsvFolder(QFileInfo(path).absolutePath());
    // The broadcast setting comes from the model as it stands now, so it has to be read before the
    // rows are replaced.
    const CsvImport imported = importTableCsvFile(path, m_description.csvKind, m_ctx.messages,
                                                  m_description.broadcastEnable(*m_model));
    const QString note = imported.note(m_ctx.messages);
    auto withNote = [&](const QString& text) {
        return note.isEmpty() ? text : text + QLatin1Char('\n') + note;
    };
    // Leaves before the model is touched: the grid, its marks and the status line stay as they
    // were.
    if (!imported.readable()) {
        showCsvProblems(withNote(m_ctx.msg(MessageId::CsvNotImported)), imported.describe(m_ctx.messages));
        return;
    }
    // The rows go into the grid even when some fail a check: the user corrects them
    // there, marked, and OK checks again before anything is written.
    m_model->setRows(imported.rows);
    m_model->markCells(m_description.checkAll(*m_model, m_ctx.messages));
    resetCurrentCell();
    m_statusLabel->setText(
        withNote(m_ctx.msg(MessageId::CsvImportedRows) + QString::number(imported.rows.size())));
    m_statusLabel->show();
    // The rows are already in the grid here; the list only adds what was wrong with some of them.
    if (!imported.rowProblems.empty())
        showCsvProblems(withNote(m_ctx.msg(MessageId::CsvImportedWithErrors)),
                        imported.describe(m_ctx.messages));
}

// The list window is made on first use and then kept, so later imports reuse it. open() returns at
// once, and the user can read the list after the import has ended.
void TableEditorDialog::showCsvProblems(const QString& summary, const QStringList& problems) {
    if (!m_csvErrors)
        m_csvErrors = new CsvErrorsDialog(m_ctx, this);
    m_csvErrors->setProblems(summary, problems);
    m_csvErrors->open();
}

int TableEditorDialog::currentRow() const {
    const QModelIndex current = sga->currentIndex();
    // Model rows count from 0: index 4 is row 5. Without a valid current cell the answer is 1, so
    // callers always get a number of at least 1.
    return current.isValid() ? current.row() + 1 : 1;
}

void TableEditorDialog::reportLoadErrors(const QStringList& errors) {
    if (errors.isEmpty())
        return;
    // Outside a showing there is nothing to wait for, so the errors are shown at once.
    if (!showingNow()) {
        for (const QString& error : errors)
            showError(this, error);
        return;
    }
    // A zero timer runs once control is back in the event loop. The list is captured by value
    // because the caller's is gone by then, and passing the dialog as context drops the call if
    // the dialog is destroyed first.
    QTimer::singleShot(0, this, [this, errors] {
        for (const QString& error : errors)
            showError(this, error);
    });
}

void TableEditorDialog::resetCurrentCell() {
    sga->setCurrentIndex(m_model->index(0, 0));
    sga->scrollToTop();
}

// Needs the grid and model, so a derived constructor calls it after the base is built. It is meant
// for one call: a second would add another box, and m_routeBox would point only to the newer.
void TableEditorDialog::addRouteBox(std::function<routing::ConverterConfiguration()> edited) {
    m_routeBox = new RouteQueryBox(
        m_ctx,
        [this, edited = std::move(edited)] {
            // Throws the check's text as a FileError, so edited() runs only on rows that pass.
            if (const auto error = m_description.check(*m_model, m_ctx.messages))
                throw FileError(error->text);
            return edited();
        },
        this);
    // Placed by the grid's own position, which puts the box between the grid and the status line.
    frameLayout()->insertWidget(frameLayout()->indexOf(sga) + 1, m_routeBox);
    // Tab reads the box after the grid, before the buttons below it.
    QWidget* previous = sga;
    for (QWidget* w : m_routeBox->findChildren<QWidget*>()) {
        // Skips separate windows, widgets that pass their focus to another, and those Tab does not
        // reach. Each remaining one is chained after the one before it, starting from the grid.
        if (!w->isWindow() && !w->focusProxy() && (w->focusPolicy() & Qt::TabFocus)) {
            QWidget::setTabOrder(previous, w);
            previous = w;
        }
    }
    connect(m_model, &QAbstractItemModel::dataChanged, m_routeBox, &RouteQueryBox::configurationChanged);
    // A reset replaces the contents without naming cells through dataChanged, so the box has to
    // listen to both signals.
    connect(m_model, &QAbstractItemModel::modelReset, m_routeBox, &RouteQueryBox::configurationChanged);
}

} // namespace editors
