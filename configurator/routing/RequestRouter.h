#pragma once

#include "configurator/routing/ConverterConfiguration.h"
#include "configurator/routing/ModbusRequest.h"

#include <array>
#include <optional>
#include <vector>

namespace routing {

// Where the converter sends a request, or why it sends it nowhere.
enum class RouteKind {
    Forward,   // to one device; its answer goes back to the master
    Broadcast, // to every routing row marked Broadcast; never answered
    Exception, // the converter answers with an exception itself
    Ignore,    // no answer at all: the request is not the converter's
};

enum class RouteReason {
    TranslateRow,           // mode 0: the row that holds the whole range
    FixedIp,                // mode 1
    RoutingRow,             // mode 2: the row of the slave address
    BroadcastRows,          // mode 2, slave 0, broadcast on
    IllegalFunction,        // exception 1: not one of the eight data functions
    IllegalValue,           // exception 3: quantity out of range, or a malformed write
    PastAddressSpace,       // exception 2: the range runs past address 65535
    CrossesRow,             // exception 2: the range overlaps a row but no row holds it whole
    NoRow,                  // exception 2: no row of the data type touches the range
    PastDeviceAddressSpace, // exception 2: the row would move the range past 65535 on the device
    OtherSlave,             // no answer: a slave address the converter does not serve
    BroadcastOff,           // no answer: slave 0 while broadcast is off or not in mode 2
    BroadcastNotWrite,      // no answer: only the write functions can be broadcast
};

enum class RouteTable { None, Translate, Routing };

// One device a request goes to.
struct RouteTarget {
    int row = 0; // the table row behind it (0 in mode 1)
    std::uint32_t ip = 0;
    int port = 0;
    int unit = 0;
    int address = 0; // first address on the device
    int count = 0;
    bool udp = false;
};

struct Route {
    RouteKind kind = RouteKind::Ignore;
    RouteReason reason = RouteReason::OtherSlave;
    int exception = 0; // the code of an Exception route
    RouteTable table = RouteTable::None;
    int row = 0;         // the row that routes it or, for CrossesRow, the first row it crosses
    QString description; // that row's description
    std::vector<RouteTarget> targets;
};

// The unit address toward a device in mode 0, where the translate table names none.
struct RouterOptions {
    std::optional<int> unit; // --unit; unset: the slave address as the master sent it
};

// The converter's decision for each request, by table lookups made once: the translate
// rows per data type as sorted address intervals, the routing rows by slave address.
// A request costs the same with 1 row or 1400, 1 routed slave or 247.
class RequestRouter {
public:
    explicit RequestRouter(ConverterConfiguration configuration, RouterOptions options = {});

    // `wellFormed`: the PDU was whole (see isWellFormedPdu); a served function's malformed
    // request is refused with exception 3 in mode 0.
    Route route(const ModbusRequest& request, bool wellFormed = true) const;

    const ConverterConfiguration& configuration() const { return m_config; }
    const RouterOptions& options() const { return m_options; }

private:
    // Addresses [start, next segment's start) are covered by the rows of `stair`, in
    // table order, each reaching further than the one before (ends strictly rising): the
    // first row that holds a range starting here is the first whose end reaches past it.
    struct Segment {
        int start;
        std::vector<std::pair<int, int>> stair; // (end, index into the translate rows)
    };
    void buildTranslateIndex();
    int findTranslateRow(int dataType, int address, int count) const;
    int firstOverlappingRow(int dataType, int address, int count) const;

    Route routeNormal(const ModbusRequest& request, const FunctionInfo& function, bool wellFormed) const;
    Route routeFixedIp(const ModbusRequest& request) const;
    Route routeRouting(const ModbusRequest& request) const;
    Route routeBroadcast(const ModbusRequest& request) const;

    ConverterConfiguration m_config;
    RouterOptions m_options;
    std::array<std::vector<Segment>, 5> m_segments; // by data type code 1..4
    std::array<int, 256> m_routingBySlave{};        // index into the routing rows, -1 none
    std::vector<int> m_broadcastRows;               // indexes of the rows marked Broadcast
};

} // namespace routing
