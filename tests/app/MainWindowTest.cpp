/*
 * Runs the main window in a temporary workspace folder and checks its state, its widgets and the
 * files it leaves behind. The shared fixture writes settings and configuration folders first, then
 * builds the window with probe dialogs, a fixed HTTP reply and a recorder for opened URLs, so a
 * test sees what the window asked for without leaving the process. Clicks go through the real
 * buttons; modal dialogs are driven by a zero timer queued before the click that opens them. The
 * order matters: what the window should find at startup has to be on disk before start(), while
 * hooks such as session().compile are set after it. Results are read back from labels, recorded
 * error boxes and a fresh reading of the settings file.
 */
#include "configurator/app/MainWindow.h"
#include "configurator/app/NewConfigurationDialog.h"
#include "configurator/app/OpenConfigurationDialog.h"
#include "configurator/lang/MessageIds.h"
#include "configurator/project/FileError.h"
#include "configurator/state/Settings.h"
#include "configurator/state/VersionCheckTimer.h"
#include "tests/app/ShellProbes.h"
#include "tests/support/FakeLauncher.h"
#include "tests/support/FakeMessageBoxes.h"
#include "tests/support/LongLanguage.h"
#include "tests/support/RecordingDialogFactory.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace {

// Goes through the program's own serialiser, so the input has the format the window writes itself.
// With an empty project and both flags off it equals what a first run saves, which
// FirstStartInAnEmptyFolder compares byte for byte.
QByteArray settingsFile(const QString& project, bool internet = false, bool update = false) {
    AppState s;
    s.activeConfiguration = project;
    s.internetEnabled = internet;
    s.updateCheckEnabled = update;
    return settings::serialiseSettings(s);
}

// The mode is pasted in as it stands, with no trimming, so padded or signed text such as " 2" or
// "+1" reaches the program's reader unchanged.
QByteArray parGenWithMode(const char* mode) {
    return QByteArray("<General_Parameter>\n  <TCP_MODE>") + mode +
           "</TCP_MODE>\n  <BAUD>3</BAUD>\n"
           "</General_Parameter>\n<!--SW_VERSION = 2.500-->\n";
}

