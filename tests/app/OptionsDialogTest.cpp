/*
 * Drives a real OptionsDialog inside a temporary workspace, with message boxes, HTTP and link
 * opening replaced by fakes, and checks the widgets and the settings that result. A typical run
 * puts language files in the folder, sets the stored settings, has the dialog read both through
 * prepareToShow() or show(), queues the answers to the coming questions, and then acts by mouse
 * click or by direct call. Order matters: files and settings changed after that reading go
 * unnoticed until the next one, and an answer must be queued before the choice that asks for it.
 * Accepting a language changes the loaded texts at once, while the stored setting changes only
 * when the dialog is confirmed.
 */
#include "configurator/app/OptionsDialog.h"
#include "configurator/lang/MessageIds.h"
#include "configurator/state/VersionCheck.h"
#include "tests/support/AppContextTestAccess.h"
#include "tests/support/FakeMessageBoxes.h"
#include "tests/support/ShotFolder.h"
#include "tests/support/TempWorkspace.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

// Readable failure messages for Qt strings.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
// GoogleTest finds PrintTo by argument-dependent lookup, so it must stay in the global namespace
// beside the Qt types; inside the anonymous namespace below it would not be found. The elements
// are joined without quotes, so a name that itself contains a comma looks like two.
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '[' << l.join(", ").toStdString() << ']';
}

namespace {

// An HTTP client that answers with a canned body and remembers what was asked.
class FakeHttpClient : public HttpClient {
public:
    // Answers at once without touching the network. The host, port and path of the latest request
    // overwrite the earlier ones, while the counter keeps growing, so a test can tell a second
    // request from a repeated look at the first.
    QByteArray get(const QString& host, quint16 port, const QString& pathAndQuery) override {
        ++calls;
        lastHost = host;
        lastPort = port;
        lastPath = pathAndQuery;
        return body;
    }
    // Returned for each request until a test replaces it, so it has to be set before the check is
    // started.
    QByteArray body;
    int calls = 0;
    QString lastHost;
    quint16 lastPort = 0;
    QString lastPath;
};

// Stands for every other dialog whose texts follow the language.
class OtherDialog : public QWidget, public LangAware {
public:
    // Fills the caption during construction, so the context must already hold its messages by
    // then.
    explicit OtherDialog(AppContext& ctx) : m_ctx(ctx) { retranslate(); }
    // The caption is a copy of the message made at this moment. It keeps the old text until
    // someone calls this again, which is how the tests notice whether applyLanguage really ran.
    void retranslate() override { caption.setText(m_ctx.msg(MessageId::MainNewConfiguration)); }
    QLabel caption;

private:
    AppContext& m_ctx;
};

// Paints x 4 to 43 and y 8 to 35 and leaves the rest white, so pixel (24, 20) has the given colour
// and the lower-left pixel (0, 47) is background; the flag test probes exactly these two.
// ASSERT_TRUE needs a void function and leaves only this helper, so the calling test runs on after
// a failed save.
void writeBmp(const QString& path, QColor colour) {
    QImage image(48, 48, QImage::Format_RGB32);
    image.fill(Qt::white); // the lower-left colour: drawn transparent
    QPainter p(&image);
    p.fillRect(4, 8, 40, 28, colour);
    p.end();
    ASSERT_TRUE(image.save(path, "BMP"));
}

// A German file that sets a few texts of the options dialog and message 15.
const QByteArray kGerman = "STR15 =Neue Konfiguration\r\n"
                           "STR38 =Software-Optionen\r\n"
                           "STR40 =Sprache\r\n"
                           "STR42 =\xB6Gew\xE4hlte Sprache: \xB6\r\n"
                           "STR43 =\xB6Seite \xB6\r\n"
                           "STR45 =Zur\xFC\x63k\r\n"
                           "STR46 =Weiter\r\n"
                           "STR54 =\xB6Wollen Sie die Sprache von \xB6\r\n"
                           "STR55 =\xB6 auf \xB6\r\n"
                           "STR56 =\xB6 wechseln?\xB6\r\n";

// GoogleTest builds a new fixture for each test, so the workspace, the dialog and the counters
// never carry over from one test to another. Loops inside one test do share them.
class OptionsDialogTest : public ::testing::Test {
protected:
    // Runs after the members below have been constructed, so the callbacks may use other, dialog
    // and the counters through the captured this, although these are declared further down.
    OptionsDialogTest() {
        ws.ctx.http = &http;
        // Called when a language has been chosen and accepted. The widgets do not watch the
        // messages themselves, so each one has to be told to read its texts again. The counter
        // separates a declined question (0 calls) from an accepted one (1 call).
        ws.ctx.applyLanguage = [this] {
            ++changeLanguageCalls;
            other.retranslate();
            dialog.retranslate();
        };
        // Records the address instead of starting a browser, so a test can compare it afterwards.
        dialog.openUrl = [this](const QUrl& url) {
            openedUrls.append(url);
            return true;
        };
    }

