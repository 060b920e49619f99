// lumaro-gateway end to end: mbpoll as the serial master on its pseudo-terminal, pymodbus
// devices on 127.0.0.x behind it; every mode, each data type and write, the refusals, dead
// and silent devices, UDP rows, broadcast, and the command line.
#include "tests/gateway/GatewayHarness.h"
#include "tests/routing/TestConfiguration.h"
#include "tests/support/BuiltProgram.h"

#include <QJsonArray>

using namespace gateway_test;

namespace {

// Runs the real gateway between a serial master and Modbus devices, and checks each exchange from
// three sides: what the master got, what the trace recorded and what the devices logged. The
// devices and their port are shared by the whole suite, so values written by one test are still
// there for the next. Each test writes its own configuration into a temporary directory and starts
// its own gateway. Tables of cases go through runCases(), one request at a time; broadcasts and
// odd byte sequences are sent by a raw master instead.
class GatewayEndToEnd : public ::testing::Test {
protected:
    // Starts the devices once for all tests. The last number of a TCP or UDP entry is the one
    // later passed to series() as the device, and it selects the values expected from that
    // address. The silent entry has none, as it never answers.
    static void SetUpTestSuite() {
        s_port = freePort();
        ASSERT_NE(s_port, 0);
        s_devices = new Devices;
        const QString p = QString::number(s_port);
        ASSERT_TRUE(s_devices->start({"tcp:127.0.0.2:" + p + ":2", "tcp:127.0.0.3:" + p + ":3",
                                      "silent:127.0.0.4:" + p, "udp:127.0.0.6:" + p + ":6"}));
    }
    static void TearDownTestSuite() {
        delete s_devices;
        s_devices = nullptr;
    }

    QString port() const { return QString::number(s_port); }
    QByteArray device(const char* kind, const char* ip) const {
        return QByteArray(kind) + ' ' + ip + ':' + port().toLatin1();
    }

    // Mode 0, slave 1, 400 ms: one row per data type on the devices, a row on a device that
    // never answers (.4), one on none at all (.5), one on an address only --redirect reaches (.7).
    QString modeZero(bool noException = false) {
        TestConfiguration t;
        t.set("TCP_PORT", s_port).set("TIME_OUT", 400).set("ENABLE_NOEXCEPTION", noException ? 1 : 0);
        // The trace numbers rows from 1 in the order of these calls, so inserting one shifts the
        // row expected by the cases. A row maps by offset: address 105 in the first becomes 105 -
        // 100 + 40 = 45 on the device. The first two rows touch at 119 and 120 but lead to
        // different devices, which the case across two rows depends on.
        t.translate(3, 100, "127.0.0.2", 40, 20, "boiler")
            .translate(3, 120, "127.0.0.3", 0, 20, "second")
            .translate(1, 0, "127.0.0.2", 100, 32, "valves")
            .translate(2, 0, "127.0.0.3", 200, 32, "switches")
            .translate(4, 10, "127.0.0.2", 1000, 10, "meters")
            .translate(3, 300, "127.0.0.4", 0, 10, "silent")
            .translate(3, 400, "127.0.0.5", 0, 10, "dead")
            .translate(3, 500, "127.0.0.7", 0, 10, "moved");
        return write(t);
    }

    // Each call gets a numbered directory of its own, so a test can write several configurations
    // without one overwriting another.
    QString write(const TestConfiguration& t) {
        const QString dir = m_dir.filePath(QString::number(++m_configurations));
        QDir().mkpath(dir);
        t.write(dir);
        return dir;
    }

    // Lists the values a device should hold at consecutive addresses: first 45 and count 3 ask for
    // 45, 46 and 47. The addresses are the device's, after translation, not those the master
    // names.
    static std::vector<int> series(int (*of)(int, int), int device, int first, int count) {
        std::vector<int> v;
        for (int a = first; a < first + count; ++a)
            v.push_back(of(device, a));
        return v;
    }