class MainWindowTest : public ::testing::Test {
protected:
    // Creates missing parent folders and replaces earlier content. The file is closed when f goes
    // out of scope, so the bytes are on disk before the next step. A failed ASSERT leaves this
    // helper, not the calling test.
    void write(const QString& relative, const QByteArray& bytes) {
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A file that is missing or cannot be opened reads as empty, so compare the result with
    // content that is not empty.
    QByteArray read(const QString& relative) {
        QFile f(dir.filePath(relative));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A configuration folder under PROJECTS, optionally with a ParGen.xml.
    void makeConfiguration(const QString& name, const QByteArray* parGen = nullptr) {
        // mkpath makes PROJECTS and the configuration folder on the way to bin. Without parGen the
        // folder holds bin alone, a configuration with no ParGen.xml, which the tests expect to
        // run in mode 0.
        QDir().mkpath(dir.filePath("PROJECTS/" + name + "/bin"));
        if (parGen)
            write("PROJECTS/" + name + "/ParGen.xml", *parGen);
    }

    // Builds a new window on the same workspace; calling it again in one test acts as a restart of
    // the program. Settings and configurations meant for startup must be written before the call.
    MainWindow& start() {
        // Stand-ins for the dialogs that are provided elsewhere.
        using Kind = DialogFactory::Kind;
        // The map is replaced as a whole. New, Open and About are left out because the tests work
        // the widgets inside those dialogs; the six listed here just count and report back.
        dialogs.standIns = {{Kind::Options, &softOptions},    {Kind::TranslateTable, &translateTable},
                            {Kind::Routing, &routing},        {Kind::SerialUpdate, &bootSer},
                            {Kind::EthernetUpdate, &bootTcp}, {Kind::CommunicationSettings, &parGen2}};
        // The old window must go first: make_unique alone would build the new one while the old
        // still lives, both using the same factory, launcher and workspace.
        window.reset();
        window = std::make_unique<MainWindow>(dir.path(), &launcher, http.get(), &dialogs);
        window->createDialogs();
        // Collects the addresses in place of opening a browser; tests compare the list with what a
        // click should have opened.
        window->openUrl = [this](const QUrl& url) { opened.append(url.toString()); };
        return *window;
    }
    // Finds a descendant by object name and class. The default fits the step buttons; tool buttons
    // and labels need T given, or the search finds nothing. A miss is recorded under the name and
    // null is returned.
    template <class T = QPushButton> T* child(const char* name) {
        T* w = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QString text(const char* label) { return child<QLabel>(label)->text(); }
    // Reads the window's current message table, so an expected text built with it follows a
    // language change made earlier in the test.
    QString msg(int n) { return window->ctx().msg(n); }
    // What a step after the first says without a configuration: why, and what to do.
    QString noConfigurationText() {
        // Built from the message table: the two button captions fill the two placeholders of the
        // second message. The English result is spelled out in
        // StoredConfigurationWhoseFolderWasDeleted, which checks the wording itself.
        return msg(MessageId::MainProjectNotValid) + "\n" +
               msg(MessageId::CreateOrOpenFirst)
                   .arg(msg(MessageId::MainNewConfiguration), msg(MessageId::MainOpenConfiguration));
    }
    // Sums the showings of the six probes; New, Open and About are not counted.
    int shownDialogs() {
        return softOptions.shown + translateTable.shown + routing.shown + bootSer.shown + bootTcp.shown +
               parGen2.shown;
    }

    // Members are destroyed in reverse order of declaration, so window goes before the factory,
    // the probes, the HTTP client and the launcher whose addresses it holds. Keep it declared
    // after them.
    QTemporaryDir dir;
    FakeLauncher launcher;
    FakeMessageBoxes boxes;
    std::unique_ptr<HttpClient> http = std::make_unique<FixedReplyHttp>(""); // never the network
    ProbeDialog softOptions, translateTable, routing, bootSer, bootTcp, parGen2;
    RecordingDialogFactory dialogs;
    std::unique_ptr<MainWindow> window;
    QStringList opened;
};

} // namespace

// With nothing in the workspace, start() has to make the three folders itself and fall back to the
// built-in defaults. The literals here pin those defaults and the English texts.
TEST_F(MainWindowTest, FirstStartInAnEmptyFolder) {
    MainWindow& w = start();
    for (const char* folder : {"MASTER", "PROJECTS", "LANGUAGE"})
        EXPECT_TRUE(QFileInfo(dir.filePath(folder)).isDir()) << folder;
    const AppState& s = w.ctx().state;
    EXPECT_EQ(s.workspaceDir, QDir::cleanPath(dir.path()));
    EXPECT_EQ(s.projectsDir, s.workspaceDir + "/PROJECTS");
    EXPECT_EQ(s.activeConfiguration, "");
    EXPECT_EQ(s.configurationDir, "");
    EXPECT_EQ(s.parGenFile, "");
    EXPECT_EQ(s.currentLanguage, "English");
    EXPECT_EQ(s.lastIpAddress, "192.168.2.205");
    EXPECT_FALSE(s.internetEnabled);
    EXPECT_FALSE(s.updateCheckEnabled);
    EXPECT_FALSE(w.versionCheck().isActive());
    EXPECT_EQ(w.ctx().messages.size(), MessageTable::Count);
    EXPECT_EQ(text("configurationCaption"), "No Configuration Opened ");
    EXPECT_EQ(text("configurationNameLabel"), "Use Step 1 to open or create a configuration");
    EXPECT_EQ(text("productCodeLabel"), "DI94863");
    EXPECT_EQ(text("productDescriptionLabel"), "Modbus Slave / Modbus TCP Master - Converter");
    EXPECT_EQ(w.windowTitle(), QStringLiteral(LUMARO_BRAND_PREFIX) +
                                   " - Configurator DI94863 - Modbus Slave / Modbus TCP Master ");
    EXPECT_EQ(w.settingsProblem(), "");

    // Closing writes the settings with every group and the defaults.
    w.show();
    // The settings file is written on closing; the reads below depend on this step.
    w.close();
    AppState reread;
    // Preset to a value the file does not hold: finding "" afterwards proves that the reader took
    // the empty name from the file and did not just leave the field alone.
    reread.activeConfiguration = "x";
    settings::readSettings(dir.filePath("Lumaro.xml"), reread);
    EXPECT_EQ(reread.activeConfiguration, "");
    EXPECT_EQ(reread.lastIpAddress, "192.168.2.205");
    // Byte for byte, so a group missing from the written file or an extra one would show up here,
    // which the field checks above would miss.
    EXPECT_EQ(read("Lumaro.xml"), settingsFile(""));
}

TEST_F(MainWindowTest, WindowLayoutFollowsTheWorkflowRows) {
    MainWindow& w = start();
    EXPECT_EQ(w.size(), QSize(694, 396));
    // Where they stand: MainWindowLayout below.
    const std::pair<const char*, int> buttons[] = {
        {"newButton", 15},   {"openButton", 16},           {"communicationSettingsButton", 20},
        {"tableButton", 22}, {"ethernetUpdateButton", 17}, {"serialUpdateButton", 21},
    };
    // The numbers are message numbers, so the captions are compared with the table and not with
    // literals: newButton must show message 15.
    for (const auto& [name, message] : buttons)
        EXPECT_EQ(child(name)->text(), msg(message)) << name;
    EXPECT_EQ(child<QToolButton>("aboutButton")->toolTip(), "Information");
    EXPECT_EQ(child<QToolButton>("optionsButton")->toolTip(), "Options");
    EXPECT_EQ(child<QToolButton>("closeButton")->toolTip(), "Close Configurator");
    // Messages 0 to 4 head the rows: 0 belongs to introLabel, and i = 3 gives "step3Label" with
    // message 3.
    for (int i = 0; i <= 4; ++i) {
        const QByteArray name = i == 0 ? QByteArray("introLabel") : "step" + QByteArray::number(i) + "Label";
        EXPECT_EQ(text(name.constData()), msg(i));
    }
    EXPECT_EQ(w.palette().color(QPalette::Window), QColor(248, 247, 237));
    EXPECT_TRUE(child<QLabel>("newerVersionLink")->isHidden());
}

// What a user sees of the main window, in English and in a language three times as
// long (the program's test also runs at 150 % scaling): the rows top to bottom, each
// row left to right, every control shown whole within the window, none over another,
// every text within its control.
class MainWindowLayout : public MainWindowTest, public ::testing::WithParamInterface<bool> {
protected:
    // geometry() is relative to the parent, so a label inside configurationFrame could not be
    // compared with one outside it. Mapping to the window gives them a common origin.
    static QRect inWindow(const QWidget* w) { return QRect(w->mapTo(w->window(), QPoint()), w->size()); }
    // The pixels a text needs beyond what its control gives it (0: it fits).
    static int cutBy(const QWidget* w) {
        // A button is cut if either direction is short, so the larger shortfall counts: a hint of
        // 120 x 30 on a button of 100 x 30 gives 20. A negative result is spare room, which is why
        // callers test for <= 0.
        if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
            const QSize need = button->sizeHint();
            return std::max(need.width() - button->width(), need.height() - button->height());
        }
        // Frames, rules and empty labels have no text to cut and pass with 0.
        const auto* label = qobject_cast<const QLabel*>(w);
        if (!label || label->text().isEmpty())
            return 0;
        // A wrapping label takes more lines when it is narrow, so what it can lack is height at
        // its present width.
        if (label->wordWrap())
            return label->heightForWidth(label->width()) - label->height();
        // Markup must not count as width: a link's tags would make it look far longer than what is
        // drawn. Rich text is therefore turned into plain text before it is measured.
        QTextDocument document;
        document.setHtml(label->text());
        const QString text = label->textFormat() == Qt::PlainText || !Qt::mightBeRichText(label->text())
                                 ? label->text()
                                 : document.toPlainText();
        // contentsRect leaves out the label's frame and margins, which are no room for text.
        return QFontMetrics(label->font()).horizontalAdvance(text) - label->contentsRect().width();
    }
};

// Needs an existing active configuration, so that the panel shows a real name. The same checks run
// for both languages.
TEST_P(MainWindowLayout, RowsInOrderWholeAndApart) {
    makeConfiguration("Plant");
    write("Lumaro.xml", settingsFile("Plant"));
    MainWindow& w = start();
    if (GetParam()) {
        // Written after start(), because the language folder is taken from the state the window
        // has set up.
        writeTripledLanguage(w.ctx().state.languageDir, "Lungo");
        QString language = "Lungo";
        // The name is passed as a variable and checked afterwards, and so is a tripled label
        // below. Without these checks the run could go on with short English texts and prove
        // nothing about long ones.
        w.ctx().messages.loadLanguage(w.ctx().state.languageDir, language);
        ASSERT_EQ(language, "Lungo");
        w.applyLanguage();
        ASSERT_EQ(text("step2Label"), "Step 2Step 2Step 2");
    }
    w.show();
    // Lets the pending layout work finish, so that the positions read below are the final ones.
    QCoreApplication::processEvents();

    // Object names as they should stand on screen, one inner list for a row. A control added to
    // the window needs its place here to be checked; one inside configurationFrame does not
    // belong, as it would count as overlapping its frame.
    const std::vector<std::vector<const char*>> rows = {
        {"productCodeLabel", "aboutButton", "optionsButton", "closeButton"},
        {"productDescriptionLabel"},
        {"introLabel", "configurationFrame"},
        {"step1Label", "newButton", "openButton"},
        {"step2Label", "communicationSettingsButton"},
        {"step3Label", "tableButton", "deskTestButton"},
        {"step4Label", "ethernetUpdateButton", "serialUpdateButton", "homePageLink"},
        {"Rule"},
        {"firmwareCaption", "firmwareFolderLabel", "openMasterButton"},
        {"firmwareFilesLabel"},
    };
    // Collects the controls already passed, so that a new one is tested for overlap against those
    // of its own row and of the rows above.
    std::vector<const QWidget*> shown;
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t i = 0; i < rows[r].size(); ++i) {
            const QWidget* c = child<QWidget>(rows[r][i]);
            ASSERT_NE(c, nullptr);
            EXPECT_TRUE(c->isVisible()) << rows[r][i];
            EXPECT_TRUE(w.rect().contains(inWindow(c))) << rows[r][i];
            // firmwareFolderLabel shortens a long folder on purpose and names it whole in its tooltip.
            if (c->objectName() != "firmwareFolderLabel")
                EXPECT_LE(cutBy(c), 0) << rows[r][i] << " " << c->property("text").toString().toStdString();
            // Strict comparison works for touching controls, since right() is the last pixel
            // inside: one at x 10 with width 20 ends at 29, and a neighbour starting at 30 passes.
            if (i > 0)
                EXPECT_LT(inWindow(child<QWidget>(rows[r][i - 1])).right(), inWindow(c).left()) << rows[r][i];
            // Centres are compared because controls of one row differ in height and their edges
            // need not line up. Comparing with the previous row is enough: the order carries on
            // from row to row.
            if (r > 0) {
                for (const char* above : rows[r - 1])
                    EXPECT_LT(inWindow(child<QWidget>(above)).center().y(), inWindow(c).center().y())
                        << above << " above " << rows[r][i];
            }
            for (const QWidget* other : shown)
                EXPECT_FALSE(inWindow(other).intersects(inWindow(c)))
                    << other->objectName().toStdString() << " over " << rows[r][i];
            shown.push_back(c);
        }
    }
    // The names of the active configuration inside their panel, the rule under all the steps.
    for (const char* name : {"configurationCaption", "configurationNameLabel"}) {
        // The two labels are checked apart from the rows because they lie within the frame by
        // design.
        EXPECT_TRUE(inWindow(child<QWidget>("configurationFrame")).contains(inWindow(child<QWidget>(name))))
            << name;
        EXPECT_LE(cutBy(child<QWidget>(name)), 0) << name;
    }
    // The rule must reach at least from the left edge of the Step 4 label to the right edge of the
    // home page link.
    const QRect rule = inWindow(child<QWidget>("Rule"));
    EXPECT_LE(rule.left(), inWindow(child<QWidget>("step4Label")).left());
    EXPECT_GE(rule.right(), inWindow(child<QWidget>("homePageLink")).right());
}

