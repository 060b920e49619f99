// Not a test: renders every window of the configurator offscreen, each page and
// mode, into PNG files for a look by eye and for comparing two builds:
//   dialog_shots OUTPUT_DIR
// and compares two such folders picture by picture (differing pixels per file):
//   dialog_shots --compare BEFORE_DIR AFTER_DIR
#include "configurator/app/AboutDialog.h"
#include "configurator/app/MainWindow.h"
#include "configurator/app/NewConfigurationDialog.h"
#include "configurator/app/OpenConfigurationDialog.h"
#include "configurator/app/OptionsDialog.h"
#include "configurator/editors/CommunicationSettingsDialog.h"
#include "configurator/editors/RoutingTableDialog.h"
#include "configurator/editors/TranslateTableDialog.h"
#include "configurator/project/ParGenFile.h"
#include "configurator/state/VersionCheckTimer.h"
#include "configurator/ui/DialogLook.h"
#include "configurator/updatedialogs/EthernetUpdateDialog.h"
#include "configurator/updatedialogs/SerialUpdateDialog.h"
#include "platform/SerialPortList.h"
#include "tests/app/ShellProbes.h"
#include "tests/support/AppContextTestAccess.h"
#include "tests/support/FakeLauncher.h"
#include "tests/support/FakeMessageBoxes.h"
#include "tests/support/RecordingDialogFactory.h"
#include "tests/support/TempWorkspace.h"
#include "tests/updatedialogs/UpdateFakes.h"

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

// Set once by main() before the first save(). The compare mode returns earlier and never touches
// it.
QString g_out;
// Starts true and is cleared by the first picture that can't be written. The run goes on after a
// failure, so the other pictures are still made, and main() turns the flag into the exit code.
bool g_ok = true;

