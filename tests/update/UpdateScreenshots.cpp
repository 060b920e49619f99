// Renders both pages of both update dialogs to PNG files for a look by eye.
// Runs only when LUMARO_SHOTS_DIR names the folder for them.
#include "configurator/update/BootSer.h"
#include "configurator/update/BootTCP.h"
#include "platform/SerialPortList.h"
#include "tests/support/FakeMessageBoxes.h"
#include "tests/support/TempWorkspace.h"
#include "tests/update/UpdateFakes.h"

#include <QDir>

#include <gtest/gtest.h>

// Puts fakes in the place of ports, echoes and clock, drives each dialog through its own click
// handlers and grabs it after the steps that lead to a state, so the order of clicks decides what
// each picture shows.
TEST(UpdateScreenshots, BothPagesOfBothDialogs) {
    const QString dir = QString::fromLocal8Bit(qgetenv("LUMARO_SHOTS_DIR"));
    if (dir.isEmpty())
        GTEST_SKIP() << "set LUMARO_SHOTS_DIR to render the dialogs";
    QDir().mkpath(dir);
    TempWorkspace ws;
    FakeMessageBoxes boxes;
    ws.makeConfiguration(QStringLiteral("Plant 1"));
    auto save = [&](QWidget& w, const char* name) {
        // A failed save is only an expectation, so the remaining pictures are still written.
        EXPECT_TRUE(w.grab().save(dir + QLatin1Char('/') + QLatin1String(name)));
    };

    platform::FixedSerialPortLister ports({"ttyUSB0", "ttyS0"});
    TFBootSer ser(ws.ctx);
    ser.setPortLister(&ports);
    ser.show();
    save(ser, "serial_page1.png");
    ser.Btn_NextClick();
    save(ser, "serial_page2.png");

    FakeCheckClock clock;
    FakeEchoClient echo(clock);
    echo.answer = [](int, qint64) { return 0; };
    TFBootTCP tcp(ws.ctx);
    tcp.setEchoClient(&echo);
    tcp.setCheckClock(&clock);
    tcp.show();
    tcp.LbButton1Click();
    save(tcp, "ethernet_page1_found.png");
    echo.answer = nullptr;
    tcp.LbButton1Click();
    save(tcp, "ethernet_page1_notfound.png");
    // The echo answers again and the check is run once more, so page 2 is opened after a reply and
    // not after the silent run before it.
    echo.answer = [](int, qint64) { return 0; };
    tcp.LbButton1Click();
    tcp.LbButton2Click();
    save(tcp, "ethernet_page2.png");
}
