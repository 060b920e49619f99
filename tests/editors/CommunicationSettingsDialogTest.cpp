/*
 * Drives the communication settings dialog through its widgets and its methods, and compares what
 * it shows, reports and writes with what is expected. The tests share a fixture with a temporary
 * workspace, message boxes that record what was reported and give prepared answers, and one dialog
 * built on the workspace's context. The usual path is to put a parameter file in place or leave it
 * out, show the dialog so that it loads, change controls, confirm or cancel, and then look at the
 * boxes, the dialog's result and the file. Layout tests let the event loop run before they
 * measure. Two of them start this same test program again as a child process, because the scale
 * factor and the screen have to be set before the application starts.
 */
#include "configurator/editors/CommunicationSettingsDialog.h"
#include "configurator/lang/MessageIds.h"
#include "configurator/lang/MessageTable.h"
#include "configurator/project/ParGenFile.h"
#include "configurator/ui/CategoryPanel.h"

#include "tests/support/AppContextTestAccess.h"
#include "tests/support/FakeMessageBoxes.h"
#include "tests/support/ShotFolder.h"
#include "tests/support/TempWorkspace.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using tables::ParGenForm;

namespace {

// Each test gets a fresh fixture, so files, message texts and recorded boxes do not carry over
// from one test to the next.
class CommunicationSettingsDialogTest : public ::testing::Test {
protected:
    // The configuration is made before the dialog is built on the context. It brings no parameter
    // file with it, so a test that wants one writes it itself.
    CommunicationSettingsDialogTest() {
        ws.makeConfiguration("Plant");
        dlg = std::make_unique<CommunicationSettingsDialog>(ws.ctx);
    }

