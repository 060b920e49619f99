/*
 * Runs the translate table editor on top of a TranslateTableModel. One file is both loaded on
 * showing and written on OK, and OK closes the dialog only when the check and the write succeed.
 * The grid edits the same model that m_table points to, so text in an open cell editor has to be
 * committed before the rows are checked, saved or deleted.
 */
#include "configurator/editors/TFTranslateTable_863.h"

#include "configurator/editors/TableGrid.h"
#include "configurator/project/FileError.h"
#include "configurator/state/AppContext.h"
#include "configurator/ui/MessageBoxes.h"

#include <QLabel>
#include <QPushButton>

namespace {

using editors::TranslateTableModel;

// Initial widths of the numbering column and the six table columns.
constexpr int kNumberingWidth = 40;
// The widths go by column position. With the numbering column they take 596 + 40 = 636 of the 800
// pixels given to the constructor.
constexpr int kColumnWidths[TranslateTableModel::ColumnCount] = {100, 85, 95, 85, 85, 146};

} // namespace

TFTranslateTable_863::TFTranslateTable_863(AppContext& ctx, QWidget* parent)
    : TableEditorDialog(ctx, new TranslateTableModel, QSize(800, 337), parent),
      m_table(static_cast<TranslateTableModel*>(&model())) {
    setObjectName(QStringLiteral("FTranslateTable_863"));
    sga->setNumberingWidth(kNumberingWidth);
    for (int c = 0; c < TranslateTableModel::ColumnCount; ++c)
        sga->setColumnWidth(c, kColumnWidths[c]);
    // The choices come from the model, so this dialog keeps no second list that could drift from
    // it.
    sga->setDropDownColumn(TranslateTableModel::DataType, TranslateTableModel::dataTypeTexts());
    Set_Lang();
}

void TFTranslateTable_863::Set_Lang() {
    setWindowTitle(m_ctx.msg(185));
    L_SW_Desc->setText(m_ctx.msg(186));
    Btn_OK->setText(m_ctx.msg(187));
    Btn_Cancel->setText(m_ctx.msg(188));
    Btn_DelRow->setText(m_ctx.msg(189));
    Btn_InsRow->setText(m_ctx.msg(190));
    sga->setNumberingTitle(m_ctx.msg(191));
    // One header per column in column order, messages 192 to 197 for columns 0 to 5.
    m_table->setHeaders(
        {m_ctx.msg(192), m_ctx.msg(193), m_ctx.msg(194), m_ctx.msg(195), m_ctx.msg(196), m_ctx.msg(197)});
}

void TFTranslateTable_863::FormShow() {
    // Load faults come back as texts instead of stopping the showing, so the editor opens even
    // when the list is not empty.
    const QStringList errors = m_table->load(m_ctx.state.File_Var);
    resetCurrentCell();
    reportLoadErrors(errors);
}

bool TFTranslateTable_863::Controllo_dati() {
    if (const auto error = m_table->check(m_ctx.messages)) {
        Show_Error(this, error->text);
        return false;
    }
    return true;
}

void TFTranslateTable_863::Insert_Row(int Num_Row, editors::TextTableModel& app_SGA) {
    app_SGA.insertEmptyRow(Num_Row - 1);
}

// Turns the row number counted from 1 into the model's index: row 1 becomes index 0.
void TFTranslateTable_863::Delete_Row(int Num_Row, editors::TextTableModel& app_SGA) {
    app_SGA.removeRowShifting(Num_Row - 1);
}

void TFTranslateTable_863::Btn_OKClick() {
    sga->commitOpenEditor();
    if (!Controllo_dati())
        return;
    // Only a FileError is handled here. It keeps the dialog open, so the user can try again
    // without retyping.
    try {
        m_table->save(m_ctx.state.File_Var);
    } catch (const FileError& e) {
        Show_Error(this, e.text());
        return;
    }
    accept();
}

void TFTranslateTable_863::Btn_DelRowClick() {
    sga->commitOpenEditor();
    // Fixed before the question is asked, so the number shown and the row removed agree.
    const int row = currentRow();
    if (Ask_Question(this, m_ctx.msg(205) + QString::number(row)))
        Delete_Row(row, *m_table);
}

void TFTranslateTable_863::Btn_InsRowClick() {
    Insert_Row(currentRow(), *m_table);
}
