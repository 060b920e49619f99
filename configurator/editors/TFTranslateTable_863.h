#pragma once

#include "configurator/editors/TableEditorDialog.h"
#include "configurator/editors/TranslateTableModel.h"

// The translate table editor: edits var.xml of the active configuration, the
// table the converter uses in operation mode 0.
class TFTranslateTable_863 : public editors::TableEditorDialog {
    Q_OBJECT
public:
    explicit TFTranslateTable_863(AppContext& ctx, QWidget* parent = nullptr);

    void Set_Lang() override;

    // Empties the grid and loads var.xml; errors (file not XML, a row lacking an
    // attribute) are shown and the rows read before them stay.
    void FormShow() override;
    // Checks the table's rows; shows the first error and returns false.
    bool Controllo_dati();
    static bool Controllo_TCP_IP_Address(const QString& s, quint8& IP1, quint8& IP2, quint8& IP3,
                                         quint8& IP4) {
        return editors::Controllo_TCP_IP_Address(s, IP1, IP2, IP3, IP4);
    }
    // Shift the rows at the 1-based row Num_Row: insertion empties it and loses
    // the last row, deletion moves the rows below it up and empties the last.
    static void Insert_Row(int Num_Row, editors::TextTableModel& app_SGA);
    static void Delete_Row(int Num_Row, editors::TextTableModel& app_SGA);

    void Btn_OKClick() override;
    void Btn_DelRowClick() override;
    void Btn_InsRowClick() override;

    editors::TranslateTableModel& table() const { return *m_table; }

private:
    editors::TranslateTableModel* m_table;
};
