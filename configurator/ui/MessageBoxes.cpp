#include "configurator/ui/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>

namespace {

class RealMessageBoxes : public MessageBoxes {
public:
    void error(QWidget* parent, const QString& text) override {
        QMessageBox::critical(parent, QApplication::applicationDisplayName(), text, QMessageBox::Ok);
    }
    bool question(QWidget* parent, const QString& text) override {
        return QMessageBox::question(parent, QApplication::applicationDisplayName(), text,
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    }
};

RealMessageBoxes g_real;
MessageBoxes* g_current = &g_real;

} // namespace

MessageBoxes& MessageBoxes::current() {
    return *g_current;
}

void MessageBoxes::install(MessageBoxes* boxes) {
    g_current = boxes ? boxes : &g_real;
}
