/*
 * Builds the widgets that two dialogs have in common and fills in their texts in a separate step.
 * addUpdateControls creates the options and buttons with the help of makeButton and addIndented,
 * places the options in the caller's column and hands the buttons to the caller's button box. The
 * widgets start without text, so the returned struct has to go through setUpdateTexts before
 * captions show.
 */
#include "configurator/updatedialogs/UpdateDialogParts.h"

#include "configurator/lang/MessageTable.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>

#include <utility>

namespace updatedialog {

DialogFrame::TitleBand titleBand() {
    DialogFrame::TitleBand band;
    band.codePointSize = 15;
    band.codeBold = true;
    band.height = 50;
    band.margins = {10, 4, 10, 4};
    band.ruleBelow = true;
    return band;
}

// The designated initialisers must keep the order in which ButtonBand declares its fields, or this
// no longer compiles.
DialogFrame::ButtonBand buttonBand() {
    return {.filled = false, .height = 40, .margins = {10, 6, 10, 6}, .spacing = 8, .ruleAbove = true};
}

namespace {

UpdateControls addOptionsAndButtons(QWidget* body, QVBoxLayout* column) {
    UpdateControls c{};
    c.optionsLabel = new QLabel(body);
    c.optionsLabel->setObjectName(QStringLiteral("optionsLabel"));
    QFont bold = c.optionsLabel->font();
    bold.setBold(true);
    c.optionsLabel->setFont(bold);
    auto checkBox = [body](const char* name) {
        auto* box = new QCheckBox(body);
        box->setObjectName(QLatin1String(name));
        // Ticked before the toggled connections exist, so the signal does not fire for it. The
        // start is still consistent: a ticked write box goes with an enabled read box.
        box->setChecked(true);
        return box;
    };
    c.firmwareCheck = checkBox("firmwareCheck");
    c.readFirmwareCheck = checkBox("readFirmwareCheck");
    c.configurationCheck = checkBox("configurationCheck");
    c.readConfigurationCheck = checkBox("readConfigurationCheck");
    column->addWidget(c.optionsLabel);
    column->addSpacing(4);
    // Indents of 16 and 36 pixels set each read box 20 pixels further in than the write box it
    // depends on.
    addIndented(column, c.firmwareCheck, 16);
    addIndented(column, c.readFirmwareCheck, 36);
    addIndented(column, c.configurationCheck, 16);
    addIndented(column, c.readConfigurationCheck, 36);
    column->addStretch(1);
    // A read-back belongs to its write: without the write there is nothing to read back
    // (the updater ignores it), so its box is greyed out, keeping its tick for later.
    for (auto [write, read] : {std::pair{c.firmwareCheck, c.readFirmwareCheck},
                               std::pair{c.configurationCheck, c.readConfigurationCheck}})
        QObject::connect(write, &QCheckBox::toggled, read, &QWidget::setEnabled);

    // `body` is only the first parent: the button box takes the buttons over when
    // addUpdateControls adds them.
    c.updateButton = makeButton(body, "updateButton");
    c.cancelButton = makeButton(body, "cancelButton");
    c.nextButton = makeButton(body, "nextButton");
    return c;
}

} // namespace

UpdateControls addUpdateControls(QWidget* body, QVBoxLayout* column, QDialogButtonBox* buttons) {
    const UpdateControls c = addOptionsAndButtons(body, column);
    // The box puts only ResetRole buttons at the left end; Apply follows Reject.
    buttons->addButton(c.updateButton, QDialogButtonBox::ResetRole);
    buttons->addButton(c.cancelButton, QDialogButtonBox::RejectRole);
    buttons->addButton(c.nextButton, QDialogButtonBox::ApplyRole);
    return c;
}

// Reads all eight pointers without a check, so `c` must come from addUpdateControls.
void setUpdateTexts(const UpdateControls& c, const MessageTable& texts, const UpdateTextIds& ids) {
    c.optionsLabel->setText(texts.text(ids.options));
    c.firmwareCheck->setText(texts.text(ids.firmware));
    c.readFirmwareCheck->setText(texts.text(ids.readFirmware));
    c.configurationCheck->setText(texts.text(ids.configuration));
    c.readConfigurationCheck->setText(texts.text(ids.readConfiguration));
    c.updateButton->setText(texts.text(ids.update));
    c.cancelButton->setText(texts.text(ids.cancel));
    c.nextButton->setText(texts.text(ids.next));
}

QPushButton* makeButton(QWidget* parent, const char* objectName) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(objectName));
    // Inside a QDialog a push button is auto-default unless told otherwise, and Enter could then
    // click it.
    button->setAutoDefault(false);
    button->setMinimumWidth(75);
    return button;
}

void addIndented(QVBoxLayout* column, QWidget* widget, int indent) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (indent > 0)
        row->addSpacing(indent);
    row->addWidget(widget);
    // Takes the spare width, so the widget stays next to its indent.
    row->addStretch(1);
    column->addLayout(row);
}

} // namespace updatedialog
