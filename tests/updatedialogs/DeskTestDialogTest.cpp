// The "Test on the Desk" window against the real lumaro-gateway on a pseudo-terminal,
// mbpoll as the serial master and pymodbus devices on 127.0.0.x: what a request does
// shows in the list and the counters; Stop and closing end the child; a configuration
// that does not compile shows the emulator's error.
#include "configurator/lang/MessageIds.h"
#include "configurator/updatedialogs/DeskTestDialog.h"

#include "tests/gateway/GatewayHarness.h"
#include "tests/routing/TestConfiguration.h"
#include "tests/support/LongLanguage.h"
#include "tests/support/ShotFolder.h"
#include "tests/support/TempWorkspace.h"

#include <QFileInfo>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

namespace {

using gateway_test::holding;
using gateway_test::mbpoll;
using gateway_test::waitFor;

// Watches the window and its child process from outside: the link appears once the child is up,
// the table fills as requests pass, and the pid tells whether the child is gone. The fixture
// writes a configuration on a free port before each test. A test that needs a run then adds its
// redirects, starts the child and waits for the link before it goes on. Devices, redirects and
// configuration must all use the fixture's one port.
class DeskWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(runDir.isValid());
        ws.makeConfiguration("Plant");
        port = gateway_test::freePort();
        ASSERT_GT(port, 0);
        // Row 1 on the device at 127.0.0.2; row 2 names 127.0.0.7, which nothing serves:
        // the window's redirect sends it to the same device.
        config.set("TCP_PORT", port)
            .translate(3, 100, "127.0.0.2", 400, 20, "boiler")
            .translate(3, 200, "127.0.0.7", 0, 10, "pumps");
        config.write(ws.ctx.state.configurationDir);
    }
    // Sets the program and the link path but starts nothing, so a test can still add redirects or
    // rewrite the configuration.
    void prepare(DeskTestDialog& dialog) {
        dialog.setGatewayProgram(gateway_test::binPath(QStringLiteral("lumaro-gateway")));
        dialog.setLinkPath(link());
        dialog.show();
        QCoreApplication::processEvents();
    }
    QString link() const { return runDir.filePath(QStringLiteral("converter")); }
    // A cell without an item reads as empty text, so a missing entry fails a comparison and does
    // not crash the test.
    QString cell(DeskTestDialog& d, int row, int column) {
        const QTableWidgetItem* item = d.requestTable()->item(row, column);
        return item ? item->text() : QString();
    }
    // The rows come from another process and can lag behind the master's answer. The limit is 15
    // s, and more rows than asked for also count.
    bool waitForRows(DeskTestDialog& d, int rows) {
        return waitFor([&] { return d.requestTable()->rowCount() >= rows; }, 15000);
    }

public: // the cases of a table arrange the fixture
    TempWorkspace ws;
    QTemporaryDir runDir;
    TestConfiguration config;
    int port = 0;
};

TEST_F(DeskWindow, ListsWhatEachRequestDidAndStopEndsTheChild) {
    gateway_test::Devices devices;
    ASSERT_TRUE(devices.start({QStringLiteral("tcp:127.0.0.2:%1:2").arg(port)}));
    DeskTestDialog dialog(ws.ctx);
    prepare(dialog);
    dialog.addRedirect(QStringLiteral("127.0.0.7"), QStringLiteral("127.0.0.2:%1").arg(port));
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("deskStartButton")), Qt::LeftButton);
    ASSERT_TRUE(dialog.isRunning()) << dialog.statusText().toStdString();
    ASSERT_TRUE(waitFor([&] { return QFileInfo(link()).isSymLink(); }, 20000));
    const qint64 pid = dialog.processId();
    ASSERT_GT(pid, 0);

    // One read by the master and the row it must leave in the list. An empty target matches
    // whatever the cell holds.
    struct Ask {
        const char* name;
        QStringList arguments;
        bool answered;
        const char* row;
        const char* target; // a piece of the Target cell
        const char* result; // the start of the Result cell
    };
    const QString redirected = QStringLiteral("\u2192 127.0.0.2:%1").arg(port);
    // Row 1 covers 100 to 119 and row 2 covers 200 to 209. Reading 3 from 105 stays inside row 1;
    // 4 from 118 would reach 121, past its end, and gets an exception; 2 from 203 lies in row 2.
    const Ask asks[] = {
        {"inside row 1", {"-a", "1", "-r", "105", "-c", "3"}, true, "1", "127.0.0.2:", "data"},
        {"across rows", {"-a", "1", "-r", "118", "-c", "4"}, false, "1 crosses row", "", "exception 2"},
        {"row 2, redirected", {"-a", "1", "-r", "203", "-c", "2"}, true, "2", "127.0.0.7:", "data"},
    };
    int rows = 0;
    for (const Ask& ask : asks) {
        SCOPED_TRACE(ask.name);
        const gateway_test::MasterRun run = mbpoll(link(), ask.arguments);
        EXPECT_EQ(run.exitCode == 0, ask.answered) << run.out.constData() << run.err.constData();
        ASSERT_TRUE(waitForRows(dialog, ++rows));
        const int last = rows - 1;
        // mbpoll reads holding registers when no type is given, which is function 3; the slave is
        // the one given with -a.
        EXPECT_EQ(cell(dialog, last, DeskTestDialog::SlaveColumn), "1");
        EXPECT_EQ(cell(dialog, last, DeskTestDialog::FunctionColumn), "3");
        EXPECT_EQ(cell(dialog, last, DeskTestDialog::RowColumn), QLatin1String(ask.row));
        EXPECT_TRUE(cell(dialog, last, DeskTestDialog::TargetColumn).contains(QLatin1String(ask.target)));
        EXPECT_TRUE(cell(dialog, last, DeskTestDialog::ResultColumn).startsWith(QLatin1String(ask.result)))
            << cell(dialog, last, DeskTestDialog::ResultColumn).toStdString();
    }
    EXPECT_TRUE(cell(dialog, 2, DeskTestDialog::TargetColumn).contains(redirected));
    // 105 is 5 past the start of row 1, whose target starts at 400, so the values are those of 405
    // to 407. This read is also the fourth request counted below.
    EXPECT_EQ(mbpoll(link(), {"-a", "1", "-r", "105", "-c", "3"}).values(),
              (std::vector<int>{holding(2, 405), holding(2, 406), holding(2, 407)}));
    ASSERT_TRUE(waitForRows(dialog, 4));
    // Three data answers and one exception make up the four requests; the exception is not counted
    // as answered.
    EXPECT_EQ(dialog.counters().requests, 4);
    EXPECT_EQ(dialog.counters().answered, 3);
    EXPECT_EQ(dialog.counters().exceptions, 1);
    EXPECT_EQ(dialog.counters().noAnswer, 0);
    saveShot(dialog, QStringLiteral("desk-window-running-%1")
                         .arg(qRound(qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble() * 100)));

    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("deskStopButton")), Qt::LeftButton);
    // No wait follows the click: Stop must return only once the child has ended.
    EXPECT_FALSE(dialog.isRunning());
    EXPECT_EQ(dialog.statusText(), ws.ctx.msg(MessageId::DeskStopped));
    // Our own child, by its pid: gone, and its link removed with it.
    EXPECT_EQ(::kill(static_cast<pid_t>(pid), 0), -1);
    // Signal 0 only probes for the process. ESRCH also shows that the child was reaped, since a
    // zombie would still be found.
    EXPECT_EQ(errno, ESRCH);
    EXPECT_FALSE(QFileInfo(link()).isSymLink());
    EXPECT_EQ(dialog.requestTable()->rowCount(), 4); // the list stays for a look after the run
}

