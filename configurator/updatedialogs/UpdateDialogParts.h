#pragma once

#include "configurator/ui/DialogFrame.h"

class MessageTable;
class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

// What the two update dialogs share: their size, their bands, indented rows and
// the second page with its buttons.
namespace updatedialog {

inline constexpr int ClientWidth = 350;
inline constexpr int ClientHeight = 233;

DialogFrame::TitleBand titleBand();
DialogFrame::ButtonBand buttonBand();

QPushButton* makeButton(QWidget* parent, const char* objectName);

// The second page's choice of what to update (the bold caption `optionsLabel` and the
// four check boxes, ticked at first) and the buttons `updateButton`, `cancelButton` and
// `nextButton`.
struct UpdateControls {
    QLabel* optionsLabel;
    QCheckBox* firmwareCheck;
    QCheckBox* readFirmwareCheck;
    QCheckBox* configurationCheck;
    QCheckBox* readConfigurationCheck;
    QPushButton* updateButton;
    QPushButton* cancelButton;
    QPushButton* nextButton;
};
// Ends `column` (the layout of `body`) with the options and puts the buttons into the
// dialog's button box: Update at the left end, Cancel and Next at the right.
UpdateControls addUpdateControls(QWidget* body, QVBoxLayout* column, QDialogButtonBox* buttons);

// The message numbers of the options page and its buttons; each dialog has its own.
struct UpdateTextIds {
    int options;
    int firmware;
    int readFirmware;
    int configuration;
    int readConfiguration;
    int update;
    int cancel;
    int next;
};
void setUpdateTexts(const UpdateControls& c, const MessageTable& texts, const UpdateTextIds& ids);

// Adds `widget` to `column`, `indent` pixels from its left edge.
void addIndented(QVBoxLayout* column, QWidget* widget, int indent);

} // namespace updatedialog
