/*
 * Decides where a Modbus request goes, or which exception or silence it gets. The constructor
 * turns the configuration's tables into lookup indexes; route() then tests the slave address, next
 * the function code, and hands over to the method of the operation mode. The indexes hold
 * positions in m_config's vectors, so the configuration must stay unchanged once they are built.
 * Routing itself is const and leaves no trace from one request to the next.
 */
#include "configurator/routing/RequestRouter.h"

#include <algorithm>

namespace routing {

namespace {

// One more than the highest address, for comparison with exclusive ends: a range may end at 65536
// exactly.
constexpr int kAddressSpace = 65536;

Route exceptionRoute(RouteReason reason, int code) {
    Route r;
    r.kind = RouteKind::Exception;
    r.reason = reason;
    r.exception = code;
    return r;
}

Route ignoreRoute(RouteReason reason) {
    Route r;
    r.kind = RouteKind::Ignore;
    r.reason = reason;
    return r;
}

} // namespace

RequestRouter::RequestRouter(ConverterConfiguration configuration, RouterOptions options)
    : m_config(std::move(configuration)), m_options(options) {
    buildTranslateIndex();
    // Index 0 is a real row, so the zeros from the member's initializer cannot stand for "no row".
    m_routingBySlave.fill(-1);
    for (std::size_t i = 0; i < m_config.routing.size(); ++i) {
        const RoutingRow& row = m_config.routing[i];
        // The first row of a slave address wins, as the converter searches its table in order.
        if (row.rtuSa > 0 && row.rtuSa < 256 && m_routingBySlave[row.rtuSa] < 0)
            m_routingBySlave[row.rtuSa] = static_cast<int>(i);
        // Independent of the slave lookup above: a second row with the same slave address gets no
        // direct requests but still receives broadcasts.
        if (row.broadcast)
            m_broadcastRows.push_back(static_cast<int>(i));
    }
}

// Cuts the address line at every start and end of a row, so the set of covering rows is constant
// within a segment. Rows A 100..119 and B 110..149, in that order, give bounds 100, 110, 120 and
// 150. Their stairs are (120, A), then (120, A) (150, B), then (150, B), and an empty one at 150.
void RequestRouter::buildTranslateIndex() {
    for (int type = 1; type <= 4; ++type) {
        std::vector<int> rows;
        std::vector<int> bounds;
        for (std::size_t i = 0; i < m_config.translate.size(); ++i) {
            const TranslateRow& t = m_config.translate[i];
            if (t.dataType != type || t.points <= 0)
                continue;
            rows.push_back(static_cast<int>(i));
            bounds.push_back(t.rtuAddress);
            bounds.push_back(t.rtuAddress + t.points);
        }
        std::sort(bounds.begin(), bounds.end());
        bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
        std::vector<Segment>& segments = m_segments[static_cast<std::size_t>(type)];
        for (std::size_t k = 0; k + 1 < bounds.size(); ++k) {
            Segment s{bounds[k], {}};
            for (int index : rows) {
                const TranslateRow& t = m_config.translate[static_cast<std::size_t>(index)];
                // The end is exclusive. A later row that reaches no further than an earlier one
                // could not be the first match for any range, so it is left out; that keeps the
                // ends rising, as the binary search in findTranslateRow needs.
                const int end = t.rtuAddress + t.points;
                if (t.rtuAddress <= s.start && end > s.start &&
                    (s.stair.empty() || end > s.stair.back().first))
                    s.stair.emplace_back(end, index);
            }
            // A gap between rows is stored too, with an empty stair, so that an address in it is
            // not credited to the segment before.
            segments.push_back(std::move(s));
        }
        // The last bound only ends the segment before it.
        if (!bounds.empty())
            segments.push_back(Segment{bounds.back(), {}});
    }
}

// Finds the first row in table order that holds the whole range, by two binary searches. With rows
// A 100..119 and B 110..149, address 115 lies in the segment at 110: count 5 ends at 120 and gives
// A, count 10 ends at 125 and gives B, count 40 ends at 155 and gives -1.
int RequestRouter::findTranslateRow(int dataType, int address, int count) const {
    if (dataType < 1 || dataType > 4)
        return -1;
    const std::vector<Segment>& segments = m_segments[static_cast<std::size_t>(dataType)];
    auto after = std::upper_bound(segments.begin(), segments.end(), address,
                                  [](int a, const Segment& s) { return a < s.start; });
    // True when the type has no rows as well as when the address lies below the first one; after -
    // 1 would be invalid in both cases.
    if (after == segments.begin())
        return -1;
    const Segment& s = *(after - 1);
    const int end = address + count;
    auto it = std::lower_bound(s.stair.begin(), s.stair.end(), end,
                               [](const std::pair<int, int>& step, int e) { return step.first < e; });
    return it == s.stair.end() ? -1 : it->second;
}

int RequestRouter::firstOverlappingRow(int dataType, int address, int count) const {
    // Only on the way to an exception: a plain scan is enough there.
    for (std::size_t i = 0; i < m_config.translate.size(); ++i) {
        // Both ranges are half-open, so neighbours do not overlap: a row 100..119 is not touched
        // by a request at 120.
        const TranslateRow& t = m_config.translate[i];
        if (t.dataType == dataType && t.points > 0 && t.rtuAddress < address + count &&
            address < t.rtuAddress + t.points)
            return static_cast<int>(i);
    }
    return -1;
}

Route RequestRouter::route(const ModbusRequest& request, bool wellFormed) const {
    using project::OperationMode;
    // Slave 0 must be handled first: the constructor gives it no entry in m_routingBySlave, so it
    // would otherwise count as another slave.
    if (request.slave == 0) {
        if (m_config.mode == OperationMode::Routing && m_config.broadcastEnabled)
            return routeBroadcast(request);
        return ignoreRoute(RouteReason::BroadcastOff);
    }
    const bool served = m_config.mode == OperationMode::Routing
                            ? request.slave < 256 && m_routingBySlave[request.slave] >= 0
                            : request.slave == m_config.slaveAddress;
    if (!served)
        return ignoreRoute(RouteReason::OtherSlave);
    // Tested after the slave address, so that an unknown function sent to another slave gets
    // silence and not an exception.
    const FunctionInfo* function = functionInfo(request.function);
    if (!function)
        return exceptionRoute(RouteReason::IllegalFunction, exception::kIllegalFunction);
    switch (m_config.mode) {
    case OperationMode::Normal:
        return routeNormal(request, *function, wellFormed);
    case OperationMode::FixedIp:
        return routeFixedIp(request);
    case OperationMode::Routing:
        return routeRouting(request);
    }
    return ignoreRoute(RouteReason::OtherSlave);
}

Route RequestRouter::routeNormal(const ModbusRequest& request, const FunctionInfo& function,
                                 bool wellFormed) const {
    // The checks in the order the protocol gives them: function, quantity, address.
    if (!wellFormed || request.count < 1 || request.count > function.maxQuantity)
        return exceptionRoute(RouteReason::IllegalValue, exception::kIllegalDataValue);
    // Address 65535 with count 1 ends at 65536 and passes; with count 2 it is refused.
    if (request.address < 0 || request.address + request.count > kAddressSpace)
        return exceptionRoute(RouteReason::PastAddressSpace, exception::kIllegalDataAddress);
    const int type = static_cast<int>(function.dataType);
    const int index = findTranslateRow(type, request.address, request.count);
    if (index < 0) {
        // Both outcomes answer exception 2; the scan only settles the reason and which row to
        // name. For a row 100..119, a request for 118..121 crosses it.
        const int crossed = firstOverlappingRow(type, request.address, request.count);
        Route r = exceptionRoute(crossed < 0 ? RouteReason::NoRow : RouteReason::CrossesRow,
                                 exception::kIllegalDataAddress);
        if (crossed >= 0) {
            const TranslateRow& t = m_config.translate[static_cast<std::size_t>(crossed)];
            r.table = RouteTable::Translate;
            r.row = t.row;
            r.description = t.description;
        }
        return r;
    }
    const TranslateRow& t = m_config.translate[static_cast<std::size_t>(index)];
    Route r;
    r.table = RouteTable::Translate;
    r.row = t.row;
    r.description = t.description;
    // Keeps the offset within the row: with rtuAddress 100 and tcpAddress 40, request address 112
    // becomes 52. The sum can leave the address space even though the request did not: with
    // tcpAddress 65530, address 105 maps to 65535 and passes, 106 is refused.
    const int deviceAddress = request.address - t.rtuAddress + t.tcpAddress;
    if (deviceAddress + request.count > kAddressSpace) {
        r.kind = RouteKind::Exception;
        r.reason = RouteReason::PastDeviceAddressSpace;
        r.exception = exception::kIllegalDataAddress;
        return r;
    }
    r.kind = RouteKind::Forward;
    r.reason = RouteReason::TranslateRow;
    // The translate table names no unit: the slave address the master sent goes on, as in
    // mode 1, so that a device behind a TCP-to-RTU gateway gets the address the SCADA program
    // uses (the reasons are in lumaro-gateway(1)); --unit replaces it.
    r.targets.push_back(RouteTarget{t.row, t.ip, m_config.tcpPort, m_options.unit.value_or(request.slave),
                                    deviceAddress, request.count, false});
    return r;
}

// The quantity and address checks belong to mode 0; here both values go on as they came. Row 0
// tells readers of the target that no table was involved.
Route RequestRouter::routeFixedIp(const ModbusRequest& request) const {
    Route r;
    r.kind = RouteKind::Forward;
    r.reason = RouteReason::FixedIp;
    r.targets.push_back(RouteTarget{0, m_config.fixedIp, m_config.tcpPort, request.slave, request.address,
                                    request.count, false});
    return r;
}

Route RequestRouter::routeRouting(const ModbusRequest& request) const {
    // Relies on route() having found an entry for this slave; -1 would index outside the table.
    // The row replaces the slave address with its own tcpSa and chooses UDP or not, while the data
    // address stays as sent.
    const RoutingRow& row = m_config.routing[static_cast<std::size_t>(m_routingBySlave[request.slave])];
    Route r;
    r.kind = RouteKind::Forward;
    r.reason = RouteReason::RoutingRow;
    r.table = RouteTable::Routing;
    r.row = row.row;
    r.description = row.description;
    r.targets.push_back(
        RouteTarget{row.row, row.ip, m_config.tcpPort, row.tcpSa, request.address, request.count, row.udp});
    return r;
}

Route RequestRouter::routeBroadcast(const ModbusRequest& request) const {
    const FunctionInfo* function = functionInfo(request.function);
    // An unserved function is ignored here too, not answered with exception 1, because a broadcast
    // gets no answer.
    if (!function || !function->write)
        return ignoreRoute(RouteReason::BroadcastNotWrite);
    Route r;
    r.kind = RouteKind::Broadcast;
    r.reason = RouteReason::BroadcastRows;
    r.table = RouteTable::Routing;
    // With no row marked, the route stays a Broadcast with empty targets, so its users must not
    // assume a first target.
    for (int index : m_broadcastRows) {
        const RoutingRow& row = m_config.routing[static_cast<std::size_t>(index)];
        r.targets.push_back(RouteTarget{row.row, row.ip, m_config.tcpPort, row.tcpSa, request.address,
                                        request.count, row.udp});
    }
    return r;
}

} // namespace routing
