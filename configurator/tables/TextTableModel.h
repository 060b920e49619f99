#pragma once

#include "configurator/tables/TableCells.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace tables {

// A fixed-size grid of text cells: the model behind the table editors' grids.
// Model rows are 0-based; the editors speak of rows 1..rowCount, which the
// vertical header shows as the numbering column. Columns listed as check
// columns hold "Y" or "N" and show a check box: any other text (empty
// included) shows unchecked, toggling writes "Y" or "N".
class TextTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TextTableModel(int rows, int columns, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString& text);

    void setHeaders(const QStringList& headers);
    void setCheckColumns(const QList<int>& columns);
    bool isCheckColumn(int column) const { return m_checkColumns.contains(column); }

    // Empties every cell.
    void clearCells();
    // Empties every cell and fills the first rows with `rows` (cells in column
    // order; rows beyond the table and cells beyond its columns are left out).
    void setRows(const std::vector<QStringList>& rows);
    // The cells of rows 0..count-1, in column order.
    std::vector<QStringList> rowsOfCells(int count) const;
    // Moves rows row..last-1 down by one and empties `row`; the last row's content is lost.
    void insertEmptyRow(int row);
    // Moves rows row+1..last up by one and empties the last row.
    void removeRowShifting(int row);

    // Cells that failed a check carry the check's text as their tooltip and in
    // MarkRole, by which the grid shows them on a warning colour. The marks move with
    // their rows when rows are inserted or deleted.
    static constexpr int MarkRole = Qt::UserRole + 1;
    // Marks the cells of `errors` (those of a row and column), and only those.
    void markCells(const std::vector<CheckError>& errors);
    // Keeps the marks of the cells that `errors` (a new check of the first
    // `checkedRows` rows) still names, with its texts, and takes the others of those
    // rows away: a mark lasts until its cell passes. Rows the check did not reach
    // (below a blank key) keep their marks as they are.
    void keepMarksStillFailing(const std::vector<CheckError>& errors, int checkedRows);
    // The check's text on a marked cell; empty for a cell without a mark.
    QString cellMark(int row, int column) const;
    bool hasMarks() const;

protected:
    // Direct cell access for bulk loads, which run between beginResetModel() and
    // endResetModel() so that a full table costs one reset and no per-cell signal.
    QString& at(int row, int column) { return m_cells[static_cast<std::size_t>(row * m_columns + column)]; }
    const QString& at(int row, int column) const {
        return m_cells[static_cast<std::size_t>(row * m_columns + column)];
    }
    void emptyAllCells();
    // The number of rows before the first one whose `keyColumn` cell is blank.
    int rowsUpToBlank(int keyColumn) const;

    // The texts of the two faults a table file can show while loading.
    static QString missingAttributeText(const QString& path, int row, const QString& attribute);
    static QString tooManyRowsText(const QString& path, std::size_t rowsInFile, int rowCount);

private:
    void copyRow(int from, int to);
    void emptyRow(int row);
    QString& markAt(int row, int column) {
        return m_marks[static_cast<std::size_t>(row * m_columns + column)];
    }
    // Signals the change of every marked cell in `before` and in the current marks.
    void marksChanged(const std::vector<QString>& before);

    int m_rows;
    int m_columns;
    std::vector<QString> m_cells;
    std::vector<QString> m_marks; // the check's text per cell; empty: no mark
    QStringList m_headers;
    QList<int> m_checkColumns;
};

} // namespace tables