    // The cases fill this by position, so a field added or moved here has to be added or moved in
    // every table below.
    struct MasterCase {
        const char* name;
        QStringList arguments;   // mbpoll's; values to write after "--"
        std::vector<int> values; // read back (empty: none checked)
        QByteArray deviceSaw;    // a line of the devices' log; empty: the devices saw nothing
        QByteArray masterSays;   // on mbpoll's stderr; empty: it succeeded
        const char* result;      // the trace's result
        int row;                 // the trace's row (0: null)
        const char* failure;     // the start of the trace's failure, or nullptr
    };

    // Each case must lead to exactly one trace record, also when the master gets no answer. A case
    // with none or two would make the later ones compare against the wrong record.
    void runCases(Gateway& gateway, const std::vector<MasterCase>& cases) {
        for (const MasterCase& c : cases) {
            SCOPED_TRACE(c.name);
            // The log is shared by the suite; emptied here, it shows only what this case causes.
            // The check that nothing was requested relies on that.
            s_devices->clearLog();
            // Values to write stand after "--".
            const qsizetype dashes = c.arguments.indexOf("--");
            // The "--" itself is dropped: {"-r", "110", "--", "77"} gives the options {"-r",
            // "110"} and the value list {"77"}.
            const MasterRun run =
                dashes < 0 ? mbpoll(gateway.link(), c.arguments)
                           : mbpoll(gateway.link(), c.arguments.mid(0, dashes), c.arguments.mid(dashes + 1));
            if (c.masterSays.isEmpty()) {
                EXPECT_EQ(run.exitCode, 0) << run.err.constData();
            } else {
                // The exit code is left unchecked when an error is expected; the message tells
                // which error it was.
                EXPECT_TRUE(run.err.contains(c.masterSays)) << run.err.constData();
            }
            if (!c.values.empty()) {
                EXPECT_EQ(run.values(), c.values) << run.out.constData();
            }
            const QJsonObject record = gateway.next();
            EXPECT_EQ(record.value("result").toString(), QLatin1String(c.result));
            // A null row is read as 0, which is free for this use because real rows start at 1.
            EXPECT_EQ(record.value("row").toInt(0), c.row);
            if (c.failure) {
                EXPECT_TRUE(record.value("failure").toString().startsWith(QLatin1String(c.failure)))
                    << record.value("failure").toString().toStdString();
            }
            // Forwarded requests appear as REQ lines and writes also as SET lines. A refused
            // request must leave no REQ at all, while an expected line is waited for, since the
            // device may log it a little later than the master finishes.
            if (c.deviceSaw.isEmpty()) {
                EXPECT_FALSE(s_devices->log().contains("REQ")) << s_devices->log().constData();
            } else {
                EXPECT_TRUE(s_devices->waitForLog(c.deviceSaw)) << s_devices->log().constData();
            }
        }
    }

