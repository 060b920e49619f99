#pragma once

#include "configurator/editors/RouteQueryBox.h"
#include "configurator/editors/TableEditorDialog.h"
#include "configurator/tables/RoutingTableModel.h"

// The routing slave address editor: edits Routing.xml of the active
// configuration, the table the converter uses in operation mode 2. Each showing
// also reads broadcastEnabled from ParGen.xml.
class RoutingTableDialog : public editors::TableEditorDialog {
    Q_OBJECT
public:
    explicit RoutingTableDialog(AppContext& ctx, QWidget* parent = nullptr);

    bool broadcastEnabled() const { return table().broadcastEnabled(); }
    tables::RoutingTableModel& table() const { return static_cast<tables::RoutingTableModel&>(model()); }
};
