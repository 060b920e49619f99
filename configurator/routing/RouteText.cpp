/*
 * Puts a finished Route into words: short keys, a sentence for people and a JSON object that
 * contains both. describeRoute chooses its sentence by the reason, while routeToJson chooses its
 * optional fields by the kind, so the two must agree as they do in what RequestRouter returns. The
 * configuration passed in must be the one the route was made with, because translate rows are
 * looked up in it again by number. Nothing here changes the route or keeps state.
 */
#include "configurator/routing/RouteText.h"

#include <QJsonArray>

namespace routing {

namespace {

// The last address is inclusive: first 100 and count 20 give 100..119. A count of 1, 0 or -1 shows
// the first number alone.
QString range(int first, int count) {
    return count <= 1 ? QString::number(first) : QStringLiteral("%1..%2").arg(first).arg(first + count - 1);
}

QString tableName(RouteTable table) {
    switch (table) {
    case RouteTable::Translate:
        return QStringLiteral("translate");
    case RouteTable::Routing:
        return QStringLiteral("routing");
    case RouteTable::None:
        break;
    }
    return {};
}

// "translate row 3", with what is known of it in brackets: ("Boiler", Holding Register 100..119)
QString rowName(const Route& route, const QString& span = {}) {
    QString text = QStringLiteral("%1 row %2").arg(tableName(route.table)).arg(route.row);
    QStringList known;
    if (!route.description.isEmpty())
        known << QStringLiteral("\"%1\"").arg(route.description);
    if (!span.isEmpty())
        known << span;
    // Without a description or a span the brackets are dropped, leaving for example "translate row
    // 3".
    if (!known.isEmpty())
        text += QStringLiteral(" (%1)").arg(known.join(QStringLiteral(", ")));
    return text;
}

QString targetText(const RouteTarget& t) {
    return QStringLiteral("%1 port %2%3, unit %4, %5 %6")
        .arg(ipText(t.ip))
        .arg(t.port)
        .arg(t.udp ? QStringLiteral(" (UDP)") : QString())
        .arg(t.unit)
        .arg(t.count <= 1 ? QStringLiteral("address") : QStringLiteral("addresses"))
        .arg(range(t.address, t.count));
}

// Row numbers start at 1, so row 3 is element 2; this holds as long as a row's number is its
// position in the table. Row 0, meaning no row, gives nullptr, and callers then leave the span
// out.
const TranslateRow* translateRow(const ConverterConfiguration& config, int row) {
    return row >= 1 && row <= static_cast<int>(config.translate.size())
               ? &config.translate[static_cast<std::size_t>(row - 1)]
               : nullptr;
}

// Shows the addresses as the master sees them, not those on the device.
QString rowSpan(const TranslateRow& t) {
    return QStringLiteral("%1 %2").arg(dataTypeName(t.dataType), range(t.rtuAddress, t.points));
}

QString requestRange(const ModbusRequest& request) {
    return range(request.address, request.count);
}

QString exceptionText(int code) {
    return QStringLiteral("exception %1 (%2)").arg(code).arg(exceptionName(code));
}

} // namespace

QString routeKindKey(RouteKind kind) {
    switch (kind) {
    case RouteKind::Forward:
        return QStringLiteral("forward");
    case RouteKind::Broadcast:
        return QStringLiteral("broadcast");
    case RouteKind::Exception:
        return QStringLiteral("exception");
    // Leaves the switch for the shared return below. With no default label, compilers can warn
    // when a new kind is not handled.
    case RouteKind::Ignore:
        break;
    }
    return QStringLiteral("no answer");
}

QString routeReasonKey(RouteReason reason) {
    switch (reason) {
    case RouteReason::TranslateRow:
        return QStringLiteral("translate row");
    case RouteReason::FixedIp:
        return QStringLiteral("fixed ip");
    case RouteReason::RoutingRow:
        return QStringLiteral("routing row");
    case RouteReason::BroadcastRows:
        return QStringLiteral("broadcast rows");
    case RouteReason::IllegalFunction:
        return QStringLiteral("illegal function");
    case RouteReason::IllegalValue:
        return QStringLiteral("illegal value");
    case RouteReason::PastAddressSpace:
        return QStringLiteral("past address 65535");
    case RouteReason::CrossesRow:
        return QStringLiteral("crosses row");
    case RouteReason::NoRow:
        return QStringLiteral("no row");
    case RouteReason::PastDeviceAddressSpace:
        return QStringLiteral("past device address 65535");
    case RouteReason::OtherSlave:
        return QStringLiteral("other slave");
    case RouteReason::BroadcastOff:
        return QStringLiteral("broadcast off");
    // Covers more than reads: a function the converter does not serve, sent to slave 0, gets this
    // reason as well.
    case RouteReason::BroadcastNotWrite:
        return QStringLiteral("broadcast read");
    }
    return {};
}

// Builds the sentence from three sources: the route gives the reason, row and targets, the request
// gives the numbers the master sent, and the configuration gives the row's span and the mode. The
// reasons TranslateRow, FixedIp and RoutingRow read targets.front(), so a route with one of them
// must have a target, as those from RequestRouter do.
QString describeRoute(const ModbusRequest& request, const Route& route,
                      const ConverterConfiguration& config) {
    const int mode = project::operationModeCode(config.mode);
    switch (route.reason) {
    case RouteReason::TranslateRow: {
        const TranslateRow* t = translateRow(config, route.row);
        // The span follows the colon here and is therefore not passed to rowName. Passing the
        // three texts in one arg call fills all places at once, so a percent sign followed by a
        // digit in a description is not taken for another place.
        return QStringLiteral("%1: %2 -> %3")
            .arg(rowName(route), t ? rowSpan(*t) : QString(), targetText(route.targets.front()));
    }
    case RouteReason::FixedIp:
        return QStringLiteral("mode 1, the fixed IP address: -> %1").arg(targetText(route.targets.front()));
    case RouteReason::RoutingRow:
        return QStringLiteral("%1: slave %2 -> %3")
            .arg(rowName(route))
            .arg(request.slave)
            .arg(targetText(route.targets.front()));
    case RouteReason::BroadcastRows: {
        // Without this case the sentence would stop after its colon when no row is marked.
        if (route.targets.empty())
            return QStringLiteral("broadcast, not answered: no routing row is marked Broadcast, so it goes "
                                  "nowhere");
        QStringList to;
        for (const RouteTarget& t : route.targets)
            to << QStringLiteral("routing row %1 -> %2").arg(t.row).arg(targetText(t));
        return QStringLiteral("broadcast, not answered: ") + to.join(QStringLiteral("; "));
    }
    case RouteReason::IllegalFunction:
        return QStringLiteral(
                   "%1: the converter serves the functions 1, 2, 3, 4, 5, 6, 15 and 16 only, not %2")
            .arg(exceptionText(route.exception))
            .arg(request.function);
    // One reason stands for two causes, which the route does not tell apart, so the sentence names
    // both. Function 3 with quantity 126 is over its limit of 125; a malformed write may show a
    // quantity that is itself allowed, and a PDU too short for its fields shows -1.
    case RouteReason::IllegalValue:
        return QStringLiteral(
                   "%1: a quantity of %2 is outside what one request of function %3 may name, or the "
                   "request is malformed")
            .arg(exceptionText(route.exception))
            .arg(request.count)
            .arg(request.function);
    // Address 65535 with count 2 reads "65535..65536 runs past address 65535".
    case RouteReason::PastAddressSpace:
        return QStringLiteral("%1: %2 runs past address 65535")
            .arg(exceptionText(route.exception), requestRange(request));
    case RouteReason::CrossesRow: {
        // The route names the first row crossed in table order; the range may cross others that
        // the sentence does not mention.
        const TranslateRow* t = translateRow(config, route.row);
        return QStringLiteral("%1: %2 crosses the bounds of %3 and no row of its data type holds it whole")
            .arg(exceptionText(route.exception), requestRange(request),
                 rowName(route, t ? rowSpan(*t) : QString()));
    }
    case RouteReason::NoRow: {
        // A NoRow route carries no table or row, so the data type has to be found again from the
        // function code. The word "data" stands in for a function without an entry in the table.
        const FunctionInfo* f = functionInfo(request.function);
        return QStringLiteral("%1: no translate row maps %2 %3")
            .arg(exceptionText(route.exception),
                 f ? dataTypeName(static_cast<int>(f->dataType)) : QStringLiteral("data"),
                 requestRange(request));
    }
    // The range shown is the one the master asked for; the device address that went too far is not
    // part of the route.
    case RouteReason::PastDeviceAddressSpace: {
        const TranslateRow* t = translateRow(config, route.row);
        return QStringLiteral("%1: %2 would move %3 past address 65535 of the device")
            .arg(exceptionText(route.exception), rowName(route, t ? rowSpan(*t) : QString()),
                 requestRange(request));
    }
    case RouteReason::OtherSlave:
        // Mode 2 serves a table of slave addresses, the other modes a single one, so the two
        // sentences explain the silence differently.
        if (config.mode == project::OperationMode::Routing)
            return QStringLiteral("no answer: no routing row has Slave ID %1 (mode 2 answers the slave "
                                  "addresses of its routing table only)")
                .arg(request.slave);
        return QStringLiteral("no answer: the converter (mode %1) answers slave address %2 only, not %3")
            .arg(mode)
            .arg(config.slaveAddress)
            .arg(request.slave);
    // The route gives the same reason for broadcast switched off in mode 2 and for a mode that
    // does not forward broadcasts; the mode tells them apart.
    case RouteReason::BroadcastOff:
        return config.mode == project::OperationMode::Routing
                   ? QStringLiteral("no answer: slave 0 is a broadcast, and broadcast is off")
                   : QStringLiteral("no answer: slave 0 is a broadcast, which only mode 2 forwards");
    case RouteReason::BroadcastNotWrite:
        return QStringLiteral(
                   "no answer, not forwarded: function %1 cannot be broadcast (only 5, 6, 15 and 16)")
            .arg(request.function);
    }
    // Each named reason has returned above; this is reached only by a value outside the
    // enumeration.
    return {};
}

QJsonObject targetToJson(const RouteTarget& t) {
    QJsonObject o;
    // A default QJsonValue is null, so the key stays present. Mode 1 targets have row 0 and show
    // null here.
    o[QStringLiteral("row")] = t.row > 0 ? QJsonValue(t.row) : QJsonValue();
    o[QStringLiteral("ip")] = ipText(t.ip);
    o[QStringLiteral("port")] = t.port;
    o[QStringLiteral("unit")] = t.unit;
    o[QStringLiteral("address")] = t.address;
    o[QStringLiteral("count")] = t.count;
    o[QStringLiteral("udp")] = t.udp;
    return o;
}

QJsonObject routeToJson(const ModbusRequest& request, const Route& route,
                        const ConverterConfiguration& config) {
    QJsonObject o;
    o[QStringLiteral("slave")] = request.slave;
    o[QStringLiteral("function")] = request.function;
    // Null marks a field the request did not yield (-1). The test includes 0 because address 0 is
    // valid and a quantity of 0, though refused in mode 0, should still be shown as sent.
    o[QStringLiteral("address")] = request.address >= 0 ? QJsonValue(request.address) : QJsonValue();
    o[QStringLiteral("count")] = request.count >= 0 ? QJsonValue(request.count) : QJsonValue();
    o[QStringLiteral("route")] = routeKindKey(route.kind);
    o[QStringLiteral("reason")] = routeReasonKey(route.reason);
    o[QStringLiteral("table")] =
        route.table == RouteTable::None ? QJsonValue() : QJsonValue(tableName(route.table));
    o[QStringLiteral("row")] = route.row > 0 ? QJsonValue(route.row) : QJsonValue();
    // Follows the row, not the kind: an exception for a crossed row has a description, one for no
    // row has none. A row whose description is empty still gets the key.
    if (route.row > 0)
        o[QStringLiteral("description")] = route.description;
    if (route.kind == RouteKind::Exception)
        o[QStringLiteral("exception")] = route.exception;
    // A Forward route must hold a target, since front() on an empty vector is undefined.
    if (route.kind == RouteKind::Forward)
        o[QStringLiteral("target")] = targetToJson(route.targets.front());
    // The array is written even when it is empty, so a broadcast that reaches no row shows [] and
    // not a missing key.
    if (route.kind == RouteKind::Broadcast) {
        QJsonArray targets;
        for (const RouteTarget& t : route.targets)
            targets.append(targetToJson(t));
        o[QStringLiteral("targets")] = targets;
    }
    o[QStringLiteral("text")] = describeRoute(request, route, config);
    return o;
}

} // namespace routing
