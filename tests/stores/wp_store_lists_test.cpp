#include "domain/store/wp_store/wp_store.h"

#include "stores_test_support.h"

#include <gtest/gtest.h>

namespace vm::test {
namespace {

TechModel tech(qint64 id, bool formUnit, bool transport, bool fieldWork = false)
{
    TechModel t;
    t.id = id;
    t.regnumb = QStringLiteral("A") + QString::number(id);
    t.formUnit = formUnit;
    t.isTransport = transport;
    t.isFieldWork = fieldWork;
    return t;
}

WeightZoneModel point(qint64 id, qint64 zskId, const char *zskName, bool lock = false)
{
    WeightZoneModel wp;
    wp.id = id;
    wp.name = QStringLiteral("wp") + QString::number(id);
    wp.zskId = zskId;
    wp.zskName = QString::fromUtf8(zskName);
    wp.agnId = 100 + zskId;
    wp.zskLock = lock;
    return wp;
}

HarvPlanModel plan(qint64 id, qint64 fieldId, const char *material, const char *dept)
{
    HarvPlanModel p;
    p.id = id;
    p.fieldId = fieldId;
    p.harvMaterialNameKs = QString::fromUtf8(material);
    p.deptName = QString::fromUtf8(dept);
    return p;
}

class WpStoreListsTest : public StoresTest {
protected:
    void SetUp() override
    {
        StoresTest::SetUp();
        WpStoreLinks links;
        links.server = ks;
        links.persons = persons;
        links.repository = collections();
        links.settings = settingsStore;
        links.clock = sharedClock();
        store = std::make_shared<WpStore>(links);
    }

    template <typename T>
    static QList<qint64> ids(const ObsList<T> &list)
    {
        QList<qint64> result;
        for (const T &item : list.value())
            result.append(item.id);
        return result;
    }

    std::shared_ptr<WpStore> store;
};

TEST_F(WpStoreListsTest, reloadAll_fillsListsAndTheirDerivedForms)
{
    repo->addTechlist({tech(1, true, true), tech(2, false, true), tech(3, false, false, true), tech(4, true, false)});
    repo->addWPoints({point(12, 3, "ЗСК Север"), point(13, 3, "ЗСК Север"), point(14, 4, "ЗСК Юг", true)});
    repo->addHarvPlans({plan(1, 50, "Пшеница", "Отд. 1"), plan(2, 50, "Ячмень", "Отд. 2"), plan(3, 60, "Рожь", "")});
    persons->addPersonList({PersonModel{.id = 9, .name = QStringLiteral("Admin")}});
    settings.m_global.zskBlocked = true;
    settings.m_global.outcomeLockDate = DateTime::fromParts(2024, 5, 1);
    runVoid(settingsStore->realoadSettings({.all = true}));

    int told = 0;
    auto subscription = store->allTechList.subscribe([&](const auto &) { ++told; });
    store->reloadAll();

    EXPECT_EQ(told, 1);
    EXPECT_EQ(ids(store->allTechList).size(), 4);
    EXPECT_EQ(ids(store->transportList), (QList<qint64>{1}));
    EXPECT_EQ(ids(store->trailerList), (QList<qint64>{2}));
    EXPECT_EQ(ids(store->fieldWorkTechList), (QList<qint64>{3}));
    EXPECT_EQ(ids(store->personList), (QList<qint64>{9}));
    // The RFID lookup reads the same lists.
    EXPECT_EQ(store->transports().size(), 1u);
    EXPECT_EQ(store->trailers().front().id, 2);

    ASSERT_EQ(store->zskList.size(), 2u);
    EXPECT_EQ(store->zskList.at(0).name, QString::fromUtf8("ЗСК Север"));
    EXPECT_EQ(store->zskList.at(0).agnId, 103);
    EXPECT_TRUE(store->zskList.at(1).zskBlocked);

    ASSERT_TRUE(store->currentWp());
    EXPECT_EQ(store->currentWp()->id, 12);
    ASSERT_TRUE(store->currentZsk());
    EXPECT_EQ(store->currentZsk()->id, 3);
    EXPECT_EQ(store->currentZsk()->name, QString::fromUtf8("ЗСК Север"));
    // Blocked flag and lock dates are the ones the settings keep.
    EXPECT_TRUE(store->currentZsk()->zskBlocked);
    EXPECT_EQ(store->currentZsk()->outcomeLockDate, DateTime::fromParts(2024, 5, 1));

    EXPECT_EQ(store->harvPlanTextMap().value(1), QString::fromUtf8("Пшеница (Отд. 1)"));
    EXPECT_EQ(store->harvPlanTextMap().value(3), QString::fromUtf8("Рожь"));
    EXPECT_EQ(store->harvPlanFieldTextMap().value(2), QString::fromUtf8("Пшеница (Отд. 1), Ячмень (Отд. 2)"));
    EXPECT_EQ(store->harvPlanFieldTextMap().value(3), QString::fromUtf8("Рожь"));
}

TEST_F(WpStoreListsTest, reloadAll_ofAnUnchangedDatabase_stillTellsTheListeners)
{
    repo->addTechlist({tech(1, true, true)});
    store->reloadAll();
    int told = 0;
    auto subscription = store->transportList.subscribe([&](const auto &) { ++told; });
    store->reloadAll();
    EXPECT_EQ(told, 1);
}

TEST_F(WpStoreListsTest, fixCurrentZsk_buildsTheSiteFromSettingsOnlyWhenThereIsNone)
{
    settings.m_global.zskId = 8;
    settings.m_global.harvLockDate = DateTime::fromParts(2024, 4, 1);
    runVoid(settingsStore->realoadSettings({.all = true}));

    store->fixCurrentZsk();
    ASSERT_TRUE(store->currentZsk());
    EXPECT_EQ(store->currentZsk()->id, 8);
    EXPECT_TRUE(store->currentZsk()->name.isEmpty());
    EXPECT_EQ(store->currentZsk()->harvLockDate, DateTime::fromParts(2024, 4, 1));
    EXPECT_FALSE(store->currentZsk()->useLots);

    ZskModel known;
    known.id = 3;
    known.name = QStringLiteral("known");
    store->currentZsk.set(known);
    store->fixCurrentZsk();
    EXPECT_EQ(store->currentZsk()->id, 3);

    known.id = -1;
    store->currentZsk.set(known);
    store->fixCurrentZsk();
    EXPECT_EQ(store->currentZsk()->id, 8);
}

} // namespace
} // namespace vm::test
