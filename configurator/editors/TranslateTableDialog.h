#pragma once

#include "configurator/editors/RouteQueryBox.h"
#include "configurator/editors/TableEditorDialog.h"
#include "configurator/tables/TranslateTableModel.h"

// The translate table editor: edits var.xml of the active configuration, the
// table the converter uses in operation mode 0.
class TranslateTableDialog : public editors::TableEditorDialog {
    Q_OBJECT
public:
    explicit TranslateTableDialog(AppContext& ctx, QWidget* parent = nullptr);

    tables::TranslateTableModel& table() const { return static_cast<tables::TranslateTableModel&>(model()); }
};