// `name` is the file name without its ending, so it has to be unique over the whole run: a second
// use would replace the earlier picture. Waiting events are handled first, so that layout changes
// and repaints asked for just before the call are in the grab.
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
    // Only the names found in `before` are walked, sorted, so that the output of two comparisons
    // lines up line by line.
    const QStringList names = QDir(before).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        // Both pictures are brought to RGB32, where a pixel is one 32-bit QRgb. The loop below
        // depends on this when it reads a scan line as an array of QRgb.
        const QImage a = QImage(before + QLatin1Char('/') + name).convertToFormat(QImage::Format_RGB32);
        const QImage b = QImage(after + QLatin1Char('/') + name).convertToFormat(QImage::Format_RGB32);
        // A picture that can't be loaded is a null image. It gets a line of its own, and the
        // comparison goes on with the next name.
        if (b.isNull()) {
            std::printf("%-28s missing after\n", qPrintable(name));
            continue;
        }
        const int w = qMin(a.width(), b.width()), h = qMin(a.height(), b.height());
        // Starts with the pixels that only one picture has: both areas less twice the shared one.
        // With 100x50 against 120x40 the shared area is 100x40, so 5000 + 4800 - 8000 = 1800,
        // which is 1000 below and 800 to the right. The casts make the products 64-bit before they
        // are multiplied.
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
    // Differences are for the reader to judge, so they don't change the exit code.
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Has to come before the QApplication, which picks its platform plugin while it is
    // constructed. With "offscreen" the windows need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The QByteArray makes this a comparison of the text; two plain char pointers would be
    // compared by address.
    if (argc == 4 && QByteArray(argv[1]) == "--compare")
        return compare(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc != 2) {
        std::fprintf(stderr, "usage: dialog_shots OUTPUT_DIR | --compare BEFORE_DIR AFTER_DIR\n");
        return 2;
    }
    g_out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(g_out);
    // Set before the first window is built, so that all of them are laid out with this font from
    // the start.
    QApplication::setFont(look::standardFont());
    FakeMessageBoxes boxes;

    {
        // A workspace of a fixed name: the main window shows its MASTER folder, and a
        // random name would make every run differ from the last.
        struct FixedDir {
            QString p = QDir::tempPath() + QStringLiteral("/dialog_shots-workspace");
            // Clears the folder at the start as well as at the end, because a run that was broken
            // off leaves its files behind and they could show up in the pictures.
            FixedDir() { QDir(p).removeRecursively(); }
            ~FixedDir() { QDir(p).removeRecursively(); }
            QString path() const { return p; }
            QString filePath(const QString& name) const { return p + QLatin1Char('/') + name; }
        } dir;
        // mkpath() makes the parents too, so this also creates the workspace folder itself, which
        // FixedDir only names and removes.
        for (const char* name : {"Water Plant North", "Boiler House", "Line 3 - Packaging"})
            QDir().mkpath(dir.filePath(QStringLiteral("PROJECTS/") + name + "/bin"));
        // The launcher, the HTTP fake and the factory are declared before the window that gets
        // pointers to them, so they are destroyed after it. `dir` comes before them all and
        // removes the folder last.
        FakeLauncher launcher;
        FixedReplyHttp newer("VER. 9.999"); // answers the version check, never the network
        RecordingDialogFactory dialogs;
        MainWindow w(dir.path(), &launcher, &newer, &dialogs);
        w.createDialogs();
        w.show();
        save(w, "main_none");
        // The state is written directly instead of opening the configuration through the session,
        // so retranslate() is called before the picture to bring the window up to date.
        testState(w.ctx()).activeConfiguration = "Boiler House";
        testState(w.ctx()).configurationDir = w.ctx().state.projectsDir + "/Boiler House";
        w.retranslate();
        save(w, "main_active");
        // A newer version found: its link takes the room beside the configuration.
        w.versionCheck().checkNow();
        save(w, "main_newer_version");
        // A language whose texts are longer than the window's design sizes.
        for (const int n : {0, 1, 2, 3, 4, 11, 15, 16, 17, 20, 21, 22})
            w.ctx().messages.setText(n, w.ctx().msg(n) + QStringLiteral(" (extended)"));
        // The loop above changed only the message table; this call has the window take the texts
        // over. They are not put back afterwards.
        w.applyLanguage();
        save(w, "main_long_texts");

        dialogs.newConfigurationDialog()->show();
        dialogs.newConfigurationDialog()->nameEdit->setText("Water Plant South");
        save(*dialogs.newConfigurationDialog(), "new_project");
        dialogs.newConfigurationDialog()->hide();
        dialogs.openConfigurationDialog()->show();
        save(*dialogs.openConfigurationDialog(), "open_conf");
        dialogs.openConfigurationDialog()->hide();
        // The About box names the workspace: a fixed one keeps two runs comparable.
        const QString workspace = w.ctx().state.workspaceDir;
        testState(w.ctx()).workspaceDir = QStringLiteral("/home/user/.local/share/Lumaro_MTCPs_Mm");
        dialogs.aboutDialog()->show();
        save(*dialogs.aboutDialog(), "about");
        // Put back straight after the picture, so that the made-up path is not in the state for
        // longer than the About box needs it.
        testState(w.ctx()).workspaceDir = workspace;
        dialogs.aboutDialog()->hide();

        dialogs.optionsDialog()->show();
        save(*dialogs.optionsDialog(), "options_language");
        // Found by its object name: if that is renamed, findChild() gives null and the next line
        // crashes.
        auto* tabs = dialogs.optionsDialog()->findChild<QTabWidget*>("optionTabs");
        tabs->setCurrentIndex(1);
        save(*dialogs.optionsDialog(), "options_connection");
        dialogs.optionsDialog()->hide();
    }

    // The dialogs from here on work on this workspace and its context. The main window and its own
    // context are gone by now.
    TempWorkspace ws;
    ws.makeConfiguration(QStringLiteral("Plant 1"));
    {
        CommunicationSettingsDialog dlg(ws.ctx);
        dlg.show();
        auto* mode = dlg.findChild<QComboBox*>("operationModeCombo");
        const char* names[] = {"pargen_mode0", "pargen_mode1", "pargen_mode2"};
        // The combo index is also the index into `names`, so a further mode needs a name there and
        // a higher bound here.
        for (int m = 0; m < 3; ++m) {
            mode->setCurrentIndex(m);
            save(dlg, names[m]);
        }
    }
    {
        // The table is in place before the dialog is constructed, so it is there whenever the
        // dialog reads it.
        TempWorkspace::writeFile(ws.ctx.state.translateTableFile,
                                 TempWorkspace::readFile(testDataPath("editors/var_in.xml")));
        TranslateTableDialog translate(ws.ctx);
        translate.show();
        save(translate, "translate");
    }
    {
        // Both ParGen.xml, with the broadcast flag on, and the routing table are written before
        // the dialog exists.
        project::ParGen parGen;
        parGen.set("ENABLE_BROADCAST", "1");
        project::writeParGen(ws.ctx.state.parGenFile, parGen);
        TempWorkspace::writeFile(ws.ctx.state.routingTableFile,
                                 TempWorkspace::readFile(testDataPath("editors/routing_edited.xml")));
        RoutingTableDialog routing(ws.ctx);
        routing.show();
        save(routing, "routing");
    }
    {
        // Three adapters and the board's own port, the system's console.
        platform::FixedSerialPortLister ports;
        // A fixed list, so that the picture doesn't depend on what is plugged into the machine.
        // The second entry is the one whose two paths differ, and only the last has its flag set.
        ports.ports = {
            {"ttyACM0", "/dev/ttyACM0", "/dev/ttyACM0",
             "STMicroelectronics STM32 Virtual ComPort, serial 207F35A4524B, USB 0483:5740", false},
            {"ttyUSB0", "/dev/ttyUSB0", "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0",
             "FTDI FT232R USB UART, serial A50285BI, USB 0403:6001", false},
            {"ttyUSB1", "/dev/ttyUSB1", "/dev/ttyUSB1",
             "Prolific Technology Inc. USB-Serial Controller D, serial P9K3, USB 067b:2303", false},
            {"ttyS0", "/dev/ttyS0", "/dev/ttyS0", "on-board serial port", true}};
        SerialUpdateDialog ser(ws.ctx);
        // Given to the dialog before show(), so that the fixed list is what the first picture is
        // made from.
        ser.setPortLister(&ports);
        ser.show();
        save(ser, "serial_page1");
        ser.goToNextPage();
        save(ser, "serial_page2");
    }
    {
        // The clock comes first because the echo client refers to it, and both come before the
        // dialog so that they outlive it.
        FakeCheckClock clock;
        FakeEchoClient echo(clock);
        echo.answer = [](int, qint64) { return 0; };
        EthernetUpdateDialog tcp(ws.ctx);
        tcp.setEchoClient(&echo);
        tcp.setCheckClock(&clock);
        tcp.show();
        save(tcp, "ethernet_page1");
        tcp.checkConnection();
        save(tcp, "ethernet_page1_found");
        // Without an answer function the same check is run again for the picture of a device that
        // isn't found.
        echo.answer = nullptr;
        tcp.checkConnection();
        save(tcp, "ethernet_page1_notfound");
        // The echo answers again and the check is repeated, so that page two follows a successful
        // check and not the failed one above.
        echo.answer = [](int, qint64) { return 0; };
        tcp.checkConnection();
        tcp.goToNextPage();
        save(tcp, "ethernet_page2");
    }
    // 0 when all pictures were written, 1 when at least one failed; wrong arguments have already
    // returned 2.
    return g_ok ? 0 : 1;
}
