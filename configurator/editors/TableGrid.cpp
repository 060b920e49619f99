/*
 * Sets up the table view that the table editors work in, and the delegates that paint and edit its
 * cells. Columns the model reports as check columns get a check box in setModel, while drop-down
 * columns are chosen by the caller and can get other shown texts later. A drop-down cell goes
 * through a round trip: setEditorData turns the stored item into its shown text, and setModelData
 * turns that text back into the item. fitToHeaders measures the header texts, the numbering title
 * and the shown drop-down texts, so it has to run again after one of these changes.
 */
#include "configurator/editors/TableGrid.h"

#include "configurator/tables/TextTableModel.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionHeader>

#include <algorithm>

namespace editors {

using namespace tables;

namespace {
constexpr int kRowHeight = 21;
}

TableGrid::TableGrid(QWidget* parent) : QTableView(parent) {
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // AnyKeyPressed opens the editor on the first key typed and passes that key on, so
    // DropDownDelegate::setEditorData selects the old text for the key to replace.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setWordWrap(false);
    setTabKeyNavigation(true);

    QHeaderView* rows = verticalHeader();
    rows->setMinimumSectionSize(kRowHeight);
    rows->setDefaultSectionSize(kRowHeight);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultAlignment(Qt::AlignCenter);
    rows->setHighlightSections(true);

    QHeaderView* columns = horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setMinimumSectionSize(20);
    columns->setDefaultAlignment(Qt::AlignCenter);
    columns->setStretchLastSection(false);
    columns->setHighlightSections(true);
    // The header is a row of the grid like the others: the same 21 pixels.
    columns->setFixedHeight(kRowHeight);

    // The default for columns without a delegate of their own. A view does not take ownership of
    // its delegates; the grid as parent deletes them.
    setItemDelegate(new MarkedCellDelegate(this));

    // The corner button sits above the numbering column: it carries that column's title.
    m_corner = findChild<QAbstractButton*>();
    // QTableView creates the corner button in its own constructor, so the search can find it here.
    // The filter lets eventFilter paint the title on it.
    if (m_corner)
        m_corner->installEventFilter(this);
}

void TableGrid::setNumberingTitle(const QString& title) {
    m_numberingTitle = title;
    // The title is drawn only when the button repaints, so a new one has to ask for that.
    if (m_corner)
        m_corner->update();
}

void TableGrid::setNumberingWidth(int width) {
    verticalHeader()->setFixedWidth(width);
}

int TableGrid::headerTextWidth(const QString& text) const {
    QFont bold = horizontalHeader()->font();
    bold.setBold(true);
    const int margin =
        horizontalHeader()->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, horizontalHeader());
    // The header margin counts once for each side, with 4 pixels to spare: a text 60 pixels wide
    // with a margin of 4 needs 60 + 8 + 4 = 72.
    return QFontMetrics(bold).horizontalAdvance(text) + 2 * margin + 4;
}

void TableGrid::fitToHeaders(const QList<int>& leastWidths, int leastNumberingWidth) {
    const QAbstractItemModel* table = model();
    // The list of widths decides how many columns are fitted; a column beyond its end keeps its
    // width. Without a model the header text counts as empty.
    for (int c = 0; c < leastWidths.size(); ++c) {
        const QString text = table ? table->headerData(c, Qt::Horizontal).toString() : QString();
        int width = std::max(leastWidths.at(c), headerTextWidth(text));
        // A drop-down column shows each of its items whole: the design's width holds the
        // English names, a translation may need more.
        const auto* list = qobject_cast<const DropDownDelegate*>(itemDelegateForColumn(c));
        // Items shown under their own names are not measured, so such a column is sized by its
        // least width and its header alone.
        if (list && list->shownTexts() != list->items()) {
            QStyleOptionViewItem cell;
            // Takes the font and the other view settings into the option, so that the size is that
            // of a real cell. Without HasDisplay the style would leave the text out of it.
            initViewItemOption(&cell);
            cell.features |= QStyleOptionViewItem::HasDisplay;
            for (const QString& item : list->shownTexts()) {
                cell.text = item;
                // The item as the view lays it out, and the grid line beside it.
                width = std::max(
                    width,
                    style()->sizeFromContents(QStyle::CT_ItemViewItem, &cell, QSize(), this).width() + 1);
            }
        }
        setColumnWidth(c, width);
    }
    setNumberingWidth(std::max(leastNumberingWidth, headerTextWidth(m_numberingTitle)));
}

