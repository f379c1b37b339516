// The reverse-weighing dialog without its window: which weight is recorded,
// when accept is allowed, which production orders are offered, the unit in
// the captions, the result, and the trip's store asked of the server.

#include "controls_test_support.h"

#include "domain/model/registry/hreestr_reis_model.h"
#include "ui/widget/dialogs/reverse_weighing_controller.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vm::test {
namespace {

// The store's number is its id as text. `inType` is the flag that makes a production order
// necessary while the document is being closed, and `harvIncome` decides whether the dialog's list
// offers the store.
StoreModel harvestStore(qint64 id, bool inType, bool harvIncome = true)
{
    StoreModel s;
    s.id = id;
    s.stNum = QString::number(id);
    s.inType = inType;
    s.harvIncome = harvIncome;
    return s;
}

// The number is 100 plus the id, so `order(7, ...)` is captioned "107". Status, agent and fund are
// the values the offer is filtered by.
ProdOrderModel order(qint64 id, std::optional<qint64> status, std::optional<qint64> agn, std::optional<qint64> fond)
{
    ProdOrderModel o{};
    o.id = id;
    o.orderNum = 100 + id;
    o.orderStatus = status;
    o.agnId = agn;
    o.fondId = fond;
    return o;
}

// A free coroutine: its parameters are copied into its own frame, so the answer does not depend on
// the lambda that started it. The id is noted before the failure is thrown, so a request that
// fails still counts in `asked`.
QCoro::Task<std::optional<qint64>> answerStore(std::vector<qint64> *asked, qint64 reisServerId,
                                               std::optional<qint64> storeId, bool fail)
{
    asked->push_back(reisServerId);
    if (fail)
        throw std::runtime_error("Сервер недоступен");
    co_return storeId;
}

QCoro::Task<> noteFailure(int *shown)
{
    ++*shown;
    co_return;
}

// Keeps the dialog's surroundings as plain values: what the server answers, whether it fails and
// whether failures are shown. A test sets these, builds a controller with dialog(), acts on it,
// then reads `asked` and `failuresShown`.
class ReverseWeighingTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        // Store 1 is plain, store 2 has `inType` set, and store 3 does not take harvest, so the
        // list offers two of the three.
        lists.storeList.assign({harvestStore(1, false), harvestStore(2, true), harvestStore(3, false, false)});
        // Orders 2, 3 and 4 each differ from order 1 in one filtered value: the status, the agent,
        // the fund. Order 5 repeats order 1's values, so an offer of several orders can be
        // checked.
        lists.prodOrderList.assign({order(1, 1, 5, 6), order(2, 2, 5, 6), order(3, 1, 7, 6), order(4, 1, 5, std::nullopt),
                                    order(5, 1, 5, 6)});
    }
    // `serverStore` and `serverFails` are read when the store is asked for and may change after
    // this call. `notifyError` is read here, so it must be set before the dialog is built.
    std::unique_ptr<ReverseWeighingController> dialog(ReverseWeighingSetup setup)
    {
        ReverseWeighingLinks links;
        links.session = lists.view();
        links.docs = docs;
        links.storeHarvParty = [this](qint64 serverId) {
            return answerStore(&asked, serverId, serverStore, serverFails);
        };
        if (notifyError)
            links.showFailure = [this](std::exception_ptr) { return noteFailure(&failuresShown); };
        return std::make_unique<ReverseWeighingController>(links, std::move(setup));
    }
public:
    // What the weighing form does when the user records a weight.
    void record(ReverseWeighingController &d, double weight)
    {
        // The direction follows the weight the document already has: with a tare known the gross
        // is recorded, with a gross known the tare.
        Obs<std::optional<double>> &field = d.bruttoDirection() ? d.bruttoValue : d.taraValue;
        field.set(weight);
        d.weighingDate.set(clock.now());
        const auto &b = d.bruttoValue.value();
        const auto &t = d.taraValue.value();
        // The net exists only with both weights: a tare of 9000 and a recorded 25000 give 16000.
        // It is set before saveValidator(), which is called last so that the rules see the weight,
        // the date and the net together.
        d.nettoValue.set(b && t ? std::optional<double>(*b - *t) : std::nullopt);
        d.saveValidator();
    }

