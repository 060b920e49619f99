/*
 * Shows the configurator's error and question boxes with QMessageBox and lets another
 * implementation take their place. Calls arrive through current(), which hands out whatever
 * g_current points to: g_real at first, or the object last given to install(). The real boxes take
 * their captions from g_buttons as they are built, so new captions show from the next box on.
 */
#include "configurator/ui/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

struct ButtonTexts {
    QString ok = QStringLiteral("OK");
    QString yes = QStringLiteral("Yes");
    QString no = QStringLiteral("No");
};
ButtonTexts g_buttons;

class RealMessageBoxes : public MessageBoxes {
public:
    void error(QWidget* parent, const QString& text) override {
        QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), text, QMessageBox::Ok,
                        parent);
        box.button(QMessageBox::Ok)->setText(g_buttons.ok);
        box.exec();
    }
    bool question(QWidget* parent, const QString& text) override {
        QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), text,
                        QMessageBox::Yes | QMessageBox::No, parent);
        box.setDefaultButton(QMessageBox::No);
        box.button(QMessageBox::Yes)->setText(g_buttons.yes);
        box.button(QMessageBox::No)->setText(g_buttons.no);
        // Closing the box by Escape counts as No, so true comes back only for a deliberate Yes.
        return box.exec() == QMessageBox::Yes;
    }
    UnsavedAnswer unsavedChanges(QWidget* parent, const QString& text, const QString& saveText) override {
        QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), text,
                        QMessageBox::Save | QMessageBox::Yes | QMessageBox::No, parent);
        // Enter and Escape both keep the editor open: nothing is lost by a key pressed twice.
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        box.button(QMessageBox::Save)->setText(saveText);
        box.button(QMessageBox::Yes)->setText(g_buttons.yes);
        box.button(QMessageBox::No)->setText(g_buttons.no);
        switch (box.exec()) {
        case QMessageBox::Save:
            return UnsavedAnswer::Save;
        case QMessageBox::Yes:
            return UnsavedAnswer::Discard;
        // Covers No and any other way the box ends, so an unclear answer never discards changes.
        default:
            return UnsavedAnswer::Back;
        }
    }
};

RealMessageBoxes g_real;
MessageBoxes* g_current = &g_real;

} // namespace

// The fallback offers no way to save: saveText is ignored and Save is never returned. question()
// is virtual, so an installed implementation that overrides only that one decides here too.
MessageBoxes::UnsavedAnswer MessageBoxes::unsavedChanges(QWidget* parent, const QString& text,
                                                         const QString&) {
    return question(parent, text) ? UnsavedAnswer::Discard : UnsavedAnswer::Back;
}

MessageBoxes& MessageBoxes::current() {
    return *g_current;
}

// Only the pointer is kept, so `boxes` must stay alive until another call replaces it.
void MessageBoxes::install(MessageBoxes* boxes) {
    g_current = boxes ? boxes : &g_real;
}

void MessageBoxes::setButtonTexts(const QString& ok, const QString& yes, const QString& no) {
    g_buttons = {ok, yes, no};
}