    QString langDir() const { return ws.ctx.state.languageDir; }
    // The name includes the extension. The default content is one short line, enough for tests
    // that only need the file to be listed. The dialog sees the file at its next reading of the
    // folder.
    void addLanguage(const QString& name, const QByteArray& content = "STR0 =x\n") {
        TempWorkspace::writeFile(QDir(langDir()).filePath(name), content);
    }
    // The numbers are not padded with zeros, so from ten files on the text order differs from the
    // numeric one: Lang10 comes before Lang2. The expected pages rely on this.
    void addLanguages(int count) {
        for (int i = 0; i < count; ++i)
            addLanguage(QStringLiteral("Lang%1.lng").arg(i + 1));
    }

    // An ASSERT cannot be used in a function that returns a value, so a missing widget is recorded
    // as a failure with its name and null is returned to the caller.
    template <typename W> W* child(const char* name) {
        W* w = dialog.findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QLabel* label(const char* name) { return child<QLabel>(name); }
    QPushButton* button(const char* name) { return child<QPushButton>(name); }
    QCheckBox* box(const char* name) { return child<QCheckBox>(name); }
    // Asks isHidden() and not isVisible(), because a child counts as visible only while its window
    // is on the screen, and many tests never show the dialog.
    bool shown(QWidget* w) { return !w->isHidden(); }
    // Slots are numbered from 1 to 6, on whichever page is shown. Unlike child(), this reports
    // nothing when the name does not exist.
    QLabel* slotLabel(int k) { return dialog.findChild<QLabel*>(QStringLiteral("L_L%1").arg(k)); }
    QLabel* slotPicture(int k) { return dialog.findChild<QLabel*>(QStringLiteral("I_L%1").arg(k)); }
    // Collects the texts in slot order and passes over hidden slots, so a gap between two shown
    // slots would not appear in the result. PagesOfSixLanguages therefore checks the visibility of
    // the slots separately.
    QStringList shownNames() {
        QStringList names;
        for (int k = 1; k <= 6; ++k)
            if (shown(slotLabel(k)))
                names.append(slotLabel(k)->text());
        return names;
    }

    // Must stay the first member: other and dialog are constructed from its context, and since
    // members are destroyed in reverse order, the context outlives both.
    TempWorkspace ws;
    FakeMessageBoxes boxes;
    FakeHttpClient http;
    OtherDialog other{ws.ctx};
    OptionsDialog dialog{ws.ctx};
    int changeLanguageCalls = 0;
    QList<QUrl> openedUrls;
};

// Looks at the dialog straight after construction, before any reading of the folder. The object
// names matter as much as the texts, because the other tests find their widgets by them.
TEST_F(OptionsDialogTest, ControlsCarryTheirNamesAndTexts) {
    EXPECT_EQ(dialog.windowTitle(), "Software Options");
    EXPECT_EQ(dialog.size(), QSize(509, 373));
    EXPECT_EQ(label("productCodeLabel")->text(), "DI94863");
    auto* tabs = child<QTabWidget>("optionTabs");
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->widget(0)->objectName(), "languagePage");
    EXPECT_EQ(tabs->tabText(0), "Language");
    EXPECT_EQ(tabs->widget(1)->objectName(), "connectionPage");
    EXPECT_EQ(tabs->tabText(1), "Connection Options");
    // This is the text before the folder has been read. An empty folder that has been read gives
    // "Page 1 / 0" instead.
    EXPECT_EQ(label("languagePageLabel")->text(), "Page 1 / 1");
    EXPECT_EQ(button("previousButton")->text(), "Previous");
    EXPECT_EQ(button("nextButton")->text(), "Next");
    EXPECT_EQ(box("internetCheck")->text(), "Enable Internet Connection");
    EXPECT_EQ(box("updateCheck")->text(), "Check Software Update at Start of Program");
    EXPECT_EQ(button("checkNowButton")->text(), "Check Available Update");
    EXPECT_EQ(button("okButton")->text(), "OK");
    EXPECT_EQ(button("cancelButton")->text(), "Cancel");
    EXPECT_NE(label("checkResultLink"), nullptr);
}

// One folder size with what both pages must show. The length of firstPageNames also gives the
// number of slots in use, and the names stand without their extension.
struct PagingCase {
    int files;
    QString firstPageLabel;
    bool nextOnFirstPage;
    QStringList firstPageNames;
    QString secondPageLabel; // empty: no second page
    QStringList secondPageNames;
};

TEST_F(OptionsDialogTest, PagesOfSixLanguages) {
    const QStringList six = {"Lang1", "Lang2", "Lang3", "Lang4", "Lang5", "Lang6"};
    // The page count is the number of files divided by six and rounded up: 7 gives 2, 6 gives 1,
    // 13 gives 3 and 0 gives 0. The page shown is still called 1 when there are no files. With 13
    // files the text order puts Lang10 to Lang13 before Lang2.
    const PagingCase cases[] = {
        {7, "Page 1 / 2", true, six, "Page 2 / 2", {"Lang7"}},
        {6, "Page 1 / 1", false, six, {}, {}},
        {0, "Page 1 / 0", false, {}, {}, {}},
        {13,
         "Page 1 / 3",
         true,
         {"Lang1", "Lang10", "Lang11", "Lang12", "Lang13", "Lang2"},
         "Page 2 / 3",
         {"Lang3", "Lang4", "Lang5", "Lang6", "Lang7", "Lang8"}},
    };
    for (const PagingCase& c : cases) {
        SCOPED_TRACE(c.files);
        // The cases share one folder, so it is emptied first. Otherwise the case of six files
        // would still find Lang7 from the case before it.
        QDir(langDir()).removeRecursively();
        QDir().mkpath(langDir());
        addLanguages(c.files);
        dialog.prepareToShow();

        EXPECT_EQ(label("languagePageLabel")->text(), c.firstPageLabel);
        EXPECT_FALSE(shown(button("previousButton")));
        EXPECT_EQ(shown(button("nextButton")), c.nextOnFirstPage);
        EXPECT_EQ(shownNames(), c.firstPageNames);
        // Shown slots are the first ones, in order.
        for (int k = 1; k <= 6; ++k)
            EXPECT_EQ(shown(slotLabel(k)), k <= c.firstPageNames.size()) << "slot " << k;

        // The button passed in decides the direction. Calling the method directly also tries the
        // step while the button is hidden, so the limit has to hold in the method itself.
        dialog.goToNextPage(button("nextButton"));
        if (c.secondPageLabel.isEmpty()) {
            EXPECT_EQ(dialog.shownPage, 1); // nothing further
            EXPECT_EQ(label("languagePageLabel")->text(), c.firstPageLabel);
            continue;
        }
        EXPECT_EQ(dialog.shownPage, 2);
        EXPECT_EQ(label("languagePageLabel")->text(), c.secondPageLabel);
        EXPECT_TRUE(shown(button("previousButton")));
        // Going on from page 2 needs a thirteenth file: with 13 files Next stays, with 7 it
        // disappears.
        EXPECT_EQ(shown(button("nextButton")), c.files > 12);
        EXPECT_EQ(shownNames(), c.secondPageNames);

        dialog.goToNextPage(button("previousButton"));
        EXPECT_EQ(dialog.shownPage, 1);
        EXPECT_EQ(shownNames(), c.firstPageNames);
        dialog.goToNextPage(button("previousButton")); // already on the first page
        EXPECT_EQ(dialog.shownPage, 1);
    }
}

// The paging rules are checked above by direct calls; this checks that clicks on the two buttons
// arrive at the same paging.
TEST_F(OptionsDialogTest, PageButtonsWorkByClick) {
    addLanguages(7);
    dialog.prepareToShow();
    QTest::mouseClick(button("nextButton"), Qt::LeftButton);
    EXPECT_EQ(label("languagePageLabel")->text(), "Page 2 / 2");
    QTest::mouseClick(button("previousButton"), Qt::LeftButton);
    EXPECT_EQ(label("languagePageLabel")->text(), "Page 1 / 2");
}

// A file is listed only if it is a regular one, can be written and ends in lower-case ".lng". Each
// of the other entries breaks one of these conditions and must stay out.
TEST_F(OptionsDialogTest, ListsPlainWritableLngFilesSortedWithoutCase) {
    addLanguage("italiano.lng");
    addLanguage("Deutsch.lng");
    addLanguage("English.lng");
    addLanguage(".Hidden.lng"); // hidden files count, as on the original platform
    addLanguage("Notes.txt");
    addLanguage("Upper.LNG"); // would never load: loadLanguage asks for ".lng"
    addLanguage("Locked.lng");
    // Takes away the write permission only; name and content would qualify.
    QFile::setPermissions(QDir(langDir()).filePath("Locked.lng"), QFile::ReadOwner | QFile::ReadGroup);
    // The folder and the link below both have a matching name, and the link even leads to a listed
    // file, so only their kind can keep them out.
    QDir(langDir()).mkdir("Folder.lng");
    QFile::link(QDir(langDir()).filePath("Deutsch.lng"), QDir(langDir()).filePath("Link.lng"));

    dialog.prepareToShow();
    // The list keeps the file names with their extension, while the slots show them without it.
    EXPECT_EQ(dialog.languageNames,
              QStringList({".Hidden.lng", "Deutsch.lng", "English.lng", "italiano.lng"}));
    EXPECT_EQ(shownNames(), QStringList({".Hidden", "Deutsch", "English", "italiano"}));

    // Every showing reads the folder again.
    QFile::setPermissions(QDir(langDir()).filePath("Locked.lng"), QFile::ReadOwner | QFile::WriteOwner);
    // Nothing but the permission has changed since the first reading, so its appearance now shows
    // both that the folder was read again and that the permission had kept it out.
    dialog.prepareToShow();
    EXPECT_TRUE(dialog.languageNames.contains("Locked.lng"));
}

// The picture is looked for in steps: a .bmp with the language's own name, then DefaultFlag.bmp,
// then none. Without a picture the name is still shown, so the language can still be chosen.
TEST_F(OptionsDialogTest, FlagPictureOrDefaultOrNone) {
    addLanguage("Deutsch.lng");
    addLanguage("Italiano.lng");
    writeBmp(QDir(langDir()).filePath("Italiano.bmp"), QColor(0, 160, 0));

    dialog.prepareToShow(); // no DefaultFlag.bmp yet
    EXPECT_FALSE(shown(slotPicture(1)));
    EXPECT_TRUE(shown(slotLabel(1)));
    ASSERT_TRUE(shown(slotPicture(2)));
    QImage italian = slotPicture(2)->pixmap().toImage();
    EXPECT_EQ(italian.size(), QSize(48, 48));
    EXPECT_EQ(italian.pixelColor(24, 20), QColor(0, 160, 0));
    EXPECT_EQ(italian.pixelColor(0, 47).alpha(), 0); // the background colour is transparent

    writeBmp(QDir(langDir()).filePath("DefaultFlag.bmp"), QColor(0, 0, 200));
    dialog.prepareToShow();
    ASSERT_TRUE(shown(slotPicture(1)));
    EXPECT_EQ(slotPicture(1)->pixmap().toImage().pixelColor(24, 20), QColor(0, 0, 200));
    // The default fills in only where a language has no picture of its own; Italiano keeps its
    // green one.
    EXPECT_EQ(slotPicture(2)->pixmap().toImage().pixelColor(24, 20), QColor(0, 160, 0));
}

// Follows one choice all the way: click, question, loading of the file, new texts in both widgets,
// and finally OK, which stores the setting.
TEST_F(OptionsDialogTest, ChoosingALanguageChangesEveryTextAtOnce) {
    addLanguage("Deutsch.lng", kGerman);
    // Gives the second question a target. Sorted by name, Deutsch takes slot 1 and English slot 2.
    addLanguage("English.lng", "");
    dialog.prepareToShow();
    // The question is asked and answered while the click is being handled, so the answer must be
    // waiting beforehand.
    boxes.answers = {true};

    QTest::mouseClick(slotLabel(1), Qt::LeftButton); // Deutsch

    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown[0].question);
    EXPECT_EQ(boxes.shown[0].text, "Do you want to change the Language from English to Deutsch?");
    EXPECT_EQ(changeLanguageCalls, 1);
    EXPECT_EQ(other.caption.text(), "Neue Konfiguration");
    EXPECT_EQ(dialog.windowTitle(), "Software-Optionen");
    EXPECT_EQ(child<QTabWidget>("optionTabs")->tabText(0), "Sprache");
    EXPECT_EQ(button("nextButton")->text(), "Weiter");
    // The file holds this text between two B6 bytes. Neither byte is shown, the space before the
    // closing one survives and separates the name, and the byte E4 arrives as "ä".
    EXPECT_EQ(label("languageCaption")->text(), QString::fromUtf8("Gewählte Sprache: Deutsch"));
    EXPECT_EQ(label("languagePageLabel")->text(), "Seite 1 / 1");
    EXPECT_EQ(dialog.languageInUse, "Deutsch");
    EXPECT_EQ(ws.ctx.state.currentLanguage, "English"); // not yet the setting

