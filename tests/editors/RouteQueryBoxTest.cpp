// The table editors' "Where does a request go?" box: the tables as edited (unsaved cells
// included) give the same route, and the same words, as RequestRouter and explain.
#include "configurator/editors/RoutingTableDialog.h"
#include "configurator/editors/TranslateTableDialog.h"
#include "configurator/lang/MessageIds.h"
#include "configurator/routing/RequestRouter.h"
#include "configurator/routing/RouteText.h"

#include "tests/routing/TestConfiguration.h"
#include "tests/support/FakeMessageBoxes.h"
#include "tests/support/ShotFolder.h"
#include "tests/support/TempWorkspace.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

using routing::ModbusRequest;
using routing::RouteKind;
using tables::TranslateTableModel;

// One request with the route expected for it. Rows count from 1 here, while the table model counts
// from 0, so row 3 of a route is model row 2.
struct BoxCase {
    const char* name;
    // Filled in the order slave, function, first address, number of points.
    ModbusRequest request;
    RouteKind kind;
    int row;           // the row the route names (0: none)
    const char* words; // a piece of the sentence the box must show
};

class RouteBox : public ::testing::Test {
protected:
    // The configuration has to exist before the tables are written into its folder, and both must
    // be done before a test opens a dialog. The two saved rows adjoin: row 1 covers 100 to 119 and
    // row 2 covers 120 to 129.
    void SetUp() override {
        ws.makeConfiguration("Plant");
        saved.translate(3, 100, "127.0.0.2", 400, 20, "boiler").translate(3, 120, "127.0.0.3", 0, 10, "pumps");
        saved.write(ws.ctx.state.configurationDir);
    }
    // Row 3 as the user typed it and has not saved.
    static void typeRowThree(TranslateTableModel& m) {
        // These cells must match the third translate() row the router test adds to its own copy.
        // Entry 3 of the type texts stands for the 4 used there.
        m.setCell(2, TranslateTableModel::DataType, TranslateTableModel::dataTypeTexts().at(3));
        m.setCell(2, TranslateTableModel::Address, "200");
        m.setCell(2, TranslateTableModel::IpAddressTcp, "127.0.0.4");
        m.setCell(2, TranslateTableModel::AddressTcp, "30");
        m.setCell(2, TranslateTableModel::NPoint, "10");
        m.setCell(2, TranslateTableModel::Mnemonic, "tank");
    }
    // The dialogs take ws.ctx and are locals of the tests, so they are gone before this member is
    // destroyed.
    TempWorkspace ws;
    FakeMessageBoxes boxes;
    // Tests copy this before adding to it, which leaves the two base rows as they are.
    TestConfiguration saved;
};

TEST_F(RouteBox, TranslateEditorAnswersAsTheRouterForTheTableAsEdited) {
    TranslateTableDialog dialog(ws.ctx);
    dialog.show();
    QCoreApplication::processEvents();
    typeRowThree(dialog.table());
    editors::RouteQueryBox* box = dialog.routeBox();
    ASSERT_NE(box, nullptr);
    box->setExpanded(true);

    // The third row is added in memory only. The folder still holds two rows, so a box that
    // answered from disk would miss the request for address 205.
    TestConfiguration edited = saved;
    edited.translate(4, 200, "127.0.0.4", 30, 10, "tank");
    const routing::ConverterConfiguration config =
        routing::loadConverterConfiguration(edited.parGen, edited.var, edited.routing);
    const routing::RequestRouter router(config);

    // Worked through: 105 to 107 lies in row 1, and 125 to 129 ends on the last address of row 2.
    // 118 to 121 begins in row 1 and runs past 119, so it is refused and the route names row 1.
    // 500 is in no row, hence row 0.
    const BoxCase cases[] = {
        {"inside row 1", {1, 3, 105, 3}, RouteKind::Forward, 1, "127.0.0.2"},
        {"inside row 2", {1, 3, 125, 5}, RouteKind::Forward, 2, "127.0.0.3"},
        {"across rows 1 and 2", {1, 3, 118, 4}, RouteKind::Exception, 1, "exception 2"},
        {"in no row", {1, 3, 500, 1}, RouteKind::Exception, 0, "exception 2"},
        {"the unsaved row", {1, 4, 205, 2}, RouteKind::Forward, 3, "127.0.0.4"},
        {"a slave it does not answer", {9, 3, 105, 1}, RouteKind::Ignore, 0, "9"},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        box->setRequest(c.request);
        const routing::Route expected = router.route(c.request);
        // Kind and row are pinned to fixed values as well, because comparing the box with the
        // router alone would pass if both were wrong in the same way.
        EXPECT_EQ(expected.kind, c.kind);
        EXPECT_EQ(expected.row, c.row);
        EXPECT_EQ(box->answerText(), routing::describeRoute(c.request, expected, config));
        EXPECT_TRUE(box->answerText().contains(QLatin1String(c.words))) << box->answerText().toStdString();
    }
    // The loop ends on the ignored request, so the first one is put back to show a forwarded route
    // in the picture.
    box->setRequest(cases[0].request);
    QCoreApplication::processEvents();
    // The scale goes into the name as a percentage: 1.5 gives 150, and an unset variable gives
    // 100.
    EXPECT_TRUE(saveShot(dialog, QStringLiteral("translate-editor-route-box-%1")
                                     .arg(qRound(qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble() * 100))));
}

