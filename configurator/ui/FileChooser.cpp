/*
 * Asks for file paths through Qt's dialogs, behind a pointer that can be switched to another
 * implementation. The pointer is never null, and an installed chooser must outlive its use here.
 */
#include "configurator/ui/FileChooser.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {

class RealFileChooser : public FileChooser {
public:
    QString openFile(QWidget* parent, const QString& title, const QString& suggested,
                     const QString& filter) override {
        return QFileDialog::getOpenFileName(parent, title, suggested, filter);
    }
    QString saveFile(QWidget* parent, const QString& title, const QString& suggested,
                     const QString& filter) override {
        QString path = QFileDialog::getSaveFileName(parent, title, suggested, filter);
        // A name typed without an extension gets the suggested one, as users expect of a save dialog.
        const QString suffix = QFileInfo(suggested).suffix();
        // With "data.csv" suggested, a typed "plant" becomes "plant.csv" while "plant.txt" stays;
        // a cancelled dialog's empty path is left empty.
        if (!path.isEmpty() && !suffix.isEmpty() && QFileInfo(path).suffix().isEmpty())
            path += QLatin1Char('.') + suffix;
        return path;
    }
};

RealFileChooser g_real;
FileChooser* g_current = &g_real;

} // namespace

FileChooser& FileChooser::current() {
    return *g_current;
}

void FileChooser::install(FileChooser* chooser) {
    g_current = chooser ? chooser : &g_real;
}
