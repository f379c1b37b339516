/*
 * Exercises observable values and lists, the handles that keep a listener subscribed, and a
 * registry that finds services by type. A listener runs inside the call that changes or notifies
 * the value, so a test can look at what was recorded straight away. Dropping or resetting the
 * handle ends the delivery, and the handle may also outlast the observable.
 */
#include "utils/obs.h"
#include "utils/services.h"

#include <gtest/gtest.h>

#include <QString>

namespace vm {
namespace {

TEST(Obs, tellsListenersOnlyOnChange_unlessForced)
{
    Obs<int> value(1);
    std::vector<int> seen;
    auto sub = value.subscribe([&](int v) { seen.push_back(v); });
    value.set(1);
    value.set(2);
    value.set(2);
    value.notify();
    value.setForced(2);
    // The starting 1 is not delivered on subscribing and set(1) changes nothing; the three entries
    // come from the first set(2), notify() and setForced(2).
    EXPECT_EQ(seen, (std::vector<int>{2, 2, 2}));
}

TEST(Obs, subscriptionEndsWithItsHandle_evenFromInsideTheListener)
{
    Obs<QString> value;
    int calls = 0;
    Subscription sub;
    // The listener resets the very handle that holds its subscription, so the observable must cope
    // with losing a listener while it is calling it.
    sub = value.subscribe([&](const QString &) {
        ++calls;
        sub.reset();
    });
    value.set(QStringLiteral("a"));
    value.set(QStringLiteral("b"));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(value.listenerCount(), 0u);

    {
        auto scoped = value.subscribe([&](const QString &) { ++calls; });
        value.set(QStringLiteral("c"));
    }
    value.set(QStringLiteral("d"));
    EXPECT_EQ(calls, 2);
}

TEST(Obs, handleMayOutliveTheObservable)
{
    // The listener's captured state shows who holds the listener.
    auto token = std::make_shared<int>(0);
    const std::weak_ptr<int> listenerAlive = token;
    Subscription sub;
    {
        Obs<int> value;
        sub = value.subscribe([token](int) {});
        // From here the copy captured by the listener is the sole owner, so the weak pointer tells
        // when the listener is destroyed.
        token.reset();
        EXPECT_FALSE(listenerAlive.expired()) << "the observable keeps its listener";
    }
    EXPECT_TRUE(listenerAlive.expired()) << "the listener went with the observable, not with the handle";
    EXPECT_TRUE(bool(sub));
    sub.reset();   // must not touch the destroyed observable
    EXPECT_FALSE(bool(sub));
    sub.reset();   // and may be reset again
    EXPECT_FALSE(bool(sub));
}

TEST(ObsList, everyChangeTellsTheWholeList)
{
    ObsList<int> list;
    std::vector<std::vector<int>> seen;
    auto sub = list.subscribe([&](const std::vector<int> &v) { seen.push_back(v); });
    list.append(1);
    list.append(2);
    list.replaceAt(0, 5);
    list.removeAt(1);
    list.clear();
    EXPECT_EQ(seen, (std::vector<std::vector<int>>{{1}, {1, 2}, {5, 2}, {5}, {}}));
}

struct Repo {
    virtual ~Repo() = default;
    virtual int answer() const = 0;
};
struct RealRepo final : Repo {
    int answer() const override { return 42; }
};

TEST(Services, findsByRegisteredType_andFailsClearlyWhenMissing)
{
    Services services;
    EXPECT_EQ(services.find<Repo>(), nullptr);
    EXPECT_THROW(services.get<Repo>(), std::logic_error);
    services.put<Repo>(std::make_shared<RealRepo>());
    EXPECT_EQ(services.get<Repo>().answer(), 42);
    EXPECT_TRUE(services.has<Repo>());
    // Lookup goes by the type given to put, not by the object's own class.
    EXPECT_FALSE(services.has<RealRepo>());
}

} // namespace
} // namespace vm
