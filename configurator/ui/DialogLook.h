#pragma once

#include <QColor>
#include <QFont>

class QLabel;
class QWidget;

// The common look of the configurator's windows: the cream background, the
// title panel with the software code and the dialog's description, the button
// panel at the bottom, and the 8-point text face.
namespace look {

QColor background();      // RGB 248, 247, 237
QColor panelBackground(); // the slightly darker bottom panel
QColor titleGrey();

// Verdana 8 pt when installed, else the system sans-serif at 8 pt.
QFont standardFont();

// Gives `window` the cream background.
void applyBackground(QWidget* window);

// The title panel `P_Title` with `L_SW_Code` (large grey) and `L_SW_Desc` (grey bold).
QWidget* makeTitlePanel(QWidget* parent, QLabel*& swCode, QLabel*& swDesc);

// The bottom panel `P_Button`; the caller adds the buttons to its layout.
QWidget* makeButtonPanel(QWidget* parent);

} // namespace look
