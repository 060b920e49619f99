#pragma once

#include "configurator/tables/RoutingTableModel.h"
#include "configurator/editors/TableEditorDialog.h"

// The routing slave address editor: edits Routing.xml of the active
// configuration, the table the converter uses in operation mode 2. Each showing
// also reads Broadcast_Enable from ParGen.xml.
class TFRouting_Slave_Address : public editors::TableEditorDialog {
    Q_OBJECT
public:
    explicit TFRouting_Slave_Address(AppContext& ctx, QWidget* parent = nullptr);

    bool Broadcast_Enable() const { return table().Broadcast_Enable(); }
    editors::RoutingTableModel& table() const { return static_cast<editors::RoutingTableModel&>(model()); }
};
