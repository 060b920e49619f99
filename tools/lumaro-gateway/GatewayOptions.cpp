/*
 * Turns the command line into a GatewayOptions, or into an error text for the caller to print.
 * parseGatewayOptions() parses with Qt first, then checks what Qt does not: one configuration, no
 * option given twice, exactly one serial side, and numbers in range. Redirect texts go through
 * parseRedirect(), which may look up a host name and so can block for a while. The help text is
 * built from the same Parser, so an option added there appears in both.
 */
#include "tools/lumaro-gateway/GatewayOptions.h"

#include "configurator/routing/ModbusRequest.h"
#include "program/CommandLineHelp.h"

#include <QCommandLineParser>
#include <QHostInfo>

namespace gateway {

namespace {

// The options are members so that the code after parsing can ask for them by object instead of
// repeating their names. They are declared before the constructor body runs, which registers them;
// an option left out of addOptions() would be refused as unknown.
struct Parser {
    QCommandLineParser parser;
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("show this text and exit")};
    QCommandLineOption version{QStringLiteral("version"), QStringLiteral("show the version and exit")};
    QCommandLineOption port{
        QStringLiteral("port"),
        QStringLiteral("serve on this serial port, with the configuration's baud rate, parity "
                       "and stop bits"),
        QStringLiteral("PATH")};
    QCommandLineOption pty{
        QStringLiteral("pty"),
        QStringLiteral("serve on a new pseudo-terminal, LINK a symbolic link to its other end "
                       "for the serial master to open (removed at the end)"),
        QStringLiteral("LINK")};
    QCommandLineOption unit{
        QStringLiteral("unit"),
        QStringLiteral("in mode 0, the unit address toward the devices (default: the slave "
                       "address the master sent)"),
        QStringLiteral("N")};
    QCommandLineOption redirect{QStringLiteral("redirect"),
                                QStringLiteral("send what goes to a table's IP address (on PORT only, when "
                                               "given) to HOST:PORT instead; repeatable"),
                                QStringLiteral("IP[:PORT]=HOST:PORT")};
    QCommandLineOption trace{
        QStringLiteral("trace"),
        QStringLiteral("write one JSON object per request into FILE (- for standard output)"),
        QStringLiteral("FILE.jsonl")};
    QCommandLineOption quiet{QStringLiteral("quiet"),
                             QStringLiteral("no line per request and no summary on the terminal")};

    Parser() {
        parser.setApplicationDescription(QStringLiteral(
            "Behaves as the converter does with a configuration: a Modbus RTU slave on a serial port or a "
            "pseudo-terminal that forwards requests to Modbus TCP devices as its tables say."));
        parser.addOptions({help, version, port, pty, unit, redirect, trace, quiet});
        parser.addPositionalArgument(QStringLiteral("CONFIG_DIR|IMAGE"),
                                     QStringLiteral("a configuration folder (compiled in memory) or a bank "
                                                    "image read from a device"));
    }
};

// Dotted IPv4 address, four decimal octets.
std::optional<quint32> ipv4(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return std::nullopt;
    quint32 ip = 0;
    for (const QString& p : parts) {
        bool ok = false;
        const int octet = p.toInt(&ok, 10);
        // toInt() accepts a leading plus sign, and any number of leading zeros, so the sign and
        // the length are checked separately. Base 10 keeps "010" at ten.
        if (!ok || p.isEmpty() || p.size() > 3 || octet < 0 || octet > 255 || p.startsWith(QLatin1Char('+')))
            return std::nullopt;
        ip = (ip << 8) | static_cast<quint32>(octet);
    }
    return ip;
}

// Port 0 is refused, and so is a text that starts with "0x", whatever number it would give.
std::optional<int> portNumber(const QString& text) {
    const std::optional<int> n = routing::parseModbusNumber(text);
    return n && *n >= 1 && *n <= 65535 && !text.startsWith(QLatin1String("0x")) ? n : std::nullopt;
}

} // namespace

std::optional<Redirect> parseRedirect(const QString& text, QString* error) {
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    const auto bad = [&](const QString& why) {
        *error = QStringLiteral("--redirect %1: %2").arg(text, why);
        return std::nullopt;
    };
    if (equals < 0)
        return bad(QStringLiteral("expected IP[:PORT]=HOST:PORT"));
    const QString from = text.left(equals);
    const QString to = text.mid(equals + 1);
    Redirect r;
    const QStringList fromParts = from.split(QLatin1Char(':'));
    // value(0) gives an empty text rather than failing when there is no first part, and ipv4()
    // refuses that.
    const std::optional<quint32> ip = ipv4(fromParts.value(0));
    if (!ip || fromParts.size() > 2)
        return bad(QStringLiteral("\"%1\" is no IPv4 address with an optional port").arg(from));
    r.ip = *ip;
    if (fromParts.size() == 2) {
        const std::optional<int> port = portNumber(fromParts[1]);
        if (!port)
            return bad(QStringLiteral("\"%1\" is no port number").arg(fromParts[1]));
        r.port = *port;
    }
    const qsizetype colon = to.lastIndexOf(QLatin1Char(':'));
    // Above zero rules out both a missing colon (-1) and an empty host (0).
    const std::optional<int> hostPort = colon > 0 ? portNumber(to.mid(colon + 1)) : std::nullopt;
    if (!hostPort)
        return bad(QStringLiteral("\"%1\" is not HOST:PORT").arg(to));
    r.hostPort = static_cast<quint16>(*hostPort);
    r.hostText = to.left(colon);
    // A literal address needs no lookup and returns at once.
    if (const std::optional<quint32> literal = ipv4(r.hostText)) {
        r.host = QHostAddress(*literal);
        return r;
    }
    // A name is looked up once, at the start.
    const QHostInfo info = QHostInfo::fromName(r.hostText);
    // A name such as localhost can resolve to IPv6 addresses as well; the first IPv4 one is taken
    // and the others are passed over.
    for (const QHostAddress& a : info.addresses()) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol) {
            r.host = a;
            return r;
        }
    }
    return bad(QStringLiteral("\"%1\" has no IPv4 address").arg(r.hostText));
}