    // Looks a control up by object name, which makes the names part of what is tested: renaming a
    // widget in the dialog breaks these tests. A missing name is reported together with the name,
    // and nullptr is returned.
    template <class T> T* find(const QString& name) {
        T* w = dlg->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    QLineEdit* edit(const QString& name) { return find<QLineEdit>(name); }
    QComboBox* list(const QString& name) { return find<QComboBox>(name); }
    QCheckBox* check(const QString& name) { return find<QCheckBox>(name); }
    QComboBox* modeList() { return list("operationModeCombo"); }
    // Read from the state on each call, so it follows a test that points the project files
    // elsewhere.
    QString parGenPath() const { return ws.ctx.state.parGenFile; }
    // Asks whether the control would show if the dialog were visible, so it also works after
    // prepareToShow without show.
    bool shown(const QString& name) { return find<QWidget>(name)->isVisibleTo(dlg.get()); }

    // The order matters: members are destroyed in reverse, so the dialog goes first, while the
    // context it was built on and the message boxes still exist.
    FakeMessageBoxes boxes;
    TempWorkspace ws;
    std::unique_ptr<CommunicationSettingsDialog> dlg;
};

// Lets the layouts take the sizes a change asked for, as the event loop does
// before the next paint.
void settle() {
    // One pass can post further layout requests, for instance from a panel to the group around it,
    // so a single pass may measure sizes that are still changing.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// A form that passes every check, for cases that spoil one thing.
ParGenForm validForm() {
    // The gateway is switched on because its octets are checked only then; the gateway cases would
    // pass unnoticed otherwise. The other fields keep the form's defaults, which the case "all
    // good" shows to pass.
    ParGenForm f;
    f.mode = project::OperationMode::Normal;
    f.gatewayEnabled = true;
    return f;
}

TEST_F(CommunicationSettingsDialogTest, EveryControlCarriesItsNameAndText) {
    EXPECT_EQ(dlg->windowTitle(), "Set Communication");
    EXPECT_EQ(dlg->size(), QSize(460, 600));
    EXPECT_EQ(find<QLabel>("productCodeLabel")->text(), "DI94863");
    EXPECT_EQ(find<QLabel>("productDescriptionLabel")->text(), "Set Communication Settings");
    EXPECT_EQ(find<QPushButton>("okButton")->text(), "OK");
    EXPECT_EQ(find<QPushButton>("cancelButton")->text(), "Cancel");
    EXPECT_EQ(find<CategoryPanel>("operationModePanel")->caption(), "1. Operation Mode");
    EXPECT_EQ(find<CategoryPanel>("modbusSlavePanel")->caption(), "2. Modbus Slave");
    EXPECT_EQ(find<CategoryPanel>("modbusTcpMasterPanel")->caption(), "3. Modbus TCP Master");

    const std::pair<const char*, const char*> texts[] = {
        {"operationModeLabel", "Operation Mode"},
        {"serialLabel", "Serial"},
        {"baudRateLabel", "Baudrate"},
        {"parityLabel", "Parity"},
        {"stopBitsLabel", "Stop Bits"},
        {"slaveIdLabel", "ID Device"},
        {"ipLabel", "IP ADDRESS"},
        {"subnetMaskLabel", "SUBNET Mask"},
        {"portLabel", "Port"},
        {"timeoutLabel", "TimeOut (ms)"},
        {"ipAddressLabel", "Fixed IP Address"},
    };
    for (const auto& [name, text] : texts)
        EXPECT_EQ(find<QLabel>(name)->text(), text) << name;
    EXPECT_EQ(check("broadcastCheck")->text(), "Enable Broadcast message with ID zero");
    EXPECT_EQ(check("noExceptionCheck")->text(), "No Modbus Exception on TCP TimeOut");
    EXPECT_EQ(check("gatewayCheck")->text(), "GATEWAY");
    EXPECT_EQ(check("keepConnectedCheck")->text(), "Don't disconnect the socket");
    // The lookup is the whole check here: find reports a name that does not exist or belongs to
    // another widget type.
    for (const char* prefix : {"ipEdit", "subnetMaskEdit", "gatewayEdit", "ipAddressEdit"})
        for (int i = 1; i <= 4; ++i)
            edit(QString("%1%2").arg(prefix).arg(i));
    edit("portEdit");
    edit("timeoutEdit");
    edit("slaveIdEdit");

    auto items = [](QComboBox* box) {
        QStringList l;
        for (int i = 0; i < box->count(); ++i)
            l << box->itemText(i);
        return l;
    };
    EXPECT_EQ(items(modeList()), QStringList({"Normal Mode (with Translate Table)",
                                              "Work with Fixed IP Address", "Routing Slave Address"}));
    EXPECT_EQ(items(list("serialCombo")), QStringList({"RS232", "RS485"}));
    // The expected list is built from the project's own table, so the dialog must offer the rates
    // in the table's order; the file stores the position in it, not the rate.
    QStringList bauds;
    for (int rate : project::baudRates())
        bauds << QString::number(rate);
    EXPECT_EQ(items(list("baudRateCombo")), bauds);
    EXPECT_EQ(items(list("parityCombo")), QStringList({"NONE", "ODD", "EVEN"}));
    EXPECT_EQ(items(list("stopBitsCombo")), QStringList({"1", "2"}));
}

// The texts are changed after the dialog was built, so they can only arrive through retranslate.
TEST_F(CommunicationSettingsDialogTest, SetLangFollowsTheMessageTable) {
    ws.ctx.messages.setText(MessageId::CommOperationModePanel, "Modo operativo");
    ws.ctx.messages.setText(MessageId::CommModeFixedIp, "IP fisso");
    ws.ctx.messages.setText(MessageId::CommStopBits, "Bit di stop");
    ws.ctx.messages.setText(MessageId::CommCaption, "Comunicazione");
    // Leaves the first entry on purpose: the check for index 0 below then shows that retranslating
    // resets the choice.
    modeList()->setCurrentIndex(2);
    dlg->retranslate();
    EXPECT_EQ(dlg->windowTitle(), "Comunicazione");
    // The number in front is added by the dialog; the message holds only the words.
    EXPECT_EQ(find<CategoryPanel>("operationModePanel")->caption(), "1. Modo operativo");
    EXPECT_EQ(find<QLabel>("stopBitsLabel")->text(), "Bit di stop");
    // Still three entries: the list is refilled, not added to.
    EXPECT_EQ(modeList()->count(), 3);
    EXPECT_EQ(modeList()->itemText(1), "IP fisso");
    EXPECT_EQ(modeList()->currentIndex(), 0);
    // The operation mode label and the fixed lists are not translated.
    EXPECT_EQ(find<QLabel>("operationModeLabel")->text(), "Operation Mode");
}

// Loading without a file must bring back every default and raise no message, whatever the controls
// held before.
TEST_F(CommunicationSettingsDialogTest, MissingFileShowsTheDefaults) {
    ASSERT_FALSE(QFileInfo::exists(parGenPath()));
    // Puts other values into the controls first, so that the defaults seen afterwards must come
    // from prepareToShow and are not left over from construction.
    dlg->setControls([] {
        ParGenForm f;
        f.mode = project::OperationMode::Routing;
        f.port = "1";
        f.serial = 0;
        return f;
    }());
    dlg->prepareToShow();
    EXPECT_TRUE(boxes.shown.isEmpty());
    // Compares the whole form at once; the single checks after it pin down what those defaults
    // look like on screen.
    EXPECT_EQ(dlg->formFromControls(), ParGenForm{});
    EXPECT_EQ(modeList()->currentText(), "Normal Mode (with Translate Table)");
    EXPECT_EQ(list("serialCombo")->currentText(), "RS485");
    EXPECT_EQ(list("baudRateCombo")->currentText(), "115200");
    EXPECT_EQ(list("parityCombo")->currentText(), "NONE");
    EXPECT_EQ(list("stopBitsCombo")->currentText(), "1");
    EXPECT_EQ(edit("ipEdit4")->text(), "10");
    EXPECT_EQ(edit("ipAddressEdit4")->text(), "20");
    // The hidden field still holds its 20: mode 0 takes the fixed address off the screen but does
    // not empty it.
    EXPECT_FALSE(shown("ipAddressEdit4"));
    EXPECT_FALSE(dlg->isChanged());
    EXPECT_FALSE(QFileInfo::exists(parGenPath())) << "loading must not create the file";
}

TEST_F(CommunicationSettingsDialogTest, FileValuesReachTheControls) {
    // Works on a copy in the workspace, so the fixture file itself is not written to.
    TempWorkspace::writeFile(parGenPath(), TempWorkspace::readFile(testDataPath("editors/ParGen_mode1.xml")));
    dlg->prepareToShow();
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(modeList()->currentIndex(), 1);
    EXPECT_EQ(edit("ipEdit1")->text(), "10");
    EXPECT_EQ(edit("subnetMaskEdit3")->text(), "0");
    EXPECT_EQ(edit("gatewayEdit4")->text(), "254");
    EXPECT_EQ(edit("portEdit")->text(), "1502");
    EXPECT_EQ(edit("timeoutEdit")->text(), "2500");
    EXPECT_EQ(edit("ipAddressEdit4")->text(), "50");
    EXPECT_TRUE(check("gatewayCheck")->isChecked());
    EXPECT_TRUE(check("keepConnectedCheck")->isChecked());
    EXPECT_EQ(list("serialCombo")->currentText(), "RS232");
    EXPECT_EQ(list("baudRateCombo")->currentText(), "19200");
    EXPECT_EQ(list("parityCombo")->currentText(), "ODD");
    EXPECT_EQ(edit("slaveIdEdit")->text(), "17");
    EXPECT_TRUE(check("broadcastCheck")->isChecked());
    EXPECT_TRUE(check("noExceptionCheck")->isChecked());
    EXPECT_TRUE(shown("ipAddressEdit1")) << "the layout follows the loaded mode";
    // Filling the controls from a file changes them too, but must not count as an edit, or Cancel
    // would ask its question right after opening.
    EXPECT_FALSE(dlg->isChanged());
}

// Each element is judged by itself: an unusable text costs only its own field. Mode 7, parity 1
// and serial "abc" end up as mode 0, NONE and RS485, while the good port 8080 beside them is kept.
// The text 01 leaves the keep-connected box unchecked but the gateway box checked, so the two are
// not read alike. The timeout is not in the file and shows 1000.
TEST_F(CommunicationSettingsDialogTest, OddElementTextsFallBackOneByOne) {
    TempWorkspace::writeFile(parGenPath(), "<General_Parameter><TCP_MODE>7</TCP_MODE><PARITY>1</PARITY>"
                                           "<SEL_SERIAL>abc</SEL_SERIAL><TCP_NO_DIS>01</TCP_NO_DIS>"
                                           "<GATEWAY_ENABLE>01</GATEWAY_ENABLE><TCP_PORT>8080</TCP_PORT>"
                                           "</General_Parameter>");
    dlg->prepareToShow();
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(modeList()->currentIndex(), 0);
    EXPECT_EQ(list("parityCombo")->currentText(), "NONE");
    EXPECT_EQ(list("serialCombo")->currentText(), "RS485");
    EXPECT_FALSE(check("keepConnectedCheck")->isChecked());
    EXPECT_TRUE(check("gatewayCheck")->isChecked());
    EXPECT_EQ(edit("portEdit")->text(), "8080");
    EXPECT_EQ(edit("timeoutEdit")->text(), "1000");
}

// The reader takes the first node as the root. With an XML declaration or a comment in front, that
// node has no parameter elements, so the dialog shows its defaults and reports nothing.
TEST_F(CommunicationSettingsDialogTest, SomethingBeforeTheRootReadsAsNoElements) {
    const QByteArray body =
        "<General_Parameter><TCP_MODE>2</TCP_MODE><TCP_PORT>8080</TCP_PORT></General_Parameter>";
    for (const QByteArray& prefix :
         {QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"), QByteArray("<!-- hand made -->\n")}) {
        TempWorkspace::writeFile(parGenPath(), prefix + body);
        dlg->prepareToShow();
        EXPECT_TRUE(boxes.shown.isEmpty()) << prefix.constData();
        EXPECT_EQ(dlg->formFromControls(), ParGenForm{}) << prefix.constData();
    }
    // The same body without a prefix is read in full, which shows that the prefix made the
    // difference and not the elements.
    TempWorkspace::writeFile(parGenPath(), body);
    dlg->prepareToShow();
    EXPECT_EQ(modeList()->currentIndex(), 2);
    EXPECT_EQ(edit("portEdit")->text(), "8080");
}

TEST_F(CommunicationSettingsDialogTest, MalformedFileIsReportedAndLeftAlone) {
    // TCP_PORT is never closed, so the file is not well-formed, although the TCP_MODE before it is
    // complete.
    const QByteArray broken = "<General_Parameter><TCP_MODE>1</TCP_MODE><TCP_PORT>8080</General_Parameter>";
    TempWorkspace::writeFile(parGenPath(), broken);
    // Showing the dialog loads the file by itself; no prepareToShow is needed before it.
    dlg->show();
    ASSERT_EQ(boxes.errors().size(), 1);
    EXPECT_TRUE(boxes.errors().first().contains(QDir::toNativeSeparators(parGenPath())))
        << boxes.errors().first().toStdString();
    // Nothing is taken from the part before the break: mode 1 was readable, yet the form equals
    // the defaults.
    EXPECT_EQ(dlg->formFromControls(), ParGenForm{});
    EXPECT_FALSE(dlg->isChanged());

    // Leaving by Cancel or the close box does not touch it.
    dlg->cancel();
    EXPECT_FALSE(dlg->isVisible());
    dlg->show();
    dlg->close();
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    EXPECT_EQ(TempWorkspace::readFile(parGenPath()), broken);
    EXPECT_EQ(boxes.errors().size(), 2) << "each showing reports it again";

    // Only a confirmed OK replaces it, with what the dialog shows.
    dlg->show();
    // The form holds valid defaults after the failed load, so the check passes and the broken file
    // is replaced.
    dlg->confirm();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    const auto saved = project::readParGen(parGenPath(), project::RootLookup::FirstNode);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->value("TCP_PORT"), QString("502"));
}

// Loading and saving must be exact inverses for this fixture: element order, number format and
// line ends all count in a comparison of bytes.
TEST_F(CommunicationSettingsDialogTest, SaveMatchesTheFixtureByteForByte) {
    const QByteArray fixture = TempWorkspace::readFile(testDataPath("editors/ParGen_mode1.xml"));
    ASSERT_FALSE(fixture.isEmpty());
    TempWorkspace::writeFile(parGenPath(), fixture);
    dlg->show();
    dlg->confirm();
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(TempWorkspace::readFile(parGenPath()), fixture);
}

// Values go from the widgets to the file and into a second dialog. Hidden and disabled parts are
// included, since a save must not lose what the user typed there.
TEST_F(CommunicationSettingsDialogTest, RoundTripThroughTheControls) {
    dlg->show();
    // Edit as a user would, through the widgets.
    modeList()->setCurrentIndex(2);
    // The gateway stays unchecked here, which is why its octet 300 gets past the check. The port
    // 0, the timeout 100000000 and the ID 247 are the outermost values that still pass.
    const std::pair<const char*, const char*> texts[] = {
        {"ipEdit1", "172"},       {"ipEdit4", "9"},      {"subnetMaskEdit4", "128"},
        {"gatewayEdit2", "300"},  {"portEdit", "0"},     {"timeoutEdit", "100000000"},
        {"ipAddressEdit3", "77"}, {"slaveIdEdit", "247"}};
    for (const auto& [name, text] : texts)
        edit(name)->setText(text);
    list("serialCombo")->setCurrentIndex(0);
    // The list position is what gets saved, hence BAUD 15 below.
    list("baudRateCombo")->setCurrentIndex(15);
    // Position 2 is EVEN and is saved as 2, but that is no general rule: ODD at position 1 is
    // saved as 3.
    list("parityCombo")->setCurrentIndex(2);
    check("broadcastCheck")->click();
    check("keepConnectedCheck")->click();
    // Taken before confirming, so the later comparison is with what the user entered and not with
    // something the save has changed.
    const ParGenForm edited = dlg->formFromControls();
    dlg->confirm();
    ASSERT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);

    const auto file = project::readParGen(parGenPath(), project::RootLookup::FirstNode);
    ASSERT_TRUE(file.has_value());
    // Sixteen octets (address, subnet mask, gateway, fixed address) and twelve single values make
    // 28, so hidden fields are written as well.
    EXPECT_EQ(file->values.size(), 28);
    EXPECT_EQ(file->value("TCP_MODE"), QString("2"));
    EXPECT_EQ(file->value("PARITY"), QString("2"));
    EXPECT_EQ(file->value("BAUD"), QString("15"));
    EXPECT_EQ(file->value("TCP_GAT2"), QString("300")) << "unchecked gateway saved as typed";
    EXPECT_EQ(file->value("TCP_FIX1_3"), QString("77")) << "hidden fixed address saved";
    EXPECT_EQ(file->value("ADDRESS_RTU"), QString("247")) << "hidden ID Device saved";
    EXPECT_EQ(file->value("ENABLE_BROADCAST"), QString("1"));
    EXPECT_EQ(file->value("TCP_NO_DIS"), QString("1"));

    // A new dialog shares only the context with the first one, so equal forms mean that the values
    // came through the file.
    CommunicationSettingsDialog again(ws.ctx);
    again.prepareToShow();
    EXPECT_EQ(again.formFromControls(), edited);
}

// Confirms a dialog that was neither shown nor edited by hand; the file must be written all the
// same.
TEST_F(CommunicationSettingsDialogTest, OkSavesEvenWithoutEditsAndParityOddAsThree) {
    ParGenForm f;
    f.parity = project::Parity::Odd;
    dlg->setControls(f);
    dlg->confirm();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    // Read back from the file, because the code for ODD differs from its place in the list, which
    // is 1.
    EXPECT_EQ(project::readParGen(parGenPath(), project::RootLookup::FirstNode)->value("PARITY"),
              QString("3"));
}

// One row of the check table: a name for the failure output, the change made to a valid form, and
// the message expected from it.
struct CheckCase {
    const char* what;
    std::function<void(ParGenForm&)> spoil;
    int message; // 0: passes
};

// Runs each case through the controls and confirm, so it covers the check, the message and whether
// anything is written. Most cases sit right at a limit, such as 255 against 256, 65535 against
// 65536 or 247 against 248.
TEST_F(CommunicationSettingsDialogTest, ChecksStopAtTheFirstErrorWithItsMessage) {
    // Builds a change to one octet. The index counts from 0, so IP4 is index 3. The returned
    // lambda copies its captures, as it runs long after this call has ended.
    auto octet = [](ParGenForm::Octets ParGenForm::*field, int i, const char* text) {
        return [=](ParGenForm& f) { (f.*field)[i] = text; };
    };
    // Wraps another change and sets fixed address mode first, the mode in which the fixed octets
    // are checked.
    auto fixMode = [](std::function<void(ParGenForm&)> inner) {
        return [=](ParGenForm& f) {
            f.mode = project::OperationMode::FixedIp;
            inner(f);
        };
    };
    // Switches off the gateway that validForm switched on, to show that its octets are then
    // accepted unchecked, even a text like "x".
    auto gatewayOff = [](std::function<void(ParGenForm&)> inner) {
        return [=](ParGenForm& f) {
            f.gatewayEnabled = false;
            inner(f);
        };
    };
    // The four messages of an address have consecutive numbers, so octet n expects the first one
    // plus n - 1: a bad IP3 gives CommErrorIp1 + 2.
    const CheckCase cases[] = {
        {"all good", [](ParGenForm&) {}, 0},
        {"IP1 255", octet(&ParGenForm::ip, 0, "255"), 0},
        {"IP1 0", octet(&ParGenForm::ip, 0, "0"), 0},
        {"IP1 256", octet(&ParGenForm::ip, 0, "256"), MessageId::CommErrorIp1},
        {"IP1 -1", octet(&ParGenForm::ip, 0, "-1"), MessageId::CommErrorIp1},
        {"IP2 empty", octet(&ParGenForm::ip, 1, ""), MessageId::CommErrorIp1 + 1},
        {"IP3 text", octet(&ParGenForm::ip, 2, "1a"), MessageId::CommErrorIp1 + 2},
        {"IP4 256", octet(&ParGenForm::ip, 3, "256"), MessageId::CommErrorIp1 + 3},
        {"SM1 256", octet(&ParGenForm::subnet, 0, "256"), MessageId::CommErrorSubnet1},
        {"SM2 256", octet(&ParGenForm::subnet, 1, "256"), MessageId::CommErrorSubnet1 + 1},
        {"SM3 256", octet(&ParGenForm::subnet, 2, "256"), MessageId::CommErrorSubnet1 + 2},
        {"SM4 blank", octet(&ParGenForm::subnet, 3, " 0"), MessageId::CommErrorSubnet1 + 3},
        {"GAT1 300 checked", octet(&ParGenForm::gateway, 0, "300"), MessageId::CommErrorGateway1},
        {"GAT2 300 checked", octet(&ParGenForm::gateway, 1, "300"), MessageId::CommErrorGateway1 + 1},
        {"GAT3 300 checked", octet(&ParGenForm::gateway, 2, "300"), MessageId::CommErrorGateway1 + 2},
        {"GAT4 300 checked", octet(&ParGenForm::gateway, 3, "300"), MessageId::CommErrorGateway1 + 3},
        {"GAT1 300 unchecked", gatewayOff(octet(&ParGenForm::gateway, 0, "300")), 0},
        {"GAT4 text unchecked", gatewayOff(octet(&ParGenForm::gateway, 3, "x")), 0},
        {"Port 65535", [](ParGenForm& f) { f.port = "65535"; }, 0},
        {"Port 0", [](ParGenForm& f) { f.port = "0"; }, 0},
        {"Port 65536", [](ParGenForm& f) { f.port = "65536"; }, MessageId::CommErrorPort},
        {"Port empty", [](ParGenForm& f) { f.port = ""; }, MessageId::CommErrorPort},
        {"Port -1", [](ParGenForm& f) { f.port = "-1"; }, MessageId::CommErrorPort},
        {"TimeOut 100000000", [](ParGenForm& f) { f.timeOut = "100000000"; }, 0},
        {"TimeOut 0", [](ParGenForm& f) { f.timeOut = "0"; }, 0},
        {"TimeOut 100000001", [](ParGenForm& f) { f.timeOut = "100000001"; }, MessageId::CommErrorTimeOut},
        {"TimeOut huge", [](ParGenForm& f) { f.timeOut = "99999999999"; }, MessageId::CommErrorTimeOut},
        {"FixIP1 300 mode 0", octet(&ParGenForm::fixIp, 0, "300"), 0},
        {"FixIP1 300 mode 2",
         [](ParGenForm& f) {
             // Routing mode hides the fixed address, and a bad octet in it must not block saving.
             f.mode = project::OperationMode::Routing;
             f.fixIp[0] = "300";
         },
         0},
        {"FixIP1 300 mode 1", fixMode(octet(&ParGenForm::fixIp, 0, "300")), MessageId::CommErrorFixedIp1},
        {"FixIP2 300 mode 1", fixMode(octet(&ParGenForm::fixIp, 1, "300")), MessageId::CommErrorFixedIp1 + 1},
        {"FixIP3 300 mode 1", fixMode(octet(&ParGenForm::fixIp, 2, "300")), MessageId::CommErrorFixedIp1 + 2},
        {"FixIP4 300 mode 1", fixMode(octet(&ParGenForm::fixIp, 3, "300")), MessageId::CommErrorFixedIp1 + 3},
        {"FixIP4 255 mode 1", fixMode(octet(&ParGenForm::fixIp, 3, "255")), 0},
        {"ID 1", [](ParGenForm& f) { f.idDevice = "1"; }, 0},
        {"ID 247", [](ParGenForm& f) { f.idDevice = "247"; }, 0},
        {"ID 0", [](ParGenForm& f) { f.idDevice = "0"; }, MessageId::CommErrorDeviceId},
        {"ID 248", [](ParGenForm& f) { f.idDevice = "248"; }, MessageId::CommErrorDeviceId},
        {"ID 0 hidden in mode 2",
         [](ParGenForm& f) {
             // Unlike the fixed address, the device ID is checked even while its field is hidden.
             f.mode = project::OperationMode::Routing;
             f.idDevice = "0";
         },
         MessageId::CommErrorDeviceId},
        {"two stop bits EVEN",
         [](ParGenForm& f) {
             // stopBits is the list position, so 1 means two stop bits. Two are refused with EVEN
             // or ODD and accepted with NONE; one stop bit passes with EVEN.
             f.stopBits = 1;
             f.parity = project::Parity::Even;
         },
         MessageId::CommErrorStopBits},
        {"two stop bits ODD",
         [](ParGenForm& f) {
             f.stopBits = 1;
             f.parity = project::Parity::Odd;
         },
         MessageId::CommErrorStopBits},
        {"two stop bits NONE",
         [](ParGenForm& f) {
             f.stopBits = 1;
             f.parity = project::Parity::None;
         },
         0},
        {"one stop bit EVEN", [](ParGenForm& f) { f.parity = project::Parity::Even; }, 0},
        // Order: the earlier step wins.
        {"IP4 and Port",
         [](ParGenForm& f) {
             // Both fields are bad, but only the message for the fourth octet may appear: the
             // address is checked before the port.
             f.ip[3] = "x";
             f.port = "x";
         },
         MessageId::CommErrorIp1 + 3},
        {"Port and TimeOut",
         [](ParGenForm& f) {
             f.port = "x";
             f.timeOut = "x";
         },
         MessageId::CommErrorPort},
        {"TimeOut and FixIP",
         [](ParGenForm& f) {
             // The mode must be the fixed one, or the bad octet would not be checked and the case
             // would say nothing about the order.
             f.mode = project::OperationMode::FixedIp;
             f.timeOut = "x";
             f.fixIp[0] = "x";
         },
         MessageId::CommErrorTimeOut},
        {"ID and stop bits",
         [](ParGenForm& f) {
             // Both errors are present; the device ID comes before the pairing of stop bits and
             // parity.
             f.idDevice = "x";
             f.stopBits = 1;
             f.parity = project::Parity::Odd;
         },
         MessageId::CommErrorDeviceId},
    };
    for (const CheckCase& c : cases) {
        ParGenForm f = validForm();
        c.spoil(f);
        // Removes what an earlier passing case wrote, so that the file's presence tells about this
        // case alone.
        QFile::remove(parGenPath());
        boxes.clear();
        // -1 is neither Accepted nor Rejected, so finding it again later shows that confirm did
        // not finish the dialog.
        dlg->setResult(-1);
        dlg->setControls(f);
        dlg->confirm();
        if (c.message == 0) {
            EXPECT_TRUE(boxes.shown.isEmpty()) << c.what << ": " << boxes.lastText().toStdString();
            EXPECT_EQ(dlg->result(), QDialog::Accepted) << c.what;
            EXPECT_TRUE(QFileInfo::exists(parGenPath())) << c.what;
        } else {
            // An assertion, since the next line takes the first entry; a failure here ends the
            // test and skips the remaining cases.
            ASSERT_EQ(boxes.errors().size(), 1) << c.what;
            EXPECT_EQ(boxes.errors().first(), ws.ctx.msg(c.message)) << c.what;
            EXPECT_EQ(dlg->result(), -1) << c.what << ": the dialog stays open";
            EXPECT_FALSE(QFileInfo::exists(parGenPath())) << c.what << ": nothing written";
            EXPECT_EQ(dlg->formFromControls(), f) << c.what << ": entries stay as typed";
        }
    }
}

// Only the table is changed and retranslate is not called, so the error text has to be looked up
// at the moment of the check.
TEST_F(CommunicationSettingsDialogTest, ChecksUseTheCurrentLanguage) {
    ws.ctx.messages.setText(MessageId::CommErrorPort, "PORTA tra 0 e 65535");
    ParGenForm f;
    f.port = "70000";
    dlg->setControls(f);
    // Called directly instead of through confirm, to see the return value: false when a check
    // fails.
    EXPECT_FALSE(dlg->checkAndSave());
    EXPECT_EQ(boxes.lastText(), "PORTA tra 0 e 65535");
}

TEST_F(CommunicationSettingsDialogTest, FailedWriteIsReportedAndTheDialogStaysOpen) {
    // The folder is not created, so the write has nowhere to go. setProjectFiles must follow,
    // because the file paths are derived from this folder; parGenPath then points into it.
    testState(ws.ctx).configurationDir = ws.file("PROJECTS/Gone");
    testState(ws.ctx).setProjectFiles();
    dlg->show();
    dlg->confirm();
    // Exactly one error: loading from the missing folder counts as a missing file and stays
    // silent, so the message comes from the failed write.
    ASSERT_EQ(boxes.errors().size(), 1);
    EXPECT_TRUE(boxes.errors().first().contains(QDir::toNativeSeparators(parGenPath())))
        << boxes.errors().first().toStdString();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_NE(dlg->result(), QDialog::Accepted);
}

// What one operation mode must show; the flags stand for the ID Device row, the broadcast box and
// the fixed address row.
struct LayoutCase {
    int mode;
    bool idDevice;
    bool broadcast;
    bool fixIp;
};

// Goes through the modes and checks which rows show, then compares the panel heights between
// modes, since a row that is hidden must also give up its space.
TEST_F(CommunicationSettingsDialogTest, LayoutFollowsTheOperationMode) {
    dlg->show();
    auto* slave = find<CategoryPanel>("modbusSlavePanel");
    auto* master = find<CategoryPanel>("modbusTcpMasterPanel");
    auto* opMode = find<CategoryPanel>("operationModePanel");

    const LayoutCase cases[] = {{0, true, false, false}, {1, true, false, true}, {2, false, true, false}};
    QMap<int, int> masterHeight;
    QMap<int, int> slaveHeight;
    for (const LayoutCase& c : cases) {
        // Clears the choice first, so that setting the mode is a change each time. Mode 0 is
        // already chosen after loading, and setting it again would send no signal and test
        // nothing.
        modeList()->setCurrentIndex(-1);
        modeList()->setCurrentIndex(c.mode); // as the user choosing it
        settle();
        EXPECT_EQ(shown("slaveIdLabel"), c.idDevice) << c.mode;
        EXPECT_EQ(shown("slaveIdEdit"), c.idDevice) << c.mode;
        EXPECT_EQ(shown("broadcastCheck"), c.broadcast) << c.mode;
        EXPECT_TRUE(shown("noExceptionCheck"));
        EXPECT_EQ(shown("ipAddressLabel"), c.fixIp) << c.mode;
        for (int i = 1; i <= 4; ++i)
            EXPECT_EQ(shown(QString("ipAddressEdit%1").arg(i)), c.fixIp) << c.mode;
        // Three dots stand between four octets and must come and go with them.
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(shown(QString("ipAddressEdit_Dot%1").arg(i)), c.fixIp) << c.mode;
        for (const char* always :
             {"ipEdit1", "gatewayEdit4", "portEdit", "keepConnectedCheck", "stopBitsLabel"})
            EXPECT_TRUE(shown(always)) << always << " in mode " << c.mode;

        // Kept per mode, because the comparisons after the loop need all three heights.
        masterHeight[c.mode] = master->height();
        slaveHeight[c.mode] = slave->height();

        // Panels stay stacked without gaps or overlaps.
        EXPECT_EQ(slave->y(), opMode->y() + opMode->height());
        EXPECT_EQ(master->y(), slave->y() + slave->height());
    }
    // The fixed address takes a row of its own; the broadcast box takes ID Device's.
    EXPECT_GT(masterHeight[1], masterHeight[0]);
    // Routing mode has no fixed address row either, so the panel is as high as in normal mode.
    EXPECT_EQ(masterHeight[2], masterHeight[0]);
    EXPECT_EQ(slaveHeight[0], slaveHeight[2]);
    // Choosing a mode is an edit, even though it also rearranges the dialog.
    EXPECT_TRUE(dlg->isChanged());
}

// What a user sees of the rows: which show per mode, in which order, each in one
// row with its label, none cut or overlapping another; in English and in a
// language whose texts are three times as long. QT_SCALE_FACTOR=1.5 runs it again
// in a child process (RowsFitAtOneAndAHalfScale).
struct RowCase {
    int mode;
    QStringList rows; // top to bottom: the label (or check box) that leads each row
};

// Label -> the field it stands before, within its row.
const std::pair<const char*, const char*> kRowFields[] = {
    {"operationModeLabel", "operationModeCombo"},
    {"serialLabel", "serialCombo"},
    {"baudRateLabel", "baudRateCombo"},
    {"parityLabel", "parityCombo"},
    {"stopBitsLabel", "stopBitsCombo"},
    {"slaveIdLabel", "slaveIdEdit"},
    {"ipLabel", "ipEdit1"},
    {"subnetMaskLabel", "subnetMaskEdit1"},
    {"gatewayCheck", "gatewayEdit1"},
    {"portLabel", "portEdit"},
    {"timeoutLabel", "timeoutEdit"},
    {"ipAddressLabel", "ipAddressEdit1"},
};

// The expected rows from top to bottom. Modes 0 and 2 have 13 rows and differ in the sixth, where
// the broadcast box replaces the ID; mode 1 has 14, with the fixed address last.
QStringList rowsOfMode(int mode) {
    QStringList rows = {"operationModeLabel", "serialLabel", "baudRateLabel", "parityLabel", "stopBitsLabel"};
    rows << (mode == 2 ? "broadcastCheck" : "slaveIdLabel");
    rows << "noExceptionCheck"
         << "ipLabel"
         << "subnetMaskLabel"
         << "gatewayCheck"
         << "portLabel"
         << "timeoutLabel"
         << "keepConnectedCheck";
    if (mode == 1)
        rows << "ipAddressLabel";
    return rows;
}

// "name: why" for each visible control of the panels that is cut or overlaps another.
QStringList cutOrOverlapping(QWidget* dialog) {
    // Collects every fault instead of stopping at the first, so one run names all the controls
    // that do not fit. An empty list means that the layout holds.
    QStringList faults;
    auto* group = dialog->findChild<QScrollArea*>("CPG");
    // All rectangles are mapped into the dialog's coordinates; controls have different parents,
    // and their own positions could not be compared.
    const QRect viewport(group->viewport()->mapTo(dialog, QPoint()), group->viewport()->size());
    QList<QWidget*> controls;
    for (QWidget* w : group->widget()->findChildren<QWidget*>()) {
        // Leaves out hidden widgets and those that only contain others, since a container
        // naturally overlaps its contents.
        if (!w->isVisibleTo(dialog) || !(qobject_cast<QLabel*>(w) || qobject_cast<QLineEdit*>(w) ||
                                         qobject_cast<QComboBox*>(w) || qobject_cast<QCheckBox*>(w)))
            continue;
        controls.append(w);
        const QRect r(w->mapTo(dialog, QPoint()), w->size());
        // Whole within the group's width (it scrolls only up and down) and its panel.
        if (r.left() < viewport.left() || r.right() > viewport.right())
            faults << w->objectName() + ": outside the group's width";
        // Climbs to the panel's direct child that holds this control. If the climb runs out of
        // parents, the control is in no panel and the next check is skipped.
        const QWidget* client = w->parentWidget();
        while (client && !qobject_cast<CategoryPanel*>(client->parentWidget()))
            client = client->parentWidget();
        if (client && !QRect(client->mapTo(dialog, QPoint()), client->size()).contains(r))
            faults << w->objectName() + ": outside its panel";
        // Its text whole.
        if (auto* label = qobject_cast<QLabel*>(w)) {
            // Compares the drawn width of the text with the space inside the label's margins, so a
            // frame or margin does not count as room.
            if (label->fontMetrics().horizontalAdvance(label->text()) > label->contentsRect().width())
                faults << w->objectName() + ": text cut";
        } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
            if (box->sizeHint().width() > box->width())
                faults << w->objectName() + ": text cut";
        } else if (auto* list = qobject_cast<QComboBox*>(w)) {
            // Uses the hints of the list, which take account of its entries, so an entry that is
            // not chosen at the moment can be found too wide as well.
            if (list->minimumSizeHint().width() > list->width() || list->sizeHint().width() > list->width())
                faults << w->objectName() + ": item cut";
        }
        if (w->height() < w->minimumSizeHint().height())
            faults << w->objectName() + ": too low";
    }
    // Each pair is compared once. Controls that merely touch share no pixel and do not count as
    // overlapping.
    for (int i = 0; i < controls.size(); ++i)
        for (int j = i + 1; j < controls.size(); ++j)
            if (QRect(controls[i]->mapTo(dialog, QPoint()), controls[i]->size())
                    .intersects(QRect(controls[j]->mapTo(dialog, QPoint()), controls[j]->size())))
                faults << controls[i]->objectName() + ": overlaps " + controls[j]->objectName();
    return faults;
}

TEST_F(CommunicationSettingsDialogTest, RowsShowPerModeInOrderWholeAndApart) {
    // Set only for the child process; without this check a scale factor that had no effect would
    // let the test pass at the ordinary size.
    if (qEnvironmentVariableIsSet("LUMARO_PARGEN_SCALED"))
        EXPECT_DOUBLE_EQ(dlg->devicePixelRatioF(), 1.5) << "the child runs at 150 %";
    const bool longTexts[] = {false, true};
    // Normal texts come first: the tripled ones stay in the message table from then on.
    for (const bool tripled : longTexts) {
        if (tripled) {
            // Replaces every message, not just the dialog's own, so a text added to the dialog
            // later is covered without a change here.
            for (int n = 0; n < MessageTable::Count; ++n)
                ws.ctx.messages.setText(n, MessageTable::defaultText(n).repeated(3));
            dlg->retranslate();
        }
        dlg->show();
        for (int mode = 0; mode < 3; ++mode) {
            const QString where = QString("mode %1%2").arg(mode).arg(tripled ? ", long texts" : "");
            modeList()->setCurrentIndex(mode);
            settle();
            // Tall enough for every row, as a user would make it: nothing scrolls away.
            auto* group = find<QScrollArea>("CPG");
            // Adds what the content wants beyond the viewport's height, plus one pixel. With a
            // content of 500 and a viewport of 450 the dialog grows by 51; a viewport that is too
            // high makes it shrink.
            dlg->setFixedHeight(dlg->height() + group->widget()->sizeHint().height() -
                                group->viewport()->height() + 1);
            settle();

            QList<QWidget*> leads;
            // Candidates come from all three modes, not just the current one, so a row that should
            // be hidden turns up in the order and fails the comparison. Rows the modes share are
            // taken once.
            for (const QString& name : rowsOfMode(0) + rowsOfMode(1) + rowsOfMode(2)) {
                QWidget* w = find<QWidget>(name);
                if (!leads.contains(w) && w->isVisibleTo(dlg.get()))
                    leads.append(w);
            }
            // Sorts by the position on screen, because the order of creation says nothing about
            // where the layout placed a row.
            std::stable_sort(leads.begin(), leads.end(), [&](QWidget* a, QWidget* b) {
                return a->mapTo(dlg.get(), QPoint()).y() < b->mapTo(dlg.get(), QPoint()).y();
            });
            QStringList order;
            for (QWidget* w : leads)
                order << w->objectName();
            EXPECT_EQ(order, rowsOfMode(mode)) << where.toStdString();

            // Each label stands in its field's row.
            for (const auto& [labelName, fieldName] : kRowFields) {
                QWidget* label = find<QWidget>(labelName);
                QWidget* field = find<QWidget>(fieldName);
                if (!label->isVisibleTo(dlg.get()))
                    continue;
                // The label's centre must lie within the field's height. Comparing the tops would
                // fail for a label that is lower than its field and centred beside it.
                const int centre = label->mapTo(dlg.get(), label->rect().center()).y();
                const int top = field->mapTo(dlg.get(), QPoint()).y();
                EXPECT_TRUE(centre >= top && centre < top + field->height())
                    << labelName << " beside " << fieldName << ", " << where.toStdString();
            }
            const QStringList faults = cutOrOverlapping(dlg.get());
            EXPECT_TRUE(faults.isEmpty()) << where.toStdString() << ": " << faults.join("; ").toStdString();
        }
    }
}

TEST_F(CommunicationSettingsDialogTest, RowsFitAtOneAndAHalfScale) {
    // The marker is set in the child's environment, so a child does not start further children.
    if (qEnvironmentVariableIsSet("LUMARO_PARGEN_SCALED"))
        GTEST_SKIP() << "the child itself";
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Qt reads the scale factor when the application starts, so it cannot be changed for the
    // dialogs of this process.
    env.insert("QT_SCALE_FACTOR", "1.5");
    // The offscreen platform needs no display, so the child also runs where there is no desktop.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("LUMARO_PARGEN_SCALED", "1");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Starts this same program with a filter that names one test; renaming that test means
    // changing the filter too.
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=CommunicationSettingsDialogTest.RowsShowPerModeInOrderWholeAndApart"});
    // Waits up to two minutes; a child that hangs makes this test fail instead of blocking the
    // run.
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The exit code is not enough: a filter that matches nothing, or a test that skips itself,
    // also ends with 0. Only this line shows that one test ran and passed.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

// On a laptop's screen (1366 x 768 at 150 %: 910 x 512 to lay out in) the dialog
// keeps to the screen: OK and Cancel on it, the panels scrolling between the title and
// the buttons, every row reachable; Enter confirms. Run in a child process with such
// a screen (FitsALaptopScreenAtOneAndAHalfScale).
TEST_F(CommunicationSettingsDialogTest, KeepsToASmallScreen) {
    if (!qEnvironmentVariableIsSet("LUMARO_PARGEN_SMALL_SCREEN"))
        GTEST_SKIP() << "runs in a child process with a small screen";
    const QRect room = dlg->screen()->availableGeometry();
    // The dialog is normally 600 high, so the test means something only if the screen offers less
    // than that.
    ASSERT_LT(room.height(), 600) << "the screen the child was given";
    // Must be in place before show, which loads it; the fixture brings the mode with the most
    // rows.
    TempWorkspace::writeFile(parGenPath(), TempWorkspace::readFile(testDataPath("editors/ParGen_mode1.xml")));
    dlg->show();
    settle();
    EXPECT_EQ(modeList()->currentIndex(), 1) << "the tallest mode";
    // The frame geometry includes the title bar, which must be on the screen as well.
    EXPECT_TRUE(room.contains(dlg->frameGeometry()))
        << "dialog at " << dlg->frameGeometry().y() << "+" << dlg->frameGeometry().height();
    for (const char* name : {"okButton", "cancelButton"}) {
        auto* button = find<QPushButton>(name);
        EXPECT_TRUE(button->isVisible()) << name;
        EXPECT_TRUE(room.contains(QRect(button->mapToGlobal(QPoint()), button->size()))) << name;
    }
    // The rows scroll: the last one comes into view, the buttons stay where they are.
    auto* group = find<QScrollArea>("CPG");
    // A range above 0 means the rows do not all fit, so the scrolling checked below is needed.
    EXPECT_GT(group->verticalScrollBar()->maximum(), 0);
    // Noted before scrolling; if the buttons were part of the scrolled content, their position
    // would change with it.
    const QPoint okAt = find<QPushButton>("okButton")->mapToGlobal(QPoint());
    group->ensureWidgetVisible(edit("ipAddressEdit4"));
    settle();
    QWidget* last = edit("ipAddressEdit4");
    EXPECT_TRUE(
        group->viewport()->rect().contains(QRect(last->mapTo(group->viewport(), QPoint()), last->size())));
    EXPECT_EQ(find<QPushButton>("okButton")->mapToGlobal(QPoint()), okAt);
    // Enter confirms: checked, saved, closed.
    edit("portEdit")->setText("1503");
    QTest::keyClick(edit("portEdit"), Qt::Key_Return);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_TRUE(TempWorkspace::readFile(parGenPath()).contains("<TCP_PORT>1503</TCP_PORT>"));
}

TEST_F(CommunicationSettingsDialogTest, FitsALaptopScreenAtOneAndAHalfScale) {
    if (qEnvironmentVariableIsSet("LUMARO_PARGEN_SMALL_SCREEN"))
        GTEST_SKIP() << "the child itself";
    // The folder lives until the end of the test and is removed then, so the screen description is
    // there for as long as the child runs.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString screens = dir.filePath("screens.json");
    // Describes the screen in physical pixels with a ratio of 1; the scale factor alone brings 768
    // down to 512.
    TempWorkspace::writeFile(screens, R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": 1366,
                                          "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_SCALE_FACTOR", "1.5");
    env.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + screens);
    env.insert("LUMARO_PARGEN_SMALL_SCREEN", "1");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=CommunicationSettingsDialogTest.KeepsToASmallScreen"});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // Matters here in particular: without its marker the other test skips itself, and the child
    // would still exit with 0.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

// Enter confirms the dialog from any field (OK is the default button): a passing
// check saves and closes, a failing one shows its error and stays; on a focused
// Cancel it cancels.
TEST_F(CommunicationSettingsDialogTest, EnterConfirms) {
    // The middle case is one above the highest timeout, so it is the one that must keep the dialog
    // open.
    const struct {
        const char* field;
        const char* text; // typed into the field before Enter
        bool saved;
    } cases[] = {{"portEdit", "1503", true}, {"timeoutEdit", "100000001", false}, {"ipEdit2", "17", true}};
    for (const auto& c : cases) {
        // Starts each round without a file, so the other fields load valid defaults and only the
        // typed text decides the outcome.
        QFile::remove(parGenPath());
        boxes.clear();
        dlg->show();
        // Keyboard focus belongs to the active window; without this the setFocus below might not
        // take effect.
        QApplication::setActiveWindow(dlg.get());
        QLineEdit* field = edit(c.field);
        field->setFocus();
        field->setText(c.text);
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(dlg->isVisible(), !c.saved) << c.field;
        EXPECT_EQ(QFileInfo::exists(parGenPath()), c.saved) << c.field;
        EXPECT_EQ(boxes.errors().size(), c.saved ? 0 : 1) << c.field;
        if (c.saved) {
            EXPECT_EQ(dlg->result(), QDialog::Accepted) << c.field;
        }
        // The failing case leaves the dialog open. Hiding it makes the next show load the form
        // again and drop the bad entry.
        dlg->hide();
    }
    QFile::remove(parGenPath());
    dlg->show();
    QApplication::setActiveWindow(dlg.get());
    auto* cancel = find<QPushButton>("cancelButton");
    // A focused button takes Enter in place of the default one, so this must cancel although OK is
    // the default.
    cancel->setFocus();
    QTest::keyClick(cancel, Qt::Key_Return);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    EXPECT_FALSE(QFileInfo::exists(parGenPath()));
}

// Folding a panel takes its rows' room out of the dialog; unfolding gives it back.
TEST_F(CommunicationSettingsDialogTest, FoldingAPanelShrinksTheDialog) {
    dlg->show();
    settle();
    EXPECT_EQ(dlg->size(), QSize(460, 600));
    const QStringList panels = {"operationModePanel", "modbusSlavePanel", "modbusTcpMasterPanel"};
    for (const QString& name : panels) {
        auto* panel = find<CategoryPanel>(name);
        // The room the rows take is the panel's height without its header, and exactly that much
        // must leave the dialog.
        const int rows = panel->height() - CategoryPanel::HeaderHeight;
        panel->header()->click();
        settle();
        EXPECT_EQ(dlg->height(), 600 - rows) << name.toStdString();
        // The group must shrink along with its content; a scroll range left over would mean that
        // the dialog shrank too far.
        EXPECT_EQ(find<QScrollArea>("CPG")->verticalScrollBar()->maximum(), 0) << name.toStdString();
        // Unfolds again before the next panel, so each one is measured against the full 600.
        panel->header()->click();
        settle();
        EXPECT_EQ(dlg->size(), QSize(460, 600)) << name.toStdString();
    }
    // All three folded: the headers alone.
    for (const QString& name : panels)
        find<CategoryPanel>(name)->header()->click();
    settle();
    auto* content = find<QScrollArea>("CPG")->widget();
    EXPECT_EQ(content->minimumSizeHint().height(), 3 * CategoryPanel::HeaderHeight);
    // The limit is 400, a loose bound; the exact height of the folded content is checked just
    // before.
    EXPECT_LT(dlg->height(), 600 - 200);
    EXPECT_FALSE(dlg->isChanged()) << "folding is no edit";
}

// Checks the focus chain itself, not key presses, so controls hidden in the current mode are part
// of the expected order: both the ID field and the broadcast box appear in it.
TEST_F(CommunicationSettingsDialogTest, TabRunsThroughThePanelsInTheirOrder) {
    QStringList expected = {"operationModeCombo", "serialCombo", "baudRateCombo",  "parityCombo",
                            "stopBitsCombo",      "slaveIdEdit", "broadcastCheck", "noExceptionCheck"};
    for (const char* prefix : {"ipEdit", "subnetMaskEdit"})
        for (int i = 1; i <= 4; ++i)
            expected << QString("%1%2").arg(prefix).arg(i);
    expected << "gatewayCheck";
    for (int i = 1; i <= 4; ++i)
        expected << QString("gatewayEdit%1").arg(i);
    expected << "portEdit"
             << "timeoutEdit"
             << "keepConnectedCheck";
    for (int i = 1; i <= 4; ++i)
        expected << QString("ipAddressEdit%1").arg(i);
    expected << "okButton"
             << "cancelButton";

    QWidget* header = find<CategoryPanel>("operationModePanel")->header();
    QStringList chain;
    QList<QWidget*> headers;
    for (const char* panel : {"operationModePanel", "modbusSlavePanel", "modbusTcpMasterPanel"})
        headers << find<CategoryPanel>(panel)->header();
    int headerAt = 0;
    QStringList headerSteps;
    // The chain is a ring, so the walk starts at the first header and ends when it comes back
    // there.
    for (QWidget* w = header->nextInFocusChain(); w != header; w = w->nextInFocusChain()) {
        // For each header the number of controls passed so far is noted. Header 1 must follow the
        // single control of the first panel, header 2 the eight controls of the first two. Widgets
        // that are neither headers nor expected controls are passed over.
        if (const int h = headers.indexOf(w); h >= 0) {
            headerSteps << QString("header %1 after %2 controls").arg(h).arg(chain.size());
            headerAt = h;
        } else if (expected.contains(w->objectName())) {
            chain << w->objectName();
        }
    }
    EXPECT_EQ(chain, expected);
    EXPECT_EQ(headerSteps, QStringList({"header 1 after 1 controls", "header 2 after 8 controls"}));
    EXPECT_EQ(headerAt, 2);
}

TEST_F(CommunicationSettingsDialogTest, PanelsCollapseAndExpand) {
    dlg->show();
    auto* slave = find<CategoryPanel>("modbusSlavePanel");
    auto* master = find<CategoryPanel>("modbusTcpMasterPanel");
    settle();
    // Measured after the layout has settled, as the height to which unfolding must return.
    const int expanded = slave->height();
    slave->header()->click();
    settle();
    EXPECT_FALSE(slave->isExpanded());
    EXPECT_EQ(slave->height(), CategoryPanel::HeaderHeight);
    EXPECT_FALSE(shown("serialCombo"));
    // The panel below has to move up to the header, leaving no gap where the rows were.
    EXPECT_EQ(master->y(), slave->y() + CategoryPanel::HeaderHeight);
    slave->header()->click();
    settle();
    EXPECT_EQ(slave->height(), expanded);
    EXPECT_TRUE(shown("serialCombo"));
    EXPECT_FALSE(dlg->isChanged()) << "folding a panel is no edit";
}

// Calls orderTabs once more on the finished dialog; the panels must keep their order and none may
// drop out of the stack.
TEST_F(CommunicationSettingsDialogTest, StackingAgainKeepsAllThreePanelsInOrder) {
    dlg->orderTabs();
    dlg->show();
    auto* opMode = find<CategoryPanel>("operationModePanel");
    auto* slave = find<CategoryPanel>("modbusSlavePanel");
    auto* master = find<CategoryPanel>("modbusTcpMasterPanel");
    // Folds through the panel's own method instead of a header click; the stacking has to follow
    // this way as well.
    slave->setExpanded(false);
    settle();
    EXPECT_EQ(opMode->y(), 0);
    EXPECT_EQ(slave->y(), opMode->y() + opMode->height());
    EXPECT_EQ(master->y(), slave->y() + CategoryPanel::HeaderHeight);
}

// Touches lists, text fields and check boxes in turn, as each kind reports its changes through a
// signal of its own.
TEST_F(CommunicationSettingsDialogTest, EveryEditSetsIsChange) {
    std::vector<std::pair<QString, std::function<void()>>> edits = {
        {"mode", [&] { modeList()->setCurrentIndex(1); }},
        {"baud", [&] { list("baudRateCombo")->setCurrentIndex(3); }},
        {"octet", [&] { QTest::keyClick(edit("subnetMaskEdit4"), Qt::Key_5); }},
        {"id", [&] { edit("slaveIdEdit")->setText("2"); }},
        {"gateway box", [&] { check("gatewayCheck")->click(); }},
        {"no exception box", [&] { check("noExceptionCheck")->click(); }},
    };
    dlg->show();
    for (auto& [what, doEdit] : edits) {
        // Loads again before each edit, which clears the changed mark; otherwise the first edit
        // would make the later cases pass.
        dlg->prepareToShow();
        ASSERT_FALSE(dlg->isChanged()) << what.toStdString();
        doEdit();
        EXPECT_TRUE(dlg->isChanged()) << what.toStdString();
    }
}

TEST_F(CommunicationSettingsDialogTest, CancelAsksOnlyAfterEdits) {
    TempWorkspace::writeFile(parGenPath(), TempWorkspace::readFile(testDataPath("editors/ParGen_mode1.xml")));
    const QByteArray before = TempWorkspace::readFile(parGenPath());

    dlg->show();
    dlg->cancel();
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Rejected);

    dlg->show();
    edit("portEdit")->setText("9999");
    // The answer the recorded question will get: false stands for No, so the dialog must stay with
    // the entry intact.
    boxes.answers = {false};
    dlg->cancel();
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown.first().question);
    EXPECT_EQ(boxes.shown.first().text, "Do you want to exit without saving changes?");
    EXPECT_TRUE(dlg->isVisible()) << "No keeps the dialog open";
    EXPECT_EQ(edit("portEdit")->text(), "9999");

