#pragma once

#include "configurator/state/AppContext.h"
#include "configurator/ui/DialogFrame.h"
#include "configurator/ui/LangAware.h"

#include <QStringList>
#include <QUrl>

#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;

// The software options: the language of every text, chosen from the language
// files present, and the two internet options with an on-demand version check.
// Created once at start and reused; every showing re-reads the LANGUAGE folder.
class TFSoftOptions : public DialogFrame, public LangAware {
    Q_OBJECT
public:
    static constexpr int Slots = 6;

    explicit TFSoftOptions(AppContext& ctx, QWidget* parent = nullptr);

    void Set_Lang() override;

    // Handlers, public so that the main window's tests and ours can drive them.
    void FormShow() override;
    void Create_Lang_List();
    void Update_Lang_Page(int Num_Page);
    void Btn_NextClick(QObject* sender);
    void LangClick(int slot); // slot 1..6 of the page shown
    void Update_CheckBox();
    void Btn_Check_UpdateClick();
    void LL_Check_UpdateLinkClick(const QString& link);
    void Btn_OKClick();

    int Show_Page = 1;
    QStringList SL_Languages;
    QString Language_In_Use;

    // Opens a web address with the desktop's default handler; tests replace it.
    std::function<bool(const QUrl&)> Open_Url;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int pageCount() const { return static_cast<int>((SL_Languages.size() + 5) / 6); }
    void showSelectedLanguage();
    void showPageLabel(int page, int count);
    void showCheckResult();
    QWidget* buildLanguagePage();
    QWidget* buildConnectionPage();

    AppContext& m_ctx;
    bool m_listed = false; // the LANGUAGE folder has been read at least once
    enum class CheckResult { None, Newer, NoUpdate } m_checkResult = CheckResult::None;

    QTabWidget* PC_Options = nullptr;
    QWidget* TS_Language = nullptr;
    QWidget* TS_Con_Options = nullptr;
    QLabel* L_Sel_Lang = nullptr;
    std::array<QLabel*, Slots> I_L{};
    std::array<QLabel*, Slots> L_L{};
    QLabel* L_Page_Lang = nullptr;
    QPushButton* Btn_Prev = nullptr;
    QPushButton* Btn_Next = nullptr;
    QCheckBox* CB_En_Con = nullptr;
    QCheckBox* CB_Update = nullptr;
    QPushButton* Btn_Check_Update = nullptr;
    QLabel* LL_Check_Update = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;
};
