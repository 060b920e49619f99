// The configurator as a whole: the main window with every real dialog.
#include "configurator/app/MainWindow.h"
#include "configurator/app/OptionsDialog.h"
#include "configurator/editors/CommunicationSettingsDialog.h"
#include "configurator/lang/MessageIds.h"
#include "configurator/state/VersionCheck.h"
#include "configurator/state/VersionCheckTimer.h"

#include "tests/support/FakeLauncher.h"
#include "tests/support/FakeMessageBoxes.h"
#include "tests/support/RecordingDialogFactory.h"
#include "tests/support/TempWorkspace.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Answers any request with the same body, so the version check runs without a network.
class ReplyHttp : public HttpClient {
public:
    explicit ReplyHttp(QByteArray body) : body(std::move(body)) {}
    QByteArray get(const QString&, quint16, const QString&) override { return body; }
    QByteArray body;
};

struct Program {
    // The body runs once all members exist, so the window gets pointers to finished fakes. The
    // dialogs are created here because the tests fetch them from the factory straight away.
    explicit Program(QByteArray versionReply = "VER. 0.000") : http(std::move(versionReply)) {
        window = std::make_unique<MainWindow>(dir.path(), &launcher, &http, &dialogs);
        window->createDialogs();
    }
    QPushButton* button(const char* name) {
        return window->findChild<QPushButton*>(QString::fromLatin1(name));
    }

    QTemporaryDir dir;
    FakeLauncher launcher;
    ReplyHttp http;
    FakeMessageBoxes boxes;
    RecordingDialogFactory dialogs;
    // Declared last and so destroyed first: the window holds pointers to the launcher, the HTTP
    // client and the dialog factory, which must outlive it.
    std::unique_ptr<MainWindow> window;
};

TEST(WholeProgram, ChosenLanguageChangesMainWindowAndExistingDialogsAtOnce) {
    Program p;
    TempWorkspace::writeFile(p.dir.filePath("LANGUAGE/Deutsch.lng"),
                             "STR15 =Neue Konfiguration\nSTR225 =Speichern\n");
    TempWorkspace::writeFile(p.dir.filePath("LANGUAGE/English.lng"), "; defaults\n");
    auto* options = p.dialogs.optionsDialog();
    auto* parGen = p.dialogs.communicationSettingsDialog();
    ASSERT_TRUE(options && parGen);
    // The button is fetched before the language changes. The later check on the same pointer shows
    // that the existing dialog was given new texts, not replaced by a new one.
    auto* parGenOk = parGen->findChild<QPushButton*>("okButton");
    ASSERT_NE(parGenOk, nullptr);
    EXPECT_EQ(parGenOk->text(), "OK");

    options->prepareToShow();
    // Slots count from 1. A missing file gives indexOf -1 and so slot 0, which the next line
    // catches.
    const int slot = static_cast<int>(options->languageNames.indexOf("Deutsch.lng")) + 1;
    ASSERT_GE(slot, 1);
    // The answer must be in place before chooseLanguage runs.
    p.boxes.answers = {true};
    options->chooseLanguage(slot);

    EXPECT_EQ(p.button("newButton")->text(), "Neue Konfiguration");
    EXPECT_EQ(parGenOk->text(), "Speichern");
    EXPECT_EQ(p.window->ctx().state.currentLanguage, "English") << "only OK commits the language";
}

TEST(WholeProgram, PeriodicCheckShowsTheNewVersionLink) {
    Program p("VER. 9.999");
    auto* link = p.window->findChild<QLabel*>("newerVersionLink");
    ASSERT_NE(link, nullptr);
    // isHidden() is asked because the window is never shown here: isVisible() would be false for
    // the link in either state.
    EXPECT_TRUE(link->isHidden());
    // Runs the check directly, without waiting for the timer.
    p.window->versionCheck().checkNow();
    EXPECT_FALSE(link->isHidden());
    EXPECT_TRUE(link->text().contains(p.window->ctx().msg(MessageId::MainNewVersionAvailable)));
}

} // namespace
