/*
 * Checks the searches for a run of elements in a list, exact or with wildcards, the replacement of
 * such runs, and the filter and map whose callbacks are coroutines. Searches return an index, or
 * -1 when nothing fits, and an empty search run means something different in the exact and the
 * masked versions. The coroutine tests share a tracker that records how many callbacks overlap and
 * in which order they finish.
 */
#include "utils/async_list.h"
#include "utils/list_search.h"

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

#include <chrono>

namespace vm {
namespace {

using Bytes = QList<int>;
using Mask = QList<std::optional<int>>;
// Stands for "any value" in a mask, since an empty optional matches whatever element is there.
constexpr std::nullopt_t any = std::nullopt;

TEST(AppListExtension, findGivesTheFirstRunAtOrAfterPos)
{
    const Bytes list{2, 3, 2, 3, 2, 3, 9};
    struct Case {
        Bytes sub;
        qsizetype pos;
        qsizetype expected;
    };
    // In the row with 3, 2, 3, 9 the attempt at index 1 fails on its fourth element, and the match
    // starts at index 3, inside the part already compared. A search that skipped those elements
    // would miss it. A negative start counts as 0, and an empty run is never found.
    const Case cases[] = {
        {{2, 3}, 0, 0},
        {{2, 3}, 1, 2},
        {{2, 3}, 5, -1},
        {{3, 9}, 0, 5},
        {{9}, 6, 6},
        {{9}, 7, -1},
        {{3, 2, 3, 9}, 0, 3},
        {{}, 0, -1},
        {{2, 3, 2, 3, 2, 3, 9, 0}, 0, -1},   // longer than the list
        {{4}, 0, -1},
        {{2, 3}, -5, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AppListExtension::find(list, c.sub, c.pos), c.expected) << c.sub.size() << " from " << c.pos;
    EXPECT_EQ(AppListExtension::find(Bytes{}, Bytes{1}), -1);
}

TEST(AppListExtension, lastFindGivesTheLastRunIncludingOverlaps)
{
    EXPECT_EQ(AppListExtension::lastFind(Bytes{2, 3, 2, 3, 9}, Bytes{2, 3}), 2);
    // Runs start at 0, 1 and 2, and the last one counts even though it overlaps the others.
    EXPECT_EQ(AppListExtension::lastFind(Bytes{1, 1, 1, 1}, Bytes{1, 1}), 2);
    EXPECT_EQ(AppListExtension::lastFind(Bytes{1, 2}, Bytes{3}), -1);
    EXPECT_EQ(AppListExtension::lastFind(Bytes{1, 2}, Bytes{}), -1);
    EXPECT_EQ(AppListExtension::lastFind(Bytes{1, 2}, Bytes{1, 2, 3}), -1);
    // Works on raw bytes as the scale line delivers them.
    EXPECT_EQ(AppListExtension::lastFind(QByteArray("\x02W\x03\x02W\x03", 6), QByteArray("\x02W")), 3);
}

TEST(AppListExtension, masksMatchWithWildcards)
{
    const Bytes list{0x02, 0x30, 0x31, 0x03, 0x02, 0x32, 0x33, 0x03};
    struct Case {
        Mask mask;
        qsizetype first;
        qsizetype last;
    };
    // An empty mask fits everywhere, even behind the last element, so it gives 0 and the list size
    // 8, where the exact search gives -1. Two wildcards fit last at 8 - 2 = 6. Mask(9, any) needs
    // its parentheses: braces would build a list of two entries instead of nine wildcards.
    const Case cases[] = {
        {{0x02, any, any, 0x03}, 0, 4},
        {{0x02, 0x32}, 4, 4},
        {{any, any}, 0, 6},
        {{0x03, 0x02}, 3, 3},
        {{0x07}, -1, -1},
        {{}, 0, 8},
        {Mask(9, any), -1, -1},
        {Mask(8, any), 0, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(AppListExtension::findMask(list, c.mask), c.first) << "mask of " << c.mask.size();
        EXPECT_EQ(AppListExtension::lastFindMask(list, c.mask), c.last) << "mask of " << c.mask.size();
    }
    EXPECT_EQ(AppListExtension::findMask(Bytes{}, Mask{}), 0);
    EXPECT_EQ(AppListExtension::lastFindMask(Bytes{}, Mask{}), 0);
}

TEST(AppListExtension, updateWhereReplacesOnlyTheFirstMatch)
{
    QStringList names{QStringLiteral("a"), QStringLiteral("bb"), QStringLiteral("cc")};
    // Both "bb" and "cc" pass the test, so replacing every match would show as a second X.
    EXPECT_TRUE(AppListExtension::updateWhere(names, QStringLiteral("X"), [](const QString &s) { return s.size() == 2; }));
    EXPECT_EQ(names, (QStringList{QStringLiteral("a"), QStringLiteral("X"), QStringLiteral("cc")}));
    EXPECT_FALSE(AppListExtension::updateWhere(names, QStringLiteral("Y"), [](const QString &s) { return s.isEmpty(); }));
    EXPECT_EQ(names.size(), 3);
}

TEST(ReplaceSublistExtension, replacesEveryMatchLeftToRightWithoutRescanning)
{
    struct Case {
        Bytes list;
        Mask pattern;
        Bytes replacement;
        Bytes expected;
    };
    // After a match the search goes on behind it in the source list. For 1, 1, 1 the match at 0
    // continues at index 2, where one element is too few, so it is copied. Searching the output
    // again would never end when 2 is replaced by 2, 2.
    const Case cases[] = {
        {{1, 2, 3, 1, 2}, {1, 2}, {9}, {9, 3, 9}},
        {{1, 1, 1}, {1, 1}, {7}, {7, 1}},                 // no overlapping matches
        {{1, 2, 3}, {2}, {2, 2}, {1, 2, 2, 3}},           // the replacement is not searched again
        {{1, 2, 3, 4}, {2, any}, {}, {1, 4}},             // wildcards in the pattern
        {{1, 2, 3}, {5}, {0}, {1, 2, 3}},                 // no match: a copy
        {{1, 2, 3}, {}, {0}, {1, 2, 3}},                  // an empty pattern matches nothing
        {{}, {1}, {0}, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReplaceSublistExtension::replace(c.list, c.pattern, c.replacement), c.expected);
}

// A test that awaits a real (short) timer so that overlapping calls would show.
struct Tracker {
    int running = 0;
    // Goes above 1 as soon as a callback starts before the previous one has finished.
    int maxRunning = 0;
    QList<int> order;
};

QCoro::Task<bool> slowIsEven(Tracker *t, int value)
{
    // QCoro::Task starts running at the call, so the count rises before the first wait.
    ++t->running;
    t->maxRunning = qMax(t->maxRunning, t->running);
    // Larger values sleep for less time, so callbacks started together would finish in the wrong
    // order. The value must not exceed 5, or the delay turns negative.
    co_await QCoro::sleepFor(std::chrono::milliseconds(5 - value));
    // Noted after the wait, so the list holds the order of finishing, not of starting.
    t->order.append(value);
    --t->running;
    co_return value % 2 == 0;
}

TEST(AppListExtension, asyncWhereAwaitsEachTestInTurn)
{
    Tracker tracker;
    // waitFor returns only when the task is done, so the lambda and the tracker it refers to
    // outlive every callback.
    const QList<int> passed = QCoro::waitFor(
        AppListExtension::asyncWhere(QList<int>{1, 2, 3, 4}, [&](int v) { return slowIsEven(&tracker, v); }));
    EXPECT_EQ(passed, (QList<int>{2, 4}));
    EXPECT_EQ(tracker.order, (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(tracker.maxRunning, 1);
}

TEST(AppListExtension, asyncMapKeepsTheOrderOfTheList)
{
    Tracker tracker;
    const QList<QString> results = QCoro::waitFor(AppListExtension::asyncMap(
        QList<int>{3, 1, 2}, [&](int v) -> QCoro::Task<QString> {
            // The lambda is itself a coroutine and uses its capture, so the lambda object has to
            // stay alive until the callback ends.
            const bool even = co_await slowIsEven(&tracker, v);
            co_return QString::number(v) + (even ? QStringLiteral("e") : QStringLiteral("o"));
        }));
    // The delays are 2, 4 and 3 ms. Results collected by finishing time from a parallel run would
    // read 3, 2, 1 instead of the list's order.
    EXPECT_EQ(results, (QStringList{QStringLiteral("3o"), QStringLiteral("1o"), QStringLiteral("2e")}));
    EXPECT_EQ(tracker.maxRunning, 1);
    EXPECT_TRUE(QCoro::waitFor(AppListExtension::asyncMap(QList<int>{}, [](int) -> QCoro::Task<int> { co_return 0; }))
                    .isEmpty());
}

} // namespace
} // namespace vm
