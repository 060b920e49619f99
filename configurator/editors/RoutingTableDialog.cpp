/*
 * Sets up the shared table editor for the routing table. The code supplies a description made of
 * sizes, message numbers and small functions, and TableEditorDialog calls these functions when it
 * loads, checks, saves or exports. The functions hold no state: each gets the model, and where
 * needed the application state or the message texts, as arguments. The constructor also adds the
 * route box, which works on the rows as edited, not on the saved file.
 */
#include "configurator/editors/RoutingTableDialog.h"

#include "configurator/editors/TableGrid.h"
#include "configurator/lang/MessageIds.h"
#include "configurator/project/FileError.h"
#include "configurator/state/AppContext.h"

#include <QVBoxLayout>
#include "configurator/state/AppState.h"

using tables::RoutingTableModel;
using tables::TextTableModel;

namespace {

// Neither cast is checked at run time. They hold because the constructor below hands the base a
// RoutingTableModel and this description goes with no other model.
RoutingTableModel& routing(TextTableModel& model) {
    return static_cast<RoutingTableModel&>(model);
}
const RoutingTableModel& routing(const TextTableModel& model) {
    return static_cast<const RoutingTableModel&>(model);
}

editors::TableEditorDescription description() {
    using namespace MessageId;
    // Widths and header messages pair up by position, eight of each. The widths and the numbering
    // column add up to 835 + 40 = 875, within the client width of 900. The null grid functions are
    // tested by the base before use.
    return {
        .objectName = "routingTableDialog",
        .clientSize = QSize(900, 337),
        .numberingWidth = 40,
        .columnWidths = {90, 100, 90, 90, 80, 30, 65, 290},
        .texts = {.caption = RoutingCaption,
                  .description = RoutingDescription,
                  .ok = RoutingOk,
                  .cancel = RoutingCancel,
                  .deleteRow = RoutingDeleteRow,
                  .insertRow = RoutingInsertRow,
                  .numbering = RoutingNumbering},
        .headerMessages = {RoutingSlaveId, RoutingIpAddressTcp, RoutingSlaveIdTcp, RoutingReservedSocket,
                           RoutingSocketErrors, RoutingUdp, RoutingBroadcast, RoutingMnemonic},
        .deleteQuestionMessage = RoutingDeleteQuestion,
        .load = [](TextTableModel& m,
                   const AppState& s) { return routing(m).load(s.parGenFile, s.routingTableFile); },
        .check = [](const TextTableModel& m, const MessageTable& texts) { return routing(m).check(texts); },
        .checkAll = [](const TextTableModel& m,
                       const MessageTable& texts) { return routing(m).checkAll(texts); },
        .save = [](const TextTableModel& m, const AppState& s) { routing(m).save(s.routingTableFile); },
        .setUpGrid = nullptr,
        .retranslateGrid = nullptr,
        .csvKind = tables::TableKind::Routing,
        .extent = [](const TextTableModel& m) { return routing(m).extent(); },
        .broadcastEnable = [](const TextTableModel& m) { return routing(m).broadcastEnabled(); },
    };
}

} // namespace

RoutingTableDialog::RoutingTableDialog(AppContext& ctx, QWidget* parent)
    : TableEditorDialog(ctx, description(), new RoutingTableModel, parent) {
    addRouteBox([this] {
        // Read anew at each call, so the answer follows the current cells. The pointer passed
        // below is good only until this function returns, because the rows are a local.
        const std::vector<project::TableRow> rows = table().rowsToSave();
        return editors::editedConfiguration(m_ctx.state, nullptr, &rows);
    });
}