// The broken cell is in row 2 while the request falls in row 1. One bad row is enough to withhold
// the answer for the whole table.
TEST_F(RouteBox, AnEditThatFailsTheCheckIsToldInsteadOfARoute) {
    TranslateTableDialog dialog(ws.ctx);
    dialog.show();
    QCoreApplication::processEvents();
    editors::RouteQueryBox* box = dialog.routeBox();
    box->setExpanded(true);
    box->setRequest({1, 3, 105, 1});
    EXPECT_TRUE(box->answerText().contains(QLatin1String("127.0.0.2")));

    dialog.table().setCell(1, TranslateTableModel::NPoint, "abc");
    // Called directly so that the test does not have to wait for the pause.
    box->answer(); // as the pause after typing ends
    EXPECT_TRUE(box->answerText().startsWith(ws.ctx.msg(MessageId::RouteBoxNotCompiled)))
        << box->answerText().toStdString();

    // Restores the saved count and expects the route again, so the failed check must leave nothing
    // behind.
    dialog.table().setCell(1, TranslateTableModel::NPoint, "10");
    box->answer();
    EXPECT_TRUE(box->answerText().contains(QLatin1String("127.0.0.2")));
}

TEST_F(RouteBox, RoutingEditorAnswersForTheRowsAsEdited) {
    TestConfiguration routed = saved;
    // Mode 2 is the value ParGenForm reads as Routing. The single saved route is for slave 5, so
    // slave 7 has none yet.
    routed.set("TCP_MODE", 2).route(5, "127.0.0.5", 9);
    // Written before the dialog is constructed, so it opens with the route for slave 5.
    routed.write(ws.ctx.state.configurationDir);
    RoutingTableDialog dialog(ws.ctx);
    dialog.show();
    QCoreApplication::processEvents();
    dialog.routeBox()->setExpanded(true);
    dialog.routeBox()->setRequest({7, 3, 0, 1});
    // Establishes that the new address is absent beforehand, so its later appearance can only come
    // from the typed row.
    EXPECT_FALSE(dialog.routeBox()->answerText().contains(QLatin1String("127.0.0.6")));

    // A second row for slave 7, typed and not saved.
    tables::RoutingTableModel& m = dialog.table();
    // Copies the whole first row so that the columns not set below hold values already used in a
    // saved row. Only the slave and the address are then replaced.
    for (int column = 0; column < m.columnCount(); ++column)
        m.setCell(1, column, m.cell(0, column));
    m.setCell(1, 0, "7");
    m.setCell(1, 1, "127.0.0.6");
    dialog.routeBox()->answer();
    EXPECT_TRUE(dialog.routeBox()->answerText().contains(QLatin1String("127.0.0.6")))
        << dialog.routeBox()->answerText().toStdString();
}

} // namespace
