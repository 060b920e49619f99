/*
 * Keeps a fixed grid of cell texts and a parallel grid of check texts, both stored row after row
 * in flat vectors, and serves them to Qt views. Single edits go through setData, which signals one
 * cell, while bulk loads write through at() inside a model reset. Inserting or removing a row
 * copies texts and marks within the grid, so the row count stays the same and only dataChanged is
 * sent. Marks come from lists of errors handed in, and marksChanged signals the cells whose mark
 * differs.
 */
#include "configurator/tables/TextTableModel.h"

#include "configurator/tables/TableCells.h"

#include <QDir>

#include <algorithm>

namespace tables {

namespace {
const QString kChecked = QStringLiteral("Y");
const QString kUnchecked = QStringLiteral("N");
} // namespace

// m_marks takes its size from m_cells, so m_cells must stay declared before it; one index then
// serves both vectors.
TextTableModel::TextTableModel(int rows, int columns, QObject* parent)
    : QAbstractTableModel(parent), m_rows(rows), m_columns(columns),
      m_cells(static_cast<std::size_t>(rows * columns)), m_marks(m_cells.size()) {}

int TextTableModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and the cells of a flat table have no children.
    return parent.isValid() ? 0 : m_rows;
}

int TextTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_columns;
}

QVariant TextTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const QString& text = at(index.row(), index.column());
    // Tested before the check columns, so a mark replaces the usual tooltip in either kind of
    // column.
    if (const QString& mark = m_marks[static_cast<std::size_t>(index.row() * m_columns + index.column())];
        !mark.isEmpty()) {
        if (role == MarkRole || role == Qt::ToolTipRole)
            return mark;
    }
    // A check column gives no display text, so only the box is drawn. The tooltip gives the stored
    // text, which tells an odd text such as "X" from a plain "N", both of them shown unchecked.
    if (isCheckColumn(index.column())) {
        switch (role) {
        case Qt::CheckStateRole:
            return text == kChecked ? Qt::Checked : Qt::Unchecked;
        case Qt::EditRole:
            return text;
        case Qt::ToolTipRole:
            return text;
        default:
            return {};
        }
    }
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return text;
    return {};
}

bool TextTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    QString text;
    // Any state other than Qt::Checked, a partial one included, is stored as "N".
    if (role == Qt::CheckStateRole && isCheckColumn(index.column()))
        text = value.value<Qt::CheckState>() == Qt::Checked ? kChecked : kUnchecked;
    else if (role == Qt::EditRole)
        text = value.toString();
    else
        return false;
    QString& cellText = at(index.row(), index.column());
    // Storing the same text again sends no signal but still returns true, since the edit was
    // accepted.
    if (cellText != text) {
        cellText = text;
        Q_EMIT dataChanged(index, index);
    }
    return true;
}

Qt::ItemFlags TextTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A check cell is not editable, so views toggle its box and do not open a text editor on it.
    if (isCheckColumn(index.column()))
        f |= Qt::ItemIsUserCheckable;
    else
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant TextTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical) {
        if (section < 0 || section >= m_rows)
            return {};
        if (role == Qt::DisplayRole)
            return QString::number(section + 1);
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        return {};
    }
    if (section < 0 || section >= m_columns)
        return {};
    // With fewer headers than columns, the remaining columns get an empty title.
    if (role == Qt::DisplayRole)
        return section < m_headers.size() ? m_headers.at(section) : QString();
    return {};
}

QString TextTableModel::cell(int row, int column) const {
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
        return {};
    return at(row, column);
}

void TextTableModel::setCell(int row, int column, const QString& text) {
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
        return;
    // Goes in as an edit, so a check column takes any text here, not just "Y" or "N". Each changed
    // cell sends its own signal.
    setData(index(row, column), text, Qt::EditRole);
}

void TextTableModel::setHeaders(const QStringList& headers) {
    m_headers = headers;
    if (m_columns > 0)
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, m_columns - 1);
}

void TextTableModel::setCheckColumns(const QList<int>& columns) {
    m_checkColumns = columns;
    // A column that starts or stops being a check column answers differently for several roles, so
    // the whole grid is signalled. An empty grid has no corner cells to name.
    if (m_rows > 0 && m_columns > 0)
        Q_EMIT dataChanged(index(0, 0), index(m_rows - 1, m_columns - 1));
}

void TextTableModel::clearCells() {
    // One reset instead of thousands of cell signals: loading a full table stays quick.
    beginResetModel();
    emptyAllCells();
    endResetModel();
}

void TextTableModel::setRows(const std::vector<QStringList>& rows) {
    beginResetModel();
    emptyAllCells();
    // Rows that the input does not reach stay empty: 3 rows put into a grid of 10 leave the last 7
    // blank.
    const int count = std::min(static_cast<int>(rows.size()), m_rows);
    for (int r = 0; r < count; ++r) {
        const QStringList& cells = rows[static_cast<std::size_t>(r)];
        const int columns = std::min(static_cast<int>(cells.size()), m_columns);
        for (int c = 0; c < columns; ++c)
            at(r, c) = cells.at(c);
    }
    endResetModel();
}

std::vector<QStringList> TextTableModel::rowsOfCells(int count) const {
    std::vector<QStringList> rows;
    // Keeps at() within the grid: -1 becomes 0, and a count above the table's size becomes m_rows.
    count = std::clamp(count, 0, m_rows);
    rows.reserve(static_cast<std::size_t>(count));
    for (int r = 0; r < count; ++r) {
        QStringList cells;
        cells.reserve(m_columns);
        for (int c = 0; c < m_columns; ++c)
            cells.append(at(r, c));
        rows.push_back(std::move(cells));
    }
    return rows;
}

