// The configurator as a whole: the main window with every real dialog.
#include "configurator/app/LumaroneFirmWare.h"
#include "configurator/app/SoftOptions.h"
#include "configurator/editors/ParGen2.h"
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

class ReplyHttp : public HttpClient {
public:
    explicit ReplyHttp(QByteArray body) : body(std::move(body)) {}
    QByteArray get(const QString&, quint16, const QString&) override { return body; }
    QByteArray body;
};

struct Program {
    explicit Program(QByteArray versionReply = "VER. 0.000") : http(std::move(versionReply)) {
        window = std::make_unique<TFLumaroneFirmWare>(dir.path(), &launcher, &http, &dialogs);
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
    std::unique_ptr<TFLumaroneFirmWare> window;
};

TEST(WholeProgram, ChosenLanguageChangesMainWindowAndExistingDialogsAtOnce) {
    Program p;
    TempWorkspace::writeFile(p.dir.filePath("LANGUAGE/Deutsch.lng"),
                             "STR15 =Neue Konfiguration\nSTR225 =Speichern\n");
    TempWorkspace::writeFile(p.dir.filePath("LANGUAGE/English.lng"), "; defaults\n");
    auto* options = p.dialogs.FSoftOptions();
    auto* parGen = p.dialogs.FParGen2();
    ASSERT_TRUE(options && parGen);
    auto* parGenOk = parGen->findChild<QPushButton*>("Btn_OK");
    ASSERT_NE(parGenOk, nullptr);
    EXPECT_EQ(parGenOk->text(), "OK");

    options->FormShow();
    const int slot = static_cast<int>(options->SL_Languages.indexOf("Deutsch.lng")) + 1;
    ASSERT_GE(slot, 1);
    p.boxes.answers = {true};
    options->LangClick(slot);

    EXPECT_EQ(p.button("Btn_New")->text(), "Neue Konfiguration");
    EXPECT_EQ(parGenOk->text(), "Speichern");
    EXPECT_EQ(p.window->ctx().state.Cur_Language, "English") << "only OK commits the language";
}

TEST(WholeProgram, PeriodicCheckShowsTheNewVersionLink) {
    Program p("VER. 9.999");
    auto* link = p.window->findChild<QLabel*>("LL_Update");
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->isHidden());
    p.window->versionCheck().checkNow();
    EXPECT_FALSE(link->isHidden());
    EXPECT_TRUE(link->text().contains(p.window->ctx().msg(MessageId::MainNewVersionAvailable)));
}

} // namespace
