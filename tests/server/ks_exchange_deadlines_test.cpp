#include "data/source/remote/network/ks/ks_exchange_deadlines.h"
#include "data/source/remote/network/ks/ks_http_client.h"
#include "fake_time.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace vm::test {
namespace {

using namespace std::chrono_literals;

// The phases of one exchange on fake time: connecting 100 ms, sending 200 ms
// (restarted by every piece of the body), receiving 300 ms (restarted by
// every piece of the answer).
TEST(KsExchangeDeadlinesTest, eachPhaseRunsOutWithItsOwnKind)
{
    struct Step {
        std::function<void(ExchangeDeadlines &)> event;   // none: only time passes
        qint64 advanceMs;
    };
    struct Case {
        const char *name;
        std::vector<Step> steps;
        std::optional<HttpErrorKind> expired;
    };
    auto connected = [](ExchangeDeadlines &d) { d.connected(); };
    auto piece = [](qint64 sent) { return [sent](ExchangeDeadlines &d) { d.uploaded(sent, 100); }; };
    auto received = [](ExchangeDeadlines &d) { d.received(); };
    const Case cases[] = {
        {"no connection", {{{}, 100}}, HttpErrorKind::ConnectionTimeout},
        {"connecting, not yet out of time", {{{}, 99}}, std::nullopt},
        {"connected, the body stops", {{connected, 100}, {{}, 100}}, HttpErrorKind::SendTimeout},
        {"each piece of the body restarts the sending time",
         {{connected, 150}, {piece(10), 150}, {piece(50), 150}, {piece(90), 150}},
         std::nullopt},
        {"the whole body left: the answer's time runs", {{piece(100), 299}}, std::nullopt},
        {"no answer", {{piece(100), 300}}, HttpErrorKind::ReceiveTimeout},
        {"pieces of the answer restart its time", {{piece(100), 250}, {received, 250}, {received, 250}}, std::nullopt},
        {"the answer stops after its first piece", {{piece(100), 10}, {received, 300}}, HttpErrorKind::ReceiveTimeout},
        {"a late connected() does not go back", {{piece(100), 10}, {connected, 200}}, std::nullopt},
    };
    const KsHttpClientOptions options{QString(), 100ms, 200ms, 300ms, false};
    for (const Case &c : cases) {
        FakeTimerFactory timers;
        int expiries = 0;
        ExchangeDeadlines deadlines(timers, options, [&] { ++expiries; });
        for (const Step &step : c.steps) {
            if (step.event)
                step.event(deadlines);
            timers.advanceMs(step.advanceMs);
        }
        EXPECT_EQ(deadlines.expired(), c.expired) << c.name;
        EXPECT_EQ(expiries, c.expired ? 1 : 0) << c.name;
    }
}

// A busy computer sees the exchange's events late: one that was already
// reported when a phase ran out, seen before the verdict, takes the run-out
// back; after the verdict nothing does.
TEST(KsExchangeDeadlinesTest, anEventSeenBeforeTheVerdict_takesTheRunOutBack)
{
    using Event = std::function<void(ExchangeDeadlines &)>;
    const Event connected = [](ExchangeDeadlines &d) { d.connected(); };
    const Event wholeBody = [](ExchangeDeadlines &d) { d.uploaded(100, 100); };
    const Event received = [](ExchangeDeadlines &d) { d.received(); };
    const struct {
        const char *name;
        Event before;   // the phase that runs first, entered by this event (none: connecting)
        qint64 runOutMs;
        Event seenLate;   // reported before the run-out, seen after it
        bool verdictFirst;   // the verdict comes before that event is seen
        std::optional<HttpErrorKind> expired;
        std::optional<HttpErrorKind> thenAfter200ms;   // with no event more
    } cases[] = {
        {"the connection made as connecting ran out", {}, 100, connected, false, std::nullopt,
         HttpErrorKind::SendTimeout},
        {"the body left as sending ran out", connected, 200, wholeBody, false, std::nullopt, std::nullopt},
        {"a piece of the answer as receiving ran out", wholeBody, 300, received, false, std::nullopt, std::nullopt},
        {"the connection made after the verdict", {}, 100, connected, true, HttpErrorKind::ConnectionTimeout,
         HttpErrorKind::ConnectionTimeout},
        {"a piece of the answer after the verdict", wholeBody, 300, received, true, HttpErrorKind::ReceiveTimeout,
         HttpErrorKind::ReceiveTimeout},
    };
    const KsHttpClientOptions options{QString(), 100ms, 200ms, 300ms, false};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeTimerFactory timers;
        ExchangeDeadlines deadlines(timers, options, [] {});
        if (c.before)
            c.before(deadlines);
        timers.advanceMs(c.runOutMs);
        ASSERT_TRUE(deadlines.expired());
        bool cutOff = false;
        if (c.verdictFirst)
            cutOff = deadlines.confirmExpiry();
        c.seenLate(deadlines);
        if (!c.verdictFirst)
            cutOff = deadlines.confirmExpiry();
        EXPECT_EQ(cutOff, c.expired.has_value());
        EXPECT_EQ(deadlines.expired(), c.expired);
        timers.advanceMs(200);
        EXPECT_EQ(deadlines.expired(), c.thenAfter200ms);
    }
}

TEST(KsExchangeDeadlinesTest, stoppedDeadlines_neverRunOut)
{
    FakeTimerFactory timers;
    const KsHttpClientOptions options{QString(), 100ms, 200ms, 300ms, false};
    ExchangeDeadlines deadlines(timers, options, [] {});
    deadlines.stop();
    timers.advanceMs(10000);
    EXPECT_FALSE(deadlines.expired());
}

}   // namespace
}   // namespace vm::test
