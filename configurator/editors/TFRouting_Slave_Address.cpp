/*
 * Runs the routing table editor on top of a RoutingTableModel. Showing loads the model from two
 * files, while OK writes back only the routing file, and only after the check passes. The grid and
 * m_table work on the same model, so a cell editor still open must be committed before the rows
 * are checked, saved or deleted.
 */
#include "configurator/editors/TFRouting_Slave_Address.h"

#include "configurator/editors/TableGrid.h"
#include "configurator/project/FileError.h"
#include "configurator/state/AppContext.h"
#include "configurator/ui/MessageBoxes.h"

#include <QLabel>
#include <QPushButton>

namespace {

using editors::RoutingTableModel;

// Initial widths of the numbering column and the eight table columns.
constexpr int kNumberingWidth = 40;
// Must keep one width per column: a missing entry would compile and leave that column with width
// 0.
constexpr int kColumnWidths[RoutingTableModel::ColumnCount] = {90, 100, 90, 90, 80, 30, 65, 290};

} // namespace

// m_table is the base's own model seen through its concrete type. The cast can read model()
// because the base is constructed before the members.
TFRouting_Slave_Address::TFRouting_Slave_Address(AppContext& ctx, QWidget* parent)
    : TableEditorDialog(ctx, new RoutingTableModel, QSize(900, 337), parent),
      m_table(static_cast<RoutingTableModel*>(&model())) {
    setObjectName(QStringLiteral("FRouting_Slave_Address"));
    sga->setNumberingWidth(kNumberingWidth);
    for (int c = 0; c < RoutingTableModel::ColumnCount; ++c)
        sga->setColumnWidth(c, kColumnWidths[c]);
    for (int c : {RoutingTableModel::ReservedSock, RoutingTableModel::Udp, RoutingTableModel::Broadcast})
        sga->setCheckBoxColumn(c);
    Set_Lang();
}

// Headers go to the model by position, so their order must follow the columns. The numbers are not
// consecutive: 216 belongs to the last column, after 263.
void TFRouting_Slave_Address::Set_Lang() {
    setWindowTitle(m_ctx.msg(206));
    L_SW_Desc->setText(m_ctx.msg(207));
    Btn_OK->setText(m_ctx.msg(208));
    Btn_Cancel->setText(m_ctx.msg(209));
    Btn_DelRow->setText(m_ctx.msg(210));
    Btn_InsRow->setText(m_ctx.msg(211));
    sga->setNumberingTitle(m_ctx.msg(212));
    m_table->setHeaders({m_ctx.msg(213), m_ctx.msg(214), m_ctx.msg(215), m_ctx.msg(253), m_ctx.msg(254),
                         m_ctx.msg(262), m_ctx.msg(263), m_ctx.msg(216)});
}

void TFRouting_Slave_Address::FormShow() {
    const QStringList errors = m_table->load(m_ctx.state.File_ParGen, m_ctx.state.File_Routing);
    // The cursor is put back before the errors are reported, so it no longer depends on the
    // previous showing.
    resetCurrentCell();
    reportLoadErrors(errors);
}

bool TFRouting_Slave_Address::Controllo_dati() {
    if (const auto error = m_table->check(m_ctx.messages)) {
        Show_Error(this, error->text);
        return false;
    }
    return true;
}

// Rows count from 1 here and from 0 in the model: row 3 becomes index 2.
void TFRouting_Slave_Address::Insert_Row(int Num_Row, editors::TextTableModel& app_SGA) {
    app_SGA.insertEmptyRow(Num_Row - 1);
}

void TFRouting_Slave_Address::Delete_Row(int Num_Row, editors::TextTableModel& app_SGA) {
    app_SGA.removeRowShifting(Num_Row - 1);
}

void TFRouting_Slave_Address::Btn_OKClick() {
    sga->commitOpenEditor();
    if (!Controllo_dati())
        return;
    try {
        // A failed write shows its text and returns before accept(), so the dialog stays open with
        // the edits.
        m_table->save(m_ctx.state.File_Routing);
    } catch (const FileError& e) {
        Show_Error(this, e.text());
        return;
    }
    accept();
}

void TFRouting_Slave_Address::Btn_DelRowClick() {
    sga->commitOpenEditor();
    // Taken once, before the question, so the row named to the user is the row deleted.
    const int row = currentRow();
    if (Ask_Question(this, m_ctx.msg(223) + QString::number(row)))
        Delete_Row(row, *m_table);
}

void TFRouting_Slave_Address::Btn_InsRowClick() {
    Insert_Row(currentRow(), *m_table);
}
