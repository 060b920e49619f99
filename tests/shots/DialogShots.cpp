// Not a test: renders every window of the configurator offscreen, each page and
// mode, into PNG files for a look by eye and for comparing two builds:
//   dialog_shots OUTPUT_DIR
// and compares two such folders picture by picture (differing pixels per file):
//   dialog_shots --compare BEFORE_DIR AFTER_DIR
#include "configurator/app/About.h"
#include "configurator/app/LumaroneFirmWare.h"
#include "configurator/app/New_Project.h"
#include "configurator/app/OpenConf.h"
#include "configurator/app/SoftOptions.h"
#include "configurator/editors/ParGen2.h"
#include "configurator/editors/TFRouting_Slave_Address.h"
#include "configurator/editors/TFTranslateTable_863.h"
#include "configurator/project/ParGenFile.h"
#include "configurator/state/VersionCheckTimer.h"
#include "configurator/ui/DialogLook.h"
#include "configurator/update/BootSer.h"
#include "configurator/update/BootTCP.h"
#include "platform/SerialPortList.h"
#include "tests/app/ShellProbes.h"
#include "tests/support/AppContextTestAccess.h"
#include "tests/support/FakeLauncher.h"
#include "tests/support/FakeMessageBoxes.h"
#include "tests/support/RecordingDialogFactory.h"
#include "tests/support/TempWorkspace.h"
#include "tests/update/UpdateFakes.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <cstdio>

