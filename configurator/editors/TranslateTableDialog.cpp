/*
 * Describes the translate table to the shared table editor: its texts, widths and messages, and
 * the functions that load, check and save it. The constructor hands this description to
 * TableEditorDialog together with a new TranslateTableModel. The functions receive the model as a
 * plain TextTableModel and cast it back through translate().
 */
#include "configurator/editors/TranslateTableDialog.h"

#include "configurator/editors/TableGrid.h"
#include "configurator/lang/MessageIds.h"
#include "configurator/lang/MessageTable.h"
#include "configurator/project/FileError.h"
#include "configurator/state/AppContext.h"
#include "configurator/state/AppState.h"

#include <QVBoxLayout>

using tables::TextTableModel;
using tables::TranslateTableModel;

namespace {

// The cast is unchecked. It holds because the constructor pairs description() with a
// TranslateTableModel; used with another model class, the behaviour would be undefined.
TranslateTableModel& translate(TextTableModel& model) {
    return static_cast<TranslateTableModel&>(model);
}
const TranslateTableModel& translate(const TextTableModel& model) {
    return static_cast<const TranslateTableModel&>(model);
}

editors::TableEditorDescription description() {
    using namespace MessageId;
    // Designated initialisers must keep the order in which the struct declares its members. The
    // lists of widths and of header messages have six entries each, so a new column needs one in
    // both.
    return {
        .objectName = "translateTableDialog",
        .clientSize = QSize(800, 337),
        .numberingWidth = 40,
        .columnWidths = {100, 85, 95, 85, 85, 146},
        .texts = {.caption = TranslateCaption,
                  .description = TranslateDescription,
                  .ok = TranslateOk,
                  .cancel = TranslateCancel,
                  .deleteRow = TranslateDeleteRow,
                  .insertRow = TranslateInsertRow,
                  .numbering = TranslateNumbering},
        .headerMessages = {TranslateDataType, TranslateAddress, TranslateIpAddressTcp, TranslateAddressTcp,
                           TranslatePoints, TranslateMnemonic},
        .deleteQuestionMessage = TranslateDeleteQuestion,
        .load = [](TextTableModel& m, const AppState& s) { return translate(m).load(s.translateTableFile); },
        .check = [](const TextTableModel& m, const MessageTable& texts) { return translate(m).check(texts); },
        .checkAll = [](const TextTableModel& m,
                       const MessageTable& texts) { return translate(m).checkAll(texts); },
        .save = [](const TextTableModel& m, const AppState& s) { translate(m).save(s.translateTableFile); },
        .setUpGrid =
            [](editors::TableGrid& grid) {
                // Has to run before retranslateGrid, whose setDropDownTexts passes over a column
                // that has no drop-down delegate yet.
                grid.setDropDownColumn(TranslateTableModel::DataType, TranslateTableModel::dataTypeTexts());
            },
        .retranslateGrid =
            [](editors::TableGrid& grid, TextTableModel& m, const MessageTable& texts) {
                // The cells keep the English names the file's codes go by; the grid shows them translated.
                const QStringList names = {texts.text(DataTypeCoilStatus), texts.text(DataTypeInputStatus),
                                           texts.text(DataTypeHoldingRegister),
                                           texts.text(DataTypeInputRegister)};
                // Model and drop-down get the same list, so that they use the same names. The
                // drop-down pairs names with dataTypeTexts() by position, so a changed order here
                // would store the wrong type.
                translate(m).setDataTypeNames(names);
                grid.setDropDownTexts(TranslateTableModel::DataType, names);
            },
        .csvKind = tables::TableKind::Translate,
        .extent = [](const TextTableModel& m) { return translate(m).extent(); },
        .broadcastEnable = [](const TextTableModel&) { return false; },
    };
}

} // namespace

TranslateTableDialog::TranslateTableDialog(AppContext& ctx, QWidget* parent)
    : TableEditorDialog(ctx, description(), new TranslateTableModel, parent) {
    // The rows are fetched on each call, not once when the dialog is built. They live in a local
    // vector, so the pointer is good only until the lambda returns.
    addRouteBox([this] {
        const std::vector<project::TableRow> rows = table().rowsToSave();
        return editors::editedConfiguration(m_ctx.state, &rows, nullptr);
    });
}

