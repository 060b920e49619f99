/*
 * Checks how a version number is read from text, how the check for a newer version judges a
 * server's reply, and what the HTTP client beneath it returns. The network tests start a
 * LoopbackHttpServer with a fixed reply, point a TcpHttpClient at its port and look at the result,
 * in some tests also at the request the server received. The server has to exist before the
 * client's call, because the port comes from it. The expected answers depend on the program's own
 * version, which the last test pins to 2.500.
 */
#include "configurator/state/VersionCheck.h"
#include "platform/HttpClient.h"
#include "tests/state/LoopbackHttpServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// A text and the number it should give. -1 is the result for text that holds no readable version.
struct ConvCase {
    const char* text;
    int expected;
};

// "2.500" gives the first character 2 and, after the skipped point, the digits 500, so 2500.
// "10.000" is cut to "10.00", which leaves 1 and ".00"; the point makes that no integer, so the
// result is -1.
TEST(VersionNumber, ReadsTheFourDigitsAroundThePoint) {
    const ConvCase cases[] = {
        {"2.500", 2500},
        {"2.301", 2301},
        {"VER. 2.600", 2600},
        {"VER.   2.600  ", 2600}, // blanks around the version part
        {"Ver 2.600 beta", 2600}, // only the first five characters count
        {"12345", 1345},          // the second character is skipped whatever it is
        {"VER. 0.000", 0},
        {"VER. 10.000", -1}, // two-digit major version: the point is read
        {"10.000", -1},
        {"2.50", -1}, // fewer than five characters
        {"VER. 2.5", -1},
        {"", -1},
        {"VER.2.600", -1}, // no blank: the whole text is read
        {"2.5x0", -1},
        {"x.yyy", -1},
        {"VER. -.500", -500}, // a sign is still a decimal integer
    };
    // The text is printed in quotes so that blanks and the empty text can be seen in a failure.
    for (const ConvCase& c : cases)
        EXPECT_EQ(versionNumber(QString::fromLatin1(c.text)), c.expected) << '"' << c.text << '"';
}

// Test limits: generous for a server that answers, so that a busy machine slow to run its
// thread is not taken for a silent one; short in the silent server's case, which waits
// them out.
TcpHttpClient::Limits replyLimits() {
    TcpHttpClient::Limits limits;
    limits.connectMs = 10000;
    limits.totalMs = 10000;
    // 64 KiB lies well above the small replies and below the 100 KiB of padding in the huge reply,
    // so that case does run into the limit.
    limits.maxReplyBytes = 64 * 1024;
    return limits;
}

TcpHttpClient::Limits silentServerLimits() {
    // The byte limit stays as it is; the two times are the fields that change.
    TcpHttpClient::Limits limits = replyLimits();
    limits.connectMs = 2000;
    limits.totalMs = 1500;
    return limits;
}

struct CheckCase {
    const char* name;
    // The raw bytes the server sends, status line and header included, so a case can also break
    // the header itself.
    QByteArray reply;
    bool expected;
};

// The numbers are compared with the program's 2500: 2501 and 2600 are newer, 2500 and 2301 are
// not. The error and redirect replies carry 9.999, which would count as newer if the body were
// read in spite of the status. "VER. 2.600" is 10 bytes long: a length of 4 leaves just "VER.",
// and a length of 99 promises bytes that do not come.
TEST(CheckVersion, AgainstALoopbackServer) {
    // Trailing blanks do not spoil a version text, so the huge reply can fail only because of its
    // size.
    const QByteArray padding(100 * 1024, ' ');
    const CheckCase cases[] = {
        {"newer", LoopbackHttpServer::reply(200, "VER. 2.600"), true},
        {"newer, line end, no length", LoopbackHttpServer::reply(200, "VER. 2.501\r\n", false), true},
        {"same", LoopbackHttpServer::reply(200, "VER. 2.500"), false},
        {"older", LoopbackHttpServer::reply(200, "VER. 2.301"), false},
        {"no version", LoopbackHttpServer::reply(200, "VER. 0.000"), false},
        {"no version, lower case", LoopbackHttpServer::reply(200, "  ver. 0.000 \r\n"), false},
        {"empty", LoopbackHttpServer::reply(200, ""), false},
        {"two-digit major", LoopbackHttpServer::reply(200, "VER. 10.000"), false},
        {"not found", LoopbackHttpServer::reply(404, "VER. 9.999"), false},
        {"server error", LoopbackHttpServer::reply(500, "VER. 9.999"), false},
        {"redirect", LoopbackHttpServer::reply(302, "VER. 9.999"), false},
        {"length cuts the body",
         LoopbackHttpServer::reply(200, "VER. 2.600").replace("Length: 10", "Length: 4"), false},
        {"reply cut short", LoopbackHttpServer::reply(200, "VER. 2.600").replace("Length: 10", "Length: 99"),
         false},
        {"no header end", "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nVER. 2.600", false},
        {"not HTTP", "VER. 2.600", false},
        {"huge reply", LoopbackHttpServer::reply(200, "VER. 2.600" + padding, false), false},
    };
    for (const CheckCase& c : cases) {
        // The reply is fixed when the server is made, so each case gets a server of its own.
        LoopbackHttpServer server(c.reply);
        TcpHttpClient client(replyLimits());
        EXPECT_EQ(checkForNewerVersion(client, QStringLiteral("127.0.0.1"), server.port()), c.expected)
            << c.name;
    }
}

