#include "configurator/devices/ConnectionCheck.h"
#include "tests/updatedialogs/UpdateFakes.h"

#include <gtest/gtest.h>

namespace {

const QString Host = QStringLiteral("10.20.30.40"); // the fake sends nothing anywhere

struct CheckCase {
    const char* name;
    std::function<int(int echo, qint64 sentAt)> answer;
    ConnectionCheckResult::Outcome outcome;
    int replies;
    int echoes; // expected echoes; 0: as many as fit into 10 s
};

class ConnectionCheckCases : public ::testing::TestWithParam<CheckCase> {};

} // namespace

TEST_P(ConnectionCheckCases, EchoesUntilTwoRepliesOrTenSeconds) {
    const CheckCase& c = GetParam();
    FakeCheckClock clock;
    FakeEchoClient client(clock);
    client.answer = c.answer;
    const ConnectionCheckResult r = runConnectionCheck(client, Host, clock);

    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(r.ping_, c.outcome == ConnectionCheckResult::Found ? 1 : 2);
    EXPECT_EQ(r.replies, c.replies);
    EXPECT_EQ(r.echoes, client.hosts.size());
    for (int i = 0; i < client.hosts.size(); ++i) {
        EXPECT_EQ(client.hosts[i], Host);
        EXPECT_EQ(client.payloads[i], Host.toLatin1()); // the address text is the echo's data
    }
    if (c.echoes > 0) {
        EXPECT_EQ(r.echoes, c.echoes);
        EXPECT_LT(clock.now, CheckDurationMs);
    } else {
        // Ran past 10 s, but by no more than the one echo that was under way.
        EXPECT_GT(clock.now, CheckDurationMs);
        EXPECT_LE(clock.now, CheckDurationMs + platform::EchoTimeoutMs + 2 * CheckPollMs);
    }
    if (r.replies == 0) { // every unanswered echo waits out its 400 ms
        EXPECT_GE(clock.now, qint64(r.echoes) * platform::EchoTimeoutMs);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectionCheckCases,
    ::testing::Values(
        CheckCase{"EveryEchoAnswered", [](int, qint64) { return 0; }, ConnectionCheckResult::Found, 2, 2},
        CheckCase{"AnswersJustInTime", [](int, qint64) { return 390; }, ConnectionCheckResult::Found, 2, 2},
        CheckCase{"AnswersTooLate", [](int, qint64) { return 450; }, ConnectionCheckResult::NotFound, 0, 0},
        CheckCase{"NoDevice", nullptr, ConnectionCheckResult::NotFound, 0, 0},
        CheckCase{"SomeEchoesAnswered", [](int echo, qint64) { return echo == 3 || echo == 7 ? 20 : -1; },
                  ConnectionCheckResult::Found, 2, 7},
        // One early reply, then silence: the last echo decides.
        CheckCase{"FallsSilent", [](int echo, qint64) { return echo == 1 ? 0 : -1; },
                  ConnectionCheckResult::NotFound, 1, 0},
        // The echo under way at 10 s is answered: it is the last, so it decides.
        CheckCase{"LastEchoAnswered", [](int, qint64 sentAt) { return sentAt >= 9700 ? 300 : -1; },
                  ConnectionCheckResult::Found, 1, 0}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

TEST(ConnectionCheck, AnAddressTheClientRejectsFails) {
    FakeCheckClock clock;
    FakeEchoClient client(clock);
    client.reject = true;
    const ConnectionCheckResult r = runConnectionCheck(client, QStringLiteral("10.x.1.1"), clock);
    EXPECT_EQ(r.outcome, ConnectionCheckResult::Failed);
    EXPECT_TRUE(r.error.contains(QLatin1String("10.x.1.1")));
    EXPECT_EQ(r.echoes, 0);
}

TEST(ConnectionCheck, RealLoopbackIsFound) {
    if (!LoopbackOnlyEchoClient::available())
        GTEST_SKIP() << "this machine gives no ICMP socket";
    LoopbackOnlyEchoClient client;
    RealCheckClock clock;
    const ConnectionCheckResult r = runConnectionCheck(client, QStringLiteral("127.0.0.1"), clock);
    EXPECT_EQ(r.outcome, ConnectionCheckResult::Found);
    EXPECT_EQ(r.replies, 2);
    EXPECT_EQ(r.echoes, 2);
}
