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

    QLabel* L_SW_Code = nullptr;
    QLabel* L_SW_Desc = nullptr;
    QLabel* LL_Update = nullptr;
    QToolButton* Btn_Info = nullptr;
    QToolButton* Btn_Opz = nullptr;
    QToolButton* Btn_Close = nullptr;
    QLabel* L_Begin = nullptr;
    QFrame* P_Name_Conf = nullptr;
    QLabel* L_Name_Conf = nullptr;
    QLabel* L_Name_Conf_L2 = nullptr;
    QLabel* L_Step_1 = nullptr;
    QLabel* L_Step_2 = nullptr;
    QLabel* L_Step_3 = nullptr;
    QLabel* L_Step_4 = nullptr;
    QPushButton* Btn_New = nullptr;
    QPushButton* Btn_Open = nullptr;
    QPushButton* Btn_Prm_Gen = nullptr;
    QPushButton* Btn_TranslateTable = nullptr;
    QPushButton* Btn_CreateBin_UDP = nullptr;
    QPushButton* Btn_CreateBin_Serial = nullptr;
    QLabel* L_Brintal = nullptr;
    QFrame* Rule = nullptr;
    // Where the firmware goes: the MASTER folder and the two file names, and a button
    // that opens the folder in the desktop's file manager.
    QLabel* L_Firmware = nullptr;
    ElidedLabel* L_Firmware_Dir = nullptr;
    QLabel* L_Firmware_Files = nullptr;
    QPushButton* Btn_Open_Master = nullptr;
    // The last compile of a Step 4 button: when and how many bank files (never blocks).
    QLabel* L_Compiled = nullptr;
};
