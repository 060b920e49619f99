#pragma once

#include <QObject>
#include <QSet>

class QBoxLayout;
class QCheckBox;
class QDialog;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

// What the two update dialogs share: their font, the title panel, the button
// panel, indented rows, and a guard that keeps the user out while a wait runs.
namespace update_ui {

inline constexpr int ClientWidth = 350;
inline constexpr int ClientHeight = 233;

// Sets the dialog's fixed client size, border and font; returns its top-level layout.
QVBoxLayout* setUpDialog(QDialog* dialog);

// The title panel `P_Title` with `L_SW_Code` (large grey) and `L_SW_Desc` (grey bold).
QWidget* makeTitlePanel(QWidget* parent, QLabel** swCode, QLabel** swDesc);

// The button panel `P_Button`; the caller adds the buttons to the returned layout.
QWidget* makeButtonPanel(QWidget* parent, QBoxLayout** buttons);

QPushButton* makeButton(QWidget* parent, const char* objectName);

// The second page's choice of what to update (the bold caption `L_Options` and the
// four check boxes, ticked at first) and the button panel with `Btn_Update`,
// `Btn_Cancel` and `Btn_Next`.
struct UpdateControls {
    QLabel* L_Options;
    QCheckBox* CB_Firmware;
    QCheckBox* CB_Read_Firm;
    QCheckBox* CB_Conf;
    QCheckBox* CB_Read_Conf;
    QPushButton* Btn_Update;
    QPushButton* Btn_Cancel;
    QPushButton* Btn_Next;
};
// Ends `column` (the layout of `body`) with the options, adds `body` to `top` and
// the button panel below it.
UpdateControls addUpdateControls(QDialog* dialog, QVBoxLayout* top, QWidget* body, QVBoxLayout* column);

// Adds `widget` to `column`, `indent` pixels from its left edge.
void addIndented(QVBoxLayout* column, QWidget* widget, int indent);

// While it lives, no keyboard, mouse or close request reaches the windows that
// were open when it started; paint and timer events still run. A window opened
// meanwhile (an error box, say) takes input as usual, so it can be answered.
class UserInputBlocker : public QObject {
public:
    UserInputBlocker();
    ~UserInputBlocker() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isBlocked(QObject* receiver) const;

    QSet<const QObject*> m_windows; // top-level widgets and their window handles
};

} // namespace update_ui
