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
class OptionsDialog : public DialogFrame, public LangAware {
    Q_OBJECT
public:
    static constexpr int Slots = 6;

    explicit OptionsDialog(AppContext& ctx, QWidget* parent = nullptr);

    void retranslate() override;

    // Handlers, public so that the main window's tests and ours can drive them.
    void prepareToShow() override;
    void listLanguages();
    void showLanguagePage(int pageNumber);
    void goToNextPage(QObject* sender);
    void chooseLanguage(int slot); // slot 1..6 of the page shown
    void updateCheckBoxes();
    void checkForUpdateNow();
    void openDownloadPageFromOptions(const QString& link);
    void confirm();

    int shownPage = 1;
    QStringList languageNames;
    QString languageInUse;

    // Opens a web address with the desktop's default handler; tests replace it.
    std::function<bool(const QUrl&)> openUrl;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int pageCount() const { return static_cast<int>((languageNames.size() + 5) / 6); }
    void showSelectedLanguage();
    void showPageLabel(int page, int count);
    void showCheckResult();
    QWidget* buildLanguagePage();
    QWidget* buildConnectionPage();

    AppContext& m_ctx;
    bool m_listed = false; // the LANGUAGE folder has been read at least once
    enum class CheckResult { None, Newer, NoUpdate } m_checkResult = CheckResult::None;

    QTabWidget* optionTabs = nullptr;
    QWidget* languagePage = nullptr;
    QWidget* connectionPage = nullptr;
    QLabel* languageCaption = nullptr;
    std::array<QLabel*, Slots> I_L{};
    std::array<QLabel*, Slots> L_L{};
    QLabel* languagePageLabel = nullptr;
    QPushButton* previousButton = nullptr;
    QPushButton* nextButton = nullptr;
    QCheckBox* internetCheck = nullptr;
    QCheckBox* updateCheck = nullptr;
    QPushButton* checkNowButton = nullptr;
    QLabel* checkResultLink = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
};