// Needs no devices, as no request is sent. The pid is taken while the child runs because the check
// after the close needs it.
TEST_F(DeskWindow, ClosingTheWindowEndsTheChild) {
    DeskTestDialog dialog(ws.ctx);
    prepare(dialog);
    dialog.start();
    ASSERT_TRUE(dialog.isRunning()) << dialog.statusText().toStdString();
    ASSERT_TRUE(waitFor([&] { return QFileInfo(link()).isSymLink(); }, 20000));
    const qint64 pid = dialog.processId();
    dialog.close();
    EXPECT_FALSE(dialog.isRunning());
    EXPECT_EQ(::kill(static_cast<pid_t>(pid), 0), -1);
}

TEST_F(DeskWindow, RefusalsAreShownInTheWindow) {
    struct Refusal {
        const char* name;
        std::function<void(DeskWindow&, DeskTestDialog&)> arrange;
        int message;
        const char* reason; // what follows the message: the emulator's words, the row
    };
    // The broken TIME_OUT stays on disk for the second case, which must name the redirect all the
    // same.
    const Refusal refusals[] = {
        {"a configuration that does not compile",
         [](DeskWindow& t, DeskTestDialog&) {
             t.config.set("TIME_OUT", QStringLiteral("soon"));
             t.config.write(t.ws.ctx.state.configurationDir);
         },
         MessageId::DeskStartFailed, "TIME_OUT"},
        {"a redirect without its target",
         [](DeskWindow&, DeskTestDialog& d) { d.addRedirect(QStringLiteral("127.0.0.7"), QString()); },
         MessageId::DeskBadRedirect, "1"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        DeskTestDialog dialog(ws.ctx);
        prepare(dialog);
        r.arrange(*this, dialog);
        dialog.start();
        // The emulator's refusal can arrive after start() has returned, so the end of the run is
        // awaited before the status is read.
        ASSERT_TRUE(waitFor([&] { return !dialog.isRunning(); }, 20000));
        QCoreApplication::processEvents();
        const QString prefix = ws.ctx.msg(r.message);
        EXPECT_TRUE(dialog.statusText().startsWith(prefix)) << dialog.statusText().toStdString();
        EXPECT_TRUE(dialog.statusText().mid(prefix.size()).contains(QLatin1String(r.reason)))
            << dialog.statusText().toStdString();
        EXPECT_FALSE(QFileInfo(link()).isSymLink());
    }
}

// Pictures of the idle window for a look, in English and in the longest language
// (LUMARO_SHOT_DIR; QT_SCALE_FACTOR for other scales).
TEST_F(DeskWindow, Shots) {
    if (shotFolder().isEmpty())
        GTEST_SKIP() << "no LUMARO_SHOT_DIR";
    const QString scale = QString::number(qRound(qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble() * 100));
    // Each dialog is built after its language is loaded. English comes first because the long
    // language, once loaded, stays in the shared context.
    for (const char* language : {"English", "Long"}) {
        if (QLatin1String(language) == QLatin1String("Long")) {
            writeTripledLanguage(ws.ctx.state.languageDir, QStringLiteral("Long"));
            QString name = QStringLiteral("Long");
            ws.ctx.messages.loadLanguage(ws.ctx.state.languageDir, name);
        }
        DeskTestDialog dialog(ws.ctx);
        prepare(dialog);
        dialog.addRedirect(QStringLiteral("127.0.0.9"), QStringLiteral("127.0.0.1:5020"));
        QCoreApplication::processEvents();
        EXPECT_TRUE(saveShot(dialog, QStringLiteral("desk-window-%1-%2").arg(QLatin1String(language), scale)));
    }
}

} // namespace
