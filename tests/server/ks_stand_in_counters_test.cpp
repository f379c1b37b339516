// The stand-in's counts (its server ids, the numbers of the orders it
// numbers) at their end: what it cannot count it refuses, and every store it
// saves on the way is one its next start takes back.

#include "ks_sample_models.h"
#include "ks_test_support.h"
#include "utils/json.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace vm::test {
namespace {

using StandInCountersTest = KsServerTest;

TEST_F(StandInCountersTest, atTheEndOfItsCounts_theStandInRefusesWhatItCannotCount_andWhatItSavesReadsBack)
{
    constexpr qint64 kEnd = CentralServerStore::kLargestCounter;
    const QString orders = QStringLiteral("get_outcome_task_list_v2");
    struct Case {
        const char *what;
        qint64 lastId;                       // the store's last server id (it only grows)
        std::optional<qint64> heldNumber;    // an order of the site's series numbered so
        int taken;                           // the creates taken before one is refused
    };
    // In the order of their last ids.
    const Case cases[] = {
        {"an order numbered two short of the end", 0, kEnd - 2, 1},
        {"an order numbered at the end", 0, kEnd, 0},
        {"an order numbered at the largest 64-bit number", 0, std::numeric_limits<qint64>::max(), 0},
        {"the last id one short of the end", kEnd - 1, std::nullopt, 1},
        {"the last id at the end", kEnd, std::nullopt, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        server.store().restore(QByteArray(R"({"last_id": )") + QByteArray::number(c.lastId) + R"(, "values": {}})");
        server.store().value(orders) = Json::array();
        if (c.heldNumber)
            server.store().value(orders).push_back(
                Json{{"_0", 501}, {"_1", 13}, {"_2", "РО"}, {"_3", *c.heldNumber}, {"_", "I"}});
        server.store().value(QStringLiteral("next_docnum_13_\"РО\"")) = 1;
        OutcomeTaskModel order = ksample::order();
        order.serverId.reset();
        for (int i = 0; i <= c.taken; ++i) {
            SCOPED_TRACE(i);
            const auto outcome = run(repository->createOutcomeTask(order));
            EXPECT_EQ(!outcome->failure, i < c.taken) << qPrintable(failureText(outcome));
            // An order numbered past the counts is put in by hand here: no
            // saved store holds one (the next start refuses it), and the
            // store takes nothing more.
            if (c.heldNumber && *c.heldNumber > kEnd)
                continue;
            CentralServerStandIn nextStart;
            EXPECT_NO_THROW(nextStart.store().restore(server.store().saved())) << server.store().saved().toStdString();
        }
        for (const Json &record : server.store().value(orders)) {
            if (record["_0"] != 501) {
                EXPECT_LE(record["_0"].get<qint64>(), kEnd);
                EXPECT_LE(record["_3"].get<qint64>(), kEnd);
            }
        }
        EXPECT_EQ(qsizetype(server.store().value(orders).size()), (c.heldNumber ? 1 : 0) + c.taken);
    }
}

} // namespace
} // namespace vm::test