void TableGrid::setDropDownColumn(int column, const QStringList& items) {
    setItemDelegateForColumn(column, new DropDownDelegate(items, this));
}

void TableGrid::setDropDownTexts(int column, const QStringList& shown) {
    // Does nothing on a column without a drop-down delegate, so setDropDownColumn has to come
    // first. Only the editor changes here; the cells go on showing what the model returns for
    // display.
    if (auto* list = qobject_cast<DropDownDelegate*>(itemDelegateForColumn(column)))
        list->setShownTexts(shown);
}

void TableGrid::setCheckBoxColumn(int column) {
    setItemDelegateForColumn(column, new CheckBoxDelegate(this));
}

void TableGrid::setModel(QAbstractItemModel* model) {
    QTableView::setModel(model);
    // A model of another class gets no check boxes from here, and neither does a null one.
    if (const auto* table = qobject_cast<const TextTableModel*>(model)) {
        for (int column = 0; column < table->columnCount(); ++column)
            if (table->isCheckColumn(column))
                setCheckBoxColumn(column);
    }
}

void TableGrid::commitOpenEditor() {
    if (state() != QAbstractItemView::EditingState)
        return;
    // commitData has the delegate write the editor's text into the model through setModelData. It
    // must come before closeEditor, which by itself would drop the text. NoHint keeps the view
    // from opening an editor in a neighbouring cell.
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

bool TableGrid::eventFilter(QObject* watched, QEvent* event) {
    // Paints the corner as a single raised header section, so that it looks like the column titles
    // beside it. The painter's font and the option's metrics both come from the horizontal header
    // and have to agree for the text to be placed correctly. Returning true keeps the button's own
    // painting from covering the title; other events go on to the base class.
    if (watched == m_corner && event->type() == QEvent::Paint) {
        QPainter painter(m_corner);
        QStyleOptionHeader option;
        option.initFrom(m_corner);
        option.rect = m_corner->rect();
        option.text = m_numberingTitle;
        option.textAlignment = Qt::AlignCenter;
        option.position = QStyleOptionHeader::OnlyOneSection;
        option.orientation = Qt::Horizontal;
        option.state |= QStyle::State_Raised | QStyle::State_Horizontal;
        option.fontMetrics = horizontalHeader()->fontMetrics();
        painter.setFont(horizontalHeader()->font());
        m_corner->style()->drawControl(QStyle::CE_Header, &option, &painter, m_corner);
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

QColor MarkedCellDelegate::markColour() {
    return QColor(255, 200, 200);
}

void MarkedCellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // The role holds a text, and an empty one means that the cell is not marked. Doing this here
    // also serves CheckBoxDelegate, whose paint calls initStyleOption.
    if (!index.data(TextTableModel::MarkRole).toString().isEmpty())
        option->backgroundBrush = markColour();
}

DropDownDelegate::DropDownDelegate(const QStringList& items, QObject* parent)
    : MarkedCellDelegate(parent), m_items(items), m_shown(items) {}

void DropDownDelegate::setShownTexts(const QStringList& shown) {
    // Starts again from the items, so that a missing or blank text falls back to the item and not
    // to a text set earlier. Items A, B, C with shown texts "X" and " " give X, B, C; texts beyond
    // the last item are ignored.
    m_shown = m_items;
    for (qsizetype i = 0; i < std::min(shown.size(), m_items.size()); ++i) {
        if (!shown.at(i).trimmed().isEmpty())
            m_shown[i] = shown.at(i);
    }
}

QWidget* DropDownDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                        const QModelIndex&) const {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("CellDropDown"));
    combo->setEditable(true);
    // Typed text must not join the list, because a row's position in it is the index into m_items
    // and m_shown.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(m_shown);
    combo->setMaxVisibleItems(m_shown.size());
    // The open list shows every item whole, also where it is wider than the cell.
    combo->view()->setMinimumWidth(combo->view()->sizeHintForColumn(0) + 2 * combo->view()->frameWidth());
    // activated comes only from a choice by the user, so the setCurrentIndex in setEditorData
    // commits nothing. The cast is needed because createEditor is const and the signal is not. The
    // editor stays open after the commit.
    connect(combo, &QComboBox::activated, this, [this, combo](int) {
        auto* self = const_cast<DropDownDelegate*>(this);
        Q_EMIT self->commitData(combo);
    });
    return combo;
}

void DropDownDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* combo = static_cast<QComboBox*>(editor);
    const QString text = index.data(Qt::EditRole).toString();
    // Highlight the matching item in the list, none for a text that is no item.
    const qsizetype item = m_items.indexOf(text);
    // The index is -1 for a text that is no item, which clears the edit line; setEditText
    // therefore has to come second.
    combo->setCurrentIndex(static_cast<int>(item));
    combo->setEditText(item >= 0 ? m_shown.at(item) : text);
    // As in the other columns, typing on a filled cell replaces its text
    // rather than appending to it.
    if (QLineEdit* line = combo->lineEdit())
        line->selectAll();
}

void DropDownDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const {
    QString text = static_cast<QComboBox*>(editor)->currentText();
    // A shown text stands for its item; an item's own text, in any case, stays as typed.
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        // With the item "Input Status" shown as "Eingang", typing "eingang" stores "Input Status",
        // while "input status" is stored as typed. The first match wins, and a text that matches
        // nothing goes to the model unchanged.
        if (m_shown.at(i) != m_items.at(i) &&
            text.trimmed().compare(m_shown.at(i).trimmed(), Qt::CaseInsensitive) == 0 &&
            text.trimmed().compare(m_items.at(i), Qt::CaseInsensitive) != 0) {
            text = m_items.at(i);
            break;
        }
    }
    model->setData(index, text, Qt::EditRole);
}

QRect CheckBoxDelegate::checkRect(const QStyleOptionViewItem& option, const QWidget* widget) {
    const QStyle* style = widget ? widget->style() : QApplication::style();
    QStyleOptionButton button;
    // Only the size of the style's box is used. In a cell at x 100, 40 wide and 21 high, a box of
    // 13 by 13 starts at x 113 and 4 pixels down. paint and editorEvent share this rectangle, so
    // the area that reacts is the one drawn.
    const QRect box = style->subElementRect(QStyle::SE_CheckBoxIndicator, &button, widget);
    QRect rect(QPoint(0, 0), box.size());
    rect.moveCenter(option.rect.center());
    return rect;
}

void CheckBoxDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();

    // Background and selection as for any cell, then the box alone, centred.
    item.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    item.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

    QStyleOptionViewItem box = option;
    box.rect = checkRect(option, widget);
    box.state &= ~QStyle::State_HasFocus;
    const auto state = index.data(Qt::CheckStateRole).value<Qt::CheckState>();
    // Only Checked draws a tick; a partial or missing state shows as an empty box.
    box.state |= state == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, widget);
}

bool CheckBoxDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                   const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (!(index.flags() & Qt::ItemIsUserCheckable) || !(index.flags() & Qt::ItemIsEnabled))
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // Swallow presses on the box so that a double click does not toggle twice.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A press beside the box returns false and is left to the view.
        return mouse->button() == Qt::LeftButton &&
               checkRect(option, option.widget).contains(mouse->position().toPoint());
    }
    // The toggle happens on release, and only if the pointer is still over the box.
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton ||
            !checkRect(option, option.widget).contains(mouse->position().toPoint()))
            return false;
        break;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Space && key != Qt::Key_Select)
            return false;
        break;
    }
    default:
        return false;
    }
    const auto state = index.data(Qt::CheckStateRole).value<Qt::CheckState>();
    // Every state but Checked becomes Checked. The model's answer is returned, so a change it
    // refuses counts as not handled.
    return model->setData(index, state == Qt::Checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

} // namespace editors