protected:
    std::vector<qint64> asked;
    std::optional<qint64> serverStore;
    bool serverFails = false;
    bool notifyError = true;
    int failuresShown = 0;
};

TEST_F(ReverseWeighingTest, acceptFollowsTheRules)
{
    struct Case {
        const char *name;
        ReverseWeighingSetup setup;
        std::function<void(ReverseWeighingTest &, ReverseWeighingController &)> act;
        bool enabled;
    };
    // Returns a step that records one weight. The weight is captured by value, because the
    // parameter `w` is gone by the time the case runs.
    const auto rec = [](double w) {
        return [w](ReverseWeighingTest &t, ReverseWeighingController &d) { t.record(d, w); };
    };
    const std::vector<Case> cases = {
        {"grossAboveTare", {.tara = 9000}, rec(25000), true},
        {"tareBelowGross", {.brutto = 25000}, rec(9000), true},
        {"tareEqualToGross", {.brutto = 25000}, rec(25000), false},
        {"tareAboveGross", {.brutto = 25000}, rec(26000), false},
        {"zeroWeight", {.tara = 9000}, rec(0), false},
        {"netHiddenStillNeedsBothWeights",
         {.tara = 9000},
         [](ReverseWeighingTest &, ReverseWeighingController &d) {
             // The tare of 9000 and a date are there but no gross, so the date alone must not
             // allow accept.
             d.bruttoValue.set(std::nullopt);
             d.weighingDate.set(DateTime::fromParts(2024, 5, 1));
             d.saveValidator();
         },
         false},
        {"storeRequiredNoStore", {.tara = 9000, .isStoreRequired = true}, rec(25000), false},
        {"storeRequiredStoreChosen",
         {.tara = 9000, .isStoreRequired = true},
         [rec](ReverseWeighingTest &t, ReverseWeighingController &d) {
             // The weight is recorded first, while no store is chosen, and the rules refuse it at
             // that moment. Accept is expected afterwards without another saveValidator() call, so
             // choosing the store has to run the rules itself.
             rec(25000)(t, d);
             d.onStoreChosen(harvestStore(1, false));
         },
         true},
        {"inTypeStoreWhileClosingNeedsAnOrder",
         {.tara = 9000, .isStoreRequired = true},
         [rec](ReverseWeighingTest &t, ReverseWeighingController &d) {
             rec(25000)(t, d);
             d.onStoreChosen(harvestStore(2, true));
         },
         false},
        {"notClosingLiftsTheOrder",
         {.tara = 9000, .isStoreRequired = true},
         [rec](ReverseWeighingTest &t, ReverseWeighingController &d) {
             rec(25000)(t, d);
             d.onStoreChosen(harvestStore(2, true));
             d.onCloseDocumentChanged(false);
         },
         true},
        {"orderChosen",
         {.tara = 9000, .isStoreRequired = true},
         [rec](ReverseWeighingTest &t, ReverseWeighingController &d) {
             rec(25000)(t, d);
             d.onStoreChosen(harvestStore(2, true));
             d.onProdOrderChosen(order(1, 1, 5, 6));
         },
         true},
        // The weighing form clears the date when the weight is emptied and
        // typed again without a reading; a weight without its time is not taken.
        {"weightWithoutDate",
         {.tara = 9000},
         [](ReverseWeighingTest &, ReverseWeighingController &d) {
             // Both weights and the right net, 25000 - 9000 = 16000, are present here, which
             // leaves the date as the one reason for refusal.
             d.bruttoValue.set(25000);
             d.nettoValue.set(16000);
             d.saveValidator();
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto d = dialog(c.setup);
        EXPECT_FALSE(d->saveEnabled());   // nothing runs the rules at opening
        c.act(*this, *d);
        EXPECT_EQ(d->saveEnabled(), c.enabled);
        // The result is empty exactly when accept is refused, so a caller cannot get a weight that
        // breaks the rules.
        EXPECT_EQ(d->result().has_value(), c.enabled);
    }
}

TEST_F(ReverseWeighingTest, resultCarriesTheRecordedWeight)
{
    clock.set(DateTime::fromParts(2024, 8, 2, 14, 5, 30));
    {
        auto d = dialog({.id = 4, .tara = 9000, .storageId = 1, .prodOrderId = 3});
        EXPECT_TRUE(d->bruttoDirection());
        // The reading of the scale differs from the weight recorded below. The net must come from
        // the recorded one: 25000 - 9000 = 16000, not 16020.
        d->bruttoAuto.set(25020);
        record(*d, 25000);
        const ReverseWeighingResult expected{25000, 25020, 16000, clock.now(), 1, 3, true};
        EXPECT_EQ(d->result(), std::optional(expected));   // the preselected order, shown or not
    }
    {
        // The mirrored direction: the gross is known and the tare is recorded, yet the net is
        // still gross minus tare. A reason for blocking turns the closing off from the start, and
        // it reaches the result as false.
        auto d = dialog({.brutto = 25000, .closeBlockedReason = QStringLiteral("Заблокировано при использовании ФГИС")});
        EXPECT_FALSE(d->bruttoDirection());
        EXPECT_FALSE(d->closeDocument());
        d->onCloseDocumentChanged(true);   // cannot be switched on
        d->taraAuto.set(8990);
        record(*d, 9000);
        const ReverseWeighingResult expected{9000, 8990, 16000, clock.now(), std::nullopt, std::nullopt, false};
        EXPECT_EQ(d->result(), std::optional(expected));
    }
}

TEST_F(ReverseWeighingTest, ordersOfferedAndStoresPreselected)
{
    struct Case {
        const char *name;
        std::optional<qint64> agn, fond;
        std::vector<qint64> offered;
    };
    // An absent fund is compared as a value of its own: it matches order 4, which has none, and is
    // not a wildcard. With the agent absent too nothing fits, since order 4 has agent 5.
    const std::vector<Case> cases = {
        {"agentAndFund", 5, 6, {1, 5}},             // not 2 (status), 3 (agent), 4 (fund)
        {"absentFundMatchesOnlyAbsent", 5, std::nullopt, {4}},
        {"nothingMatches", std::nullopt, std::nullopt, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Order 2 has status 2 and is therefore in none of the offers, which makes it the right
        // one to show that the preselection does not depend on them.
        auto d = dialog({.tara = 1, .prodOrderId = 2, .agnId = c.agn, .fondId = c.fond});
        std::vector<qint64> ids;
        for (const ProdOrderModel &o : d->prodOrders())
            ids.push_back(o.id);
        EXPECT_EQ(ids, c.offered);
        // The document's own order stays chosen even when it is not offered.
        ASSERT_TRUE(d->prodOrder());
        EXPECT_EQ(d->prodOrder()->id, 2);
    }
    // Store 3 takes no harvest and is missing from the offered list, but the document already
    // names it, so it is looked up among all stores.
    auto d = dialog({.tara = 1, .storageId = 3});
    ASSERT_EQ(d->storeList().size(), 2u);   // only the stores taking harvest
    ASSERT_TRUE(d->store());
    EXPECT_EQ(d->store()->id, 3);           // the document's store, from all stores
    EXPECT_FALSE(d->showsProdOrder());
    // Index 1 is store 2, whose `inType` brings the order field into view.
    d->onStoreChosen(lists.storeList.at(1));
    EXPECT_TRUE(d->showsProdOrder());
    EXPECT_EQ(ReverseWeighingController::prodOrderLabel(order(7, 1, 1, 1)), QStringLiteral("107"));
    EXPECT_EQ(ReverseWeighingController::storeLabel(std::nullopt), QString());
}

TEST_F(ReverseWeighingTest, unitOfTheWeighingPointInCaptions)
{
    DicmountModel kg;
    kg.id = 3;
    kg.dmcode = QStringLiteral("кг");
    lists.dicmountList.assign({kg});
    EXPECT_EQ(dialog({})->dicmountSuffix(), QStringLiteral(" ()"));   // no weighing point
    WeightZoneModel wp{};
    // The list holds unit 3 alone, so a weighing point with unit 4 gets the same empty brackets as
    // no weighing point.
    wp.dicmountId = 4;
    lists.currentWp.set(wp);
    EXPECT_EQ(dialog({})->dicmountSuffix(), QStringLiteral(" ()"));   // no such unit
    wp.dicmountId = 3;
    lists.currentWp.set(wp);
    EXPECT_EQ(dialog({})->dicmountSuffix(), QStringLiteral(" (кг)"));

    TechModel truck;
    truck.id = 8;
    truck.regnumb = QStringLiteral("К777КК");
    lists.allTechList.assign({truck});
    StoreModel s = harvestStore(9, false);
    s.typeName = QStringLiteral("Бункер");
    s.techId = 8;
    s.description = QStringLiteral("не показывается");
    EXPECT_EQ(dialog({})->storeSubString(s), QStringLiteral("Бункер (К777КК)"));
}

TEST_F(ReverseWeighingTest, storeOfTheTripFromTheServer)
{
    // Both trips have a local id, but `sent` alone is given a server id. The server is asked by
    // that id, so for `neverSent` there is nothing to ask with.
    HreestrReisModel unsent{};
    const qint64 neverSent = repo->addDocHreestrReis(unsent);
    const qint64 sent = repo->addDocHreestrReis(unsent);
    giveServerId("doc_new_hreestr_reis", sent, 9001);

    // A trip the server does not know, or no trip at all: nothing is asked.
    runVoid(dialog({.id = neverSent, .tara = 1})->getStoreTap());
    runVoid(dialog({.id = 99999, .tara = 1})->getStoreTap());
    EXPECT_TRUE(asked.empty());

    struct Case {
        const char *name;
        std::optional<qint64> answer;
        bool fails, notify;
        qint64 storeAfter;   // -1 for none
        int shown;
    };
    // An answer replaces the chosen store even when the list does not hold it: 77 leaves no store
    // at all. No answer and a failure both keep store 1, and a failure is shown only if the dialog
    // was given a way to show it.
    const std::vector<Case> cases = {
        {"storeFound", 3, false, true, 3, 0},
        {"storeNotInTheList", 77, false, true, -1, 0},
        {"noAnswer", std::nullopt, false, true, 1, 0},
        {"failureShown", 2, true, true, 1, 1},
        {"failureIgnored", 2, true, false, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        asked.clear();
        failuresShown = 0;
        serverStore = c.answer;
        serverFails = c.fails;
        notifyError = c.notify;
        auto d = dialog({.id = sent, .tara = 9000, .isStoreRequired = true, .storageId = 1});
        // With a valid weight recorded and a store required, accept depends on the store alone.
        // Stores 1 and 3 have no `inType`, so no order is needed either.
        record(*d, 25000);
        runVoid(d->getStoreTap());
        EXPECT_EQ(asked, std::vector<qint64>{9001});
        EXPECT_EQ(d->store() ? d->store()->id : -1, c.storeAfter);
        EXPECT_EQ(failuresShown, c.shown);
        EXPECT_EQ(d->saveEnabled(), c.storeAfter != -1);   // the rules ran again after an answer
    }
}

} // namespace
} // namespace vm::test
