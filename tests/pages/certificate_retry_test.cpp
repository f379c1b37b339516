// The repeated certificate request of a shipment waiting in Getting VSD, on
// fake time.

#include "fake_time.h"
#include "ui/page/docs_concrete_outcome/certificate_retry.h"
#include "ui/router/page_life.h"
#include "ui/ui_test_support.h"

#include <gtest/gtest.h>

#include <deque>

namespace vm::test {
namespace {

// A certificate server scripted answer by answer; a request with no answer
// left waits until the test gives one.
struct ScriptedRequests {
    std::deque<bool> answers;   // true: nothing more to ask (UUID, regionalization 3, an error)
    int asked = 0;
    QCoro::Task<bool> request()
    {
        ++asked;
        co_return answers.empty() ? false : take();
    }
    bool take()
    {
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
};

class CertificateRetryTest : public ::testing::Test {
protected:
    FakeTimerFactory timers;
    PageLife life{timers};
    bool waiting = true;
    ScriptedRequests server;
    CertificateRetry retry{life, {.waiting = [this] { return waiting; }, .request = [this] { return server.request(); }}};
};

TEST_F(CertificateRetryTest, asksEveryThreeSecondsUntilAnAnswerEndsIt)
{
    server.answers = {false, false, true};
    retry.step(true);
    settle();
    EXPECT_EQ(server.asked, 1);
    EXPECT_TRUE(retry.scheduled());
    timers.advanceMs(2999);
    settle();
    EXPECT_EQ(server.asked, 1);
    timers.advanceMs(1);
    settle();
    EXPECT_EQ(server.asked, 2);
    timers.advanceMs(3000);
    settle();
    EXPECT_EQ(server.asked, 3) << "the third answer carries the certificate";
    EXPECT_FALSE(retry.scheduled());
    timers.advanceMs(30000);
    settle();
    EXPECT_EQ(server.asked, 3);

    retry.step();
    settle();
    EXPECT_EQ(server.asked, 3) << "a stopped loop restarts only when forced";
    retry.step(true);
    settle();
    EXPECT_EQ(server.asked, 4);
}

TEST_F(CertificateRetryTest, leavingTheCertificateStatusOrClosingThePageStopsIt)
{
    retry.step(true);
    settle();
    EXPECT_EQ(server.asked, 1);
    waiting = false;
    timers.advanceMs(3000);
    settle();
    EXPECT_EQ(server.asked, 1) << "a shipment no longer waiting is not asked for";
    EXPECT_FALSE(retry.scheduled());

    waiting = true;
    retry.step(true);
    settle();
    EXPECT_EQ(server.asked, 2);
    life.end();
    timers.advanceMs(9000);
    settle();
    EXPECT_EQ(server.asked, 2);
    retry.step(true);
    settle();
    EXPECT_EQ(server.asked, 2);
}

} // namespace
} // namespace vm::test
