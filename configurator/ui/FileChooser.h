#pragma once

#include <QString>

class QWidget;

// The one way the configurator asks the user for a file to read or to write.
// Tests install their own implementation to name the file without a dialog.
class FileChooser {
public:
    virtual ~FileChooser() = default;
    // The chosen file, or an empty text when the user cancels. `filter` is in
    // the form "CSV files (*.csv);;All files (*)"; `suggested` is the folder or
    // file the dialog starts at.
    virtual QString openFile(QWidget* parent, const QString& title, const QString& suggested,
                             const QString& filter) = 0;
    virtual QString saveFile(QWidget* parent, const QString& title, const QString& suggested,
                             const QString& filter) = 0;

    // The implementation in use; a real one unless a test installed another.
    static FileChooser& current();
    // Installs `chooser` (nullptr restores the real one). The caller keeps ownership.
    static void install(FileChooser* chooser);
};
