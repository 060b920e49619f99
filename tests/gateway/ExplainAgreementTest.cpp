// `lumaro-config explain --json` and the emulator's trace say the same of every request:
// random configurations of every mode (devices on 127.0.0.x only) and random requests,
// sent by the test's own master on the emulator's pseudo-terminal.
#include "tests/gateway/GatewayHarness.h"
#include "tests/routing/TestConfiguration.h"
#include "tests/support/BuiltProgram.h"

#include <QJsonArray>

#include <random>

using namespace gateway_test;

namespace {

// Compares, request by request, what the gateway records in its trace with what `explain` predicts
// from the same configuration directory. A seed becomes a configuration plus the facts needed to
// aim at it, and a request is built from those as a frame together with the plain numbers
// `explain` takes as options. One set of devices serves the whole run, while each seed gets a
// gateway of its own. Requests go one at a time: send, read the trace record, run `explain`,
// compare the two decisions, then compare the bytes on the line with the trace.
const char* const kDevices[] = {"127.0.0.2", "127.0.0.3", "127.0.0.4",
                                "127.0.0.5"}; // live, live, silent, dead

// The configuration goes to disk; the other members remember what was put into it, so that
// randomRequest() can aim at a configured slave or row instead of meeting one by chance.
struct Generated {
    TestConfiguration configuration;
    int mode = 0;
    int slave = 1;
    std::vector<int> routed; // slave addresses of the routing rows
    struct Span {
        int type, first, points;
    };
    std::vector<Span> spans;
};

// The mode follows from the seed alone: seeds 1, 2 and 3 give modes 1, 2 and 0. The fixed address,
// the translation rows and the routing rows are filled in whatever the mode is.
Generated generate(unsigned seed, int port) {
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    Generated g;
    g.mode = static_cast<int>(seed % 3);
    g.slave = pick(1, 247);
    TestConfiguration& t = g.configuration;
    t.set("TCP_MODE", g.mode).set("TCP_PORT", port).set("TIME_OUT", 200).set("ADDRESS_RTU", g.slave);
    t.set("ENABLE_BROADCAST", seed % 2 == 0 ? 1 : 0)
        .set("ENABLE_NOEXCEPTION", pick(0, 1))
        .set("TCP_NO_DIS", pick(0, 1));
    const QStringList fixed = QString::fromLatin1(kDevices[pick(0, 3)]).split('.');
    for (int i = 0; i < 4; ++i)
        t.set(QStringLiteral("TCP_FIX1_%1").arg(i + 1).toLatin1().constData(), fixed[i]);
    const bool broadcast = t.parGen.value("ENABLE_BROADCAST") == QLatin1String("1");
    // Rows are drawn independently of each other, so they may overlap or repeat. The same span
    // goes into the table and into g.spans, which keeps the requests aimed at what was really
    // written.
    for (int n = pick(1, 30); n > 0; --n) {
        const int type = pick(1, 4);
        const Generated::Span s{type, pick(0, 300), type <= 2 ? pick(1, 255) : pick(1, 127)};
        g.spans.push_back(s);
        t.translate(type, s.first, QString::fromLatin1(kDevices[pick(0, 3)]), pick(0, 60000), s.points);
    }
    // Shuffling 1 to 247 and then taking a different index for each row gives every row with a
    // non-zero slave an address of its own. The index is at most 15, well inside the vector.
    std::vector<int> free(247);
    std::iota(free.begin(), free.end(), 1);
    std::shuffle(free.begin(), free.end(), rng);
    for (int n = pick(1, 15); n > 0; --n) {
        // Address 0 comes up in about one row of five, and only with broadcast enabled. Such rows
        // stay out of g.routed, which is the pool for ordinary slave addresses.
        const bool zero = broadcast && pick(0, 4) == 0;
        const int sa = zero ? 0 : free[static_cast<std::size_t>(n)];
        const bool udp = pick(0, 3) == 0;
        const QString ip = udp ? QStringLiteral("127.0.0.6") : QString::fromLatin1(kDevices[pick(0, 3)]);
        t.route(sa, ip, pick(0, 247), udp, pick(0, 1) == 1);
        if (!zero)
            g.routed.push_back(sa);
    }
    return g;
}

// High byte first, as Modbus sends its 16-bit fields: 300 becomes 01 2C.
QByteArray word(int v) {
    return QByteArray(1, static_cast<char>((v >> 8) & 0xFF)) + QByteArray(1, static_cast<char>(v & 0xFF));
}

struct Request {
    int slave, function, address, count;
    QByteArray frame;
};

Request randomRequest(std::mt19937& rng, const Generated& g) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    Request r{};
    const int who = pick(0, 9);
    // One request in ten goes to an arbitrary address, which may be 0 or one nobody serves. In
    // mode 2 another two in ten go to slave 0 and the rest to a routed slave; in the other modes
    // the rest go to the converter's own address.
    r.slave = who == 0                  ? pick(0, 247)
              : who <= 2 && g.mode == 2 ? 0
              : g.mode == 2
                  ? g.routed[static_cast<std::size_t>(pick(0, static_cast<int>(g.routed.size()) - 1))]
                  : g.slave;
    const int functions[] = {1, 2, 3, 4, 5, 6, 15, 16, 1, 3, 16, 8, 17, 43};
    r.function = functions[pick(0, 13)];
    if (r.slave == 0 && pick(0, 3) > 0)
        r.function = functions[pick(4, 7)]; // mostly writes: those are broadcast
    // Indexed by function code: 1, 5 and 15 work on type 1, 3, 6 and 16 on type 3. The table ends
    // at 16, so 17 and 43 are caught before the lookup. Type 0 matches no span and leaves the
    // random address in place.
    const int typeOf[] = {0, 1, 2, 3, 4, 1, 3, 0, 0, 0, 0, 0, 0, 0, 0, 1, 3};
    const int type = r.function <= 16 ? typeOf[r.function] : 0;
    r.address = pick(0, 400);
    r.count = pick(1, 12);
    // Mostly inside or across a row of the function's data type.
    std::vector<Generated::Span> rows;
    for (const auto& s : g.spans)
        if (s.type == type)
            rows.push_back(s);
    // The start lies inside the row, but the count may run past its end. For a row at 100 with 5
    // points, the start is 100 to 104 and the count 1 to 8, so 104 with 3 crosses the end.
    if (!rows.empty() && pick(0, 9) < 7) {
        const auto& s = rows[static_cast<std::size_t>(pick(0, static_cast<int>(rows.size()) - 1))];
        r.address = s.first + pick(0, s.points - 1);
        r.count = pick(1, std::min(s.points + 3, 120));
    }
    if (pick(0, 12) == 0)
        r.count = pick(126, 130); // more than one request may name
    if (pick(0, 12) == 0) {
        r.address = 65530;
        r.count = 8; // past address 65535
    }
    QByteArray pdu(1, static_cast<char>(r.function));
    switch (r.function) {
    case 1:
    case 2:
    case 3:
    case 4:
        pdu += word(r.address) + word(r.count);
        break;
    case 5:
        // A single write has no count field, so the count handed to `explain` has to be 1,
        // whatever was drawn above.
        r.count = 1;
        pdu += word(r.address) + word(0xFF00);
        break;
    case 6:
        r.count = 1;
        pdu += word(r.address) + word(pick(0, 65535));
        break;
    case 15:
        // Coils are packed eight to a byte and rounded up: 8 coils need one byte, 9 need two.
        pdu += word(r.address) + word(r.count) + QByteArray(1, static_cast<char>((r.count + 7) / 8)) +
               QByteArray((r.count + 7) / 8, '\x55');
        break;
    case 16:
        pdu += word(r.address) + word(r.count) + QByteArray(1, static_cast<char>(2 * r.count)) +
               QByteArray(2 * r.count, '\x11');
        break;
    case 8:
        pdu += word(0) + word(0x1234);
        break;
    case 43:
        pdu += QByteArray::fromHex("0e0100");
        break;
    }
    // These frames carry no address or count from the request, yet `explain` is given both
    // options, so they get fixed values. Function 17 has no case above because its PDU is the
    // function code alone.
    if (r.function == 8 || r.function == 17 || r.function == 43) {
        r.address = 0;
        r.count = 1;
    }
    r.frame = gateway::withCrc(QByteArray(1, static_cast<char>(r.slave)) + pdu);
    return r;
}

