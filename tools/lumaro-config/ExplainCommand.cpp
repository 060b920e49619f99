// lumaro-config explain CONFIG_DIR --slave N --function F --address A [--count C] [--unit N] [--json]
// Say where the converter sends one request, or why it sends it nowhere; no network.

#include "tools/lumaro-config/Command.h"

#include "configurator/routing/RequestRouter.h"
#include "configurator/routing/RouteText.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace lumaro_config {

// Answers where one Modbus request would go under a given configuration, working only from the
// loaded files. run fills a ModbusRequest from the value options, checks it against the function's
// properties, loads the configuration and asks RequestRouter for the route. The result is printed
// as text or JSON. A request that is routed nowhere is still an answer, so it gives exit code 0; 2
// stands for a wrong argument or an unreadable configuration.
extern const Command kExplain;

namespace {

// One value option with its inclusive range and the variable that receives it. The pointer refers
// to locals of run, so a Field must not outlive that call.
struct Field {
    const char* option;
    int low;
    int high;
    int* into;
};

int run(const CommandLine& line) {
    if (line.positional.size() != 1)
        return usageError(kExplain, QStringLiteral("explain takes one configuration folder"));
    const QString& path = line.positional.at(0);
    if (!QFileInfo::exists(path)) {
        printError(QStringLiteral("\"%1\" does not exist.").arg(path));
        return 2;
    }

    routing::ModbusRequest request;
    request.count = 1;
    // -1 lies outside the accepted range 0 to 255 and so means that --unit was not given.
    int unit = -1;
    const Field fields[] = {
        {"slave", 0, 255, &request.slave},
        {"function", 1, 127, &request.function},
        {"address", 0, 65535, &request.address},
        {"count", 1, 65535, &request.count},
        {"unit", 0, 255, &unit},
    };
    for (const Field& f : fields) {
        const QString name = QLatin1String(f.option);
        const bool required = name != QLatin1String("count") && name != QLatin1String("unit");
        if (!line.values.contains(name)) {
            if (required)
                return usageError(kExplain, QStringLiteral("--%1 is needed").arg(name));
            // An optional value left out keeps what was set above: count 1, unit -1.
            continue;
        }
        const std::optional<int> value = routing::parseModbusNumber(line.values.value(name));
        // An empty optional is text that is no number; --function 200 parses but exceeds 127, and
        // both end here. The typed text is filled in last, so a "%1" in it is not replaced by a
        // later arg call.
        if (!value || *value < f.low || *value > f.high)
            return usageError(kExplain, QStringLiteral("--%1 must be a number from %2 to %3, not \"%4\"")
                                            .arg(name)
                                            .arg(f.low)
                                            .arg(f.high)
                                            .arg(line.values.value(name)));
        *f.into = *value;
    }
    // The result is null for a function code that is not known. Such a request is not refused: it
    // skips the count check, still goes to the router and is printed as "not served".
    const routing::FunctionInfo* function = routing::functionInfo(request.function);
    if (function && !function->quantityField && request.count != 1)
        return usageError(
            kExplain,
            QStringLiteral("function %1 writes one point: --count must be 1").arg(request.function));

    routing::ConverterConfiguration config;
    try {
        config = routing::loadConverterConfiguration(path);
    } catch (const FileError& e) {
        printError(e.text());
        return 2;
    }
    routing::RouterOptions options;
    // Set only when given, so that otherwise the router applies its own default.
    if (unit >= 0)
        options.unit = unit;
    const routing::RequestRouter router(config, options);
    const routing::Route route = router.route(request);
    if (line.optionSet) {
        // The mode is added here from the loaded configuration, on top of what routeToJson
        // returns.
        QJsonObject o = routing::routeToJson(request, route, router.configuration());
        o[QStringLiteral("mode")] = project::operationModeCode(config.mode);
        std::fputs(QJsonDocument(o).toJson(QJsonDocument::Indented).constData(), stdout);
        return 0;
    }
    const QString name = function ? QString::fromLatin1(function->name) : QStringLiteral("not served");
    std::printf("slave %d, function %d (%s), address %d, count %d\n%s\n", request.slave, request.function,
                name.toLocal8Bit().constData(), request.address, request.count,
                routing::describeRoute(request, route, router.configuration()).toLocal8Bit().constData());
    return 0;
}

} // namespace

// The value option names must match those in the fields table of run, which looks the values up by
// name.
const Command kExplain = {
    "explain",
    "explain CONFIG_DIR --slave N --function F --address A [--count C] [--unit N] [--json]",
    "Say where the converter sends a request, or why it sends it nowhere",
    "json",
    "print one JSON object instead of text",
    {{"CONFIG_DIR", "the configuration folder (or a bank image)"}},
    run,
    {{"slave", "N", "the slave address the master sends (0 broadcast)"},
     {"function", "F", "the function code (3 read holding registers, 16 write multiple registers ...)"},
     {"address", "A", "the first address, as on the wire (0-based, as the tables count)"},
     {"count", "C", "how many coils or registers (default 1)"},
     {"unit", "N", "in mode 0, the unit address toward the device (default: the slave address)"}},
};

} // namespace lumaro_config
