// Reading the device's configuration from the serial update dialog: the comparison
// with the active configuration, in the dialogs' words, and keeping it as a new one.
#include "configurator/updatedialogs/DeviceComparisonDialog.h"
#include "configurator/compiler/ConfigurationCompiler.h"
#include "configurator/devices/DeviceReader.h"
#include "configurator/lang/MessageIds.h"
#include "configurator/updatedialogs/SerialUpdateDialog.h"
#include "platform/SerialPortList.h"
#include "tests/compiler/RandomConfiguration.h"
#include "tests/updatedialogs/DeviceReadFakes.h"
#include "tests/support/FakeMessageBoxes.h"
#include "tests/support/ShotFolder.h"
#include "tests/support/TempWorkspace.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using compiler_test::RandomConfiguration;

namespace {

class DeviceComparisonDialogTest : public ::testing::Test {
protected:
    DeviceComparisonDialogTest() {
        ws.makeConfiguration(QStringLiteral("Plant 1"));
        TempWorkspace::writeProgram(ws.file(QStringLiteral("Ser_94863_Update")));
        project = comparedConfiguration();
        project.write(ws.ctx.state.configurationDir);
        ports.names = QStringList{"ttyUSB0"};
        dlg = std::make_unique<SerialUpdateDialog>(ws.ctx);
        dlg->setPortLister(&ports);
        dlg->setDeviceReader(&reader);
        dlg->show();
        dlg->goToNextPage(); // the port's checks, then page 2
    }

    // Clicks "Read Configuration from Device"; `look` runs while the comparison is shown.
    void readDevice(const std::function<void(DeviceComparisonDialog&)>& look) {
        // The comparison is modal: the test looks at it once it is up, then closes it.
        bool shown = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            DeviceComparisonDialog* d = dlg->deviceDialog();
            if (!d->isVisible())
                return;
            poll.stop();
            shown = true;
            look(*d);
            d->accept();
        });
        poll.start();
        QPushButton* read = dlg->findChild<QPushButton*>("readConfigurationButton");
        ASSERT_NE(read, nullptr);
        ASSERT_TRUE(read->isVisible());
        read->click();
        EXPECT_TRUE(shown);
    }
    static QStringList items(DeviceComparisonDialog& d) {
        QStringList list;
        auto* box = d.findChild<QListWidget*>("differencesList");
        for (int i = 0; i < box->count(); ++i)
            list << box->item(i)->text();
        return list;
    }
    static QString label(DeviceComparisonDialog& d, const char* name) {
        return d.findChild<QLabel*>(name)->text();
    }

    TempWorkspace ws;
    FakeMessageBoxes boxes;
    platform::FixedSerialPortLister ports;
    FakeDeviceReader reader;
    RandomConfiguration project;
    std::unique_ptr<SerialUpdateDialog> dlg;
};