TEST(CheckVersion, SendsAPlainHttp10GetForTheVersionPage) {
    LoopbackHttpServer server(LoopbackHttpServer::reply(200, "VER. 2.600"));
    TcpHttpClient client(replyLimits());
    // A newer version in the reply makes a true result proof that the whole exchange took place
    // before the request is examined.
    ASSERT_TRUE(checkForNewerVersion(client, QStringLiteral("127.0.0.1"), server.port()));
    const QByteArray request = server.request();
    EXPECT_TRUE(request.startsWith("GET /home/download/GetversionSW.asp?nomesw=DI94863 HTTP/1.0\r\n"))
        << request.constData();
    // The line ends on both sides pin the whole header line, port included.
    EXPECT_TRUE(request.contains("\r\nHost: 127.0.0.1:" + QByteArray::number(server.port()) + "\r\n"));
    // Header names may be written in any case, hence the lower-case copy.
    EXPECT_FALSE(request.toLower().contains("cookie"));
    EXPECT_FALSE(request.toLower().contains("authorization"));
}

TEST(CheckVersion, ASilentServerEndsInTime) {
    LoopbackHttpServer server(QByteArray(), LoopbackHttpServer::Mode::Silent);
    TcpHttpClient client(silentServerLimits());
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(checkForNewerVersion(client, QStringLiteral("127.0.0.1"), server.port()));
    // Bounded by the client's total time (1.5 s here), with room for a slow machine.
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_FALSE(server.request().isEmpty()); // it did connect and ask
}

TEST(HttpClient, ReturnsTheBodyOrNothing) {
    {
        // The body has a line end of its own, which must come back unchanged.
        LoopbackHttpServer server(LoopbackHttpServer::reply(200, "hello\r\nworld"));
        EXPECT_EQ(TcpHttpClient(replyLimits()).get("127.0.0.1", server.port(), "/x"),
                  QByteArray("hello\r\nworld"));
    }
    {
        // Just under the limit passes, over it gives nothing.
        TcpHttpClient::Limits limits = replyLimits();
        limits.maxReplyBytes = 1000;
        // An empty body without a length leaves the header alone, so its size can be subtracted
        // from the limit.
        const QByteArray head = LoopbackHttpServer::reply(200, "", false);
        // The limit counts header and body together: with a header of 60 bytes, 940 letters fill
        // the reply to 1000.
        LoopbackHttpServer fits(head + QByteArray(1000 - head.size(), 'a'));
        EXPECT_EQ(TcpHttpClient(limits).get("127.0.0.1", fits.port(), "/").size(), 1000 - head.size());
        // One byte more than the limit, and the whole body is dropped rather than cut.
        LoopbackHttpServer tooBig(head + QByteArray(1001 - head.size(), 'a'));
        EXPECT_TRUE(TcpHttpClient(limits).get("127.0.0.1", tooBig.port(), "/").isEmpty());
    }
}

TEST(HttpClient, LooksUpHostNames) {
    // Only where "localhost" is answered by the hosts file: never ask a name server.
    QFile hosts(QStringLiteral("/etc/hosts"));
    // Accepts localhost as the first name or a later one on the line, but not a longer name such
    // as localhost.localdomain.
    const QRegularExpression entry(QStringLiteral("^127\\.0\\.0\\.1\\s+(.*\\s)?localhost(\\s|$)"),
                                   QRegularExpression::MultilineOption);
    if (!hosts.open(QIODevice::ReadOnly) || !entry.match(QString::fromLatin1(hosts.readAll())).hasMatch())
        GTEST_SKIP() << "no hosts file entry for localhost";
    LoopbackHttpServer server(LoopbackHttpServer::reply(200, "VER. 2.600"));
    TcpHttpClient client(replyLimits());
    EXPECT_TRUE(checkForNewerVersion(client, QStringLiteral("localhost"), server.port()));
    // The header carries the name as it was given, not the address it was resolved to.
    EXPECT_TRUE(
        server.request().contains("\r\nHost: localhost:" + QByteArray::number(server.port()) + "\r\n"));
}

TEST(HttpClient, RefusedConnectionGivesNothingAtOnce) {
    quint16 closedPort = 0;
    {
        LoopbackHttpServer server(QByteArray("x"));
        // Has to be read while the server still lives; the end of the block then frees the port.
        closedPort = server.port();
    } // the port is closed again
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(TcpHttpClient(replyLimits()).get("127.0.0.1", closedPort, "/").isEmpty());
    // Equal to the client's own limits, so a client that waited them out would fail here.
    EXPECT_LT(clock.elapsed(), 10000);
}

TEST(VersionCheck, AddressesOnTheWebServer) {
    // The cases of the loopback test are built around this number and have to move with it.
    EXPECT_EQ(programVersion(), QStringLiteral("2.500"));
    EXPECT_TRUE(downloadPageUrl().endsWith("/Home/download/download.asp#VI94863"));
    EXPECT_TRUE(downloadPageUrl().contains(QStringLiteral(LUMARO_WEB_HOST)));
    EXPECT_TRUE(homePageUrl().endsWith("/HOME/default.asp?frompg=DI94863"));
}

} // namespace
