#pragma once

#include "configurator/editors/TableEditorDialog.h"
#include "configurator/tables/TranslateTableModel.h"

// The translate table editor: edits var.xml of the active configuration, the
// table the converter uses in operation mode 0.
class TFTranslateTable_863 : public editors::TableEditorDialog {
    Q_OBJECT
public:
    explicit TFTranslateTable_863(AppContext& ctx, QWidget* parent = nullptr);

    editors::TranslateTableModel& table() const {
        return static_cast<editors::TranslateTableModel&>(model());
    }
};