    boxes.answers = {true};
    dlg->cancel();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    // Cancelling with Yes drops the edit without touching the file, not even by writing the same
    // values again in another form.
    EXPECT_EQ(TempWorkspace::readFile(parGenPath()), before);

    // The next showing reloads the file: the edit is gone.
    dlg->show();
    EXPECT_EQ(edit("portEdit")->text(), "1502");
}

TEST_F(CommunicationSettingsDialogTest, CloseBoxLeavesWithoutQuestionAndEscapeActsAsCancel) {
    dlg->show();
    edit("portEdit")->setText("9999");
    // Closing the window asks nothing although there is an edit, while Escape further down goes
    // through the same question as Cancel.
    dlg->close();
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    EXPECT_FALSE(QFileInfo::exists(parGenPath()));

    dlg->show();
    edit("portEdit")->setText("9999");
    boxes.answers = {false};
    QTest::keyClick(dlg.get(), Qt::Key_Escape);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown.first().question);
    EXPECT_TRUE(dlg->isVisible());
}

struct DotCase {
    const char* field;
    const char* focusAfter; // nullptr: the focus stays
    int mode;
};

// A dot typed in an octet moves on to the next one, and from the last octet of the address and of
// the subnet mask into the next group. After the gateway and the fixed address there is no next
// group, so the focus stays.
TEST_F(CommunicationSettingsDialogTest, DotMovesToTheNextOctet) {
    const DotCase cases[] = {
        {"ipEdit1", "ipEdit2", 0},
        {"ipEdit3", "ipEdit4", 0},
        {"ipEdit4", "subnetMaskEdit1", 0},
        {"subnetMaskEdit2", "subnetMaskEdit3", 0},
        {"subnetMaskEdit4", "gatewayEdit1", 0},
        {"gatewayEdit1", "gatewayEdit2", 0},
        {"gatewayEdit4", nullptr, 0},
        {"ipAddressEdit1", "ipAddressEdit2", 1},
        {"ipAddressEdit3", "ipAddressEdit4", 1},
        {"ipAddressEdit4", nullptr, 1},
    };
    dlg->show();
    QApplication::setActiveWindow(dlg.get());
    for (const DotCase& c : cases) {
        // The fixed address fields show only in mode 1, and a hidden field could not take the
        // focus.
        modeList()->setCurrentIndex(c.mode);
        QLineEdit* field = edit(c.field);
        field->setFocus();
        field->setText("12");
        QTest::keyClick(field, Qt::Key_Period);
        EXPECT_EQ(field->text(), "12") << c.field << ": the dot is never inserted";
        QWidget* expected = c.focusAfter ? edit(c.focusAfter) : field;
        EXPECT_EQ(dlg->focusWidget(), expected) << c.field;
    }
    // Other keys reach the octet fields; the dot reaches the other fields.
    QLineEdit* ip = edit("ipEdit2");
    ip->clear();
    ip->setFocus();
    // Letters are not held back while typing; the check on confirm is what refuses them.
    QTest::keyClicks(ip, "2x5");
    EXPECT_EQ(ip->text(), "2x5");
    QLineEdit* port = edit("portEdit");
    port->clear();
    port->setFocus();
    QTest::keyClicks(port, "5.0");
    EXPECT_EQ(port->text(), "5.0");
    EXPECT_EQ(dlg->focusWidget(), port);
}

