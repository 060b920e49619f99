/*
 * Builds the look and the controls that the update dialogs have in common. The two band functions
 * return settings for DialogFrame, while addUpdateControls() creates the option boxes and buttons,
 * puts the boxes in the caller's column and the buttons in its button box. The captions stay empty
 * until setUpdateTexts() fills them, which can be repeated at every language change.
 */
#include "configurator/update/UpdateDialogParts.h"

#include "configurator/lang/MessageTable.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>

namespace update_ui {

// Sets only what differs from the defaults of TitleBand. DeskTestDialog passes its own settings,
// so a change here does not reach it.
DialogFrame::TitleBand titleBand() {
    DialogFrame::TitleBand band;
    band.codePointSize = 15;
    band.codeBold = true;
    band.height = 50;
    band.margins = {10, 4, 10, 4};
    band.ruleBelow = true;
    return band;
}

DialogFrame::ButtonBand buttonBand() {
    return {.filled = false, .height = 40, .margins = {10, 6, 10, 6}, .spacing = 8, .ruleAbove = true};
}

namespace {

// Creates the buttons but leaves them out of the column; addUpdateControls() places them.
UpdateControls addOptionsAndButtons(QWidget* body, QVBoxLayout* column) {
    UpdateControls c{};
    c.L_Options = new QLabel(body);
    c.L_Options->setObjectName(QStringLiteral("L_Options"));
    QFont bold = c.L_Options->font();
    bold.setBold(true);
    c.L_Options->setFont(bold);
    // Every option starts ticked, so an untouched page means a full update with read-back.
    auto checkBox = [body](const char* name) {
        auto* box = new QCheckBox(body);
        box->setObjectName(QLatin1String(name));
        box->setChecked(true);
        return box;
    };
    c.CB_Firmware = checkBox("CB_Firmware");
    c.CB_Read_Firm = checkBox("CB_Read_Firm");
    c.CB_Conf = checkBox("CB_Conf");
    c.CB_Read_Conf = checkBox("CB_Read_Conf");
    column->addWidget(c.L_Options);
    column->addSpacing(4);
    addIndented(column, c.CB_Firmware, 16);
    // 36 against 16: each read option sits 20 pixels deeper, below the option it goes with. The
    // grouping is visual only, as no signal ties the boxes together here.
    addIndented(column, c.CB_Read_Firm, 36);
    addIndented(column, c.CB_Conf, 16);
    addIndented(column, c.CB_Read_Conf, 36);
    // Takes the spare height, so the options stay together at the top.
    column->addStretch(1);

    c.Btn_Update = makeButton(body, "Btn_Update");
    c.Btn_Cancel = makeButton(body, "Btn_Cancel");
    c.Btn_Next = makeButton(body, "Btn_Next");
    return c;
}

} // namespace

UpdateControls addUpdateControls(QWidget* body, QVBoxLayout* column, QDialogButtonBox* buttons) {
    const UpdateControls c = addOptionsAndButtons(body, column);
    // The box puts only ResetRole buttons at the left end; Apply follows Reject.
    buttons->addButton(c.Btn_Update, QDialogButtonBox::ResetRole);
    // The box takes ownership of each button added, although they were created as children of
    // `body`.
    buttons->addButton(c.Btn_Cancel, QDialogButtonBox::RejectRole);
    buttons->addButton(c.Btn_Next, QDialogButtonBox::ApplyRole);
    return c;
}

// Changes captions only, so the user's ticks survive a language change. The ids come from the
// caller, which lets each dialog word the same controls differently.
void setUpdateTexts(const UpdateControls& c, const MessageTable& texts, const UpdateTextIds& ids) {
    c.L_Options->setText(texts.text(ids.options));
    c.CB_Firmware->setText(texts.text(ids.firmware));
    c.CB_Read_Firm->setText(texts.text(ids.readFirmware));
    c.CB_Conf->setText(texts.text(ids.configuration));
    c.CB_Read_Conf->setText(texts.text(ids.readConfiguration));
    c.Btn_Update->setText(texts.text(ids.update));
    c.Btn_Cancel->setText(texts.text(ids.cancel));
    c.Btn_Next->setText(texts.text(ids.next));
}

QPushButton* makeButton(QWidget* parent, const char* objectName) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(objectName));
    // Push buttons in a dialog are auto-default otherwise, and Enter in a field could then press
    // one of them.
    button->setAutoDefault(false);
    button->setMinimumWidth(75);
    return button;
}

void addIndented(QVBoxLayout* column, QWidget* widget, int indent) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    // With no margins and no spacing, the indent is exactly the width asked for.
    row->setSpacing(0);
    if (indent > 0)
        row->addSpacing(indent);
    row->addWidget(widget);
    // Keeps the widget at its natural width on the left instead of stretching it across the
    // column.
    row->addStretch(1);
    column->addLayout(row);
}

} // namespace update_ui
