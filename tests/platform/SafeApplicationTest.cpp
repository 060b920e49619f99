/*
 * Throws exceptions out of event handlers, click handlers and timers and checks that the
 * application turns each into one error text while the program goes on. The fixture puts a
 * reporter in place that collects the texts instead of showing them; with an empty reporter the
 * application shows a message box. The tests share one application object, created in main before
 * they run.
 */
#include "platform/gui/SafeApplication.h"
#include "configurator/project/FileError.h"

#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// The cast holds because main creates the application as a SafeApplication.
SafeApplication* app() {
    return static_cast<SafeApplication*>(QCoreApplication::instance());
}

// Throws from its event handler what the test asks for.
class Thrower : public QObject {
public:
    // Must be set before a User event is sent, since calling an empty std::function throws an
    // exception of its own.
    std::function<void()> raise;
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User)
            raise();
        return QObject::event(e);
    }
};

class SafeApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        app()->setErrorReporter([this](const QString& text) { reported.append(text); });
    }
    // The reporter captures this fixture, which is destroyed after the test, so it must not stay
    // installed.
    void TearDown() override { app()->setErrorReporter({}); }
    QStringList reported;
};

} // namespace

struct ThrowCase {
    const char* name;
    std::function<void()> raise;
    QString expected;
};

TEST_F(SafeApplicationTest, AnyExceptionFromAnEventHandlerBecomesOneErrorBox) {
    const ThrowCase cases[] = {
        {"FileError",
         [] {
             throw FileError(QStringLiteral("\"/w/PROJECTS/P/ParGen.xml\" is not a valid XML file (line 3)"));
         },
         QStringLiteral("\"/w/PROJECTS/P/ParGen.xml\" is not a valid XML file (line 3)")},
        {"std::exception", [] { throw std::runtime_error("Übertragung fehlgeschlagen"); },
         QStringLiteral("Übertragung fehlgeschlagen")},
        {"std::bad_alloc", [] { throw std::bad_alloc(); }, QStringLiteral("std::bad_alloc")},
        {"not an exception class", [] { throw 42; }, QStringLiteral("An unexpected error occurred.")},
    };
    for (const ThrowCase& c : cases) {
        SCOPED_TRACE(c.name);
        reported.clear();
        Thrower thrower;
        thrower.raise = c.raise;
        QEvent event(QEvent::User);
        // The throw cuts the handler short, so the event counts as not handled and sendEvent
        // returns false instead of passing the exception on.
        EXPECT_FALSE(QCoreApplication::sendEvent(&thrower, &event));
        EXPECT_EQ(reported, QStringList{c.expected});
    }
}

TEST_F(SafeApplicationTest, ThrowingClickHandlerIsReportedAndTheProgramGoesOn) {
    QPushButton button(QStringLiteral("Go"));
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] {
        ++clicks;
        throw std::runtime_error("compile failed");
    });
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseClick(&button, Qt::LeftButton);
    // The second click shows that the first exception left the button and its connection working.
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(reported, (QStringList{"compile failed", "compile failed"}));
}

TEST_F(SafeApplicationTest, ThrowingTimerInTheEventLoopDoesNotEndTheLoop) {
    QTimer::singleShot(0, [] { throw std::runtime_error("timer failed"); });
    bool later = false;
    QTimer::singleShot(30, [&] {
        later = true;
        QCoreApplication::quit();
    });
    // Guards against a hang: if the 30 ms timer never ran, the loop would end with code 1 instead
    // of 0.
    QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(later);
    EXPECT_EQ(reported, QStringList{"timer failed"});
}

TEST(SafeApplicationDefault, ShowsACriticalMessageBoxWithTheText) {
    app()->setErrorReporter({});
    QString shownText;
    QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
    // Must be scheduled before the event is sent: the modal box blocks sendEvent, and this timer
    // runs inside the box's own loop. Without accept the test would wait forever.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shownText = box->text();
        shownIcon = box->icon();
        box->accept();
    });
    Thrower thrower;
    thrower.raise = [] { throw std::runtime_error("Cannot write \"/w/Lumaro.xml\""); };
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&thrower, &event);
    EXPECT_EQ(shownText, QStringLiteral("Cannot write \"/w/Lumaro.xml\""));
    EXPECT_EQ(shownIcon, QMessageBox::Critical);
}

int main(int argc, char** argv) {
    // Qt picks its platform plugin while the application is constructed, so the variable has to be
    // set before that. A value set from outside wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    SafeApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
