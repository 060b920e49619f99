#pragma once

#include <QDialog>
#include <QMargins>

class QDialogButtonBox;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

// The frame every dialog of the configurator is built in: the standard font, the
// window decorations, a title band with the software code and the dialog's
// description, the dialog's own body, a button band, centring at each showing and
// the hook that runs at each showing (prepareToShow). The bands' sizes are each dialog's
// own; their colours and fonts are the same everywhere.
class DialogFrame : public QDialog {
    Q_OBJECT
public:
    struct TitleBand {
        bool inLine = false; // the code beside the description rather than above it
        int codePointSize = 16;
        bool codeBold = false;
        int height = 0; // 0: as high as its texts need
        QMargins margins{12, 6, 12, 6};
        int spacing = 0;
        bool framed = false;       // a panel border around the band
        bool ruleBelow = false;    // a sunken line between the band and the body
        bool stretchBelow = false; // the texts at the top of a taller band
    };
    struct ButtonBand {
        bool filled = true; // the darker panel colour behind the buttons
        int height = 0;     // 0: as high as its buttons need
        QMargins margins{10, 8, 10, 8};
        int spacing = -1; // -1: the style's spacing
        bool ruleAbove = false;
    };

    // Runs at every showing that the program asks for (not when the window system
    // merely shows the window again), before the dialog is centred and painted.
    virtual void prepareToShow() {}

    QWidget* titlePanel = nullptr;
    QLabel* productCodeLabel = nullptr;
    QLabel* productDescriptionLabel = nullptr;
    QWidget* buttonPanel = nullptr;

protected:
    // `resizable`: the user may resize (and maximise) the dialog.
    DialogFrame(const char* objectName, QWidget* parent, bool resizable = false);

    // The dialog's top-level layout: the title band, then what the dialog adds,
    // then the button band.
    QVBoxLayout* frameLayout() const { return m_layout; }
    void addTitleBand(const TitleBand& band);
    // Adds the button band as a button box; the dialog adds its buttons with their
    // roles. The order is the same on every desktop: ResetRole buttons at the left
    // end, then the gap, then Yes, Accept, Destructive, No, Action, Reject, Apply and
    // Help buttons; buttons of one role in the order they were added. The box keeps
    // the default and auto-default buttons the dialog chose (none unless it chose one).
    QDialogButtonBox* addButtonBox(const ButtonBand& band);

    // A fixed size for the dialog, which fitToTexts keeps as the least.
    void setDesignSize(QSize size);
    // For a dialog whose body scrolls: at each showing, and at refit(), it takes no
    // more than the available area of its screen (less the window's frame), so that
    // its buttons stay on the screen; its texts' least size still holds.
    void setFitsScreen(bool fits) { m_fitsScreen = fits; }
    // The size each showing starts from: the design size. A dialog may want less
    // while part of it is folded away.
    virtual QSize wantedSize() const { return m_designSize; }
    // Takes the wanted size again, as at a showing (after a panel folded or unfolded).
    void refit() { fitToTexts(true); }

    // True while prepareToShow runs as part of a showing.
    bool showingNow() const { return m_showing; }

    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The band's panel and the row that holds its button box.
    QHBoxLayout* addButtonBand(const ButtonBand& band);
    // Over the owner window, or in the middle of the screen; never past the screen's edges.
    void centre();
    // The room the screen leaves for the dialog's client area; invalid when unknown.
    QSize roomOnScreen() const;
    // Fixed-size dialogs grow where their texts need more room than the design
    // gives (the layout's minimum never cuts a label, button or check box text):
    // at each showing from the design size, and whenever the layout changes (a new
    // text, another page) from the size they have.
    void fitToTexts(bool fromDesign);

    QVBoxLayout* m_layout;
    bool m_showing = false;
    QSize m_designSize; // invalid: the user sizes the dialog
    bool m_fitsScreen = false;
};
