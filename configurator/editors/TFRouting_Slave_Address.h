#pragma once

#include "configurator/editors/RoutingTableModel.h"
#include "configurator/editors/TableEditorDialog.h"

// The routing slave address editor: edits Routing.xml of the active
// configuration, the table the converter uses in operation mode 2.
class TFRouting_Slave_Address : public editors::TableEditorDialog {
    Q_OBJECT
public:
    explicit TFRouting_Slave_Address(AppContext& ctx, QWidget* parent = nullptr);

    void Set_Lang() override;

    // Empties the grid, reads Broadcast_Enable from ParGen.xml and loads
    // Routing.xml; errors are shown and the rows read before them stay.
    void FormShow() override;
    // Checks every row with a Slave ID, then the reserved-socket limit; shows
    // the first error and returns false.
    bool Controllo_dati();
    static bool Controllo_TCP_IP_Address(const QString& s, quint8& IP1, quint8& IP2, quint8& IP3,
                                         quint8& IP4) {
        return editors::Controllo_TCP_IP_Address(s, IP1, IP2, IP3, IP4);
    }
    static void Insert_Row(int Num_Row, editors::TextTableModel& app_SGA);
    static void Delete_Row(int Num_Row, editors::TextTableModel& app_SGA);

    void Btn_OKClick() override;
    void Btn_DelRowClick() override;
    void Btn_InsRowClick() override;

    bool Broadcast_Enable() const { return m_table->Broadcast_Enable(); }
    editors::RoutingTableModel& table() const { return *m_table; }

private:
    editors::RoutingTableModel* m_table;
};