    // The next question is asked in the new language.
    boxes.answers = {false};
    // Slot 2 is English. The answer is no, so Deutsch stays in use and is what OK stores below.
    dialog.chooseLanguage(2);
    // The question is put together from messages 54, 55 and 56 with the two names between them:
    // "Wollen Sie die Sprache von " + Deutsch + " auf " + English + " wechseln?".
    EXPECT_EQ(boxes.lastText(), "Wollen Sie die Sprache von Deutsch auf English wechseln?");

    QTest::mouseClick(button("okButton"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(ws.ctx.state.currentLanguage, "Deutsch");
}

// Lang1 to Lang6 fill the first page and Zulu sorts last, so it stands alone in slot 1 of page 2.
// The slot number must be combined with the page: (2 - 1) * 6 + 1 is the seventh file, not Lang1.
TEST_F(OptionsDialogTest, PictureClickOnTheSecondPageChoosesThatLanguage) {
    addLanguages(6);
    addLanguage("Zulu.lng", "STR15 =Zulu fifteen\n");
    // Zulu has no picture of its own, so the default gives its slot something to click.
    writeBmp(QDir(langDir()).filePath("DefaultFlag.bmp"), Qt::gray);
    dialog.prepareToShow();
    dialog.goToNextPage(button("nextButton"));
    boxes.answers = {true};
    QTest::mouseClick(slotPicture(1), Qt::LeftButton);
    EXPECT_EQ(boxes.lastText(), "Do you want to change the Language from English to Zulu?");
    EXPECT_EQ(other.caption.text(), "Zulu fifteen");
    // The page label keeps following the page shown after the texts change.
    EXPECT_EQ(label("languagePageLabel")->text(), "Page 2 / 2");
}

// A chosen language file that is refused (a sparse file of a gigabyte) is named in a
// box; English stays in use, so OK cannot store the refused choice.
TEST_F(OptionsDialogTest, ARefusedLanguageFileLeavesEnglishAndIsNotStored) {
    // The file begins with a valid line, so if any part of it were loaded, message 15 would read
    // "Huge fifteen" below.
    addLanguage("Huge.lng", "STR15 =Huge fifteen\n");
    const QString huge = QDir(langDir()).filePath("Huge.lng");
    // Extends the file to 1073741824 bytes by setting its length only, without writing that much
    // data.
    ASSERT_EQ(::truncate(QFile::encodeName(huge).constData(), 1LL << 30), 0);
    dialog.prepareToShow();
    boxes.answers = {true};
    dialog.chooseLanguage(1);
    // The question comes first and is also a box; errors() picks out the refusal alone.
    ASSERT_EQ(boxes.errors().size(), 1);
    EXPECT_TRUE(boxes.errors().first().startsWith(ws.ctx.msg(MessageId::LanguageFileRefused)))
        << boxes.errors().first().toStdString();
    EXPECT_TRUE(boxes.errors().first().contains(huge)) << boxes.errors().first().toStdString();
    EXPECT_EQ(ws.ctx.msg(MessageId::MainNewConfiguration), "New Configuration");
    EXPECT_EQ(dialog.languageInUse, "English");
    QTest::mouseClick(button("okButton"), Qt::LeftButton);
    EXPECT_EQ(ws.ctx.state.currentLanguage, "English");
}

// A declined question must leave no trace: no callback, no loaded texts, no new language in use,
// and so nothing different to store on confirmation.
TEST_F(OptionsDialogTest, AnsweringNoChangesNothing) {
    addLanguage("Deutsch.lng", kGerman);
    dialog.prepareToShow();
    boxes.answers = {false};
    dialog.chooseLanguage(1);
    EXPECT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(changeLanguageCalls, 0);
    EXPECT_EQ(ws.ctx.msg(MessageId::MainNewConfiguration), "New Configuration");
    EXPECT_EQ(other.caption.text(), "New Configuration");
    EXPECT_EQ(dialog.languageInUse, "English");
    EXPECT_EQ(label("languageCaption")->text(), "Selected Language : English");
    dialog.confirm();
    EXPECT_EQ(ws.ctx.state.currentLanguage, "English");
}

// Cancel protects only the stored setting. The German texts have already been loaded and applied,
// and they are not taken back.
TEST_F(OptionsDialogTest, CancelAfterAChangeKeepsTheTextsButNotTheSetting) {
    addLanguage("Deutsch.lng", kGerman);
    dialog.prepareToShow();
    boxes.answers = {true};
    dialog.chooseLanguage(1);
    QTest::mouseClick(button("cancelButton"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(ws.ctx.state.currentLanguage, "English");
    EXPECT_EQ(other.caption.text(), "Neue Konfiguration");
    EXPECT_EQ(ws.ctx.msg(MessageId::MainNewConfiguration), "Neue Konfiguration");

    // The next showing starts again from the stored setting.
    dialog.prepareToShow();
    EXPECT_EQ(dialog.languageInUse, "English");
    // The wording is still German because those messages remain loaded, but the name comes from
    // the stored setting. Preparing the dialog resets the language in use without loading its
    // texts.
    EXPECT_EQ(label("languageCaption")->text(), QString::fromUtf8("Gewählte Sprache: English"));
}

TEST_F(OptionsDialogTest, ChoosingTheLanguageInUseAsksAndReloads) {
    addLanguage("English.lng", "STR15 =Fresh from the file\n");
    dialog.prepareToShow();
    // Spoils the message in memory, so the text expected below can only come from reading the file
    // again. If the choice were skipped because the language is already in use, "stale" would
    // remain.
    ws.ctx.messages.setText(15, "stale");
    boxes.answers = {true};
    dialog.chooseLanguage(1);
    EXPECT_EQ(boxes.lastText(), "Do you want to change the Language from English to English?");
    EXPECT_EQ(ws.ctx.msg(MessageId::MainNewConfiguration), "Fresh from the file");
    EXPECT_EQ(other.caption.text(), "Fresh from the file");
}

TEST_F(OptionsDialogTest, ALanguageFileThatVanishedFallsBackToEnglishTexts) {
    addLanguage("Deutsch.lng", kGerman);
    dialog.prepareToShow();
    // Removed after the folder was read, so slot 1 still offers Deutsch and the loss shows only
    // when the file is to be loaded.
    QFile::remove(QDir(langDir()).filePath("Deutsch.lng"));
    boxes.answers = {true};
    dialog.chooseLanguage(1);
    EXPECT_EQ(other.caption.text(), "New Configuration");
    EXPECT_EQ(ws.ctx.state.currentLanguage, "English");
}

// With two files, slot 3 belongs to no language, so the choice must end before a question is
// asked.
TEST_F(OptionsDialogTest, AnEmptySlotDoesNothing) {
    addLanguages(2);
    dialog.prepareToShow();
    dialog.chooseLanguage(3);
    EXPECT_TRUE(boxes.shown.isEmpty());
}

struct BoxCase {
    bool enInternet;
    bool enUpdate;
};

// Goes through the four combinations of the two settings. The update box can be used whenever
// internet is on; the button needs both ticks. Confirming without a change must write back the
// same values, even for {false, true}, where the update box is ticked but disabled.
TEST_F(OptionsDialogTest, CheckBoxesFollowTheSettingsAndEachOther) {
    const BoxCase cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.enInternet << c.enUpdate);
        // testState() gives write access to the settings that ws.ctx.state reads. They are set
        // before prepareToShow(), which copies them into the boxes.
        testState(ws.ctx).internetEnabled = c.enInternet;
        testState(ws.ctx).updateCheckEnabled = c.enUpdate;
        dialog.prepareToShow();
        EXPECT_EQ(box("internetCheck")->isChecked(), c.enInternet);
        EXPECT_EQ(box("updateCheck")->isChecked(), c.enUpdate);
        EXPECT_EQ(box("updateCheck")->isEnabled(), c.enInternet);
        EXPECT_EQ(button("checkNowButton")->isEnabled(), c.enInternet && c.enUpdate);
        dialog.confirm();
        EXPECT_EQ(ws.ctx.state.internetEnabled, c.enInternet);
        EXPECT_EQ(ws.ctx.state.updateCheckEnabled, c.enUpdate);
    }
}

TEST_F(OptionsDialogTest, UncheckingInternetKeepsTheUpdateTick) {
    testState(ws.ctx).internetEnabled = true;
    testState(ws.ctx).updateCheckEnabled = true;
    dialog.prepareToShow();
    dialog.show();
    // Clicks near the left edge, where the tick mark is. A click without a position goes to the
    // middle of the widget, which may lie beyond the text, and a QCheckBox does not react there.
    QTest::mouseClick(box("internetCheck"), Qt::LeftButton, {},
                      QPoint(5, box("internetCheck")->height() / 2));
    EXPECT_FALSE(box("internetCheck")->isChecked());
    EXPECT_FALSE(box("updateCheck")->isEnabled());
    EXPECT_TRUE(box("updateCheck")->isChecked());
    EXPECT_FALSE(button("checkNowButton")->isEnabled());
    dialog.confirm();
    EXPECT_FALSE(ws.ctx.state.internetEnabled);
    // The tick outlives the disabling, so turning internet on again brings back the earlier
    // choice.
    EXPECT_TRUE(ws.ctx.state.updateCheckEnabled);
    dialog.hide();
}

TEST_F(OptionsDialogTest, OnDemandCheckShowsTheLinkOrNoUpdate) {
    testState(ws.ctx).internetEnabled = true;
    testState(ws.ctx).updateCheckEnabled = true;
    dialog.prepareToShow();
    QLabel* link = label("checkResultLink");
    EXPECT_FALSE(shown(link));

    // Counts as newer than the running program, whereas the 2.500 used further down does not.
    http.body = "VER. 2.600";
    dialog.checkForUpdateNow();
    EXPECT_EQ(http.calls, 1);
    EXPECT_EQ(http.lastHost, QStringLiteral(LUMARO_WEB_HOST));
    EXPECT_EQ(http.lastPort, LUMARO_WEB_PORT);
    EXPECT_EQ(http.lastPath, "/home/download/GetversionSW.asp?nomesw=DI94863");
    EXPECT_TRUE(shown(link));
    EXPECT_TRUE(link->text().contains("New Version Available. Click Here for more Details"));
    EXPECT_TRUE(link->text().contains(downloadPageUrl()));
    // Sends the label's signal directly, which avoids having to find the position of the link
    // within the drawn text.
    Q_EMIT link->linkActivated(downloadPageUrl());
    ASSERT_EQ(openedUrls.size(), 1);
    EXPECT_EQ(openedUrls[0], QUrl(downloadPageUrl()));

    http.body = "VER. 2.500";
    // This time through the button, which takes clicks only because both settings were turned on
    // above. The same label is used again, and its link gives way to plain text.
    QTest::mouseClick(button("checkNowButton"), Qt::LeftButton);
    EXPECT_EQ(http.calls, 2);
    EXPECT_TRUE(shown(link));
    EXPECT_EQ(link->text(), "No Update Available");

    // Hidden again at the next showing.
    dialog.prepareToShow();
    EXPECT_FALSE(shown(link));
}

// A missing client is not an error for the user: the check ends with the same text as when nothing
// newer is found.
TEST_F(OptionsDialogTest, OnDemandCheckWithoutClientSaysNoUpdate) {
    ws.ctx.http = nullptr;
    dialog.checkForUpdateNow();
    EXPECT_TRUE(shown(label("checkResultLink")));
    EXPECT_EQ(label("checkResultLink")->text(), "No Update Available");
}

TEST_F(OptionsDialogTest, ShowingTheDialogReadsTheFolderAndTheSettings) {
    addLanguages(8);
    testState(ws.ctx).currentLanguage = "Lang3";
    testState(ws.ctx).internetEnabled = true;
    dialog.goToNextPage(button("nextButton"));
    // Moves away from the first tab, so that the index 0 expected below must come from the showing
    // itself.
    child<QTabWidget>("optionTabs")->setCurrentIndex(1);
    // prepareToShow() is not called here; show() has to bring about the same preparation on its
    // own.
    dialog.show();
    EXPECT_EQ(dialog.shownPage, 1);
    EXPECT_EQ(label("languagePageLabel")->text(), "Page 1 / 2");
    EXPECT_EQ(label("languageCaption")->text(), "Selected Language : Lang3");
    EXPECT_EQ(child<QTabWidget>("optionTabs")->currentIndex(), 0);
    EXPECT_TRUE(box("internetCheck")->isChecked());
    dialog.hide();
}

// Pictures of both pages for a person to look at; only when LUMARO_SHOT_DIR is set.
TEST_F(OptionsDialogTest, Screenshots) {
    const QString dir = shotFolder();
    // GTEST_SKIP leaves the test at once and reports it as skipped, so an ordinary run writes no
    // pictures.
    if (dir.isEmpty())
        GTEST_SKIP() << "set LUMARO_SHOT_DIR to write screenshots";
    QDir().mkpath(dir);
    const QStringList names = {"Deutsch",  "English",    "Espanol", "Francais",
                               "Italiano", "Nederlands", "Polski",  "Portugues"};
    const QColor colours[] = {Qt::darkGray,  Qt::darkBlue, Qt::darkRed, Qt::blue,
                              Qt::darkGreen, Qt::red,      Qt::magenta, Qt::darkCyan};
    for (int i = 0; i < names.size(); ++i) {
        addLanguage(names[i] + ".lng");
        // Leaves out indexes 1, 4 and 7, which are English, Italiano and Portugues, so the
        // pictures show own flags and the default flag side by side.
        if (i % 3 != 1)
            writeBmp(QDir(langDir()).filePath(names[i] + ".bmp"), colours[i]);
    }
    QFile::copy(QStringLiteral(LUMARO_TEMPLATE_DIR "/LANGUAGE/DefaultFlag.bmp"),
                QDir(langDir()).filePath("DefaultFlag.bmp"));
    testState(ws.ctx).currentLanguage = "Italiano";
    testState(ws.ctx).internetEnabled = true;
    testState(ws.ctx).updateCheckEnabled = true;
    dialog.show();
    // Lets the event loop run briefly so that pending layout and paint events are handled before
    // the window is grabbed.
    QTest::qWait(50);
    EXPECT_TRUE(dialog.grab().save(dir + "/options_language_page1.png"));
    // Eight languages leave Polski and Portugues for the second page.
    dialog.goToNextPage(button("nextButton"));
    QTest::qWait(50);
    EXPECT_TRUE(dialog.grab().save(dir + "/options_language_page2.png"));
    child<QTabWidget>("optionTabs")->setCurrentIndex(1);
    http.body = "VER. 2.600";
    dialog.checkForUpdateNow();
    QTest::qWait(50);
    EXPECT_TRUE(dialog.grab().save(dir + "/options_connection_newer.png"));
    http.body = "VER. 2.500";
    dialog.checkForUpdateNow();
    QTest::qWait(50);
    EXPECT_TRUE(dialog.grab().save(dir + "/options_connection_none.png"));
    dialog.hide();
}

} // namespace