std::optional<GatewayOptions> parseGatewayOptions(const QStringList& arguments, QString* error) {
    Parser p;
    if (!p.parser.parse(arguments)) {
        *error = program::parseProblem(p.parser, arguments, [](const QString& option) {
            // Names the kind of value each option takes, for the message about a line that does
            // not parse; the empty text at the end stands for options without one.
            if (option == QLatin1String("--port") || option == QLatin1String("--trace"))
                return QStringLiteral("a file");
            if (option == QLatin1String("--pty"))
                return QStringLiteral("a link name");
            if (option == QLatin1String("--unit"))
                return QStringLiteral("a number");
            if (option == QLatin1String("--redirect"))
                return QStringLiteral("IP[:PORT]=HOST:PORT");
            return QString();
        });
        return std::nullopt;
    }
    GatewayOptions o;
    o.help = p.parser.isSet(p.help);
    o.version = p.parser.isSet(p.version);
    // Returns before the remaining checks, so --help and --version work without a configuration or
    // a serial side. The other fields then keep their defaults.
    if (o.help || o.version)
        return o;
    const QStringList positional = p.parser.positionalArguments();
    if (positional.size() != 1) {
        *error = positional.isEmpty()
                     ? QStringLiteral("a configuration folder or a bank image is needed")
                     : QStringLiteral("one configuration only, not \"%1\"").arg(positional.join(' '));
        return std::nullopt;
    }
    o.input = positional.first();
    // QCommandLineParser::value() would quietly take the last of several values, so all are
    // fetched and a repeat is refused. An option that was not given leaves an empty text and still
    // counts as success.
    const auto single = [&](const QCommandLineOption& option, QString* into) {
        const QStringList values = p.parser.values(option);
        if (values.size() > 1) {
            *error = QStringLiteral("--%1 given twice").arg(option.names().constLast());
            return false;
        }
        *into = values.value(0);
        return true;
    };
    QString unit;
    if (!single(p.port, &o.port) || !single(p.pty, &o.ptyLink) || !single(p.unit, &unit) ||
        !single(p.trace, &o.trace))
        return std::nullopt;
    // True when both are empty or both are given, so exactly one has to be present. An empty PATH
    // or LINK counts as not given.
    if (o.port.isEmpty() == o.ptyLink.isEmpty()) {
        *error = QStringLiteral("one of --port PATH and --pty LINK is needed");
        return std::nullopt;
    }
    // Asks whether the option was given, not whether its text is empty, so an empty value is
    // reported instead of ignored. Without the option o.unit stays unset, which differs from unit
    // 0.
    if (p.parser.isSet(p.unit)) {
        const std::optional<int> n = routing::parseModbusNumber(unit);
        if (!n || *n > 255) {
            *error = QStringLiteral("--unit must be a number from 0 to 255, not \"%1\"").arg(unit);
            return std::nullopt;
        }
        o.unit = *n;
    }
    // The order of the command line is kept, because endpointOf() lets the first of two equal
    // redirects win. parseRedirect() has already filled in error when one fails.
    for (const QString& text : p.parser.values(p.redirect)) {
        const std::optional<Redirect> r = parseRedirect(text, error);
        if (!r)
            return std::nullopt;
        o.redirects.push_back(*r);
    }
    o.quiet = p.parser.isSet(p.quiet);
    return o;
}

QString gatewayHelp() {
    Parser p;
    const QString epilogue = QStringLiteral(
        "Modes: 0 forwards a request whose whole range lies in one translate row, to that row's device,\n"
        "the address moved by the row; 1 forwards what is addressed to ADDRESS_RTU to the fixed IP\n"
        "address unchanged; 2 forwards by the routing row of the slave address.\n"
        "Ctrl-C or SIGTERM ends it and prints a summary.\n"
        "Exit status: 0 ended by Ctrl-C or SIGTERM, 1 the serial side or the trace failed,\n"
        "2 usage or a configuration that does not compile. See lumaro-gateway(1).\n");
    // kUsage ends with a line break for printing by itself; trimmed() takes it off here.
    return program::withUsage(program::helpText(p.parser, QStringLiteral("lumaro-gateway"), epilogue),
                              QString::fromLatin1(kUsage).trimmed());
}

} // namespace gateway