// Keeps only the keys that both sides can know. A trace target also tells how the exchange went,
// for example its result, which a prediction cannot contain.
QJsonObject targetPart(const QJsonObject& t) {
    QJsonObject o;
    for (const char* key : {"row", "ip", "port", "unit", "address", "count", "udp"})
        o[key] = t.value(key);
    return o;
}

TEST(ExplainAgreement, ExplainSaysWhatTheEmulatorDid) {
    constexpr int kSeeds = 9; // three configurations of each mode, broadcast on in every other
    constexpr int kRequests = 14;
    const int port = freePort();
    ASSERT_NE(port, 0);
    const QString p = QString::number(port);
    Devices devices;
    ASSERT_TRUE(devices.start({"tcp:127.0.0.2:" + p + ":2", "tcp:127.0.0.3:" + p + ":3",
                               "silent:127.0.0.4:" + p, "udp:127.0.0.6:" + p + ":6"}));
    int compared = 0;
    for (unsigned seed = 1; seed <= kSeeds; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        QTemporaryDir dir;
        const Generated g = generate(seed, port);
        const QString configuration = dir.filePath("configuration");
        QDir().mkpath(configuration);
        g.configuration.write(configuration);
        Gateway gateway(dir.path());
        ASSERT_TRUE(gateway.start(configuration, {"--quiet"}));
        RawMaster master(gateway.link());
        ASSERT_TRUE(master.isOpen());
        // Requests have a generator apart from the one in generate(), so a change in how many
        // numbers a configuration draws does not shift the requests' random sequence.
        std::mt19937 rng(seed * 7919);
        for (int n = 0; n < kRequests; ++n) {
            const Request r = randomRequest(rng, g);
            SCOPED_TRACE(r.frame.toHex().toStdString());
            master.send(r.frame);
            // Waiting for the record before going on keeps requests from overlapping, so this
            // record belongs to the frame just sent.
            const QJsonObject trace = gateway.next();
            ASSERT_FALSE(trace.isEmpty());
            const ToolRun run = runBuiltProgram(
                "lumaro-config", {"explain", configuration, "--json", "--slave", QString::number(r.slave),
                                  "--function", QString::number(r.function), "--address",
                                  QString::number(r.address), "--count", QString::number(r.count)});
            ASSERT_EQ(run.exitCode, 0) << run.err.constData();
            const QJsonObject explain = QJsonDocument::fromJson(run.out).object();
            for (const char* key : {"route", "reason", "table", "row", "slave", "function"})
                EXPECT_EQ(trace.value(key), explain.value(key)) << key;
            const QString route = explain.value("route").toString();
            if (route == QLatin1String("exception")) {
                EXPECT_EQ(trace.value("exception"), explain.value("exception"));
                EXPECT_EQ(trace.value("exception_from").toString(), "converter");
            }
            if (route == QLatin1String("forward")) {
                EXPECT_EQ(targetPart(trace.value("target").toObject()),
                          targetPart(explain.value("target").toObject()));
            }
            if (route == QLatin1String("broadcast")) {
                // Targets are compared pair by pair, so their order must agree as well. The size
                // is asserted first because the loop indexes both arrays with one counter.
                const QJsonArray a = trace.value("targets").toArray();
                const QJsonArray b = explain.value("targets").toArray();
                ASSERT_EQ(a.size(), b.size());
                for (qsizetype i = 0; i < a.size(); ++i)
                    EXPECT_EQ(targetPart(a[i].toObject()), targetPart(b[i].toObject()));
            }
            // What went back on the line is what the trace says went back.
            const QString result = trace.value("result").toString();
            if (result == QLatin1String("data") || result == QLatin1String("exception")) {
                // The trace holds the answer's PDU in hex; adding the slave address in front and
                // the CRC behind gives the whole frame the master should receive.
                const QByteArray expected =
                    gateway::withCrc(QByteArray(1, static_cast<char>(r.slave)) +
                                     QByteArray::fromHex(trace.value("data").toString().toLatin1()));
                EXPECT_EQ(master.receive(static_cast<int>(expected.size()), 5000).toHex(), expected.toHex());
            } else {
                // Without an answer there must be a reason for it: a route that gives none, or a
                // failure noted in the trace.
                EXPECT_TRUE(route == QLatin1String("no answer") || route == QLatin1String("broadcast") ||
                            trace.contains("failure"))
                    << result.toStdString();
            }
            ++compared;
        }
        EXPECT_EQ(gateway.stop(), 0);
    }
    EXPECT_EQ(compared, kSeeds * kRequests);
}

} // namespace
