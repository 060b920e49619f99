// The whole serial update from the main window: a configuration with settings and
// tables, "Update via Serial" (compile, then the dialog), the simulated device's
// pseudo-terminal typed in as the port, "Execute Firmware Update", and the real
// serial updater writing into the simulated device.
#include "configurator/app/MainWindow.h"
#include "configurator/updatedialogs/SerialUpdateDialog.h"
#include "platform/ProcessLauncher.h"

#include "tests/support/FakeMessageBoxes.h"
#include "tests/support/RecordingDialogFactory.h"
#include "tests/support/TempWorkspace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

namespace {

QString binDir() {
    return QString::fromLocal8Bit(qgetenv("LUMARO_BIN_DIR"));
}

void copyFolder(const QString& from, const QString& to) {
    QDir().mkpath(to);
    for (const QFileInfo& info : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (info.isDir())
            copyFolder(info.filePath(), to + "/" + info.fileName());
        else
            QFile::copy(info.filePath(), to + "/" + info.fileName());
    }
}

// The simulated device, ended by its own id when the test is over.
struct Device {
    explicit Device(const QString& dumpDir) {
        process.setProgram(binDir() + "/bootsim");
        process.setArguments({"--variant", "A", "--dump", dumpDir});
        process.start();
        if (process.waitForStarted(5000) && process.waitForReadyRead(5000))
            path = QString::fromLocal8Bit(process.readLine()).trimmed();
    }
    ~Device() {
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
    }
    // Asks the device to write its memory out now.
    void dump() { ::kill(static_cast<pid_t>(process.processId()), SIGUSR1); }

    QProcess process;
    QString path;
};

TEST(SerialUpdatePath, FromTheMainWindowIntoTheDevice) {
    QTemporaryDir ws;
    ASSERT_TRUE(QFile::link(binDir() + "/Ser_94863_Update", ws.filePath("Ser_94863_Update")));
    copyFolder(QStringLiteral(LUMARO_SOURCE_DIR) + "/workspace-template/PROJECTS/Example",
               ws.filePath("PROJECTS/Example"));
    QByteArray firmware;
    for (int i = 0; i < 1000; ++i)
        firmware.append(char((i * 7 + 3) & 0xFF));
    TempWorkspace::writeFile(ws.filePath("MASTER/sim94863_A.sim"), firmware);
    TempWorkspace::writeFile(
        ws.filePath("Lumaro.xml"),
        "<Conf_Settings><lastproj><projectname>Example</projectname></lastproj></Conf_Settings>");

    QTemporaryDir dumpDir;
    Device device(dumpDir.path());
    ASSERT_TRUE(device.path.startsWith("/dev/")) << device.path.toStdString();

    // The updater's window stays open until its user closes it, so the launcher
    // comes back at its bound; the test then ends the updater itself.
    platform::ProcessLauncher launcher(std::chrono::seconds(8));
    FakeMessageBoxes boxes;
    RecordingDialogFactory dialogs;
    MainWindow window(ws.path(), &launcher, nullptr, &dialogs);
    window.createDialogs();
    auto* dialog = dynamic_cast<SerialUpdateDialog*>(dialogs.serialUpdateDialog());
    ASSERT_NE(dialog, nullptr);

    bool executed = false;
    QTimer::singleShot(0, dialog, [&] {
        // The machine's own ports are listed; the pseudo-terminal is not, so it is typed.
        QLineEdit* port = dialog->findChild<QComboBox*>("portCombo")->lineEdit();
        port->selectAll();
        QTest::keyClicks(port, device.path);
        QTest::mouseClick(dialog->findChild<QPushButton*>("nextButton"), Qt::LeftButton);
        for (const char* box :
             {"firmwareCheck", "readFirmwareCheck", "configurationCheck", "readConfigurationCheck"})
            dialog->findChild<QCheckBox*>(box)->setChecked(true);
        dialog->findChild<QPushButton*>("updateButton")->click();
        executed = true;
        dialog->reject();
    });
    window.findChild<QPushButton*>("serialUpdateButton")->click();
    ASSERT_TRUE(executed) << "the serial update dialog did not open";
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();
    EXPECT_EQ(window.ctx().state.lastSerialPort, device.path);
    const QByteArray bank = TempWorkspace::readFile(ws.filePath("PROJECTS/Example/bin/bank_A.bin"));
    ASSERT_FALSE(bank.isEmpty()) << "the compile wrote no bank file";

    // Wait (boundedly) until the device holds both files.
    bool done = false;
    for (int i = 0; i < 60 && !done; ++i) {
        device.dump();
        QThread::msleep(250);
        const QByteArray fw = TempWorkspace::readFile(dumpDir.filePath("firmware.bin"));
        const QByteArray proj = TempWorkspace::readFile(dumpDir.filePath("project.bin"));
        done = fw.left(firmware.size()) == firmware && proj.left(bank.size()) == bank;
    }
    if (launcher.lastPid() > 0)
        ::kill(launcher.lastPid(), SIGTERM);
    EXPECT_TRUE(done) << "the device does not hold the firmware and the bank file";
}

} // namespace
