#pragma once

class ElidedLabel;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;

// The main window's controls and their layout: the header, the configuration row,
// the four workflow steps and, below the rule, the firmware folder and the last
// compile. Texts and handlers are the window's.
struct MainWindowView {
    // Creates the controls in `window` and lays them out; the window takes the size
    // they need.
    void build(QWidget* window);
    // After a change of texts: the step buttons as wide as the widest needs.
    void matchWidths();

    QLabel* productCodeLabel = nullptr;
    QLabel* productDescriptionLabel = nullptr;
    QLabel* newerVersionLink = nullptr;
    QToolButton* aboutButton = nullptr;
    QToolButton* optionsButton = nullptr;
    QToolButton* closeButton = nullptr;
    QLabel* introLabel = nullptr;
    QFrame* configurationFrame = nullptr;
    QLabel* configurationCaption = nullptr;
    QLabel* configurationNameLabel = nullptr;
    QLabel* step1Label = nullptr;
    QLabel* step2Label = nullptr;
    QLabel* step3Label = nullptr;
    QLabel* step4Label = nullptr;
    QPushButton* newButton = nullptr;
    QPushButton* openButton = nullptr;
    QPushButton* communicationSettingsButton = nullptr;
    QPushButton* tableButton = nullptr;
    QPushButton* ethernetUpdateButton = nullptr;
    QPushButton* serialUpdateButton = nullptr;
    // Above the serial update: the configuration run on the desk before it goes into the device.
    QPushButton* deskTestButton = nullptr;
    QLabel* homePageLink = nullptr;
    QFrame* ruleLine = nullptr;
    // Where the firmware goes: the MASTER folder and the two file names, and a button
    // that opens the folder in the desktop's file manager.
    QLabel* firmwareCaption = nullptr;
    ElidedLabel* firmwareFolderLabel = nullptr;
    QLabel* firmwareFilesLabel = nullptr;
    QPushButton* openMasterButton = nullptr;
    // The last compile of a Step 4 button: when and how many bank files (never blocks).
    QLabel* lastCompileLabel = nullptr;
};