    // Inline static members, so they can be defined in the class and outlive the fixture object
    // that is made anew for every test.
    static inline Devices* s_devices = nullptr;
    static inline int s_port = 0;
    QTemporaryDir m_dir;
    int m_configurations = 0;
};

TEST_F(GatewayEndToEnd, ModeZeroServesEveryDataTypeAndRefusesAsTheTableSays) {
    Gateway gateway(m_dir.path());
    ASSERT_TRUE(gateway.start(modeZero(), {"--redirect", "127.0.0.7=127.0.0.3:" + port()}));
    const QByteArray two = device("tcp", "127.0.0.2");
    const QByteArray three = device("tcp", "127.0.0.3");
    // The order matters twice: the checks below pick records by index, and the summary counts all
    // cases. Device addresses follow from the rows, for example input register 12 from 12 - 10 +
    // 1000 = 1002 and coil 3 from 3 - 0 + 100 = 103.
    runCases(gateway, {
                          {"holding registers",
                           {"-a", "1", "-t", "4", "-r", "105", "-c", "3"},
                           series(holding, 2, 45, 3),
                           "REQ " + two + " unit=1 fc=3 address=45 count=3",
                           {},
                           "data",
                           1,
                           nullptr},
                          {"input registers",
                           {"-a", "1", "-t", "3", "-r", "12", "-c", "2"},
                           series(inputRegister, 2, 1002, 2),
                           "REQ " + two + " unit=1 fc=4 address=1002 count=2",
                           {},
                           "data",
                           5,
                           nullptr},
                          {"coils",
                           {"-a", "1", "-t", "0", "-r", "3", "-c", "5"},
                           series(coil, 2, 103, 5),
                           "REQ " + two + " unit=1 fc=1 address=103 count=5",
                           {},
                           "data",
                           3,
                           nullptr},
                          {"discrete inputs",
                           {"-a", "1", "-t", "1", "-r", "4", "-c", "6"},
                           series(discreteInput, 3, 204, 6),
                           "REQ " + three + " unit=1 fc=2 address=204 count=6",
                           {},
                           "data",
                           4,
                           nullptr},
                          {"write single register",
                           {"-a", "1", "-t", "4", "-r", "110", "--", "77"},
                           {},
                           "SET " + two + " unit=1 fc=6 address=50 values=77",
                           {},
                           "data",
                           1,
                           nullptr},
                          {"write multiple registers",
                           {"-a", "1", "-t", "4", "-r", "111", "--", "5", "6"},
                           {},
                           "SET " + two + " unit=1 fc=16 address=51 values=5,6",
                           {},
                           "data",
                           1,
                           nullptr},
                          {"write single coil",
                           {"-a", "1", "-t", "0", "-r", "7", "--", "1"},
                           {},
                           "SET " + two + " unit=1 fc=5 address=107 values=1",
                           {},
                           "data",
                           3,
                           nullptr},
                          {"write multiple coils",
                           {"-a", "1", "-t", "0", "-r", "8", "--", "1", "0", "1"},
                           {},
                           "SET " + two + " unit=1 fc=15 address=108 values=1,0,1",
                           {},
                           "data",
                           3,
                           nullptr},
                          {"a range across two rows",
                           {"-a", "1", "-t", "4", "-r", "118", "-c", "4"},
                           {},
                           {},
                           "Illegal data address",
                           "exception",
                           1,
                           nullptr},
                          {"an address in no row",
                           {"-a", "1", "-t", "4", "-r", "50"},
                           {},
                           {},
                           "Illegal data address",
                           "exception",
                           0,
                           nullptr},
                          {"a function the converter does not serve",
                           {"-a", "1", "-u"},
                           {},
                           {},
                           "Illegal function",
                           "exception",
                           0,
                           nullptr},
                          {"a device that is not there",
                           {"-a", "1", "-t", "4", "-r", "405"},
                           {},
                           {},
                           "Target device failed to respond",
                           "exception",
                           7,
                           "no connection"},
                          {"a device that accepts and never answers",
                           {"-a", "1", "-t", "4", "-r", "305"},
                           {},
                           {},
                           "Target device failed to respond",
                           "exception",
                           6,
                           "timeout"},
                          {"another slave address",
                           {"-a", "9", "-t", "4", "-r", "105", "-o", "0.3"},
                           {},
                           {},
                           "timed out",
                           "no answer",
                           0,
                           nullptr},
                          {"a redirected device",
                           {"-a", "1", "-t", "4", "-r", "505", "-c", "2"},
                           series(holding, 3, 5, 2),
                           "REQ " + three + " unit=1 fc=3 address=5 count=2",
                           {},
                           "data",
                           8,
                           nullptr},
                      });
    const std::vector<QJsonObject> records = gateway.records();
    ASSERT_EQ(records.size(), 15u);
    // Index 8 is the range across two rows: 118 with count 4 reaches 121, but row 1 ends at 119.
    // It is refused with exception 2, and the trace names the row where the range starts.
    EXPECT_EQ(records[8].value("exception").toInt(), 2);
    EXPECT_EQ(records[8].value("reason").toString(), "crosses row");
    // Index 11 is the dead device. The exception is the converter's own, since no device was there
    // to send one.
    EXPECT_EQ(records[11].value("exception").toInt(), 0x0B);
    EXPECT_EQ(records[11].value("exception_from").toString(), "converter");
    // Index 12 is the silent device: it accepts the connection, so the full TIME_OUT of 400 ms has
    // to pass before the converter gives up.
    EXPECT_GE(records[12].value("ms").toDouble(), 400.0);
    // The trace keeps the address from the table and reports the redirect beside it, so a record
    // can still be matched to its row.
    EXPECT_EQ(records[14].value("target").toObject().value("ip").toString(), "127.0.0.7");
    EXPECT_EQ(records[14].value("target").toObject().value("redirected_to").toString(),
              "127.0.0.3:" + port());

    // Ctrl-C: exit 0, the summary, the link gone.
    EXPECT_EQ(gateway.stop(), 0);
    const QByteArray out = gateway.output();
    // The nine are four reads, four writes and the redirected read. The five are the crossed row,
    // the address in no row, the unserved function, the dead device and the silent one. The one
    // left unanswered is the foreign slave address.
    EXPECT_TRUE(out.contains("Requests: 15 (9 answered with data, 5 with an exception, 1 not answered"))
        << out.constData();
    // Row 1 counts the refused request too: one read, two writes and the range that starts in it.
    EXPECT_TRUE(out.contains("translate row 1: 4")) << out.constData();
    EXPECT_TRUE(out.contains("11 (gateway target device failed to respond): 2")) << out.constData();
    EXPECT_FALSE(QFileInfo(gateway.link()).isSymLink());
}

TEST_F(GatewayEndToEnd, NoExceptionOnTimeOutAndTheUnitOption) {
    Gateway gateway(m_dir.path());
    // With modeZero(true) a failed device leads to silence instead of exception 11, and --unit
    // replaces the unit 1 seen in the other mode 0 test by 200.
    ASSERT_TRUE(gateway.start(modeZero(true), {"--unit", "200", "--quiet"}));
    const QByteArray two = device("tcp", "127.0.0.2");
    // In the two silent cases the master waits 0.8 s, longer than the 400 ms time-out, so an
    // exception sent after the time-out would still reach it and fail the case.
    runCases(gateway, {
                          {"the unit given",
                           {"-a", "1", "-t", "4", "-r", "105", "-c", "2"},
                           series(holding, 2, 45, 2),
                           "REQ " + two + " unit=200 fc=3 address=45 count=2",
                           {},
                           "data",
                           1,
                           nullptr},
                          {"a device that is not there: silence",
                           {"-a", "1", "-t", "4", "-r", "405", "-o", "0.8"},
                           {},
                           {},
                           "timed out",
                           "no answer",
                           7,
                           "no connection"},
                          {"a device that never answers: silence",
                           {"-a", "1", "-t", "4", "-r", "305", "-o", "0.8"},
                           {},
                           {},
                           "timed out",
                           "no answer",
                           6,
                           "timeout"},
                      });
    EXPECT_EQ(gateway.stop(), 0);
    // With --quiet even the summary at the end is left out, so the output is read only after the
    // stop.
    EXPECT_TRUE(gateway.output().isEmpty()) << gateway.output().constData();
}

TEST_F(GatewayEndToEnd, ModeOneSendsTheSameRequestToTheFixedAddress) {
    TestConfiguration t;
    t.set("TCP_MODE", 1).set("TCP_PORT", s_port).set("ADDRESS_RTU", 17);
    // Mode 1 has one destination, given as four octets: 127, 0, 0, 3.
    t.set("TCP_FIX1_1", 127).set("TCP_FIX1_2", 0).set("TCP_FIX1_3", 0).set("TCP_FIX1_4", 3);
    Gateway gateway(m_dir.path());
    ASSERT_TRUE(gateway.start(write(t)));
    const QByteArray three = device("tcp", "127.0.0.3");
    // Address and unit pass through unchanged: slave 17 stays unit 17 and register 7 stays 7. As
    // no table is consulted, the trace's row is null, which the cases write as 0.
    runCases(gateway, {
                          {"its slave address",
                           {"-a", "17", "-t", "4", "-r", "7", "-c", "2"},
                           series(holding, 3, 7, 2),
                           "REQ " + three + " unit=17 fc=3 address=7 count=2",
                           {},
                           "data",
                           0,
                           nullptr},
                          {"a write",
                           {"-a", "17", "-t", "4", "-r", "9", "--", "31", "32"},
                           {},
                           "SET " + three + " unit=17 fc=16 address=9 values=31,32",
                           {},
                           "data",
                           0,
                           nullptr},
                          {"another slave address",
                           {"-a", "1", "-t", "4", "-r", "7", "-o", "0.3"},
                           {},
                           {},
                           "timed out",
                           "no answer",
                           0,
                           nullptr},
                      });
}

TEST_F(GatewayEndToEnd, ModeTwoRoutesBySlaveOverTcpAndUdpAndBroadcasts) {
    TestConfiguration t;
    t.set("TCP_MODE", 2).set("TCP_PORT", s_port).set("ENABLE_BROADCAST", 1);
    // The arguments are slave, device address, unit, UDP, broadcast and name. Slave 5 reaches its
    // device as unit 9, so a mix-up of slave and unit would show in the log. Only the rows for 0
    // and 7 are marked for broadcast.
    t.route(5, "127.0.0.2", 9, false, false, "boiler")
        .route(6, "127.0.0.6", 4, true, false, "meter over UDP")
        .route(0, "127.0.0.3", 0, false, true, "everyone")
        .route(7, "127.0.0.2", 7, false, true, "pump");
    Gateway gateway(m_dir.path());
    ASSERT_TRUE(gateway.start(write(t)));
    const QByteArray two = device("tcp", "127.0.0.2");
    runCases(gateway, {
                          {"routed slave",
                           {"-a", "5", "-t", "4", "-r", "10", "-c", "2"},
                           series(holding, 2, 10, 2),
                           "REQ " + two + " unit=9 fc=3 address=10 count=2",
                           {},
                           "data",
                           1,
                           nullptr},
                          {"routed over UDP",
                           {"-a", "6", "-t", "3", "-r", "3"},
                           series(inputRegister, 6, 3, 1),
                           "REQ " + device("udp", "127.0.0.6") + " unit=4 fc=4 address=3 count=1",
                           {},
                           "data",
                           2,
                           nullptr},
                          {"another routed slave",
                           {"-a", "7", "-t", "0", "-r", "1", "-c", "4"},
                           series(coil, 2, 1, 4),
                           "REQ " + two + " unit=7 fc=1 address=1 count=4",
                           {},
                           "data",
                           4,
                           nullptr},
                          {"a slave without a row",
                           {"-a", "8", "-t", "4", "-r", "10", "-o", "0.3"},
                           {},
                           {},
                           "timed out",
                           "no answer",
                           0,
                           nullptr},
                          {"the converter's own address is no row",
                           {"-a", "1", "-t", "4", "-r", "10", "-o", "0.3"},
                           {},
                           {},
                           "timed out",
                           "no answer",
                           0,
                           nullptr},
                      });

    // Broadcast (mbpoll sends no slave 0): a write goes to the rows marked Broadcast and the
    // line stays quiet; a read goes nowhere.
    RawMaster master(gateway.link());
    ASSERT_TRUE(master.isOpen());
    s_devices->clearLog();
    // Slave 0, function 6, address 0x0014 = 20, value 0x0063 = 99.
    master.send(gateway::withCrc(QByteArray::fromHex("000600140063")));
    const QJsonObject broadcast = gateway.next();
    EXPECT_EQ(broadcast.value("route").toString(), "broadcast");
    // The request as a whole gets no answer, although each target below reports "answered": the
    // devices' replies are taken in but not passed to the line.
    EXPECT_EQ(broadcast.value("result").toString(), "no answer");
    const QJsonArray targets = broadcast.value("targets").toArray();
    ASSERT_EQ(targets.size(), 2);
    // In the order the converter holds them: rows with a slave address first.
    EXPECT_EQ(targets[0].toObject().value("row").toInt(), 4);
    EXPECT_EQ(targets[1].toObject().value("row").toInt(), 3);
    for (const QJsonValue target : targets)
        EXPECT_EQ(target.toObject().value("result").toString(), "answered");
    // The unit comes from each row, so the same write arrives as unit 0 at one device and as unit
    // 7 at the other.
    EXPECT_TRUE(
        s_devices->waitForLog("SET " + device("tcp", "127.0.0.3") + " unit=0 fc=6 address=20 values=99"));
    EXPECT_TRUE(s_devices->waitForLog("SET " + two + " unit=7 fc=6 address=20 values=99"));
    // Waiting for a single byte is enough: anything at all on the line would make the result
    // non-empty.
    EXPECT_TRUE(master.receive(1, 300).isEmpty());

    // Requests logged so far would make the last check fail, so the log is emptied before the
    // read.
    s_devices->clearLog();
    master.send(gateway::withCrc(QByteArray::fromHex("000300140001")));
    const QJsonObject read = gateway.next();
    EXPECT_EQ(read.value("reason").toString(), "broadcast read");
    EXPECT_TRUE(master.receive(1, 300).isEmpty());
    EXPECT_FALSE(s_devices->log().contains("REQ"));
}

// What a real line may bring, on the real pseudo-terminal: noise before a frame, a frame in
// pieces, a bad CRC, and a request the master gave up on before its answer came.
TEST_F(GatewayEndToEnd, TrickyLineBytes) {
    Gateway gateway(m_dir.path());
    ASSERT_TRUE(gateway.start(modeZero(), {"--quiet"}));
    RawMaster master(gateway.link());
    ASSERT_TRUE(master.isOpen());
    // 0x0069 is 105, which the first row turns into device address 45; the answer therefore holds
    // registers 45 and 46 of device 2.
    const QByteArray read = gateway::withCrc(QByteArray::fromHex("010300690002")); // 105, 2 registers
    // Padding to four digits gives each register its two bytes: 45 is "2d" in hex and becomes
    // "002d". Without it, small values would shorten the frame.
    const QByteArray answer =
        gateway::withCrc(QByteArray::fromHex("010304") +
                         QByteArray::fromHex(QByteArray::number(holding(2, 45), 16).rightJustified(4, '0') +
                                             QByteArray::number(holding(2, 46), 16).rightJustified(4, '0')));

    // The two noise bytes must be dropped without taking the valid frame behind them along.
    master.send(QByteArray::fromHex("ffff") + read);
    EXPECT_EQ(master.receive(answer.size(), 5000).toHex(), answer.toHex());
    EXPECT_EQ(gateway.next().value("result").toString(), "data");

    // The frame has eight bytes; the first three and the other five arrive 5 ms apart and must
    // still be taken as one request.
    master.send(read.left(3));
    QThread::msleep(5);
    master.send(read.mid(3));
    EXPECT_EQ(master.receive(answer.size(), 5000).toHex(), answer.toHex());
    EXPECT_EQ(gateway.next().value("result").toString(), "data");

    QByteArray spoilt = read;
    // Byte 7 is the last of the CRC. With one bit flipped the request itself is intact, so only
    // the CRC check can reject it.
    spoilt[7] = static_cast<char>(spoilt[7] ^ 1);
    master.send(spoilt);
    EXPECT_TRUE(master.receive(1, 300).isEmpty());

    // Two requests at once: only the second is answered.
    // 115: a register no other test writes (the devices live as long as the suite).
    const QByteArray other = gateway::withCrc(QByteArray::fromHex("010300730001"));
    master.send(read + other);
    const QByteArray second =
        gateway::withCrc(QByteArray::fromHex("010302") +
                         QByteArray::fromHex(QByteArray::number(holding(2, 55), 16).rightJustified(4, '0')));
    // One byte more than the answer is asked for, so that a stray byte from an answer to the first
    // request would make the comparison fail.
    EXPECT_EQ(master.receive(second.size() + 1, 3000).toHex(), second.toHex());
    // The abandoned request still gets its record, and before that of the second, so both are read
    // in the order they were sent.
    const QJsonObject first = gateway.next();
    const QJsonObject last = gateway.next();
    EXPECT_EQ(first.value("address").toInt(), 105);
    EXPECT_EQ(first.value("result").toString(), "abandoned");
    EXPECT_EQ(last.value("address").toInt(), 115);
    EXPECT_EQ(last.value("result").toString(), "data");

    EXPECT_EQ(gateway.stop(), 0);
    // The file is read after the stop. Dropped bytes have records here too, but the next() calls
    // above expect requests only, so the drops are counted from the raw text.
    QFile trace(m_dir.filePath("trace.jsonl"));
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    const QByteArray all = trace.readAll();
    EXPECT_EQ(all.count("\"kind\":\"dropped\""), 2) << all.constData(); // the noise and the spoilt frame
}

TEST_F(GatewayEndToEnd, CommandLinesItRefuses) {
    const QString configuration = modeZero();
    // An ordinary file, created by opening it for writing below, stands where the gateway would
    // put its link; the empty directory stands for a configuration without ParGen.xml.
    const QString file = m_dir.filePath("a-file");
    const QString empty = m_dir.filePath("empty");
    QDir().mkpath(empty);
    QFile(file).open(QIODevice::WriteOnly);
    struct Case {
        QStringList arguments;
        int exitCode;
        const char* says;
    };
    // Exit code 2 goes with a wrong command line or an unusable configuration, 1 with a port or
    // link that cannot be used. The choice of --port or --pty is tried with neither and with both,
    // as exactly one is needed.
    const Case cases[] = {
        {{}, 2, "Usage: lumaro-gateway"},
        {{configuration}, 2, "one of --port PATH and --pty LINK is needed"},
        {{configuration, "--port", "/dev/ttyS99", "--pty", "x"}, 2, "one of --port PATH and --pty LINK"},
        {{configuration, "--pty", "x", "--unit", "256"}, 2, "--unit must be a number from 0 to 255"},
        {{configuration, "--pty", "x", "--redirect", "127.0.0.2=127.0.0.3"}, 2, "is not HOST:PORT"},
        {{configuration, "--pty", "x", "--redirect", "127.0.0.256=127.0.0.3:502"}, 2, "is no IPv4 address"},
        {{configuration, "--pty", "x", "--bogus"}, 2, "unknown option --bogus"},
        {{empty, "--pty", "x"}, 2, "ParGen.xml"},
        {{m_dir.filePath("nothing-here"), "--pty", "x"}, 2, "does not exist"},
        {{configuration, "--pty", file}, 1, "is no symbolic link"},
        {{configuration, "--port", m_dir.filePath("no-port")}, 1, "does not exist"},
    };
    for (const Case& c : cases) {
        const ToolRun run = runBuiltProgram("lumaro-gateway", c.arguments, 20000);
        EXPECT_EQ(run.exitCode, c.exitCode)
            << c.arguments.join(' ').toStdString() << ": " << run.err.constData();
        EXPECT_TRUE(run.err.contains(c.says)) << run.err.constData();
    }
    // The gateway may not replace something that is no symbolic link; the refusal must leave the
    // file in place.
    EXPECT_TRUE(QFileInfo(file).isFile()); // left as it was
}

} // namespace
