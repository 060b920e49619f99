#pragma once

#include "configurator/project/TableFile.h"
#include "configurator/tables/TableCells.h"
#include "configurator/tables/TextTableModel.h"

#include <optional>
#include <vector>

class MessageTable;

namespace tables {

// The translate table (var.xml) as the editor's grid holds it: 1400 rows of six
// text columns. Loading, the row check and the rows to save live here, apart
// from any widget.
class TranslateTableModel : public TextTableModel {
    Q_OBJECT
public:
    enum Column { DataType, Address, IpAddressTcp, AddressTcp, NPoint, Mnemonic, ColumnCount };
    static constexpr int RowCount = 1400;

    // The Data Type cell texts for DATA_TYPE 1..4, also the drop-down's items.
    static const QStringList& dataTypeTexts();

    explicit TranslateTableModel(QObject* parent = nullptr);

    // The names the grid shows for the four data types (the user's language, in the
    // order of dataTypeTexts()). A cell keeps its text, which the file's code and the
    // checks go by: a cell holding one of dataTypeTexts() shows its name.
    void setDataTypeNames(const QStringList& names);
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Empties the table and loads var.xml from `path` (no file: empty table).
    // Returns the errors to show, each naming the file: not XML, a row lacking an
    // attribute (the rows before it stay loaded), more rows than the table holds.
    QStringList load(const QString& path);

    // Rows 1..extent() are the table: those before the first blank Address.
    int extent() const;

    // The first failing check over the table's rows, or nullopt when all pass.
    std::optional<CheckError> check(const MessageTable& messages) const;
    // Every failing check over the table's rows, row by row in the order of the
    // checks; the first is the one check() gives. A row with an unknown Data
    // Type has no NPoint limit to check against.
    std::vector<CheckError> checkAll(const MessageTable& messages) const;

    // The table's rows as var.xml rows; meant for a table that passed check().
    std::vector<project::TableRow> rowsToSave() const;

    // rowsToSave() written over `path`; throws FileError.
    void save(const QString& path) const;

private:
    QStringList m_dataTypeNames;
};

} // namespace tables
