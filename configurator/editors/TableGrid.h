#pragma once

#include <QStringList>
#include <QStyledItemDelegate>
#include <QTableView>

class QAbstractButton;

namespace editors {

// The table editors' grid: a header row, a fixed numbering column (the vertical
// header, titled through the corner), 21-pixel rows, columns the user may
// resize, range selection, and the per-column editors set below.
class TableGrid : public QTableView {
    Q_OBJECT
public:
    explicit TableGrid(QWidget* parent = nullptr);

    // Title of the numbering column, drawn in the top-left corner.
    void setNumberingTitle(const QString& title);
    QString numberingTitle() const { return m_numberingTitle; }
    void setNumberingWidth(int width);

    // The width a header text needs to show whole, in bold as the current column shows it.
    int headerTextWidth(const QString& text) const;
    // Each column at least `leastWidths` (the design) and at least as wide as its header
    // and a drop-down column's translated items; the numbering column likewise for its title.
    void fitToHeaders(const QList<int>& leastWidths, int leastNumberingWidth);

    // Column `column` edits with a drop-down list of `items` that also takes typed text.
    void setDropDownColumn(int column, const QStringList& items);
    // The list of a drop-down column shows `shown` in place of its items (the user's
    // language); choosing one, or typing one, still puts the item into the cell.
    void setDropDownTexts(int column, const QStringList& shown);
    // Column `column` shows a centred check box ("Y"/"N").
    void setCheckBoxColumn(int column);

    // Also gives the model's check columns (TextTableModel::isCheckColumn) their check box.
    void setModel(QAbstractItemModel* model) override;

    // Takes what stands in an open cell editor into the model and closes it, so
    // that a button acting on the table sees the text the user typed last.
    void commitOpenEditor();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractButton* m_corner = nullptr;
    QString m_numberingTitle;
};

// Every cell of the grid: a cell whose check failed (TextTableModel::MarkRole) on the
// warning colour.
class MarkedCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static QColor markColour();

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// A drop-down list editor that accepts typed text too; choosing an item commits it.
// The list may show other texts for its items (setShownTexts): the cell keeps the
// item, and a shown text typed in full is taken as its item.
class DropDownDelegate : public MarkedCellDelegate {
    Q_OBJECT
public:
    DropDownDelegate(const QStringList& items, QObject* parent);
    void setShownTexts(const QStringList& shown);
    QStringList items() const { return m_items; }
    QStringList shownTexts() const { return m_shown; }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    QStringList m_items;
    QStringList m_shown; // as many as m_items
};

// A check box centred in its cell; a click on it or the space bar toggles it.
class CheckBoxDelegate : public MarkedCellDelegate {
    Q_OBJECT
public:
    using MarkedCellDelegate::MarkedCellDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    static QRect checkRect(const QStyleOptionViewItem& option, const QWidget* widget);
};

} // namespace editors