INSTANTIATE_TEST_SUITE_P(Languages, MainWindowLayout, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "LongLanguage" : "English"; });

// The settings name a configuration whose folder was not created. The window still shows the name,
// but with no folder behind it the later steps must refuse, before any compile or dialog.
TEST_F(MainWindowTest, StoredConfigurationWhoseFolderWasDeleted) {
    write("Lumaro.xml", settingsFile("Gone"));
    int compiles = 0;
    MainWindow& w = start();
    // Counts compiles, so that the zero below shows the update buttons stopped before that stage
    // and not just before their dialogs.
    w.session().compile = [&](const AppState&) { ++compiles; };
    w.show();
    EXPECT_EQ(w.ctx().state.activeConfiguration, "Gone");
    EXPECT_EQ(w.ctx().state.configurationDir, "");
    EXPECT_EQ(text("configurationCaption"), msg(MessageId::MainOpenedConfiguration));
    EXPECT_EQ(text("configurationNameLabel"), "Gone");

    for (const char* step :
         {"communicationSettingsButton", "tableButton", "ethernetUpdateButton", "serialUpdateButton"}) {
        SCOPED_TRACE(step);
        // Cleared for each button, so the list compared below holds the one box of this click.
        boxes.clear();
        child(step)->click();
        EXPECT_EQ(boxes.errors(),
                  QStringList{"Error! Project not Valid\nFirst create a configuration or open "
                              "one: Step 1, \"New Configuration\" or \"Open Configuration\"."});
    }
    EXPECT_EQ(shownDialogs(), 0);
    EXPECT_EQ(compiles, 0);

    w.close();
    AppState reread;
    settings::readSettings(dir.filePath("Lumaro.xml"), reread);
    // The stored name survives a run in which it could not be used.
    EXPECT_EQ(reread.activeConfiguration, "Gone");
}

TEST_F(MainWindowTest, StoredNameThatLeavesProjectsIsNotUsedAsAFolder) {
    // The folder has to exist: otherwise the empty configurationDir below could come from a
    // missing folder, and the check on the name itself would go untested.
    QDir().mkpath(dir.filePath("outside"));
    write("Lumaro.xml", settingsFile("../outside"));
    MainWindow& w = start();
    EXPECT_EQ(w.ctx().state.activeConfiguration, "../outside");
    EXPECT_EQ(w.ctx().state.configurationDir, "");
    child("communicationSettingsButton")->click();
    EXPECT_EQ(boxes.errors(), QStringList{noConfigurationText()});
}

// The elements are left open, so the XML cannot be read to its end. The name asked for in it must
// not be half taken over: the state stays at the defaults.
TEST_F(MainWindowTest, MalformedSettingsFileStartsWithDefaultsAndTellsOnce) {
    write("Lumaro.xml", "<Conf_Settings><lastproj>");
    MainWindow& w = start();
    EXPECT_EQ(w.ctx().state.activeConfiguration, "");
    EXPECT_EQ(w.ctx().state.currentLanguage, "English");
    EXPECT_TRUE(w.settingsProblem().contains("Lumaro.xml"));
    w.show();
    // The box comes after show(), once events run; the wait lets it arrive. The second wait below
    // gives a repeated box the same chance to appear before the count is checked.
    QTest::qWait(20);
    ASSERT_EQ(boxes.errors().size(), 1);
    EXPECT_TRUE(boxes.errors().first().contains("Lumaro.xml"));
    // Hiding and showing again brings a second show event, which must not tell the problem a
    // second time.
    w.hide();
    w.show();
    QTest::qWait(20);
    EXPECT_EQ(boxes.errors().size(), 1);
}

