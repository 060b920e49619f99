#pragma once

#include <QColor>
#include <QFont>

class QWidget;

// The common look of the configurator's windows: the cream background, the
// colours of the title and button bands (built by DialogFrame), and the 8-point
// text face.
namespace look {

QColor background();      // RGB 248, 247, 237
QColor panelBackground(); // the slightly darker bottom panel
QColor titleGrey();       // the software code and description of every title band

// Verdana 8 pt when installed, else the system sans-serif at 8 pt.
QFont standardFont();

// Paints `widget`'s background in `colour`.
void fill(QWidget* widget, const QColor& colour);

// Gives `window` the cream background.
void applyBackground(QWidget* window);

} // namespace look
