#pragma once

#include "configurator/ui/MessageBoxes.h"

#include <QList>
#include <QString>

// Stands in for the message boxes while it lives: records every box shown and
// answers questions from a queue (No when the queue is empty), the question on
// leaving an editor from a queue of its own (Back when that is empty).
class FakeMessageBoxes : public MessageBoxes {
public:
    struct Shown {
        bool question;
        QString text;
    };

    FakeMessageBoxes() { MessageBoxes::install(this); }
    ~FakeMessageBoxes() override { MessageBoxes::install(nullptr); }

    void error(QWidget*, const QString& text) override { shown.append({false, text}); }
    bool question(QWidget*, const QString& text) override {
        shown.append({true, text});
        return answers.isEmpty() ? false : answers.takeFirst();
    }

    UnsavedAnswer unsavedChanges(QWidget*, const QString& text, const QString& saveText) override {
        shown.append({true, text});
        saveTexts.append(saveText);
        return unsavedAnswers.isEmpty() ? UnsavedAnswer::Back : unsavedAnswers.takeFirst();
    }

    QStringList errors() const {
        QStringList list;
        for (const Shown& s : shown)
            if (!s.question)
                list.append(s.text);
        return list;
    }
    QString lastText() const { return shown.isEmpty() ? QString() : shown.last().text; }
    void clear() { shown.clear(); }

    QList<Shown> shown;
    QList<bool> answers;
    QList<UnsavedAnswer> unsavedAnswers;
    QStringList saveTexts; // the Save button's caption of each question on leaving
};
