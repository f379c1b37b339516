// The tare entry of a harvest trip chosen by the tare rules as the vehicle,
// the driver or the typed tare change. Over a real database file.

#include "domain/store/wp_docs_store.h"
#include "fake_time.h"
#include "stores/stores_test_support.h"
#include "ui/page/doc_core/vehicle_set.h"
#include "ui/page/docs_concrete_hreestr_reis/reis_rules.h"
#include "ui/page/docs_concrete_hreestr_reis/reis_tare_choice.h"
#include "ui/router/navigator.h"
#include "ui/router/page_life.h"
#include "utils/services.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vm::test {
namespace {

// Checks how a tare entry stored in the database becomes the trip's tare. A test sets the rules,
// stores entries with entry() and builds the choice with make(), then plays the page's part by
// announcing a vehicle, a driver or a typed weight. The choice and the test share the observables
// `vehicles`, `tara`, `taraScale` and `taraDate`, so results are read there and in selectedTara.
// The announcement comes before the vehicle itself is set, which lets the choice act on the coming
// value.
const TechModel kVehicle{.id = 11, .regnumb = u"А111АА"_s, .isTransport = true};
const TechModel kOtherVehicle{.id = 12, .regnumb = u"В222ВВ"_s, .isTransport = true};
const DriverModel kDriver{.id = 31, .driverfio = u"Петров Пётр"_s};

class ReisTareChoiceTest : public SignedInStoresTest {
protected:
    // The base class goes first: the store, the settings store and the collections used below come
    // from it.
    void SetUp() override
    {
        SignedInStoresTest::SetUp();
        store->transportList.assign({kVehicle, kOtherVehicle});
        store->driverList.assign({kDriver});
        docs = std::make_shared<WpDocsStore>(settingsStore, collections(), sharedClock());
        navigator = std::make_unique<Navigator>(services, pages);
    }

    // The tare rules of the docs settings.
    void rules(bool on)
    {
        settings.m_docs.ppuTara = on;
        settings.m_docs.ppuAutomatTara = on;
        runVoid(settingsStore->realoadSettings({.all = true}));
    }

    // Stores an entry for the given vehicle with kDriver and the present time, and returns its
    // local id for comparison with selectedTara.
    qint64 entry(const TechModel &vehicle, double weight)
    {
        TaraModel t;
        t.transportId = vehicle.id;
        t.driverId = kDriver.id;
        t.wVal = weight;
        t.wDate = clock.now();
        return docs->addDocTare(t);
    }

    // Loads the list before returning, so the tests store their entries first.
    std::unique_ptr<ReisTareChoice> make()
    {
        auto choice = std::make_unique<ReisTareChoice>(
            life, ReisTareChoice::Links{*store, *docs, *settingsStore, clock, *navigator},
            ReisTareChoice::Page{.vehicles = vehicles,
                                 .tara = tara,
                                 .taraScale = taraScale,
                                 .taraDate = taraDate,
                                 .statusOpen = [this] { return open; },
                                 .everyEntry = [] { return false; },
                                 .checked = [this] { ++checks; }});
        choice->load();
        return choice;
    }

    std::shared_ptr<WpDocsStore> docs;
    Services services;
    PageRegistry pages;
    // Declared after `services` and `pages`, which it is built from, so it is destroyed before
    // them.
    std::unique_ptr<Navigator> navigator;
    FakeTimerFactory timers;
    PageLife life{timers};
    VehicleSet vehicles;
    Obs<std::optional<double>> tara, taraScale;
    Obs<std::optional<DateTime>> taraDate;
    // Read through the statusOpen callback at the time of the call, so a test can close the trip
    // under an existing choice.
    bool open = true;
    int checks = 0;
};

TEST_F(ReisTareChoiceTest, theRulesChooseTheEntryOfTheVehicleAndDriverAndDropAStrangerOne)
{
    rules(true);
    const qint64 first = entry(kVehicle, 12000);
    const qint64 second = entry(kOtherVehicle, 13000);
    auto choice = make();
    // The entries carry kDriver, so the driver is set before a vehicle is announced.
    vehicles.driver.set(kDriver);

    choice->transportChanging(kVehicle);
    ASSERT_TRUE(choice->selectedTara.value());
    EXPECT_EQ(choice->selectedTara.value()->id, first);
    EXPECT_EQ(tara.value(), 12000.0) << "the entry's weight is the trip's tare";
    EXPECT_TRUE(taraDate.value());
    EXPECT_GT(checks, 0);
    vehicles.transport.set(kVehicle);

    choice->transportChanging(kOtherVehicle);
    ASSERT_TRUE(choice->selectedTara.value());
    EXPECT_EQ(choice->selectedTara.value()->id, second);
    vehicles.transport.set(kOtherVehicle);

    // A typed weight picks the entry of the vehicle set with exactly that weight.
    choice->weightTyped(13000);
    // Vehicle 12 is set and its entry weighs 13000, so that entry stays; no entry weighs 12500, so
    // the next typed weight clears the choice.
    EXPECT_EQ(choice->selectedTara.value()->id, second);
    choice->weightTyped(12500);
    EXPECT_FALSE(choice->selectedTara.value());

    // Past the trip's work the rules only drop an entry of another vehicle.
    choice->select(docs->repository().getDocTaraAllList().front(), true);
    open = false;
    // Which entry the repository lists first is not assumed. If the first vehicle's entry was
    // selected the other vehicle is announced, and the reverse, so the change is to a stranger in
    // both cases.
    const qint64 kept = choice->selectedTara.value()->id;
    choice->transportChanging(kept == first ? kOtherVehicle : kVehicle);
    EXPECT_FALSE(choice->selectedTara.value());
    EXPECT_FALSE(tara.value());
}

// The stored entry fits the vehicle, the driver and the typed weight, so only the switched-off
// rules explain that nothing is chosen; `checks` at zero shows that the page was not even told to
// check itself.
TEST_F(ReisTareChoiceTest, withoutTheRulesAVehicleChangeChoosesNothing)
{
    rules(false);
    entry(kVehicle, 12000);
    auto choice = make();
    vehicles.driver.set(kDriver);
    choice->transportChanging(kVehicle);
    choice->driverChanging(kDriver);
    choice->weightTyped(12000);
    EXPECT_FALSE(choice->selectedTara.value());
    EXPECT_FALSE(tara.value());
    EXPECT_EQ(checks, 0);
}

// A choice by hand works with the rules off and runs the other way: the entry fills the vehicle
// and the driver. The entry has no trailer, so none is set.
TEST_F(ReisTareChoiceTest, theWeighersOwnEntryBringsItsVehicleAndDriver)
{
    rules(false);
    const qint64 id = entry(kOtherVehicle, 13000);
    auto choice = make();
    ASSERT_EQ(choice->taraList.value().size(), 1u);
    choice->choose(choice->taraList.value().front());
    EXPECT_EQ(choice->selectedTara.value()->id, id);
    EXPECT_EQ(vehicles.transport.value(), kOtherVehicle);
    EXPECT_EQ(vehicles.driver.value(), kDriver);
    EXPECT_FALSE(vehicles.trailer.value());
    EXPECT_EQ(tara.value(), 13000.0);
    EXPECT_EQ(choice->text(choice->selectedTara.value()), reisTareText(13000, u"В222ВВ"_s));
}

} // namespace
} // namespace vm::test
