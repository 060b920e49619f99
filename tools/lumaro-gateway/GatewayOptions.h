#pragma once

#include "tools/lumaro-gateway/Gateway.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace gateway {

inline constexpr char kUsage[] =
    "Usage: lumaro-gateway CONFIG_DIR|IMAGE (--port PATH | --pty LINK) [--unit N] "
    "[--redirect IP[:PORT]=HOST:PORT]... [--trace FILE.jsonl] [--quiet]\n";

// The command line of lumaro-gateway.
struct GatewayOptions {
    QString input; // a configuration folder or a bank image
    QString port;
    QString ptyLink;
    std::optional<int> unit;
    std::vector<Redirect> redirects;
    QString trace;
    bool quiet = false;
    bool help = false;
    bool version = false;
};

// nullopt with `error` for a line that cannot be used (exit 2).
std::optional<GatewayOptions> parseGatewayOptions(const QStringList& arguments, QString* error);
QString gatewayHelp();

// "192.168.1.10=127.0.0.1:1502", "192.168.1.10:502=localhost:5020": nullopt with `error`
// when it is not that shape, or HOST has no IPv4 address.
std::optional<Redirect> parseRedirect(const QString& text, QString* error);

} // namespace gateway