// Lumaro.xml is a link the program did not make: nothing is written through it, a
// dangling one gets no target created, and the user is told once, however often
// the settings are saved.
TEST_F(MainWindowTest, SettingsAreNeverWrittenThroughALink) {
    QTemporaryDir elsewhere;
    const QString userFile = elsewhere.filePath("notes.txt");
    {
        QFile f(userFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the user's own notes\n");
    }
    const QString missing = elsewhere.filePath("gone/settings.xml");
    // Two cases: a link to an existing file, whose content must survive, and one to a path whose
    // folder is missing too, where nothing may be created.
    for (const QString& target : {userFile, missing}) {
        SCOPED_TRACE(target.toStdString());
        // Removes the link and not what it points to. It has to go first, as QFile::link does not
        // replace an existing name.
        QFile::remove(dir.filePath("Lumaro.xml"));
        ASSERT_TRUE(QFile::link(target, dir.filePath("Lumaro.xml")));
        boxes.clear();
        MainWindow& w = start();
        // Two saves here and the one on closing make three attempts in a round, against the single
        // message expected.
        w.saveSettings();
        w.saveSettings();
        w.show();
        QTest::qWait(20);
        w.close();
        // Filtered by the start of the text, since the notes behind the first link are not XML and
        // may cause a box about reading as well.
        QStringList told;
        for (const QString& e : boxes.errors())
            if (e.startsWith(msg(MessageId::SettingsNotSaved)))
                told.append(e);
        ASSERT_EQ(told.size(), 1) << boxes.errors().join(" | ").toStdString();
        EXPECT_TRUE(told.first().contains(dir.filePath("Lumaro.xml"))) << told.first().toStdString();
        EXPECT_TRUE(QFileInfo(dir.filePath("Lumaro.xml")).isSymLink());
        EXPECT_EQ(QFileInfo(dir.filePath("Lumaro.xml")).symLinkTarget(), target);
        // The window must be gone before the next round changes the link and before the final look
        // at the files, so that nothing it does at its end escapes the checks.
        window.reset();
    }
    QFile f(userFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("the user's own notes\n"));
    // Checks the folder as well as the file: creating just the missing parent would already be a
    // write through the link.
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_FALSE(QFileInfo::exists(elsewhere.filePath("gone")));
}

// A stored language whose file is refused (here a sparse file of a gigabyte): the
// English texts, one box naming the file once the window is up, and "English" is
// what the settings keep, so the next start does not meet the file again.
TEST_F(MainWindowTest, RefusedLanguageFileFallsBackToEnglishAndIsNotStored) {
    AppState s;
    s.currentLanguage = "Huge";
    write("Lumaro.xml", settings::serialiseSettings(s));
    // A valid first line on purpose: if the file were loaded after all, introLabel would show
    // "Enorme" and not "Begin".
    write("LANGUAGE/Huge.lng", "STR0 =Enorme\n");
    // truncate lengthens the file to 1 << 30 = 1073741824 bytes without writing them, so the test
    // is quick and takes hardly any disk space on file systems with sparse files.
    ASSERT_EQ(::truncate(QFile::encodeName(dir.filePath("LANGUAGE/Huge.lng")).constData(), 1LL << 30), 0);
    MainWindow& w = start();
    EXPECT_EQ(w.ctx().state.currentLanguage, "English");
    EXPECT_EQ(text("introLabel"), "Begin");
    w.show();
    QTest::qWait(20);
    w.hide();
    w.show();
    QTest::qWait(20);
    ASSERT_EQ(boxes.errors().size(), 1);
    EXPECT_TRUE(boxes.errors().first().startsWith(msg(MessageId::LanguageFileRefused)))
        << boxes.errors().first().toStdString();
    EXPECT_TRUE(boxes.errors().first().contains(dir.filePath("LANGUAGE/Huge.lng")));
    w.close();
    AppState reread;
    settings::readSettings(dir.filePath("Lumaro.xml"), reread);
    // Read back after closing: the fallback has replaced "Huge" in the stored settings too.
    EXPECT_EQ(reread.currentLanguage, "English");
}

// One ParGen.xml mode and what Step 3 should do with it. The name becomes part of the test's name,
// so it may hold letters, digits and underscores.
struct ModeCase {
    const char* name;
    const char* tcpMode; // nullptr: a ParGen.xml without TCP_MODE
    // The mode the state should hold; -1 stands for a TCP_MODE text that is not accepted as a
    // number.
    int operationMode;
    bool step3Enabled;
    // How often the translate table dialog opens on one click of the Step 3 button; routingShown
    // counts the same for the routing dialog.
    int translateShown;
    int routingShown;
};

class MainWindowModes : public MainWindowTest, public ::testing::WithParamInterface<ModeCase> {};

// The mode has to be known straight after start(), from the ParGen.xml of the stored
// configuration. One click then shows which dialog it leads to, and an odd mode must not raise a
// box.
TEST_P(MainWindowModes, Step3FollowsTheOperationMode) {
    const ModeCase& c = GetParam();
    const QByteArray parGen = c.tcpMode ? parGenWithMode(c.tcpMode)
                                        : QByteArray("<General_Parameter><BAUD>3</BAUD></General_Parameter>");
    makeConfiguration("Plant", &parGen);
    write("Lumaro.xml", settingsFile("Plant"));
    MainWindow& w = start();
    w.show();
    EXPECT_EQ(w.ctx().state.configurationDir, w.ctx().state.projectsDir + "/Plant");
    EXPECT_EQ(w.ctx().state.operationMode, c.operationMode);
    EXPECT_EQ(child("tableButton")->isEnabled(), c.step3Enabled);
    if (c.step3Enabled)
        child("tableButton")->click();
    EXPECT_EQ(translateTable.shown, c.translateShown);
    EXPECT_EQ(routing.shown, c.routingShown);
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// Mode 1 disables Step 3, 0 opens the translate table and 2 the routing table. Other values leave
// the button enabled but open neither. Reading is strict: " 2" gives -1, not 2, so no routing
// dialog appears. A missing element counts as 0, unlike an empty one, which gives -1.
INSTANTIATE_TEST_SUITE_P(
    TcpModes, MainWindowModes,
    ::testing::Values(ModeCase{"FixedIp", "1", 1, false, 0, 0}, ModeCase{"Routing", "2", 2, true, 0, 1},
                      ModeCase{"Normal", "0", 0, true, 1, 0}, ModeCase{"Unknown", "7", 7, true, 0, 0},
                      ModeCase{"NotANumber", "abc", -1, true, 0, 0}, ModeCase{"Empty", "", -1, true, 0, 0},
                      ModeCase{"BlankPadded", " 2", -1, true, 0, 0},
                      ModeCase{"PlusSign", "+1", -1, true, 0, 0},
                      ModeCase{"NoTcpModeElement", nullptr, 0, true, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, LeavingCommunicationSettingsUpdatesStep3AtOnce) {
    const QByteArray normal = parGenWithMode("0");
    makeConfiguration("Plant", &normal);
    write("Lumaro.xml", settingsFile("Plant"));
    MainWindow& w = start();
    w.show();
    ASSERT_TRUE(child("tableButton")->isEnabled());
    // The probe stands in for a dialog that saves a new mode while it is open. The window has to
    // read ParGen.xml again after the dialog, or the button would keep the state it had under mode
    // 0.
    parGen2.onExec = [&] { write("PROJECTS/Plant/ParGen.xml", parGenWithMode("1")); };
    child("communicationSettingsButton")->click();
    EXPECT_EQ(parGen2.shown, 1);
    EXPECT_FALSE(child("tableButton")->isEnabled());
    EXPECT_EQ(w.ctx().state.operationMode, 1);
}

// The root element is not closed, although a complete TCP_MODE of 2 comes before the break.
// readMode must throw, and the 2 must not reach the state: the mode stays 0.
TEST_F(MainWindowTest, MalformedParGenIsAnErrorNamingTheFile) {
    makeConfiguration("Plant");
    write("PROJECTS/Plant/ParGen.xml", "<General_Parameter><TCP_MODE>2</TCP_MODE>");
    write("Lumaro.xml", settingsFile("Plant"));
    MainWindow& w = start();
    try {
        // Called directly so that the exception itself is seen;
        // ADamagedParGenIsToldWhereverItIsMet covers the box a user gets.
        w.session().readMode();
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_TRUE(e.text().contains("ParGen.xml")) << e.text().toStdString();
    }
    EXPECT_EQ(w.ctx().state.operationMode, 0);
}

TEST_F(MainWindowTest, UpdateDeviceCompilesThenOpensTheDialogOfItsType) {
    makeConfiguration("Plant");
    write("Lumaro.xml", settingsFile("Plant"));
    MainWindow& w = start();
    QStringList compiled;
    // Records the path the compile is given. It is set even though this configuration has no
    // ParGen.xml on disk.
    w.session().compile = [&](const AppState& s) { compiled.append(s.parGenFile); };

    child("ethernetUpdateButton")->click();
    EXPECT_EQ(bootTcp.shown, 1);
    child("serialUpdateButton")->click();
    EXPECT_EQ(bootSer.shown, 1);
    // A kind the window does not know compiles and opens nothing.
    w.updateDevice(static_cast<MainWindow::UpdateKind>(3));
    EXPECT_EQ(bootTcp.shown + bootSer.shown, 2);
    // Three compiles against two dialogs: the unknown kind went through the compile as well.
    EXPECT_EQ(compiled.size(), 3);
    EXPECT_EQ(compiled.first(), w.ctx().state.projectsDir + "/Plant/ParGen.xml");

    // A failing compile: its text in an error box, no dialog.
    w.session().compile = [](const AppState&) {
        // Two exception types on purpose: the program's own FileError and a plain standard
        // exception must both end in a box with their text, and neither may escape from the click.
        throw FileError("\"/w/PROJECTS/Plant/var.xml\": bad ADDRESS");
    };
    child("serialUpdateButton")->click();
    w.session().compile = [](const AppState&) { throw std::runtime_error("Table too long"); };
    child("ethernetUpdateButton")->click();
    EXPECT_EQ(boxes.errors(), (QStringList{"\"/w/PROJECTS/Plant/var.xml\": bad ADDRESS", "Table too long"}));
    // Still 2, as before the failures: a compile that throws keeps its dialog from opening.
    EXPECT_EQ(bootTcp.shown + bootSer.shown, 2);
}

TEST_F(MainWindowTest, OptionsOkSavesSettingsAndSetsTheTimer) {
    MainWindow& w = start();
    // Cancel: nothing written, timer untouched.
    softOptions.result = QDialog::Rejected;
    child<QToolButton>("optionsButton")->click();
    EXPECT_EQ(softOptions.shown, 1);
    // Works because start() itself writes no settings file, so the file's absence shows that
    // Cancel saved nothing.
    EXPECT_FALSE(QFile::exists(dir.filePath("Lumaro.xml")));

    struct FlagCase {
        bool internet, update, timer;
    };
    // The timer needs both flags: with update on but internet off it stays idle. The last case
    // repeats the first, so the timer is also seen to start again after it was off.
    for (const FlagCase& f : {FlagCase{true, true, true}, FlagCase{false, true, false},
                              FlagCase{true, false, false}, FlagCase{true, true, true}}) {
        softOptions.result = QDialog::Accepted;
        // Changes the session while the dialog is open, as the real one would. Writing the file
        // and setting the timer is left to the window after OK.
        softOptions.onExec = [&] { w.session().setOptions("Deutsch", f.internet, f.update); };
        child<QToolButton>("optionsButton")->click();
        EXPECT_EQ(w.versionCheck().isActive(), f.timer);
        AppState reread;
        settings::readSettings(dir.filePath("Lumaro.xml"), reread);
        EXPECT_EQ(reread.internetEnabled, f.internet);
        EXPECT_EQ(reread.updateCheckEnabled, f.update);
        EXPECT_EQ(reread.currentLanguage, "Deutsch");
    }
}

TEST_F(MainWindowTest, VersionTimerRunsWhenBothFlagsAreStored) {
    // The columns are internet, update and whether the timer should run, which is the first two
    // taken together. Each row restarts the window through start().
    const bool flags[][3] = {{true, true, true}, {true, false, false}, {false, true, false}};
    for (const auto& f : flags) {
        write("Lumaro.xml", settingsFile("", f[0], f[1]));
        MainWindow& w = start();
        EXPECT_EQ(w.versionCheck().isActive(), f[2]);
        // 60000 ms is one minute. The interval is set in every row, also where the timer is idle.
        EXPECT_EQ(w.versionCheck().interval(), 60000);
    }
}

TEST_F(MainWindowTest, PeriodicCheckWithoutNewerVersionHidesTheLinkAndRepeatsEveryTwoHours) {
    // Has to come before start(), which hands the client to the window. Version 0.000 cannot be
    // newer than the program's own.
    http = std::make_unique<FixedReplyHttp>("VER. 0.000");
    write("Lumaro.xml", settingsFile("", true, true));
    MainWindow& w = start();
    // Runs the check at once in place of waiting out the first minute.
    w.versionCheck().checkNow();
    EXPECT_TRUE(child<QLabel>("newerVersionLink")->isHidden());
    EXPECT_TRUE(w.versionCheck().isActive());
    // 2 x 60 x 60 x 1000 = 7200000 ms: after the first check the interval grows from one minute to
    // two hours.
    EXPECT_EQ(w.versionCheck().interval(), 7200000);
}

TEST_F(MainWindowTest, LinksOpenTheMakersPages) {
    MainWindow& w = start();
    w.openHomePage();
    w.openDownloadPage();
    // The expected addresses take the same way through QUrl and toString as the recorded ones, so
    // a difference in notation cannot fail the test.
    EXPECT_EQ(opened, (QStringList{QUrl(homePageUrl()).toString(), QUrl(downloadPageUrl()).toString()}));
    EXPECT_TRUE(opened.first().endsWith("/HOME/default.asp?frompg=DI94863"));
}

TEST_F(MainWindowTest, ChangeLanguageReappliesEveryText) {
    MainWindow& w = start();
    // The context carries the language change as a callable that must be set by now; calling an
    // empty one would throw.
    ASSERT_TRUE(w.ctx().applyLanguage);
    // Changes three texts in the table directly, without a language file: 15 is the New button, 9
    // the caption without a configuration, 25 the title of the New dialog. Nothing on screen
    // follows until applyLanguage runs.
    w.ctx().messages.setText(15, "Neue Konfiguration");
    w.ctx().messages.setText(9, "Keine Konfiguration");
    w.ctx().messages.setText(25, "Neue Konfiguration anlegen");
    w.ctx().applyLanguage();
    EXPECT_EQ(child("newButton")->text(), "Neue Konfiguration");
    EXPECT_EQ(text("configurationCaption"), "Keine Konfiguration");
    EXPECT_EQ(dialogs.newConfigurationDialog()->windowTitle(), "Neue Konfiguration anlegen");
    // Exactly 1, so creating the dialogs did not count and the change reached each probe once.
    for (ProbeDialog* d : {&softOptions, &translateTable, &routing, &bootSer, &bootTcp, &parGen2})
        EXPECT_EQ(d->textsApplied, 1);
}

TEST_F(MainWindowTest, CreateWithEnterThenOpenAnother) {
    const QByteArray routingMode = parGenWithMode("2");
    makeConfiguration("Other", &routingMode);
    MainWindow& w = start();
    w.show();

    // The click further down does not return until the modal dialog closes. The timer is therefore
    // queued first and fires inside the dialog's own event loop, where it can fill in the name and
    // press Enter.
    QTimer::singleShot(0, [&] {
        auto* name = dialogs.newConfigurationDialog()->findChild<QLineEdit*>("nameEdit");
        name->setText("New Plant");
        QTest::keyClick(name, Qt::Key_Return);
    });
    child("newButton")->click();
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(w.ctx().state.activeConfiguration, "New Plant");
    EXPECT_EQ(text("configurationCaption"), msg(MessageId::MainOpenedConfiguration));
    EXPECT_EQ(text("configurationNameLabel"), "New Plant");
    EXPECT_EQ(w.ctx().state.translateTableFile, w.ctx().state.projectsDir + "/New Plant/var.xml");
    // Creating makes just the empty bin folder. Hidden entries are listed too, so a leftover
    // temporary file would be found.
    EXPECT_EQ(QDir(dir.filePath("PROJECTS/New Plant"))
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"bin"});
    // The new configuration has no ParGen.xml and so runs in mode 0, where Step 3 is available.
    EXPECT_TRUE(child("tableButton")->isEnabled());

    // The open dialog preselects the new one; choose "Other" (routing mode).
    QTimer::singleShot(0, [&] {
        auto* list = dialogs.openConfigurationDialog()->findChild<QListWidget*>("configurationList");
        EXPECT_EQ(list->currentItem()->text(), "New Plant");
        // Looked up by its text, so the test does not depend on how the list is sorted.
        list->setCurrentRow(list->row(list->findItems("Other", Qt::MatchExactly).first()));
        dialogs.openConfigurationDialog()->findChild<QPushButton*>("okButton")->click();
    });
    child("openButton")->click();
    EXPECT_EQ(w.ctx().state.activeConfiguration, "Other");
    // Opening reads the mode from Other's ParGen.xml, and the next click follows it to the routing
    // table.
    EXPECT_EQ(w.ctx().state.operationMode, 2);
    child("tableButton")->click();
    EXPECT_EQ(routing.shown, 1);

    // Cancel keeps it.
    QTimer::singleShot(
        0, [&] { dialogs.openConfigurationDialog()->findChild<QPushButton*>("cancelButton")->click(); });
    child("openButton")->click();
    EXPECT_EQ(w.ctx().state.activeConfiguration, "Other");
}

TEST_F(MainWindowTest, OpeningWithNoConfigurationsLeavesNoneActive) {
    makeConfiguration("Plant");
    write("Lumaro.xml", settingsFile("Plant"));
    MainWindow& w = start();
    // Deleted after start(), while the configuration is active, so the window still holds a name
    // and a folder that no longer exist.
    ASSERT_TRUE(QDir(dir.filePath("PROJECTS/Plant")).removeRecursively());
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(dialogs.openConfigurationDialog()->findChild<QListWidget*>("configurationList")->count(),
                  0);
        // OK with an empty list has nothing to choose. It must clear the active configuration, and
        // the later steps then refuse as on a first start.
        dialogs.openConfigurationDialog()->findChild<QPushButton*>("okButton")->click();
    });
    child("openButton")->click();
    EXPECT_EQ(w.ctx().state.activeConfiguration, "");
    EXPECT_EQ(w.ctx().state.configurationDir, "");
    EXPECT_EQ(text("configurationCaption"), msg(MessageId::MainNoConfiguration));
    EXPECT_EQ(text("configurationNameLabel"), msg(MessageId::MainNoConfigurationHint));
    child("communicationSettingsButton")->click();
    EXPECT_EQ(boxes.errors(), QStringList{noConfigurationText()});
}

TEST_F(MainWindowTest, CloseButtonClosesAndSaves) {
    write("Lumaro.xml", settingsFile("Kept", true, false));
    MainWindow& w = start();
    // Changes the session alone; the value reaches the file through the save on closing.
    w.session().setLastIpAddress("10.9.8.7");
    w.show();
    child<QToolButton>("closeButton")->click();
    EXPECT_FALSE(w.isVisible());
    AppState reread;
    settings::readSettings(dir.filePath("Lumaro.xml"), reread);
    EXPECT_EQ(reread.activeConfiguration, "Kept");
    EXPECT_EQ(reread.lastIpAddress, "10.9.8.7");
    EXPECT_TRUE(reread.internetEnabled);
}

TEST_F(MainWindowTest, UnwritableSettingsAreReportedButDoNotBlockClosing) {
    MainWindow& w = start();
    // Made after start(), so reading at startup is not disturbed and just the save on closing
    // fails. A folder cannot be opened for writing as a file.
    ASSERT_TRUE(QDir().mkdir(dir.filePath("Lumaro.xml"))); // a folder where the file belongs
    w.show();
    w.close();
    EXPECT_FALSE(w.isVisible());
    ASSERT_EQ(boxes.errors().size(), 1);
    EXPECT_TRUE(boxes.errors().first().contains("Lumaro.xml"));
}

TEST_F(MainWindowTest, AboutBoxShowsItsFixedTexts) {
    MainWindow& w = start();
    QStringList texts;
    // Queued before the click, because the About box is modal and the click waits for it. The
    // texts are collected while it is open and compared after it has closed.
    QTimer::singleShot(0, [&] {
        QWidget* about = QApplication::activeModalWidget();
        ASSERT_NE(about, nullptr);
        EXPECT_EQ(about->windowTitle(), "About...");
        EXPECT_EQ(about->size(), QSize(406, 148));
        for (const char* name :
             {"titleLabel", "descriptionLabel", "softwareCodeCaption", "softwareCodeLabel", "versionCaption",
              "versionLabel", "documentCodeCaption", "documentCodeLabel"})
            texts.append(about->findChild<QLabel*>(name)->text());
        about->findChild<QPushButton*>("okButton")->click();
    });
    child<QToolButton>("aboutButton")->click();
    EXPECT_EQ(texts, (QStringList{"Software Lumaro ", "Modbus Slave / Modbus TCP Master - Converter",
                                  "Software Code : ", "DI94863", "Version :", "2.500",
                                  "Document Code :", "MN94863"}));
    (void)w;
}

TEST_F(MainWindowTest, AStep4CompileLeavesASignThatDoesNotBlock) {
    makeConfiguration("Plant");
    write("Lumaro.xml", settingsFile("Plant"));
    MainWindow& w = start();
    auto* sign = child<QLabel>("lastCompileLabel");
    EXPECT_TRUE(sign->text().isEmpty());
    // The sign counts what the compile wrote into bin, not what it meant to write; a
    // bank file left from an earlier day does not count.
    write("PROJECTS/Plant/bin/old.bin", "old");
    // Dates the file back by one day, since the sign goes by when a file was written. The file
    // must be open for its time to be changed.
    QFile old(dir.filePath("PROJECTS/Plant/bin/old.bin"));
    ASSERT_TRUE(old.open(QIODevice::ReadWrite));
    ASSERT_TRUE(old.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
    old.close();
    // Two rounds with different counts show that the number is taken from the folder each time and
    // not kept from before.
    for (const int files : {6, 1}) {
        // files is captured by value, as the hook is stored in the session and called later. In
        // the first round bin holds seven files, old.bin and six new ones, and the sign must say
        // 6.
        w.session().compile = [&, files](const AppState& s) {
            for (int i = 0; i < files; ++i)
                write(QStringLiteral("PROJECTS/Plant/bin/bank%1.bin").arg(i), "x");
            (void)s;
        };
        child("serialUpdateButton")->click();
        const QRegularExpression compiled(
            QStringLiteral("^Compiled: %1 bank files, \\d{1,2}:\\d{2}").arg(files));
        EXPECT_TRUE(compiled.match(sign->text()).hasMatch()) << sign->text().toStdString();
        EXPECT_TRUE(w.rect().contains(sign->geometry()));
        // Empties bin between the rounds: the six files just written are recent too, and would be
        // counted along with the single one of the second round.
        QDir(dir.filePath("PROJECTS/Plant/bin")).removeRecursively();
        QDir().mkpath(dir.filePath("PROJECTS/Plant/bin"));
    }
    EXPECT_EQ(bootSer.shown, 2);
    EXPECT_TRUE(boxes.errors().isEmpty()) << boxes.errors().join('\n').toStdString();

    // A failed compile leaves no sign of success behind it.
    w.session().compile = [](const AppState&) { throw std::runtime_error("Table too long"); };
    child("ethernetUpdateButton")->click();
    // The sign still held the text of the compile before; a failure must clear it and not leave
    // the old success standing.
    EXPECT_TRUE(sign->text().isEmpty());
    EXPECT_EQ(boxes.errors(), QStringList{"Table too long"});
}

// The sign of the last compile speaks the language chosen since, and goes when another
// configuration becomes active (by Step 1, or from an update dialog).
TEST_F(MainWindowTest, TheCompileSignFollowsTheLanguageAndTheActiveConfiguration) {
    for (const char* name : {"Plant", "Other", "As found"})
        makeConfiguration(name);
    write("Lumaro.xml", settingsFile("Plant"));
    MainWindow& w = start();
    // A compile that writes nothing gives a count of 0, which keeps the expected text simple. It
    // still leaves a sign.
    w.session().compile = [](const AppState&) {};
    auto* sign = child<QLabel>("lastCompileLabel");
    child("serialUpdateButton")->click();
    // Captures the time as it was shown, so the translated sign can be compared with the same time
    // and not with the present one.
    const QRegularExpression english(QStringLiteral("^Compiled: 0 bank files, (\\d{1,2}:\\d{2}.*)$"));
    const QRegularExpressionMatch compiled = english.match(sign->text());
    ASSERT_TRUE(compiled.hasMatch()) << sign->text().toStdString();

    w.ctx().messages.setText(MessageId::CompiledSign, QStringLiteral("Compilato: %1 file, alle %2"));
    w.applyLanguage();
    // The language change writes the sign anew from the stored count and time. A sign saying
    // "9:41" must still say 9:41 in the new wording, without a second compile.
    EXPECT_EQ(sign->text(), QStringLiteral("Compilato: 0 file, alle ") + compiled.captured(1));

    // The same configuration opened again keeps it; another one does not.
    for (const auto& [name, kept] : {std::pair{"Plant", true}, std::pair{"Other", false}}) {
        // name = name makes an ordinary variable of it: a structured binding cannot be captured by
        // a lambda in C++17.
        QTimer::singleShot(0, [&, name = name] {
            auto* list = dialogs.openConfigurationDialog()->findChild<QListWidget*>("configurationList");
            list->setCurrentItem(list->findItems(name, Qt::MatchExactly).value(0));
            dialogs.openConfigurationDialog()->findChild<QPushButton*>("okButton")->click();
        });
        child("openButton")->click();
        EXPECT_EQ(w.ctx().state.activeConfiguration, name);
        EXPECT_EQ(sign->text().isEmpty(), !kept) << name;
    }

    // An update dialog that made another configuration active (the device's, saved):
    // the window names it, and the compile of the one before is no longer told.
    child("serialUpdateButton")->click();
    ASSERT_FALSE(sign->text().isEmpty());
    // Runs while the update dialog is open, so after the compile of Plant has set its sign. The
    // sign must be gone when the click returns, since Plant is no longer active.
    bootSer.onExec = [&] { w.session().openConfiguration("As found"); };
    child("serialUpdateButton")->click();
    EXPECT_EQ(text("configurationNameLabel"), "As found");
    EXPECT_TRUE(sign->text().isEmpty());
}

// Settings written by a dialog (the serial port chosen) reach Lumaro.xml at once.
TEST_F(MainWindowTest, DialogsCanWriteTheSettingsAtOnce) {
    MainWindow& w = start();
    w.session().setLastSerialPort("/dev/ttyUSB3");
    ASSERT_TRUE(w.ctx().saveSettings);
    // Saves with the window still open: a dialog need not wait for the save on closing.
    w.ctx().saveSettings();
    AppState reread;
    settings::readSettings(dir.filePath("Lumaro.xml"), reread);
    EXPECT_EQ(reread.lastSerialPort, "/dev/ttyUSB3");
}

TEST_F(MainWindowTest, Step4NamesTheFirmwareFolderAndOpensIt) {
    MainWindow& w = start();
    const QString master = w.ctx().state.masterDir;
    EXPECT_EQ(child<QLabel>("firmwareCaption")->text(), "Firmware files (MASTER folder):");
    // The label itself may show a shortened path, so the full one is checked in the tooltip.
    EXPECT_EQ(child<QLabel>("firmwareFolderLabel")->toolTip(), QDir::toNativeSeparators(master));
    EXPECT_EQ(text("firmwareFilesLabel"), "sim94863_A.sim (variant A) or sim94863_K.sim (variant K)");
    QDir(master).removeRecursively(); // opened even after it was deleted: made again first
    child("openMasterButton")->click();
    // One single entry: the address goes through the recorder, and making the folder again adds
    // nothing to the list.
    EXPECT_EQ(opened, QStringList{QUrl::fromLocalFile(master).toString()});
    EXPECT_TRUE(QFileInfo(master).isDir());
    for (const char* name :
         {"firmwareCaption", "firmwareFolderLabel", "firmwareFilesLabel", "openMasterButton"})
        EXPECT_TRUE(w.rect().contains(child<QWidget>(name)->geometry())) << name;
}

// Where the window goes after it grew: within the screen's available area, as far as it
// can; a window larger than the area keeps its top left corner on the screen.
TEST(MainWindowPlacement, AGrownWindowIsMovedBackOntoTheScreen) {
    const QRect screen(0, 0, 1280, 1024);
    struct Case {
        const char* name;
        // Given as x, y, width and height. For {293, 300, 1040, 396} the right edge would be at
        // 293 + 1040 = 1333, beyond 1280, so x becomes 1280 - 1040 = 240. For a width of 1400 the
        // same sum is negative, and the left edge wins: x is 0.
        QRect frame;
        QPoint expected;
    } cases[] = {
        {"inside stays", {100, 100, 694, 396}, {100, 100}},
        {"right edge off (as reported)", {293, 300, 1040, 396}, {240, 300}},
        {"bottom edge off", {100, 800, 694, 396}, {100, 628}},
        {"left and top off", {-50, -20, 694, 396}, {0, 0}},
        {"wider than the screen", {300, 100, 1400, 396}, {0, 100}},
        {"screen with a panel on the left", {0, 100, 694, 396}, {0 + 64, 100}},
    };
    for (const Case& c : cases) {
        // The case is picked by the start of its name, so renaming it changes the area it is
        // tested against. The panel takes 64 pixels on the left: the area begins at x 64, and a
        // window at 0 moves there.
        const QRect area = QLatin1String(c.name).startsWith(QLatin1String("screen with"))
                               ? screen.adjusted(64, 0, 0, 0)
                               : screen;
        EXPECT_EQ(MainWindow::placeWithin(c.frame, area), c.expected) << c.name;
    }
}

// Every dialog comes from the factory: a factory of stand-ins replaces all of them,
// and each button opens the one of its own kind, once, and no other.
TEST_F(MainWindowTest, EachButtonOpensTheDialogItsFactoryMade) {
    makeConfiguration("Plant");
    write("Lumaro.xml", settingsFile("Plant"));
    using Kind = DialogFactory::Kind;
    // These probes and the factory below are locals of the test, while window belongs to the
    // fixture and would outlive them.
    std::map<Kind, std::unique_ptr<ProbeDialog>> probes;
    RecordingDialogFactory standIns;
    for (const Kind kind : DialogFactory::kAllKinds) {
        probes[kind] = std::make_unique<ProbeDialog>();
        standIns.standIns[kind] = probes[kind].get();
    }
    window = std::make_unique<MainWindow>(dir.path(), &launcher, http.get(), &standIns);
    MainWindow& w = *window;
    w.createDialogs();
    // With no compile set, the two update buttons go on to their dialogs without compiling.
    w.session().compile = nullptr;
    ASSERT_EQ(standIns.made.size(), std::size(DialogFactory::kAllKinds));

    const struct {
        const char* button;
        Kind opens;
    } cases[] = {
        {"newButton", Kind::NewConfiguration},
        {"openButton", Kind::OpenConfiguration},
        {"aboutButton", Kind::About},
        {"optionsButton", Kind::Options},
        {"communicationSettingsButton", Kind::CommunicationSettings},
        {"tableButton", Kind::TranslateTable},
        {"ethernetUpdateButton", Kind::EthernetUpdate},
        {"serialUpdateButton", Kind::SerialUpdate},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // Compares the counts before and after the click, so each case stands alone although the
        // probes keep counting through the whole loop.
        std::map<Kind, int> before;
        for (const auto& [kind, probe] : probes)
            before[kind] = probe->shown;
        // Found through the common base class, since the table mixes push buttons and tool
        // buttons.
        child<QAbstractButton>(c.button)->click();
        for (const auto& [kind, probe] : probes)
            EXPECT_EQ(probe->shown - before[kind], kind == c.opens ? 1 : 0) << static_cast<int>(kind);
    }
    // Plant has no ParGen.xml and so runs in mode 0; the routing table belongs to mode 2 and must
    // not open.
    EXPECT_EQ(probes[Kind::Routing]->shown, 0);
    EXPECT_TRUE(boxes.shown.isEmpty());
    // A language change reaches every dialog the factory made.
    w.applyLanguage();
    for (const auto& [kind, probe] : probes)
        EXPECT_EQ(probe->textsApplied, 1) << static_cast<int>(kind);
    // Destroyed here, while the probes and the factory it points to still exist; left to the
    // fixture, it would go after them.
    window.reset();
}

// A damaged ParGen.xml is told in an error box naming the file, wherever the window
// meets it: at the first showing, on opening the configuration, after Step 2. The
// configuration stays open in normal mode; its editor says more.
TEST_F(MainWindowTest, ADamagedParGenIsToldWhereverItIsMet) {
    // The mode before the break is 1, which would disable Step 3. The button being enabled further
    // down shows that this value was not taken over.
    const QByteArray cut = "<General_Parameter><TCP_MODE>1</TCP_MODE>";
    makeConfiguration("Plant", &cut);
    makeConfiguration("Other");
    write("Lumaro.xml", settingsFile("Plant"));
    MainWindow& w = start();
    w.show();
    QTest::qWait(20);
    ASSERT_EQ(boxes.errors().size(), 1);
    EXPECT_TRUE(boxes.errors().first().contains("ParGen.xml")) << boxes.errors().first().toStdString();
    EXPECT_TRUE(child("tableButton")->isEnabled());

    boxes.clear();
    child("communicationSettingsButton")->click();
    // The damage does not keep the settings dialog from opening. The box belongs to the reading
    // afterwards and comes once.
    EXPECT_EQ(parGen2.shown, 1);
    ASSERT_EQ(boxes.errors().size(), 1);
    EXPECT_TRUE(boxes.errors().first().contains("ParGen.xml"));

    // Open "Other", then "Plant" again through the real dialog.
    for (const char* name : {"Other", "Plant"}) {
        SCOPED_TRACE(name);
        boxes.clear();
        // Queued before the click for the same reason as in the other dialog tests: the click
        // returns after the dialog has closed.
        QTimer::singleShot(0, [&] {
            auto* list = dialogs.openConfigurationDialog()->findChild<QListWidget*>("configurationList");
            list->setCurrentRow(list->row(list->findItems(name, Qt::MatchExactly).first()));
            dialogs.openConfigurationDialog()->findChild<QPushButton*>("okButton")->click();
        });
        child("openButton")->click();
        EXPECT_EQ(w.ctx().state.activeConfiguration, name);
        EXPECT_EQ(w.ctx().state.operationMode, 0);
        // Other has no ParGen.xml, which is no error, so it gives no box. Going back to Plant
        // meets the damaged file again and gives one.
        EXPECT_EQ(boxes.errors().size(), QLatin1String(name) == QLatin1String("Plant") ? 1 : 0);
    }
    EXPECT_TRUE(child("tableButton")->isEnabled());
}
