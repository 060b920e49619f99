#pragma once

#include "configurator/routing/ConverterConfiguration.h"
#include "configurator/tables/TableCells.h"
#include "configurator/tables/TableCsv.h"
#include "configurator/ui/DialogFrame.h"
#include "configurator/ui/LangAware.h"

#include <QList>
#include <QSize>

#include <functional>
#include <optional>
#include <vector>

class MessageTable;
class QLabel;
class QPushButton;
struct AppContext;
struct AppState;

namespace tables {
class TextTableModel;
}

namespace editors {

class CsvErrorsDialog;
class RouteQueryBox;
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
    // Every failing check of the rows; the first is the one `check` gives.
    std::function<std::vector<tables::CheckError>(const tables::TextTableModel&, const MessageTable&)>
        checkAll;
    // Writes the table back; throws FileError.
    std::function<void(const tables::TextTableModel&, const AppState&)> save;
    // Per-column editors beyond plain text (check box columns come from the model).
    std::function<void(TableGrid&)> setUpGrid;
    // Texts of the grid's cells in the user's language, beyond the headers (none when null).
    std::function<void(TableGrid&, tables::TextTableModel&, const MessageTable&)> retranslateGrid;
    // The table as CSV: its columns, the rows that make up the table (those
    // before the first blank key) and whether the checks allow slave ID 0.
    tables::TableKind csvKind;
    std::function<int(const tables::TextTableModel&)> extent;
    std::function<bool(const tables::TextTableModel&)> broadcastEnable;
};

// A table editor: the title band, the grid `sga` in the middle, a status line, and
// the button band (OK, Cancel, Delete Row, Insert Row, Export..., Import...). Every
// showing reloads the files; OK checks and saves, or selects the first failing cell
// and names its error. Cancel, Escape and the close box leave without saving; after
// a change they first ask whether to save, to leave without saving, or to go back.
// Export writes the table as the grid shows it to a CSV file; Import reads one into
// the grid (the file is written only by OK) and says how many rows it read, or
// leaves the grid as it was when the file cannot be read as the table. It lists the
// problems it found, and marks the cells that fail a check until they pass.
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
    // Cancel, Escape and the close box.
    void reject() override;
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

    // The grid differs from what the last showing loaded (an open cell editor's text included).
    bool hasUnsavedChanges() const;
    // What the last import says of itself ("Rows imported: N"); empty before one.
    QString statusText() const;
    // "Where does a request go?" under the grid, for the table as edited (nullptr when the
    // editor has none).
    RouteQueryBox* routeBox() const { return m_routeBox; }

protected:
    // Puts "Where does a request go?" under the grid. `edited` gives the configuration with
    // this table's rows as they would be saved; the rows are checked first, so a table that
    // fails its check is told as OK would tell it.
    void addRouteBox(std::function<routing::ConverterConfiguration()> edited);
    // Puts the focus on the first cell, as after opening.
    void resetCurrentCell();
    // Shows the errors of a load. During a showing they wait until the dialog
    // is on screen, so that each box stands over the editor it belongs to.
    void reportLoadErrors(const QStringList& errors);
    // Opens the list of an import's problems over the editor, without blocking.
    void showCsvProblems(const QString& summary, const QStringList& problems);
    // Selects the cell of `error` (its row's first cell when it names no column) and scrolls to it.
    void goToCell(const tables::CheckError& error);
    // After an edit: the marked cells that pass now lose their mark.
    void recheckMarks();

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
    QLabel* m_statusLabel;
    CsvErrorsDialog* m_csvErrors = nullptr;
    RouteQueryBox* m_routeBox = nullptr;
    // The cells as loaded, to tell whether leaving loses anything.
    std::vector<QStringList> m_loadedCells;
};

} // namespace editors