void TextTableModel::emptyAllCells() {
    for (QString& text : m_cells)
        text.clear();
    // New content: the marks of the old one mean nothing there.
    for (QString& mark : m_marks)
        mark.clear();
}

// Sends no signal; the callers signal the whole shifted range once they are done.
void TextTableModel::copyRow(int from, int to) {
    for (int c = 0; c < m_columns; ++c) {
        at(to, c) = at(from, c);
        markAt(to, c) = markAt(from, c);
    }
}

void TextTableModel::emptyRow(int row) {
    for (int c = 0; c < m_columns; ++c) {
        at(row, c).clear();
        markAt(row, c).clear();
    }
}

void TextTableModel::markCells(const std::vector<CheckError>& errors) {
    const std::vector<QString> before = m_marks;
    for (QString& mark : m_marks)
        mark.clear();
    for (const CheckError& error : errors) {
        // Errors count rows from 1 and columns from 0; one that names no cell of the grid cannot
        // be shown as a mark.
        if (error.row < 1 || error.row > m_rows || error.column < 0 || error.column >= m_columns)
            continue;
        QString& mark = markAt(error.row - 1, error.column);
        if (mark.isEmpty()) // the first check that fails is the one to correct first
            mark = error.text;
    }
    marksChanged(before);
}

void TextTableModel::keepMarksStillFailing(const std::vector<CheckError>& errors, int checkedRows) {
    // Marks are only kept, reworded or removed here, never added, so without marks there is
    // nothing to do.
    if (!hasMarks())
        return;
    const std::vector<QString> before = m_marks;
    std::vector<QString> failing(m_marks.size());
    for (const CheckError& error : errors) {
        if (error.row < 1 || error.row > m_rows || error.column < 0 || error.column >= m_columns)
            continue;
        QString& text = failing[static_cast<std::size_t>((error.row - 1) * m_columns + error.column)];
        if (text.isEmpty())
            text = error.text;
    }
    // Rows lie one after another, so the checked rows are the first cells of the vector: 3 rows of
    // 6 columns are cells 0 to 17.
    const std::size_t checkedCells = static_cast<std::size_t>(std::clamp(checkedRows, 0, m_rows) * m_columns);
    for (std::size_t i = 0; i < checkedCells; ++i) {
        // A cell that no longer fails has an empty text in failing, and that clears its mark.
        if (!m_marks[i].isEmpty())
            m_marks[i] = failing[i];
    }
    marksChanged(before);
}

QString TextTableModel::cellMark(int row, int column) const {
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
        return {};
    return m_marks[static_cast<std::size_t>(row * m_columns + column)];
}

bool TextTableModel::hasMarks() const {
    return std::any_of(m_marks.begin(), m_marks.end(), [](const QString& mark) { return !mark.isEmpty(); });
}

void TextTableModel::marksChanged(const std::vector<QString>& before) {
    for (std::size_t i = 0; i < m_marks.size(); ++i) {
        if (m_marks[i] != before[i]) {
            // Turns the flat index back into a cell: with 6 columns, 20 is row 3, column 2.
            const QModelIndex cell = index(static_cast<int>(i) / m_columns, static_cast<int>(i) % m_columns);
            Q_EMIT dataChanged(cell, cell, {MarkRole, Qt::ToolTipRole});
        }
    }
}

void TextTableModel::insertEmptyRow(int row) {
    if (row < 0 || row >= m_rows)
        return;
    // Works from the bottom up so that each row is read before it is overwritten. In a grid of 5
    // rows, inserting at 1 copies 3 to 4, 2 to 3 and 1 to 2; the other direction would repeat row
    // 1 all the way down.
    for (int r = m_rows - 2; r >= row; --r)
        copyRow(r, r + 1);
    emptyRow(row);
    Q_EMIT dataChanged(index(row, 0), index(m_rows - 1, m_columns - 1));
}

void TextTableModel::removeRowShifting(int row) {
    if (row < 0 || row >= m_rows)
        return;
    // Top down this time, again so that each row is read before it is overwritten.
    for (int r = row; r < m_rows - 1; ++r)
        copyRow(r + 1, r);
    // After the shift the last row still holds what was copied to the row above it.
    emptyRow(m_rows - 1);
    Q_EMIT dataChanged(index(row, 0), index(m_rows - 1, m_columns - 1));
}

int TextTableModel::rowsUpToBlank(int keyColumn) const {
    int rows = 0;
    // The bound is tested first, so a table without a blank key gives m_rows and at() is not
    // called past the end.
    while (rows < m_rows && !isBlank(at(rows, keyColumn)))
        ++rows;
    return rows;
}

QString TextTableModel::missingAttributeText(const QString& path, int row, const QString& attribute) {
    return QStringLiteral("\"%1\": row %2 lacks the attribute %3; it and the rows after it were not loaded.")
        .arg(QDir::toNativeSeparators(path))
        .arg(row)
        .arg(attribute);
}

QString TextTableModel::tooManyRowsText(const QString& path, std::size_t rowsInFile, int rowCount) {
    // The third placeholder stands twice in the text, and a single arg call fills both.
    return QStringLiteral(
               "\"%1\" holds %2 rows; the table has room for %3, the rows after row %3 were not loaded.")
        .arg(QDir::toNativeSeparators(path))
        .arg(rowsInFile)
        .arg(rowCount);
}

} // namespace tables
