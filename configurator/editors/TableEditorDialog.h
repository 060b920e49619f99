#pragma once

#include "configurator/ui/LangAware.h"

#include <QDialog>

class QLabel;
class QPushButton;
struct AppContext;

namespace editors {

class TableGrid;
class TextTableModel;

// What the two table editors share: the title strip with the software code and
// the description, the grid `sga` in the middle, and the button strip
// (OK, Cancel, Delete Row, Insert Row). Cancel and the close box leave without saving.
class TableEditorDialog : public QDialog, public LangAware {
    Q_OBJECT
public:
    // The grid's model; the cells are the table between loading and saving.
    TextTableModel& model() const { return *m_model; }
    TableGrid* grid() const { return sga; }

    // 1-based number of the row holding the grid's focused cell (row 1 when none).
    int currentRow() const;

protected:
    TableEditorDialog(AppContext& ctx, TextTableModel* model, QSize clientSize, QWidget* parent);

    // Loads the files afresh; runs at every showing.
    virtual void FormShow() = 0;
    virtual void Btn_OKClick() = 0;
    virtual void Btn_DelRowClick() = 0;
    virtual void Btn_InsRowClick() = 0;

    void showEvent(QShowEvent* event) override;
    // Puts the focus on the first cell, as after opening.
    void resetCurrentCell();
    // Shows the errors of a load. During a showing they wait until the dialog
    // is on screen, so that each box stands over the editor it belongs to.
    void reportLoadErrors(const QStringList& errors);

    AppContext& m_ctx;
    TextTableModel* m_model;
    bool m_showing = false;

    QWidget* P_Title;
    QLabel* L_SW_Code;
    QLabel* L_SW_Desc;
    TableGrid* sga;
    QWidget* P_Button;
    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;
    QPushButton* Btn_DelRow;
    QPushButton* Btn_InsRow;
};

} // namespace editors
