#pragma once

#include "configurator/routing/RequestRouter.h"

#include <QJsonObject>
#include <QString>

namespace routing {

// The words of a route, shared by `lumaro-config explain`, the emulator's trace and the
// translate editor's "Where does a request go?" box, so that all say the same.

// "forward", "broadcast", "exception", "no answer"
QString routeKindKey(RouteKind kind);
// A short key of the reason, for scripts: "translate row", "crosses row", "other slave" ...
QString routeReasonKey(RouteReason reason);

// What the converter does with the request, in a sentence or two:
//   translate row 3 ("Boiler"): Holding Register 100..119 -> 127.0.0.2 port 502, unit 1,
//   addresses 52..53
//   exception 2 (illegal data address): 118..121 crosses the end of translate row 3 ...
QString describeRoute(const ModbusRequest& request, const Route& route, const ConverterConfiguration& config);

// The request and its route as one JSON object:
//   slave, function, address, count           the request
//   route      routeKindKey
//   reason     routeReasonKey
//   table      "translate", "routing" or null
//   row        the row (1-based) or null; for "crosses row" the first row crossed
//   description  that row's description (absent without a row)
//   exception  the converter's own exception code (Exception routes only)
//   target     {row, ip, port, unit, address, count, udp} (Forward routes)
//   targets    [target...] (Broadcast routes)
//   text       describeRoute
QJsonObject routeToJson(const ModbusRequest& request, const Route& route,
                        const ConverterConfiguration& config);
QJsonObject targetToJson(const RouteTarget& target);

} // namespace routing
