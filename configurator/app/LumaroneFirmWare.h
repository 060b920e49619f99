#pragma once

#include "configurator/state/AppContext.h"
#include "configurator/ui/LangAware.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <memory>
#include <type_traits>

class QDialog;
class QFrame;
class QLabel;
class QPushButton;
class QTimer;
class QToolButton;
class QUrl;
class TFAbout;
class TFNew_Project;
class TFOpenConf;

// The main window: the four workflow steps, the shared state and the dialogs.
class TFLumaroneFirmWare : public QWidget, public LangAware {
    Q_OBJECT
public:
    // `workspace` is the folder holding Lumaro.xml, MASTER, PROJECTS and LANGUAGE.
    // Without a launcher or HTTP client the real ones are used.
    explicit TFLumaroneFirmWare(const QString& workspace, ProgramLauncher* launcher = nullptr,
                                HttpClient* http = nullptr, QWidget* parent = nullptr);
    ~TFLumaroneFirmWare() override;

    AppContext& ctx() { return m_ctx; }

    // Creates every dialog once, in the order of program start. Call after construction.
    void createDialogs();

    void Set_Lang() override;
    void Set_Files();
    // Operation_Mode and En_Translate_Table from the active configuration's ParGen.xml.
    // Throws FileError when that file exists but cannot be read as XML.
    void Check_Conf_En_Translate_Table();
    // Writes Lumaro.xml; a failure is shown in an error box, the same reason once per run.
    void Save_Setting();
    void Open_Project();
    void Create_New_Project();
    // Re-applies the texts of this window and of every dialog.
    void Change_Language();
    // Compiles the active configuration, then shows the update dialog of TypeUpdate
    // (1 Ethernet, 2 serial).
    void Update_Device(int TypeUpdate);

    // One handler for every button of the window (the sender tells which).
    void Btn_Click();
    void Timer_UpdateTimer();
    void LL_UpdateLinkClick();
    void L_BrintalClick();

    // Compiles the configuration into its bank files; throws with a text for the
    // user when the compile fails. Empty: no compile step.
    std::function<void(const AppState&)> compileHook;
    // How web addresses are opened; tests replace it.
    std::function<void(const QUrl&)> openUrl;

    // What went wrong reading Lumaro.xml at start (empty when nothing did).
    QString settingsProblem() const { return m_settingsProblem; }

    // The dialogs, created by createDialogs.
    TFNew_Project* FNew_Project = nullptr;
    TFOpenConf* FOpenConf = nullptr;
    QDialog* FSoftOptions = nullptr;
    TFAbout* FAbout = nullptr;
    QDialog* FTranslateTable_863 = nullptr;
    QDialog* FRouting_Slave_Address = nullptr;
    QDialog* FBootSer = nullptr;
    QDialog* FBootTCP = nullptr;
    QDialog* FParGen2 = nullptr;

    // Takes a newly created dialog and, when it takes its texts from the message
    // table, registers it for Change_Language.
    template <class Dialog> Dialog* adopt(Dialog* dialog) {
        if constexpr (std::is_base_of_v<LangAware, Dialog>)
            registerLangAware(dialog, static_cast<LangAware*>(dialog));
        return dialog;
    }
    void registerLangAware(QWidget* dialog, LangAware* texts);

    QTimer* Timer_Update;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate(const QString& workspace);
    void placeControls();
    void arrange();
    void keepOnScreen();

public:
    // Where a window with `frame` goes so that it lies within `area`, as far as it can.
    static QPoint placeWithin(QRect frame, const QRect& area);

private:
    void FormShow();
    void FormClose();
    void showActiveConfiguration();
    void applyUpdateTimer();
    void openDialog(QDialog* dialog);

    AppContext m_ctx;
    std::unique_ptr<ProgramLauncher> m_ownLauncher;
    std::unique_ptr<HttpClient> m_ownHttp;
    QString m_settingsProblem;
    QString m_languageProblem;      // a refused language file, told once at the first showing
    QString m_settingsNotSavedTold; // why the settings were not written, as last told
    bool m_dialogsCreated = false;
    QHash<QWidget*, LangAware*> m_langAware;

    QLabel* L_SW_Code;
    QLabel* L_SW_Desc;
    QLabel* LL_Update;
    QToolButton* Btn_Info;
    QToolButton* Btn_Opz;
    QToolButton* Btn_Close;
    QLabel* L_Begin;
    QFrame* P_Name_Conf;
    QLabel* L_Name_Conf;
    QLabel* L_Name_Conf_L2;
    QLabel* L_Step_1;
    QLabel* L_Step_2;
    QLabel* L_Step_3;
    QLabel* L_Step_4;
    QPushButton* Btn_New;
    QPushButton* Btn_Open;
    QPushButton* Btn_Prm_Gen;
    QPushButton* Btn_TranslateTable;
    QPushButton* Btn_CreateBin_UDP;
    QPushButton* Btn_CreateBin_Serial;
    QLabel* L_Brintal;
    QFrame* Rule;
    // Where the firmware goes: the MASTER folder and the two file names, and a button
    // that opens the folder in the desktop's file manager.
    QLabel* L_Firmware;
    QLabel* L_Firmware_Dir;
    QLabel* L_Firmware_Files;
    QPushButton* Btn_Open_Master;
    // The last compile of a Step 4 button: when and how many bank files (never blocks).
    QLabel* L_Compiled;
};
