#pragma once

#include <QString>

class QWidget;

// The one way the configurator shows an error box (OK) or asks a question
// (Yes/No, or Save/Yes/No on leaving an editor). Tests install their own implementation to see what was shown
// and to answer questions.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    virtual void error(QWidget* parent, const QString& text) = 0;
    // true when the user answers Yes.
    virtual bool question(QWidget* parent, const QString& text) = 0;

    // What the user wants of changes that are not saved when leaving an editor.
    enum class UnsavedAnswer { Save, Discard, Back };
    // Asks `text`, whether to leave without saving: Yes leaves and discards the
    // changes, No goes back to the editor, and a third button captioned `saveText`
    // saves them first. Without a box of its own it is the Yes/No question.
    virtual UnsavedAnswer unsavedChanges(QWidget* parent, const QString& text, const QString& saveText);

    // The implementation in use; a real one unless a test installed another.
    static MessageBoxes& current();
    // Installs `boxes` (nullptr restores the real one). The caller keeps ownership.
    static void install(MessageBoxes* boxes);

    // The captions of the real boxes' buttons, in the user's language (English at first).
    static void setButtonTexts(const QString& ok, const QString& yes, const QString& no);
};

inline void showError(QWidget* parent, const QString& text) {
    MessageBoxes::current().error(parent, text);
}
inline bool askQuestion(QWidget* parent, const QString& text) {
    return MessageBoxes::current().question(parent, text);
}
inline MessageBoxes::UnsavedAnswer askUnsavedChanges(QWidget* parent, const QString& text,
                                                     const QString& saveText) {
    return MessageBoxes::current().unsavedChanges(parent, text, saveText);
}