namespace {

QString g_out;
bool g_ok = true;

void save(QWidget& w, const char* name) {
    QCoreApplication::processEvents();
    const QString path = g_out + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png");
    const bool ok = w.grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    g_ok &= ok;
}

// Per picture of `before`: its size in both folders and how many pixels differ
// (over the area both share, plus every pixel that only one of them has).
int compare(const QString& before, const QString& after) {
    const QStringList names = QDir(before).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        const QImage a = QImage(before + QLatin1Char('/') + name).convertToFormat(QImage::Format_RGB32);
        const QImage b = QImage(after + QLatin1Char('/') + name).convertToFormat(QImage::Format_RGB32);
        if (b.isNull()) {
            std::printf("%-28s missing after\n", qPrintable(name));
            continue;
        }
        const int w = qMin(a.width(), b.width()), h = qMin(a.height(), b.height());
        qint64 differing =
            qint64(a.width()) * a.height() + qint64(b.width()) * b.height() - 2 * qint64(w) * h;
        for (int y = 0; y < h; ++y) {
            const auto* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
            const auto* lb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
            for (int x = 0; x < w; ++x)
                differing += la[x] != lb[x];
        }
        std::printf("%-28s %4dx%-4d -> %4dx%-4d %8lld differing pixels\n", qPrintable(name), a.width(),
                    a.height(), b.width(), b.height(), static_cast<long long>(differing));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--compare")
        return compare(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc != 2) {
        std::fprintf(stderr, "usage: dialog_shots OUTPUT_DIR | --compare BEFORE_DIR AFTER_DIR\n");
        return 2;
    }
    g_out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(g_out);
    QApplication::setFont(look::standardFont());
    FakeMessageBoxes boxes;

    {
        // A workspace of a fixed name: the main window shows its MASTER folder, and a
        // random name would make every run differ from the last.
        struct FixedDir {
            QString p = QDir::tempPath() + QStringLiteral("/dialog_shots-workspace");
            FixedDir() { QDir(p).removeRecursively(); }
            ~FixedDir() { QDir(p).removeRecursively(); }
            QString path() const { return p; }
            QString filePath(const QString& name) const { return p + QLatin1Char('/') + name; }
        } dir;
        for (const char* name : {"Water Plant North", "Boiler House", "Line 3 - Packaging"})
            QDir().mkpath(dir.filePath(QStringLiteral("PROJECTS/") + name + "/bin"));
        FakeLauncher launcher;
        FixedReplyHttp newer("VER. 9.999"); // answers the version check, never the network
        RecordingDialogFactory dialogs;
        TFLumaroneFirmWare w(dir.path(), &launcher, &newer, &dialogs);
        w.createDialogs();
        w.show();
        save(w, "main_none");
        testState(w.ctx()).Active_Conf = "Boiler House";
        testState(w.ctx()).Dir_Conf = w.ctx().state.Dir_Projects + "/Boiler House";
        w.Set_Lang();
        save(w, "main_active");
        // A newer version found: its link takes the room beside the configuration.
        w.versionCheck().checkNow();
        save(w, "main_newer_version");
        // A language whose texts are longer than the window's design sizes.
        for (const int n : {0, 1, 2, 3, 4, 11, 15, 16, 17, 20, 21, 22})
            w.ctx().messages.setText(n, w.ctx().msg(n) + QStringLiteral(" (extended)"));
        w.Change_Language();
        save(w, "main_long_texts");

        dialogs.FNew_Project()->show();
        dialogs.FNew_Project()->E_New_Proj->setText("Water Plant South");
        save(*dialogs.FNew_Project(), "new_project");
        dialogs.FNew_Project()->hide();
        dialogs.FOpenConf()->show();
        save(*dialogs.FOpenConf(), "open_conf");
        dialogs.FOpenConf()->hide();
        // The About box names the workspace: a fixed one keeps two runs comparable.
        const QString workspace = w.ctx().state.Dir_Program;
        testState(w.ctx()).Dir_Program = QStringLiteral("/home/user/.local/share/Lumaro_MTCPs_Mm");
        dialogs.FAbout()->show();
        save(*dialogs.FAbout(), "about");
        testState(w.ctx()).Dir_Program = workspace;
        dialogs.FAbout()->hide();

        dialogs.FSoftOptions()->show();
        save(*dialogs.FSoftOptions(), "options_language");
        auto* tabs = dialogs.FSoftOptions()->findChild<QTabWidget*>("PC_Options");
        tabs->setCurrentIndex(1);
        save(*dialogs.FSoftOptions(), "options_connection");
        dialogs.FSoftOptions()->hide();
    }

    TempWorkspace ws;
    ws.makeConfiguration(QStringLiteral("Plant 1"));
    {
        TFParGen2 dlg(ws.ctx);
        dlg.show();
        auto* mode = dlg.findChild<QComboBox*>("CB_OperationMode_OperationMode_863");
        const char* names[] = {"pargen_mode0", "pargen_mode1", "pargen_mode2"};
        for (int m = 0; m < 3; ++m) {
            mode->setCurrentIndex(m);
            save(dlg, names[m]);
        }
    }
    {
        TempWorkspace::writeFile(ws.ctx.state.File_Var,
                                 TempWorkspace::readFile(testDataPath("editors/var_in.xml")));
        TFTranslateTable_863 translate(ws.ctx);
        translate.show();
        save(translate, "translate");
    }
    {
        project::ParGen parGen;
        parGen.set("ENABLE_BROADCAST", "1");
        project::writeParGen(ws.ctx.state.File_ParGen, parGen);
        TempWorkspace::writeFile(ws.ctx.state.File_Routing,
                                 TempWorkspace::readFile(testDataPath("editors/routing_edited.xml")));
        TFRouting_Slave_Address routing(ws.ctx);
        routing.show();
        save(routing, "routing");
    }
    {
        // Three adapters and the board's own port, the system's console.
        platform::FixedSerialPortLister ports;
        ports.ports = {
            {"ttyACM0", "/dev/ttyACM0", "/dev/ttyACM0",
             "STMicroelectronics STM32 Virtual ComPort, serial 207F35A4524B, USB 0483:5740", false},
            {"ttyUSB0", "/dev/ttyUSB0", "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0",
             "FTDI FT232R USB UART, serial A50285BI, USB 0403:6001", false},
            {"ttyUSB1", "/dev/ttyUSB1", "/dev/ttyUSB1",
             "Prolific Technology Inc. USB-Serial Controller D, serial P9K3, USB 067b:2303", false},
            {"ttyS0", "/dev/ttyS0", "/dev/ttyS0", "on-board serial port", true}};
        TFBootSer ser(ws.ctx);
        ser.setPortLister(&ports);
        ser.show();
        save(ser, "serial_page1");
        ser.Btn_NextClick();
        save(ser, "serial_page2");
    }
    {
        FakeCheckClock clock;
        FakeEchoClient echo(clock);
        echo.answer = [](int, qint64) { return 0; };
        TFBootTCP tcp(ws.ctx);
        tcp.setEchoClient(&echo);
        tcp.setCheckClock(&clock);
        tcp.show();
        save(tcp, "ethernet_page1");
        tcp.LbButton1Click();
        save(tcp, "ethernet_page1_found");
        echo.answer = nullptr;
        tcp.LbButton1Click();
        save(tcp, "ethernet_page1_notfound");
        echo.answer = [](int, qint64) { return 0; };
        tcp.LbButton1Click();
        tcp.LbButton2Click();
        save(tcp, "ethernet_page2");
    }
    return g_ok ? 0 : 1;
}
