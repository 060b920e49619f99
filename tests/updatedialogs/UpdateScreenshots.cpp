// Renders both pages of both update dialogs to PNG files for a look by eye.
// Runs only when LUMARO_SHOT_DIR names the folder for them.
#include "configurator/updatedialogs/EthernetUpdateDialog.h"
#include "configurator/updatedialogs/SerialUpdateDialog.h"
#include "platform/SerialPortList.h"
#include "tests/support/FakeMessageBoxes.h"
#include "tests/support/LongLanguage.h"
#include "tests/support/SerialDevTree.h"
#include "tests/support/ShotFolder.h"
#include "tests/support/TempWorkspace.h"
#include "tests/updatedialogs/UpdateFakes.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

// Each dialog is driven the way a user would drive it and shot after each step, so the order of
// the calls decides what each picture shows.
TEST(UpdateScreenshots, BothPagesOfBothDialogs) {
    const QString dir = shotFolder();
    if (dir.isEmpty())
        GTEST_SKIP() << "set LUMARO_SHOT_DIR to render the dialogs";
    QDir().mkpath(dir);
    TempWorkspace ws;
    FakeMessageBoxes boxes;
    ws.makeConfiguration(QStringLiteral("Plant 1"));
    // A picture that cannot be saved is reported with EXPECT, so the remaining ones are still
    // made.
    auto save = [&](QWidget& w, const char* name) {
        EXPECT_TRUE(w.grab().save(dir + QLatin1Char('/') + QLatin1String(name)));
    };

    // A bench with three adapters, and the board's own port as the console.
    SerialDevTree tree;
    tree.usbSerial("ttyUSB0", {"FTDI", "FT232R USB UART", "A50285BI", "0403", "6001"});
    tree.usbSerial("ttyUSB1",
                   {"Prolific Technology Inc.", "USB-Serial Controller D", "P9K3", "067b", "2303"});
    tree.cdcAcm("ttyACM0", {"STMicroelectronics", "STM32 Virtual ComPort", "207F35A4524B", "0483", "5740"});
    tree.onBoard("ttyS0", "4");
    tree.console("tty0 ttyS0\n");
    tree.byId("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", "ttyUSB0");
    // Lists the ports of the made-up tree, not the machine's own. It is declared before the dialog
    // that gets a pointer to it, so it outlives that dialog.
    platform::DevSerialPortLister ports(tree.dev(), tree.sys());
    SerialUpdateDialog ser(ws.ctx);
    ser.setPortLister(&ports);
    ser.show();
    save(ser, "serial_page1.png");
    auto* box = ser.findChild<QComboBox*>("portCombo");
    box->showPopup();
    // Lets the event loop run so that the popup is painted before it is grabbed.
    QTest::qWait(50);
    // The open list is a top-level window of its own; a grab of the dialog would not contain it.
    EXPECT_TRUE(box->view()->window()->grab().save(dir + QStringLiteral("/serial_port_list.png")));
    box->hidePopup();
    // Relies on the console port being the last entry: with another order the console picture
    // would show an adapter.
    box->setCurrentIndex(box->count() - 1);
    save(ser, "serial_page1_console.png");
    box->setEditText(QStringLiteral("/dev/pts/3"));
    save(ser, "serial_page1_typed.png");
    // Back from the typed path to a listed port before page 1 is left.
    box->setCurrentIndex(0);
    ser.goToNextPage();
    save(ser, "serial_page2.png");

    FakeCheckClock clock;
    FakeEchoClient echo(clock);
    // A delay of 0 ms makes the reply due at once: the first replyBytes() after an echo already
    // reports a whole packet.
    echo.answer = [](int, qint64) { return 0; };
    EthernetUpdateDialog tcp(ws.ctx);
    tcp.setEchoClient(&echo);
    tcp.setCheckClock(&clock);
    tcp.show();
    tcp.checkConnection();
    save(tcp, "ethernet_page1_found.png");
    // With no answer function the fake sets its delay to -1 and stays silent. Its clock moves only
    // when the check pauses, so waiting for the reply costs no real time.
    echo.answer = nullptr;
    tcp.checkConnection();
    save(tcp, "ethernet_page1_notfound.png");
    // Replies again, so that page 2 is shot after a successful check and not after the failed one.
    echo.answer = [](int, qint64) { return 0; };
    tcp.checkConnection();
    tcp.goToNextPage();
    save(tcp, "ethernet_page2.png");
}

// What changed, in English and in a language three times as long: a ping that this
// computer does not allow, with what to do, and page 2 with the firmware not ticked.
TEST(UpdateScreenshots, ReasonsAndGreyedBoxesInEnglishAndALongLanguage) {
    if (shotFolder().isEmpty())
        GTEST_SKIP() << "set LUMARO_SHOT_DIR to render the dialogs";
    TempWorkspace ws;
    FakeMessageBoxes boxes;
    ws.makeConfiguration(QStringLiteral("Plant 1"));
    writeTripledLanguage(ws.ctx.state.languageDir, QStringLiteral("Long"));
    platform::FixedSerialPortLister ports;
    ports.ports = {
        {"ttyUSB0", "/dev/ttyUSB0", "/dev/ttyUSB0", "FTDI FT232R USB UART, serial A50285BI", false},
        {"ttyS0", "/dev/ttyS0", "/dev/ttyS0", platform::kOnBoardDescription, true}};
    for (const QString language : {"English", "Long"}) {
        QString loaded = language;
        // Loaded before this round's dialogs are built, because they take their texts from the
        // same context.
        ws.ctx.messages.loadLanguage(ws.ctx.state.languageDir, loaded);
        FakeCheckClock clock;
        FakeEchoClient echo(clock);
        // Thrown by every echo before the fake records a host, so the check meets a reason for the
        // failure and not mere silence.
        echo.error = platform::EchoError(
            QStringLiteral(
                "Cannot open an ICMP socket (Permission denied; raw socket: Operation not permitted). "
                "Allow it with net.ipv4.ping_group_range or the CAP_NET_RAW capability."),
            platform::EchoError::Kind::NoSocket);
        EthernetUpdateDialog tcp(ws.ctx);
        tcp.setEchoClient(&echo);
        tcp.setCheckClock(&clock);
        tcp.show();
        tcp.checkConnection();
        QTest::qWait(50); // the size its texts ask for
        // The language is part of the name; otherwise the second round would overwrite the first
        // round's pictures.
        EXPECT_TRUE(saveShot(tcp, "ethernet_no_ping_" + language));

        SerialUpdateDialog ser(ws.ctx);
        ser.setPortLister(&ports);
        ser.show();
        EXPECT_TRUE(saveShot(ser, "serial_page1_ports_" + language));
        ser.goToNextPage();
        ser.findChild<QCheckBox*>(QStringLiteral("firmwareCheck"))->setChecked(false);
        EXPECT_TRUE(saveShot(ser, "serial_page2_no_firmware_" + language));
    }
}
