// Where the converter sends a request: the routing of each mode, the translate table's
// interval lookup against a plain scan, and configurations read from folders and images.
#include "configurator/routing/RequestRouter.h"
#include "configurator/compiler/ConfigurationCompiler.h"
#include "configurator/routing/RouteText.h"
#include "tests/routing/TestConfiguration.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

using namespace routing;
using project::OperationMode;

namespace {

std::uint32_t ip(const char* text) {
    const QStringList o = QString::fromLatin1(text).split('.');
    return ipValue(o[0].toInt(), o[1].toInt(), o[2].toInt(), o[3].toInt());
}

TranslateRow tr(int row, int type, int rtu, const char* device, int tcp, int points) {
    return TranslateRow{row, type, rtu, ip(device), tcp, points, QStringLiteral("row %1").arg(row)};
}

RoutingRow rr(int row, int sa, const char* device, int tcpSa, bool udp, bool broadcast) {
    return RoutingRow{row, sa, ip(device), tcpSa, udp, broadcast, QStringLiteral("plc %1").arg(row)};
}

ConverterConfiguration normalMode() {
    ConverterConfiguration c;
    c.mode = OperationMode::Normal;
    c.slaveAddress = 1;
    c.tcpPort = 502;
    // Rows 1 and 2 overlap: requests 100 to 119 map to device addresses 400 to 419, and 110 to 129
    // map to 0 to 19. Row 3 covers 100 to 104, wholly inside row 1, so it cannot win while table
    // order decides. Row 7 starts at device address 65533, so its fourth point would already be
    // 65536. Row 8 has no points and can hold no request. The expectations in kCases depend on
    // these numbers.
    c.translate = {
        tr(1, 3, 100, "127.0.0.2", 400, 20),    tr(2, 3, 110, "127.0.0.3", 0, 20),
        tr(3, 3, 100, "127.0.0.4", 1000, 5),    tr(4, 1, 0, "127.0.0.2", 0, 16),
        tr(5, 4, 200, "127.0.0.5", 0, 8),       tr(6, 2, 50, "127.0.0.5", 10, 10),
        tr(7, 3, 65530, "127.0.0.2", 65533, 6), tr(8, 3, 300, "127.0.0.2", 0, 0),
    };
    return c;
}

// Rows 1 and 5 share slave address 5, so a request for that slave shows which of the two is taken.
// Row 4 keeps its broadcast mark even when the switch is off, so the "broadcast off" case proves
// that the switch decides and not the mark.
ConverterConfiguration routingMode(bool broadcast) {
    ConverterConfiguration c;
    c.mode = OperationMode::Routing;
    c.slaveAddress = 1;
    c.tcpPort = 1502;
    c.broadcastEnabled = broadcast;
    c.routing = {rr(1, 5, "127.0.0.2", 9, false, false), rr(2, 6, "127.0.0.3", 0, true, false),
                 rr(4, 7, "127.0.0.5", 7, false, true), rr(5, 5, "127.0.0.6", 1, false, false)};
    // Row 3 is added behind row 5, so the position in the table and the row number differ. The
    // broadcast test needs this to tell table order from number order.
    if (broadcast)
        c.routing.push_back(rr(3, 0, "127.0.0.4", 0, true, true));
    return c;
}

// One request and the route expected for it. The configuration is given as a function, so each
// test builds its own while it runs and shares none with another case.
struct Case {
    const char* name;
    ConverterConfiguration (*config)();
    ModbusRequest request;
    RouteKind kind;
    RouteReason reason;
    int row;            // 0: none
    const char* target; // nullptr: none
    // Compared, like the address below, just when target is set; cases without a target leave both
    // at 0.
    int unit;
    int address;
    // The Modbus exception code: 1 for an illegal function, 2 for an illegal data address, 3 for
    // an illegal data value, and 0 when the route carries no exception.
    int exception;
};

// No table is filled in, so the target has to come from fixedIp. The slave address 17 occurs
// nowhere else in this configuration, so a unit of 17 in the route can be traced to it.
ConverterConfiguration fixedIp() {
    ConverterConfiguration c;
    c.mode = OperationMode::FixedIp;
    c.slaveAddress = 17;
    c.tcpPort = 5020;
    c.fixedIp = ip("127.0.0.9");
    return c;
}
// Case::config takes a function without parameters, so the two settings of the broadcast switch
// each need a wrapper.
ConverterConfiguration routingOn() {
    return routingMode(true);
}
ConverterConfiguration routingOff() {
    return routingMode(false);
}

// Requests are {slave, function, address, count}; -1 stands for a field the function does not
// have. A device address is the offset in the row plus the row's device start: 105 - 100 + 400 =
// 405. Reading 118 to 122 runs past row 1's end at 119, so row 2 answers with 118 - 110 + 0 = 8.
// The cases also fix the order of the checks: 126 registers from 100, or 3 from 65534, touch
// existing rows, yet are refused with row 0 because the quantity and the address space are judged
// before the table.
const Case kCases[] = {
    // Mode 0: the first row in table order that holds the whole range.
    {"inside row 1",
     normalMode,
     {1, 3, 105, 4},
     RouteKind::Forward,
     RouteReason::TranslateRow,
     1,
     "127.0.0.2",
     1,
     405,
     0},
    {"first row wins over a later one inside it",
     normalMode,
     {1, 3, 100, 5},
     RouteKind::Forward,
     RouteReason::TranslateRow,
     1,
     "127.0.0.2",
     1,
     400,
     0},
    {"past row 1's end, inside row 2",
     normalMode,
     {1, 3, 118, 5},
     RouteKind::Forward,
     RouteReason::TranslateRow,
     2,
     "127.0.0.3",
     1,
     8,
     0},
    {"last point of a row",
     normalMode,
     {1, 6, 129, 1},
     RouteKind::Forward,
     RouteReason::TranslateRow,
     2,
     "127.0.0.3",
     1,
     19,
     0},
    {"write multiple registers",
     normalMode,
     {1, 16, 110, 10},
     RouteKind::Forward,
     RouteReason::TranslateRow,
     1,
     "127.0.0.2",
     1,
     410,
     0},
    {"coils read",
     normalMode,
     {1, 1, 0, 16},
     RouteKind::Forward,
     RouteReason::TranslateRow,
     4,
     "127.0.0.2",
     1,
     0,
     0},
    {"single coil write",
     normalMode,
     {1, 5, 3, 1},
     RouteKind::Forward,
     RouteReason::TranslateRow,
     4,
     "127.0.0.2",
     1,
     3,
     0},
    {"multiple coils write",
     normalMode,
     {1, 15, 8, 8},
     RouteKind::Forward,
     RouteReason::TranslateRow,
     4,
     "127.0.0.2",
     1,
     8,
     0},
    {"input registers",
     normalMode,
     {1, 4, 200, 8},
     RouteKind::Forward,
     RouteReason::TranslateRow,
     5,
     "127.0.0.5",
     1,
     0,
     0},
    {"discrete inputs",
     normalMode,
     {1, 2, 55, 5},
     RouteKind::Forward,
     RouteReason::TranslateRow,
     6,
     "127.0.0.5",
     1,
     15,
     0},
    {"crosses the end of row 2",
     normalMode,
     {1, 3, 125, 10},
     RouteKind::Exception,
     RouteReason::CrossesRow,
     2,
     nullptr,
     0,
     0,
     2},
    {"crosses the start of row 1",
     normalMode,
     {1, 3, 95, 10},
     RouteKind::Exception,
     RouteReason::CrossesRow,
     1,
     nullptr,
     0,
     0,
     2},
    {"no row at all",
     normalMode,
     {1, 3, 50, 1},
     RouteKind::Exception,
     RouteReason::NoRow,
     0,
     nullptr,
     0,
     0,
     2},
    {"a row of another data type",
     normalMode,
     {1, 4, 100, 1},
     RouteKind::Exception,
     RouteReason::NoRow,
     0,
     nullptr,
     0,
     0,
     2},
    {"a row of no points",
     normalMode,
     {1, 3, 300, 1},
     RouteKind::Exception,
     RouteReason::NoRow,
     0,
     nullptr,
     0,
     0,
     2},
    {"past address 65535",
     normalMode,
     {1, 3, 65534, 3},
     RouteKind::Exception,
     RouteReason::PastAddressSpace,
     0,
     nullptr,
     0,
     0,
     2},
    {"past the device's address 65535",
     normalMode,
     {1, 3, 65531, 3},
     RouteKind::Exception,
     RouteReason::PastDeviceAddressSpace,
     7,
     nullptr,
     0,
     0,
     2},
    {"quantity 126 registers",
     normalMode,
     {1, 3, 100, 126},
     RouteKind::Exception,
     RouteReason::IllegalValue,
     0,
     nullptr,
     0,
     0,
     3},
    {"quantity 0",
     normalMode,
     {1, 1, 0, 0},
     RouteKind::Exception,
     RouteReason::IllegalValue,
     0,
     nullptr,
     0,
     0,
     3},
    {"function 8",
     normalMode,
     {1, 8, -1, -1},
     RouteKind::Exception,
     RouteReason::IllegalFunction,
     0,
     nullptr,
     0,
     0,
     1},
    {"another slave",
     normalMode,
     {2, 3, 105, 1},
     RouteKind::Ignore,
     RouteReason::OtherSlave,
     0,
     nullptr,
     0,
     0,
     0},
    {"broadcast in mode 0",
     normalMode,
     {0, 6, 105, 1},
     RouteKind::Ignore,
     RouteReason::BroadcastOff,
     0,
     nullptr,
     0,
     0,
     0},
    // Mode 1: the fixed address, the slave address as the unit, the address unchanged.
    {"fixed IP", fixedIp, {17, 3, 7, 3}, RouteKind::Forward, RouteReason::FixedIp, 0, "127.0.0.9", 17, 7, 0},
    {"fixed IP, another slave",
     fixedIp,
     {1, 3, 7, 3},
     RouteKind::Ignore,
     RouteReason::OtherSlave,
     0,
     nullptr,
     0,
     0,
     0},
    {"fixed IP, function 17",
     fixedIp,
     {17, 17, -1, -1},
     RouteKind::Exception,
     RouteReason::IllegalFunction,
     0,
     nullptr,
     0,
     0,
     1},
    // Mode 2: the slave address's row gives the device and the unit.
    {"routed slave",
     routingOn,
     {5, 3, 40, 2},
     RouteKind::Forward,
     RouteReason::RoutingRow,
     1,
     "127.0.0.2",
     9,
     40,
     0},
    {"routed slave over UDP",
     routingOn,
     {6, 4, 3, 1},
     RouteKind::Forward,
     RouteReason::RoutingRow,
     2,
     "127.0.0.3",
     0,
     3,
     0},
    {"slave without a row",
     routingOn,
     {8, 3, 40, 2},
     RouteKind::Ignore,
     RouteReason::OtherSlave,
     0,
     nullptr,
     0,
     0,
     0},
    {"the converter's own address is no row",
     routingOn,
     {1, 3, 40, 2},
     RouteKind::Ignore,
     RouteReason::OtherSlave,
     0,
     nullptr,
     0,
     0,
     0},
    {"broadcast read",
     routingOn,
     {0, 3, 40, 2},
     RouteKind::Ignore,
     RouteReason::BroadcastNotWrite,
     0,
     nullptr,
     0,
     0,
     0},
    {"broadcast off",
     routingOff,
     {0, 6, 40, 1},
     RouteKind::Ignore,
     RouteReason::BroadcastOff,
     0,
     nullptr,
     0,
     0,
     0},
};

class Routes : public ::testing::TestWithParam<Case> {};

TEST_P(Routes, AsTheTablesSay) {
    const Case& c = GetParam();
    const RequestRouter router(c.config());
    const Route r = router.route(c.request);
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(routeReasonKey(r.reason), routeReasonKey(c.reason));
    EXPECT_EQ(r.row, c.row);
    EXPECT_EQ(r.exception, c.exception);
    if (c.target) {
        // An assertion that ends the test, because front() on an empty list would be undefined.
        ASSERT_EQ(r.targets.size(), 1u);
        const RouteTarget& t = r.targets.front();
        EXPECT_EQ(ipText(t.ip), QString::fromLatin1(c.target));
        EXPECT_EQ(t.port, router.configuration().tcpPort);
        EXPECT_EQ(t.unit, c.unit);
        EXPECT_EQ(t.address, c.address);
        EXPECT_EQ(t.count, c.request.count);
    } else if (c.kind != RouteKind::Broadcast) {
        // A refused request may still name a row, as the CrossesRow cases do, but it must not
        // carry a target that could be sent to.
        EXPECT_TRUE(r.targets.empty());
    }
    // Every route has words, and its JSON says the same row.
    const QJsonObject json = routeToJson(c.request, r, router.configuration());
    EXPECT_FALSE(json.value("text").toString().isEmpty());
    // A missing key reads as 0 here, so a route without a row passes whether its JSON leaves the
    // row out or writes 0.
    EXPECT_EQ(json.value("row").toInt(0), c.row);
}

// GoogleTest accepts letters, digits and underscores in these names, so other characters become
// underscores: "inside row 1" turns into inside_row_1. Two cases whose names become equal this way
// would be rejected as duplicates.
INSTANTIATE_TEST_SUITE_P(Modes, Routes, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name;
    // The cast is needed because std::isalnum is undefined for negative values, which a plain char
    // can hold.
    for (const char* p = info.param.name; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

// In mode 0 the option's 255 takes the place of the converter's slave address 1 as the unit. In
// mode 2 the unit stays the 9 given by routing row 1.
TEST(RequestRouter, UnitOptionReplacesTheSlaveAddressInModeZeroOnly) {
    const RequestRouter normal(normalMode(), RouterOptions{255});
    EXPECT_EQ(normal.route({1, 3, 105, 1}).targets.at(0).unit, 255);
    const RequestRouter routed(routingMode(true), RouterOptions{255});
    EXPECT_EQ(routed.route({5, 3, 1, 1}).targets.at(0).unit, 9);
}

// Row 4 serves slave 7 and row 3 serves slave 0, yet both get the broadcast, since the mark counts
// and not the slave address. The targets follow the table, where row 4 stands before row 3, and
// each keeps its own unit and UDP switch.
TEST(RequestRouter, BroadcastGoesToEveryRowMarkedBroadcastInTheConvertersOrder) {
    const RequestRouter router(routingMode(true));
    const Route r = router.route({0, 16, 10, 2});
    EXPECT_EQ(r.kind, RouteKind::Broadcast);
    ASSERT_EQ(r.targets.size(), 2u);
    EXPECT_EQ(r.targets[0].row, 4);
    EXPECT_EQ(ipText(r.targets[0].ip), "127.0.0.5");
    EXPECT_EQ(r.targets[0].unit, 7);
    EXPECT_FALSE(r.targets[0].udp);
    EXPECT_EQ(r.targets[1].row, 3);
    EXPECT_EQ(r.targets[1].unit, 0);
    EXPECT_TRUE(r.targets[1].udp);
    EXPECT_EQ(r.targets[1].address, 10);
}

// The second argument tells the router whether the write was well formed. Row 1 holds 110 and 111,
// so nothing but that flag separates the exception from the forwarded request.
TEST(RequestRouter, MalformedWriteIsRefusedWithIllegalValueInModeZero) {
    const RequestRouter router(normalMode());
    EXPECT_EQ(router.route({1, 16, 110, 2}, false).exception, 3);
    EXPECT_EQ(router.route({1, 16, 110, 2}, true).kind, RouteKind::Forward);
}

// The address is the two bytes after the function code, high byte first: 0070 is 112. For function
// 5 the next two bytes are the coil's value and no quantity, so ff00 still gives a count of 1.
TEST(ModbusRequest, PduFieldsAndWellFormedWrites) {
    EXPECT_EQ(requestFromPdu(7, QByteArray::fromHex("0300700002")).address, 112);
    EXPECT_EQ(requestFromPdu(7, QByteArray::fromHex("0300700002")).count, 2);
    EXPECT_EQ(requestFromPdu(7, QByteArray::fromHex("050003ff00")).count, 1);
    EXPECT_EQ(requestFromPdu(7, QByteArray::fromHex("0800000000")).address, -1);
    // The length must fit exactly, so one spare byte spoils a read. A single coil takes ff00 but
    // not 1234, while a register takes 1234. For multiple writes the byte count must match the
    // quantity: 2 registers need 4 bytes, and 10 coils need 2.
    const std::pair<const char*, bool> pdus[] = {
        {"0300700002", true},          {"030070000200", false},    {"050003ff00", true},
        {"0500031234", false},         {"0600031234", true},       {"1000000002041234abcd", true},
        {"1000000002031234ab", false}, {"0f0000000a020301", true}, {"0f0000000a0103", false},
        {"08000000", false},
    };
    for (const auto& [hex, wellFormed] : pdus)
        EXPECT_EQ(isWellFormedPdu(QByteArray::fromHex(hex)), wellFormed) << hex;
}

// A leading zero does not mean octal: "010" is 10 and not 8. Signs, spaces, exponents, trailing
// letters, a bare "0x" and numbers that are too large are refused rather than read in part.
TEST(ModbusRequest, NumbersAreDecimalOrHexAfter0x) {
    EXPECT_EQ(parseModbusNumber("112"), 112);
    EXPECT_EQ(parseModbusNumber("0x1F"), 31);
    EXPECT_EQ(parseModbusNumber("010"), 10);
    for (const char* bad : {"", "0x", "-1", "1e3", " 1", "12a", "0x1G", "999999999"})
        EXPECT_FALSE(parseModbusNumber(bad)) << bad;
}

// The interval lookup finds what a scan of the table in order finds, over tables full of
// overlapping rows, for every data type and many requests.
TEST(RequestRouter, IntervalLookupAgreesWithAScanOfTheTable) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::mt19937 rng(seed);
        auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        // The mode keeps its default, and the test relies on that default routing through the
        // translate table.
        ConverterConfiguration c;
        c.slaveAddress = 1;
        // Up to 300 rows start within 0 to 400 and have up to 60 points, so overlaps are common
        // and rows of no points occur. The order in which the arguments of tr are evaluated is
        // unspecified, so another compiler may build another table from the same seed.
        const int rows = pick(1, 300);
        for (int i = 0; i < rows; ++i)
            c.translate.push_back(
                tr(i + 1, pick(1, 4), pick(0, 400), "127.0.0.2", pick(0, 1000), pick(0, 60)));
        const RequestRouter router(c);
        for (int n = 0; n < 2000; ++n) {
            const int function = std::array{1, 2, 3, 4, 5, 6, 15, 16}[static_cast<std::size_t>(pick(0, 7))];
            const FunctionInfo* f = functionInfo(function);
            // Functions without a quantity field write a single point. Counts up to 70 go beyond
            // the longest row of 60 points, so some requests cannot fit. Both stay far below the
            // limits on quantity and address, which leaves the table alone to decide the result.
            const ModbusRequest request{1, function, pick(0, 480), f->quantityField ? pick(1, 70) : 1};
            int expected = 0;
            for (const TranslateRow& t : c.translate) {
                // Both ends are exclusive: a row at 100 with 20 points ends at 120, and a request
                // for 115 with count 5 just fits. A row of no points fails here, as the count is
                // at least 1.
                if (t.dataType == static_cast<int>(f->dataType) && t.rtuAddress <= request.address &&
                    request.address + request.count <= t.rtuAddress + t.points) {
                    expected = t.row;
                    break;
                }
            }
            const Route r = router.route(request);
            ASSERT_EQ(r.kind == RouteKind::Forward ? r.row : 0, expected)
                << "seed " << seed << " function " << function << " address " << request.address << " count "
                << request.count;
        }
    }
}

// ---- configurations read from a folder and from images ------------------------------------

TestConfiguration routedFolder(bool broadcast) {
    // The rows get numbers 1 to 4 in the order they are added. The slave 0 rows stand at 2 and 4,
    // between and behind the others, so that a change of order during loading shows.
    TestConfiguration t;
    t.set("TCP_MODE", 2)
        .set("ENABLE_BROADCAST", broadcast ? 1 : 0)
        .set("TCP_PORT", 1502)
        .set("TIME_OUT", 250);
    t.route(5, "127.0.0.2", 9, false, false, "boiler")
        .route(0, "127.0.0.4", 0, true, true, "all meters")
        .route(7, "127.0.0.5", 7, true, true, "meter 7")
        .route(0, "127.0.0.6", 3, false, false, "spare");
    t.translate(3, 100, "127.0.0.2", 400, 20, "set points");
    return t;
}

TEST(ConverterConfiguration, FolderRowsKeepTheEditorsNumbersAndDescriptions) {
    QTemporaryDir dir;
    routedFolder(true).write(dir.path());
    const ConverterConfiguration c = loadConverterConfiguration(dir.path());
    EXPECT_EQ(c.mode, OperationMode::Routing);
    EXPECT_EQ(c.tcpPort, 1502);
    EXPECT_EQ(c.timeoutMs, 250u);
    EXPECT_TRUE(c.broadcastEnabled);
    // Parity and baud rate are not set by routedFolder; they come from the defaults PARITY 2 and
    // BAUD 4 in TestConfiguration.
    EXPECT_EQ(c.parity, project::Parity::Even);
    EXPECT_EQ(c.baud, 19200);
    ASSERT_EQ(c.routing.size(), 4u);
    // Loading puts the rows of slave 0 behind the others, but each keeps the number of its place
    // in the folder's table: slaves 5, 0, 7, 0 come back as rows 1, 3, 2, 4.
    const int rows[] = {1, 3, 2, 4};
    const char* descriptions[] = {"boiler", "meter 7", "all meters", "spare"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(c.routing[i].row, rows[i]);
        EXPECT_EQ(c.routing[i].description, descriptions[i]);
    }
    EXPECT_TRUE(c.routing[1].udp);
    EXPECT_TRUE(c.routing[2].broadcast);
    ASSERT_EQ(c.translate.size(), 1u);
    EXPECT_EQ(c.translate[0].description, "set points");
    EXPECT_TRUE(c.notInImage.isEmpty());

    const RequestRouter router(c);
    EXPECT_EQ(router.route({7, 3, 0, 1}).row, 3);
    // Row 4 also has slave address 0 but lacks the broadcast mark, so it gets nothing. Row 3 comes
    // before row 2 because loading moved it ahead.
    std::vector<int> broadcastRows;
    for (const RouteTarget& t : router.route({0, 6, 0, 1}).targets)
        broadcastRows.push_back(t.row);
    EXPECT_EQ(broadcastRows, (std::vector<int>{3, 2}));
}

// This overload takes the settings and rows from memory, so nothing is written to disk first, and
// row 3 must still come out with its number, description and UDP switch.
TEST(ConverterConfiguration, UnsavedRowsAreTakenAsTheirFilesWouldBe) {
    const TestConfiguration t = routedFolder(true);
    const ConverterConfiguration c = loadConverterConfiguration(t.parGen, t.var, t.routing);
    const RequestRouter router(c);
    const Route r = router.route({7, 3, 0, 1});
    EXPECT_EQ(r.row, 3);
    EXPECT_EQ(r.description, "meter 7");
    EXPECT_TRUE(r.targets.at(0).udp);
}

// What is left out are the rows with slave address 0, numbers 2 and 4, whether marked or not. Row
// 3 is marked as broadcast but stays, since it also serves slave 7.
TEST(ConverterConfiguration, BroadcastRowsAreLeftOutWhileBroadcastIsOff) {
    QTemporaryDir dir;
    routedFolder(false).write(dir.path());
    const ConverterConfiguration c = loadConverterConfiguration(dir.path());
    ASSERT_EQ(c.routing.size(), 2u);
    EXPECT_EQ(c.routing[0].row, 1);
    EXPECT_EQ(c.routing[1].row, 3);
}

TEST(ConverterConfiguration, ImagesGiveTheSameRoutesAsTheirFolder) {
    QTemporaryDir dir;
    routedFolder(true).write(dir.path());
    compiler::ConfigurationCompiler compiler(
        {dir.filePath("ParGen.xml"), dir.filePath("var.xml"), dir.filePath("Routing.xml")});
    // The compiler works from the three files, so the folder has to be written before this, and
    // the images are fetched after it.
    compiler.compileConfiguration();
    const ConverterConfiguration folder = loadConverterConfiguration(dir.path());
    struct Image {
        compiler::BankImage image;
        bool hasSwitches; // the A image holds no UDP and Broadcast columns
    };
    for (const Image& i : {Image{compiler::BankImage::K, true}, Image{compiler::BankImage::A, false}}) {
        const QString path = dir.filePath(QString::fromLatin1(compiler::bankFileName(i.image)));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(compiler.image(i.image));
        // Closing flushes the buffered bytes, so the load that follows reads the complete image.
        f.close();
        const ConverterConfiguration image = loadConverterConfiguration(path);
        EXPECT_FALSE(image.notInImage.isEmpty()) << path.toStdString();
        const RequestRouter a(folder);
        const RequestRouter b(image);
        // Slaves 5 and 7 have rows of their own. Slave 8 has none, so both routers must agree on
        // the kind and return no targets.
        for (int slave : {5, 7, 8}) {
            const Route ra = a.route({slave, 3, 10, 2});
            const Route rb = b.route({slave, 3, 10, 2});
            EXPECT_EQ(ra.kind, rb.kind) << slave;
            ASSERT_EQ(ra.targets.size(), rb.targets.size());
            for (std::size_t k = 0; k < ra.targets.size(); ++k) {
                EXPECT_EQ(ra.targets[k].ip, rb.targets[k].ip);
                EXPECT_EQ(ra.targets[k].unit, rb.targets[k].unit);
                // Slave 7 goes over UDP in the folder. The K image must keep that, while the route
                // from the A image must come out without UDP.
                EXPECT_EQ(rb.targets[k].udp, ra.targets[k].udp && i.hasSwitches);
            }
        }
    }
}

TEST(ConverterConfiguration, RefusedWithTheReason) {
    QTemporaryDir dir;
    // No ParGen.xml: the compile's own error.
    EXPECT_THROW(loadConverterConfiguration(dir.path()), FileError);
    TestConfiguration t;
    // The remaining settings keep their valid defaults, so the mode is the one thing left to
    // refuse, and the error text must name it.
    t.set("TCP_MODE", 3).write(dir.path());
    try {
        loadConverterConfiguration(dir.path());
        FAIL() << "mode 3 was taken";
    } catch (const FileError& e) {
        EXPECT_TRUE(e.text().contains("TCP_MODE")) << e.text().toStdString();
    }
}

} // namespace
