#pragma once

#include "configurator/tables/TableCells.h"
#include "configurator/tables/TableCsv.h"
#include "configurator/ui/DialogFrame.h"
#include "configurator/ui/LangAware.h"

#include <QList>
#include <QSize>

#include <functional>
#include <optional>

class MessageTable;
class QPushButton;
struct AppContext;
struct AppState;

namespace tables {
class TextTableModel;
}

namespace editors {

class CsvErrorsDialog;
class TableGrid;

// What makes one table editor differ from the other: its name, size and columns,
// its texts, and which files its model reads and writes.
struct TableEditorDescription {
    const char* objectName;
    QSize clientSize;
    int numberingWidth;
    QList<int> columnWidths;
    // The message numbers of its texts; each editor has its own.
    struct Texts {
        int caption;
        int description;
        int ok;
        int cancel;
        int deleteRow;
        int insertRow;
        int numbering;
    } texts;
    QList<int> headerMessages;
    int deleteQuestionMessage; // followed by the row number
    // Empties the table and loads it from the active configuration's files; the
    // texts of the faults met (the rows read before a fault stay).
    std::function<QStringList(tables::TextTableModel&, const AppState&)> load;
    // The first failing check of the rows, if any.
    std::function<std::optional<tables::CheckError>(const tables::TextTableModel&, const MessageTable&)>
        check;
    // Writes the table back; throws FileError.
    std::function<void(const tables::TextTableModel&, const AppState&)> save;
    // Per-column editors beyond plain text (check box columns come from the model).
    std::function<void(TableGrid&)> setUpGrid;
    // The table as CSV: its columns, the rows that make up the table (those
    // before the first blank key) and whether the checks allow slave ID 0.
    tables::TableKind csvKind;
    std::function<int(const tables::TextTableModel&)> extent;
    std::function<bool(const tables::TextTableModel&)> broadcastEnable;
};

// A table editor: the title band, the grid `sga` in the middle, and the button band
// (OK, Cancel, Delete Row, Insert Row, Export..., Import...). Every showing reloads
// the files; OK checks and saves; Cancel and the close box leave without saving.
// Export writes the table as the grid shows it to a CSV file; Import reads one into
// the grid (the file is written only by OK), or leaves the grid as it was when the
// file cannot be read as the table, and lists the problems it found.
// The table editors' title band: the large software code above the description.
// The dialogs that open over an editor wear the same.
DialogFrame::TitleBand tableEditorTitleBand();

class TableEditorDialog : public DialogFrame, public LangAware {
    Q_OBJECT
public:
    // Takes ownership of `model`.
    TableEditorDialog(AppContext& ctx, TableEditorDescription description, tables::TextTableModel* model,
                      QWidget* parent = nullptr);

    void retranslate() override;
    void prepareToShow() override;

    // Checks the table's rows; shows the first error and returns false.
    bool checkAndSave();
    // Shift the rows at the 1-based row rowNumber: insertion empties it and loses
    // the last row, deletion moves the rows below it up and empties the last.
    static void insertRow(int rowNumber, tables::TextTableModel& tableModel);
    static void deleteRow(int rowNumber, tables::TextTableModel& tableModel);

    void confirm();
    void deleteRowAtCursor();
    void insertRowAtCursor();
    void exportCsv();
    void importCsv();

    // The grid's model; the cells are the table between loading and saving.
    tables::TextTableModel& model() const { return *m_model; }
    TableGrid* grid() const { return sga; }
    // The list of the last import's problems (nullptr before the first).
    CsvErrorsDialog* csvErrors() const { return m_csvErrors; }

    // 1-based number of the row holding the grid's focused cell (row 1 when none).
    int currentRow() const;

protected:
    // Puts the focus on the first cell, as after opening.
    void resetCurrentCell();
    // Shows the errors of a load. During a showing they wait until the dialog
    // is on screen, so that each box stands over the editor it belongs to.
    void reportLoadErrors(const QStringList& errors);
    // Opens the list of an import's problems over the editor, without blocking.
    void showCsvProblems(const QString& summary, const QStringList& problems);

    AppContext& m_ctx;
    TableEditorDescription m_description;
    tables::TextTableModel* m_model;

    TableGrid* sga;
    QPushButton* okButton;
    QPushButton* cancelButton;
    QPushButton* deleteRowButton;
    QPushButton* insertRowButton;
    QPushButton* exportButton;
    QPushButton* importButton;
    CsvErrorsDialog* m_csvErrors = nullptr;
};

} // namespace editors