TEST_F(DeviceComparisonDialogTest, SameConfigurationSaysSo) {
    reader.answer = {DeviceReadout::Outcome::Read, compiledImage(project, compiler::BankImage::K), {}};
    readDevice([&](DeviceComparisonDialog& d) {
        EXPECT_EQ(label(d, "resultLabel"), ws.ctx.msg(MessageId::DeviceHoldsThisConfiguration));
        EXPECT_TRUE(d.findChild<QListWidget*>("differencesList")->isHidden());
        EXPECT_TRUE(label(d, "notInImageLabel").contains("Mnemonic"));
    });
    ASSERT_EQ(reader.calls.size(), 1);
    EXPECT_EQ(reader.calls[0].first, ws.file(QStringLiteral("Ser_94863_Update")));
    EXPECT_EQ(reader.calls[0].second, QStringLiteral("/dev/ttyUSB0"));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(DeviceComparisonDialogTest, DifferencesAreListedInTheDialogsWords) {
    RandomConfiguration device = project;
    device.parGen.set("BAUD", "3");
    device.var[11][1] = "40002";
    device.routing.pop_back();
    reader.answer = {DeviceReadout::Outcome::Read, compiledImage(device, compiler::BankImage::A), {}};
    readDevice([&](DeviceComparisonDialog& d) {
        EXPECT_EQ(label(d, "resultLabel"), ws.ctx.msg(MessageId::DifferencesFound));
        EXPECT_EQ(items(d),
                  (QStringList{"Baudrate: 19200 in the project, 9600 in the device",
                               "translate row 12, Address: 40001 in the project, 40002 in the device",
                               "routing row 4 only in the project"}));
    });
}

TEST_F(DeviceComparisonDialogTest, SaveAsNewConfigurationUsesTheChecksOfNew) {
    RandomConfiguration device = project;
    device.parGen.set("BAUD", "6");
    const QByteArray image = compiledImage(device, compiler::BankImage::K);
    reader.answer = {DeviceReadout::Outcome::Read, image, {}};
    QDir(ws.ctx.state.projectsDir).mkdir("Taken");
    readDevice([&](DeviceComparisonDialog& d) {
        const struct {
            QString name;
            int message; // 0: saved
        } cases[] = {{"", 32}, {"Taken", 31}, {"a/b", 30}, {".hidden", 30}, {"As found", 0}};
        for (const auto& c : cases) {
            boxes.clear();
            d.askName = [&] { return std::optional<QString>(c.name); };
            d.saveAs();
            if (c.message)
                EXPECT_EQ(boxes.errors(), QStringList{ws.ctx.msg(c.message)}) << c.name.toStdString();
            else
                EXPECT_TRUE(boxes.shown.isEmpty());
        }
        EXPECT_EQ(label(d, "savedLabel"), ws.ctx.msg(MessageId::ConfigurationSaved) + "As found");
        d.askName = [] { return std::nullopt; }; // cancelled: nothing happens
        boxes.clear();
        d.saveAs();
        EXPECT_TRUE(boxes.shown.isEmpty());
    });
    // The new configuration compiles to what the device holds.
    const QString saved = ws.ctx.state.projectsDir + "/As found";
    EXPECT_TRUE(QFileInfo(saved + "/bin").isDir());
    compiler::ConfigurationCompiler c(
        compiler::ProjectPaths{saved + "/ParGen.xml", saved + "/var.xml", saved + "/Routing.xml"});
    c.compileConfiguration();
    EXPECT_EQ(c.image(compiler::BankImage::K), image);
    EXPECT_FALSE(QFile::exists(ws.ctx.state.projectsDir + "/Taken/ParGen.xml"));
}

TEST_F(DeviceComparisonDialogTest, FailedReadsShowOneErrorAndNoComparison) {
    const struct {
        DeviceReadout answer;
        QString shown;
    } cases[] = {
        {{DeviceReadout::Outcome::Failed, {}, "The device did not answer."},
         ws.ctx.msg(MessageId::ReadFailed) + "The device did not answer."},
        {{DeviceReadout::Outcome::NoConfiguration, {}, "The project region is erased."},
         ws.ctx.msg(MessageId::NoConfigurationInDevice) + "\nThe project region is erased."},
        {{DeviceReadout::Outcome::Read, QByteArray(64, '\x07'), {}},
         ws.ctx.msg(MessageId::DeviceImageRefused)},
    };
    for (const auto& c : cases) {
        boxes.clear();
        reader.answer = c.answer;
        // Should the comparison come up, it is closed at once and counted.
        bool comparisonShown = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (dlg->deviceDialog()->isVisible()) {
                comparisonShown = true;
                dlg->deviceDialog()->reject();
            }
        });
        poll.start(10);
        dlg->compareWithDevice();
        EXPECT_FALSE(comparisonShown);
        ASSERT_EQ(boxes.errors().size(), 1);
        EXPECT_TRUE(boxes.errors()[0].startsWith(c.shown)) << boxes.errors()[0].toStdString();
    }
}

// Renders page 2 and the comparison with and without differences, for a look by eye.
TEST_F(DeviceComparisonDialogTest, Screenshots) {
    const QString dir = shotFolder();
    if (dir.isEmpty())
        GTEST_SKIP() << "set LUMARO_SHOT_DIR to render the dialogs";
    QDir().mkpath(dir);
    EXPECT_TRUE(dlg->grab().save(dir + "/serial_page2_read.png"));
    reader.answer = {DeviceReadout::Outcome::Read, compiledImage(project, compiler::BankImage::K), {}};
    readDevice([&](DeviceComparisonDialog& d) { EXPECT_TRUE(d.grab().save(dir + "/device_same.png")); });
    RandomConfiguration device = project;
    device.parGen.set("BAUD", "3");
    device.parGen.set("TCP_PORT", "503");
    device.var[11][1] = "40002";
    device.var.resize(13);
    device.routing[1][1] = "10";
    reader.answer = {DeviceReadout::Outcome::Read, compiledImage(device, compiler::BankImage::K), {}};
    readDevice([&](DeviceComparisonDialog& d) {
        d.askName = [] { return std::optional<QString>("As found"); };
        d.saveAs();
        EXPECT_TRUE(d.grab().save(dir + "/device_differences.png"));
    });
}

} // namespace