// Calls the key filter directly. The character is passed by reference and set to null when it is
// swallowed; the last gateway octet swallows the dot even though there is nowhere to move to.
TEST_F(CommunicationSettingsDialogTest, KeyPressSwallowsOnlyTheDot) {
    QChar key = QLatin1Char('7');
    dlg->filterKey(edit("ipEdit1"), key);
    EXPECT_EQ(key, QLatin1Char('7'));
    key = QLatin1Char('.');
    dlg->filterKey(edit("gatewayEdit4"), key);
    EXPECT_TRUE(key.isNull());
}

TEST_F(CommunicationSettingsDialogTest, WheelOverTheGroupScrollsIt) {
    dlg->show();
    modeList()->setCurrentIndex(1);
    auto* group = find<QScrollArea>("CPG");
    QScrollBar* bar = group->verticalScrollBar();
    QApplication::processEvents();
    EXPECT_EQ(bar->maximum(), 0) << "all three panels fit the window";
    // A window too small for the panels, as with a larger system font.
    dlg->setFixedSize(460, 400);
    QApplication::processEvents();
    // Leaves room for a scroll step, so the position is not cut off at the end of the range.
    ASSERT_GT(bar->maximum(), 20);
    // This setting belongs to the whole application, so it is kept here and put back at the end
    // for the other tests.
    const int saved = QApplication::wheelScrollLines();
    // With one line per notch, a delta of 120 moves the bar by exactly one single step, which
    // makes the expected value simple.
    QApplication::setWheelScrollLines(1);

    const QPoint inside = group->viewport()->mapToGlobal(group->viewport()->rect().center());
    const QPoint outside = find<QWidget>("buttonPanel")->mapToGlobal(QPoint(5, 5));
    bar->setValue(0);
    EXPECT_TRUE(dlg->wheelOverField(-120, inside));
    EXPECT_EQ(bar->value(), bar->singleStep());
    EXPECT_TRUE(dlg->wheelOverField(120, inside));
    EXPECT_EQ(bar->value(), 0);
    // Over the button panel the wheel is declined and the bar stays where it is; the return value
    // tells whether the wheel was used.
    EXPECT_FALSE(dlg->wheelOverField(-120, outside));
    EXPECT_EQ(bar->value(), 0);

    // A real wheel over a list in the group scrolls the group, not the list's choice.
    QApplication::setWheelScrollLines(3);
    QComboBox* baud = list("baudRateCombo");
    const int index = baud->currentIndex();
    const QPoint local = baud->rect().center();
    // Sent straight to the list, which would by itself move to the next entry on a wheel turn; the
    // dialog has to catch the event before that.
    QWheelEvent wheel(local, baud->mapToGlobal(local), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(baud, &wheel);
    EXPECT_EQ(baud->currentIndex(), index);
    EXPECT_GT(bar->value(), 0);
    QApplication::setWheelScrollLines(saved);
}

// Renders the dialog in each mode when LUMARO_SHOT_DIR names a folder, in English and
// in a language of thrice the length (on the screen the process has: run it at 150 %
// and on a small screen too), folded, and too small for its panels.
TEST_F(CommunicationSettingsDialogTest, Screenshots) {
    const QString dir = shotFolder();
    if (dir.isEmpty())
        GTEST_SKIP() << "set LUMARO_SHOT_DIR to render the dialog";
    QDir().mkpath(dir);
    // The empty suffix comes first, since the long texts stay in the table once they are set.
    for (const QString& suffix : {QString(), QStringLiteral("_long")}) {
        if (!suffix.isEmpty()) {
            for (int n = 0; n < MessageTable::Count; ++n)
                ws.ctx.messages.setText(n, MessageTable::defaultText(n).repeated(3));
            dlg->retranslate();
        }
        dlg->show();
        for (int mode = 0; mode < 3; ++mode) {
            modeList()->setCurrentIndex(mode);
            QApplication::processEvents();
            EXPECT_TRUE(dlg->grab().save(QString("%1/pargen_mode%2%3.png").arg(dir).arg(mode).arg(suffix)));
        }
        find<CategoryPanel>("modbusSlavePanel")->header()->click();
        QApplication::processEvents();
        EXPECT_TRUE(dlg->grab().save(QString("%1/pargen_folded%2.png").arg(dir, suffix)));
        // Unfolds the panel again, so the next round starts with all rows showing.
        find<CategoryPanel>("modbusSlavePanel")->header()->click();
        dlg->hide();
    }
    find<CategoryPanel>("operationModePanel")->setExpanded(false);
    dlg->show();
    // Lower than the panels need, so the picture shows the group with its scroll bar; the texts
    // are still the long ones from the last round.
    dlg->setFixedSize(460, 420);
    QApplication::processEvents();
    EXPECT_TRUE(dlg->grab().save(QString("%1/pargen_collapsed_scrolling.png").arg(dir)));
}

} // namespace
