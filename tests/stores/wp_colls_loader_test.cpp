#include "data/repository/collections/reference_rows_converter_impl.h"
#include "data/source/local/sqlite/dao/reference_mappings.h"
#include "domain/enums/app_modes.h"
#include "domain/store/settings/sys_settings_store.h"
#include "domain/store/wp_store/wp_colls_loader.h"
#include "domain/store/wp_store/wp_store.h"
#include "domain/store/wp_sys_store.h"

#include "demo/demo_site.h"
#include "full_disk.h"
#include "log_capture.h"
#include "memory_settings_repository.h"
#include "read_only_database.h"
#include "stores_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <span>

namespace vm::test {
namespace {

// One site, its weighing point in container-group mode, a kind of numbered
// documents, an agent, two vehicles, a box and the crew.
constexpr const char *kSite = R"({
  "users": [{"login": "IVANOV", "pin": 42, "user_id": 1001}],
  "get_w_points": [{"_0": 12, "_1": 1, "_2": "Весы 1", "_3": "въезд", "_4": 3, "_5": "ЗСК Север", "_6": 5,
                    "_7": "J", "_8": "ООО Поле", "_9": null, "_10": "D1", "_11": "Отделение", "_12": 103,
                    "_13": 0, "_14": 1, "_15": null, "_16": 1, "_17": 0}],
  "get_agnlist": [{"_0": 1, "_1": "Агент", "_2": "Агент полный", "_6": "1027700000000", "_8": 1, "_10": 77}],
  "get_tech_list": [{"_0": 1, "_1": "Грузовой", "_2": "А001АА", "_3": "КамАЗ", "_8": 1, "_9": 0, "_10": 1},
                    {"_0": 2, "_1": "Прицеп", "_2": "ВВ0001", "_3": "СЗАП", "_8": 0, "_9": 0, "_10": 1}],
  "get_docs": [{"_0": 1, "_1": 51, "_2": "ВП", "_3": 1, "_5": "doc_new_inmove", "_6": "Внутреннее перемещение",
                "_7": 1, "_8": 0},
               {"_0": 2, "_1": 60, "_2": "КГ", "_3": 1, "_5": "doc_hreestr_con_groups",
                "_6": "Приемка партий группы контейнеров", "_7": 1, "_8": 0}],
  "get_box_list": [{"_0": 5, "_1": 3, "_2": 700, "_3": 1, "_4": 12.5, "_5": "2024-05-01T10:00:00", "_6": 1,
                    "_7": 1, "_8": 1, "_9": 1, "_10": 1}],
  "get_crew": [{"_0": 1, "_1": "Иванов", "_2": "весовщик", "_3": 1001, "_4": "ivanov", "_5": "42", "_6": 1,
                "_7": 1, "_8": 0, "_9": 0}],
  "get_prod_order": [{"_0": 31, "_1": 3, "_2": 1, "_3": 2, "_4": "2024-05-01T00:00:00", "_7": 9, "_10": 7001, "_17": 4,
                      "_18": "D4"}],
  "get_zsk_stat": [{"_0": 3, "_1": 1, "_2": "2024-05-01T00:00:00", "_3": null, "_4": null, "_5": "2024-04-01T00:00:00"}]
})";

class WpCollsLoaderTest : public StoresTest {
protected:
    void SetUp() override
    {
        StoresTest::SetUp();
        // Every collection answers, most of them with no records.
#define VM_TEST_EMPTY_COLLECTION(Collection, method) server.store().value(QStringLiteral(method));
        VM_COLLS_DOWNLOADS(VM_TEST_EMPTY_COLLECTION)
#undef VM_TEST_EMPTY_COLLECTION
        server.store().value(QStringLiteral("get_remn_list"));
        server.store().value(QStringLiteral("get_prod_order_materials"));
        server.store().seed(kSite);
        runVoid(settingsStore->realoadSettings({.all = true}));
        sysSettings = std::make_shared<SysSettingsStore>(unowned<SysSettingsRepository>(sysSettingsRepo));
        sys = std::make_shared<WpSysStore>(collections(), ks, sysSettings, sharedClock());
        store = newStore();
        persons->addPersonList({PersonModel{.id = 1, .name = QStringLiteral("Иванов"), .userId = 1001,
                                            .login = QStringLiteral("ivanov"), .pin = QStringLiteral("42"),
                                            .signAdmin = true}});
        ASSERT_TRUE(valueOf(run(store->auth(QStringLiteral("ivanov"), QStringLiteral("42")))));
    }

    // The session store as the program makes it at its start, over these
    // settings (the fixture's by default).
    std::shared_ptr<WpStore> newStore(std::shared_ptr<SettingsStore> over = nullptr)
    {
        WpStoreLinks links = storeLinks();
        links.sysStore = sys;
        links.sysSettings = sysSettings;
        links.timers = timers;
        if (over)
            links.settings = std::move(over);
        return std::make_shared<WpStore>(links);
    }

    bool load() { return valueOf(run(store->collsLoader().load())); }
    int count(const QString &operation) const { return int(operations().count(operation)); }

    MemorySysSettings sysSettingsRepo;
    std::shared_ptr<SysSettingsStore> sysSettings;
    std::shared_ptr<WpSysStore> sys;
    std::shared_ptr<FakeTimerFactory> timers = std::make_shared<FakeTimerFactory>();
    std::shared_ptr<WpStore> store;
};

TEST_F(WpCollsLoaderTest, fullLoad_fillsEveryCollectionTheListsAndTheReserves)
{
    WpCollsLoader &loader = store->collsLoader();
    EXPECT_FALSE(loader.collectionsSyncTimestamp());
    std::vector<int> progress;
    auto watch = loader.collectionsSyncProgress.subscribe([&](int p) { progress.push_back(p); });

    ASSERT_TRUE(load());

    EXPECT_EQ(progress.front(), 1);
    EXPECT_EQ(progress.back(), 100);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(loader.loadCounter(), 0);
    EXPECT_FALSE(loader.collectionsSyncException());
    EXPECT_EQ(loader.collectionsSyncTimestamp(), clock.now());
    EXPECT_EQ(settings.global().collectionsSyncTimestamp, clock.now());

    // Tables and the store's lists.
    ASSERT_EQ(repo->getAgnlist().size(), 1);
    EXPECT_EQ(repo->getAgnlist()[0].agnName, QString::fromUtf8("Агент"));
    EXPECT_EQ(store->agnList.size(), 1u);
    EXPECT_EQ(store->transportList.at(0).regnumb, QString::fromUtf8("А001АА"));
    EXPECT_EQ(store->trailerList.at(0).id, 2);
    EXPECT_EQ(store->boxList.at(0).number, 700);
    EXPECT_EQ(store->boxList.at(0).bruttoDate, DateTime::fromParts(2024, 5, 1, 10));
    ASSERT_TRUE(store->currentWp());
    EXPECT_EQ(store->currentWp()->zskName, QString::fromUtf8("ЗСК Север"));
    EXPECT_TRUE(repo->getCrops().isEmpty());
    ASSERT_EQ(store->prodOrderList.size(), 1u);
    EXPECT_EQ(store->prodOrderList.at(0).orderNum, 7001);
    EXPECT_EQ(store->prodOrderList.at(0).dateFrom, DateTime::fromParts(2024, 5, 1));

    // The point's container-group mode reaches both settings.
    EXPECT_TRUE(settings.global().appMode.contains(AppModes::conGroups));
    EXPECT_TRUE(sysSettingsRepo.mode.contains(AppModes::conGroups));

    // The crew replaced the persons file.
    ASSERT_EQ(persons->getAll().size(), 1);
    EXPECT_EQ(persons->getAll()[0].post, QString::fromUtf8("весовщик"));
    EXPECT_EQ(store->personList.size(), 1u);

    // The site's status is kept in the settings and in the current site.
    EXPECT_TRUE(settings.global().zskBlocked);
    EXPECT_EQ(settings.global().harvLockDate, DateTime::fromParts(2024, 5, 1));
    EXPECT_EQ(settings.global().outcomeLockDate, DateTime::fromParts(2024, 4, 1));
    ASSERT_TRUE(store->currentZsk());
    EXPECT_TRUE(store->currentZsk()->zskBlocked);
    EXPECT_EQ(store->currentZsk()->name, QString::fromUtf8("ЗСК Север"));

    // Reserves: the kinds the collection has (the container-group kind in
    // its mode, larger) and the box numbers.
    const QList<DocnumReserveModel> reserves = repo->getDocnumReserveList();
    ASSERT_EQ(reserves.size(), 2);
    EXPECT_EQ(reserves[0].doctype, 51);
    EXPECT_EQ(reserves[0].max - reserves[0].min + 1, 200);
    EXPECT_EQ(reserves[1].doctype, 60);
    EXPECT_EQ(reserves[1].max - reserves[1].min + 1, 1000);
    ASSERT_EQ(repo->getGlobalDocnumReserveList().size(), 1);
    EXPECT_EQ(sys->getCheckedNextNum(numbering_kind::inmove()), 1);

    // Plenty left: the next load asks for no reserve.
    ASSERT_TRUE(load());
    EXPECT_EQ(count(QStringLiteral("get_docnum_reserve")), 2);
    EXPECT_EQ(count(QStringLiteral("get_global_docnum_reserve")), 1);
    EXPECT_EQ(repo->getAgnlist().size(), 1);
}

// A kind asks for a new range only once its last range ends below its
// cursor plus the margin: at exactly that end it still has enough.
TEST_F(WpCollsLoaderTest, aReserveEndingAtTheCursorPlusItsMargin_asksForNoMore_andOneEndingBelowDoes)
{
    ASSERT_TRUE(load());
    auto asked = [&](const char *operation, std::optional<qint64> doctype) {
        int n = 0;
        for (int i = 0; i < int(server.requests().size()); ++i) {
            if (server.requests()[i].operation == QLatin1String(operation)
                && (!doctype || server.body(i)["doc_type"] == *doctype))
                ++n;
        }
        return n;
    };
    auto lastOf = [](const auto &reserves) {
        qint64 last = 0;
        for (const auto &r : reserves)
            last = std::max(last, r.max);
        return last;
    };
    struct Kind {
        QString name;   // empty: the box numbers
        qint64 margin;
    };
    const Kind kinds[] = {{numbering_kind::inmove(), 100}, {numbering_kind::conGroupParty(), 400}, {QString(), 400}};
    // Each kind's cursor at its last range's end less the margin, then one past that.
    for (const qint64 shortBy : {0, 1}) {
        SCOPED_TRACE(shortBy);
        sys->reload();
        std::vector<int> before;
        for (const Kind &k : kinds) {
            const bool boxes = k.name.isEmpty();
            const collections::DocModel kind = boxes ? collections::DocModel{} : sys->getInfo(k.name);
            ASSERT_TRUE(boxes || kind.doctype != 0);
            const qint64 last = boxes ? lastOf(repo->getGlobalDocnumReserveList()) : lastOf(sys->reservesOf(kind));
            ASSERT_GT(last, k.margin);
            const qint64 cursor = last - k.margin + shortBy;
            if (boxes) {
                const auto cursors = repo->getGlobalDocnumCursorList();
                GlobalDocnumCursorModel global = cursors.isEmpty() ? GlobalDocnumCursorModel{} : cursors.front();
                global.cur = cursor;
                repo->addOrReplaceGlobalDocnumCursor(global);
                before.push_back(asked("get_global_docnum_reserve", std::nullopt));
            } else {
                DocnumCursorModel own = sys->cursorOf(kind).value_or(DocnumCursorModel{
                    .doctype = kind.doctype, .docpref = kind.docpref, .year = sys->cursorYear(kind)});
                own.cur = cursor;
                repo->addOrReplaceDocnumCursor(own);
                before.push_back(asked("get_docnum_reserve", kind.doctype));
            }
        }
        ASSERT_TRUE(load());
        for (std::size_t i = 0; i < std::size(kinds); ++i) {
            SCOPED_TRACE(kinds[i].name.toStdString());
            const int now = kinds[i].name.isEmpty() ? asked("get_global_docnum_reserve", std::nullopt)
                                                    : asked("get_docnum_reserve", sys->getInfo(kinds[i].name).doctype);
            EXPECT_EQ(now, before[i] + int(shortBy));
        }
    }
}

// One record of a table, every column given a value of its type.
Json recordOf(std::span<const db::ColumnDecl> columns, int seed)
{
    Json record = Json::object();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const std::string key = "_" + std::to_string(i);
        switch (columns[i].type) {
        case db::ValueType::Int:
            record[key] = seed;
            break;
        case db::ValueType::Real:
            record[key] = seed + 0.5;
            break;
        case db::ValueType::Text:
            // A work shift's bounds are times of day.
            record[key] = columns[i].sqlName.starts_with("time") ? "8:00:00.000000" : "т" + std::to_string(seed);
            break;
        case db::ValueType::DateTime:
            record[key] = "2024-05-0" + std::to_string(seed) + "T10:00:00";
            break;
        }
    }
    return record;
}

TEST_F(WpCollsLoaderTest, everyCollection_isFilled_andASecondLoadChangesOnlyWhatTheServerChanged)
{
    // The server method of every collection with a step of its own.
    std::map<QString, QString> methods{{QStringLiteral("WPoints"), QStringLiteral("get_w_points")},
                                       {QStringLiteral("Boxes"), QStringLiteral("get_box_list")},
                                       {QStringLiteral("StockRemainders"), QStringLiteral("get_remn_list")}};
#define VM_TEST_METHOD(Collection, method) methods[QStringLiteral(#Collection)] = QStringLiteral(method);
    VM_COLLS_DOWNLOADS(VM_TEST_METHOD)
#undef VM_TEST_METHOD
    // Each collection's table gives its records; the weighing point keeps the
    // one of the site, so that the point stays bound.
    std::map<QString, std::span<const db::ColumnDecl>> columns;
#define VM_TEST_COLUMNS(Collection, Table, COLUMNS, order) columns[QStringLiteral(#Collection)] = Table::columns();
    VM_REFERENCE_TABLES(VM_TEST_COLUMNS)
#undef VM_TEST_COLUMNS
    for (const auto &[collection, method] : methods) {
        ASSERT_TRUE(columns.count(collection)) << qPrintable(collection);
        if (collection != QLatin1String("WPoints"))
            server.store().value(method) = Json::array({recordOf(columns[collection], 1)});
    }
    ASSERT_TRUE(load()) << qPrintable(errDescription(store->collsLoader().collectionsSyncException()));

    // Every collection filled, and what each holds now.
    std::map<QString, std::function<bool()>> unchanged;
#define VM_TEST_FILLED(Collection, Model, get, add, remove, refresh)                                  \
    EXPECT_FALSE(repo->get().isEmpty()) << #Collection;                                               \
    unchanged[QStringLiteral(#Collection)] = [this, before = repo->get()] { return repo->get() == before; };
    VM_REFERENCE_COLLECTIONS(VM_TEST_FILLED)
#undef VM_TEST_FILLED
    EXPECT_EQ(unchanged.size(), methods.size());

    // The server changes its funds and adds a crop: only those two change.
    server.store().value(QStringLiteral("get_fonds")) = Json::array({recordOf(columns[QStringLiteral("Fonds")], 2)});
    server.store().value(QStringLiteral("get_crops")).push_back(recordOf(columns[QStringLiteral("Crops")], 3));
    clock.advanceMs(60000);
    ASSERT_TRUE(load());
    for (const auto &[collection, same] : unchanged) {
        const bool changedOnServer = collection == QLatin1String("Fonds") || collection == QLatin1String("Crops");
        EXPECT_EQ(same(), !changedOnServer) << qPrintable(collection);
    }
    EXPECT_EQ(repo->getCrops().size(), 2);
    EXPECT_EQ(store->cropList.size(), 2u);
    EXPECT_EQ(repo->getFonds().size(), 1);
}

TEST_F(WpCollsLoaderTest, failingStep_keepsItsCollectionAndTheOthersStillLoad)
{
    ASSERT_TRUE(load());
    // The agents' answer now holds a record without its required name, and
    // the tech list fails on the server.
    server.store().seed(R"({"get_agnlist": [{"_0": 1, "_1": "Новый"}, {"_0": 2, "_2": "без имени"}],
                           "get_drivers": [{"_0": 9, "_1": "Петров П.П.", "_4": 0, "_9": 0}]})");
    server.on(QStringLiteral("get_tech_list"), [](const Json &, CentralServerStandIn &) {
        return StandInReply::failure(500, -20010, QStringLiteral("tech list down"));
    });

    EXPECT_FALSE(load());
    WpCollsLoader &loader = store->collsLoader();
    EXPECT_LT(loader.collectionsSyncProgress(), 0);
    ASSERT_TRUE(loader.collectionsSyncException());
    // All or nothing per collection: the old agent and vehicles stay.
    ASSERT_EQ(repo->getAgnlist().size(), 1);
    EXPECT_EQ(repo->getAgnlist()[0].agnName, QString::fromUtf8("Агент"));
    EXPECT_EQ(repo->getTechlist().size(), 2);
    // A later step still ran.
    ASSERT_EQ(repo->getDrivers().size(), 1);
    EXPECT_EQ(store->driverList.at(0).driverfio, QString::fromUtf8("Петров П.П."));
    // At least one step succeeded: the load time moves on.
    EXPECT_EQ(loader.collectionsSyncTimestamp(), clock.now());
}

// The welcome screen's reference row reads the loader's last outcome and
// time. After a restart they are those of the last load before it: a load in
// which a list failed is no success, and the lists it did not receive are
// still named.
TEST_F(WpCollsLoaderTest, afterARestart_theLastLoadKeepsItsOutcomeAndItsEnd)
{
    const auto restart = [this] {
        // The outcome is written as the load ends, while the program goes on.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return settingsStore->global().collectionsSyncFailed == (store->collsLoader().collectionsSyncProgress() < 0);
        }, kTaskLimitMs));
        store.reset();
        runVoid(settingsStore->realoadSettings({.all = true}));
        store = newStore();
        store->reloadAll();
        ASSERT_TRUE(valueOf(run(store->auth(QStringLiteral("ivanov"), QStringLiteral("42")))));
    };
    ASSERT_TRUE(load());
    server.wrap(QStringLiteral("get_tech_list"),
                [](const Json &, CentralServerStandIn &, const CentralServerStandIn::Handler &,
                   CentralServerStandIn::Responder answer) {
                    answer(StandInReply::failure(500, -20010, QStringLiteral("tech list down")));
                });
    clock.advanceMs(60 * 1000);
    EXPECT_FALSE(load());
    ASSERT_EQ(store->collsLoader().collectionsSyncProgress(), -100);
    const std::optional<DateTime> failedRun = store->collsLoader().collectionsSyncTimestamp();
    ASSERT_EQ(failedRun, clock.now());
    ASSERT_EQ(store->collsLoader().collectionsSyncFailedSteps(), QStringList{QStringLiteral("get_tech_list")});
    restart();
    EXPECT_EQ(store->collsLoader().collectionsSyncProgress(), -100) << "a failed load is no success";
    EXPECT_EQ(store->collsLoader().collectionsSyncTimestamp(), failedRun);
    EXPECT_EQ(store->collsLoader().collectionsSyncFailedSteps(), QStringList{QStringLiteral("get_tech_list")})
        << "the row still names the list not received";

    // A load that goes through.
    server.unwrap(QStringLiteral("get_tech_list"));
    clock.advanceMs(60 * 1000);
    EXPECT_TRUE(load());
    restart();
    EXPECT_EQ(store->collsLoader().collectionsSyncProgress(), 100);
    EXPECT_EQ(store->collsLoader().collectionsSyncTimestamp(), clock.now());
    EXPECT_TRUE(store->collsLoader().collectionsSyncFailedSteps().isEmpty());
}

// Settings that cannot be written lose the load's end and outcome; the loss
// is logged in the words of the other runs' losses.
TEST_F(WpCollsLoaderTest, aLoadWhoseEndCannotBeStored_saysSoInTheLog)
{
    bool refuse = false;
    SettingsStoreLinks links;
    links.repository = unowned<SettingsRepository>(settings);
    links.reloadDatabase = [&refuse]() -> QCoro::Task<> {
        if (refuse)
            throw std::runtime_error("disk full");
        co_return;
    };
    auto failing = std::make_shared<SettingsStore>(links);
    runVoid(failing->realoadSettings({.all = true}));
    store = newStore(failing);
    ASSERT_TRUE(valueOf(run(store->auth(QStringLiteral("ivanov"), QStringLiteral("42")))));
    server.on(QStringLiteral("get_tech_list"), [](const Json &, CentralServerStandIn &) {
        return StandInReply::failure(500, -20010, QStringLiteral("tech list down"));
    });
    LogCapture log;
    refuse = true;
    EXPECT_FALSE(load());
    EXPECT_TRUE(log.has(QtWarningMsg, QString::fromUtf8("Окончание загрузки справочников не сохранено")));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return log.has(QtWarningMsg, QString::fromUtf8("Итог загрузки справочников не сохранён"));
    }, kTaskLimitMs));
    store.reset();
}

// A database that takes no write (read-only, or on a full disk) receives no
// reference list: the load is no success, its time stays that of the last
// load that brought the lists, and it names every list that did not come;
// the site's status, which writes nothing here, does not make it one.
TEST_F(WpCollsLoaderTest, aLoadTheDatabaseTookNothingOf_keepsTheTimeOfTheLastThatDid_andNamesTheListsNotReceived)
{
    const QString file = *repo->dbPath();
    // The facade opens the file again, as a start of the program would.
    const auto reopen = [&](const QString &path) {
        settings.m_global.dataBasePath = path;
        repo->realoadSettings();
    };
    struct Case {
        const char *name;
        std::function<std::shared_ptr<void>()> refuse;
        QString reason;
    };
    const Case cases[] = {
        {"read-only",
         [&]() -> std::shared_ptr<void> {
             const QString copy = path(QStringLiteral("read-only.sqlite"));
             raw().exec("VACUUM INTO ?", {db::DbValue(copy)});
             auto refusal = std::make_shared<ReadOnlyDatabase>();
             reopen(copy);
             return refusal;
         },
         QStringLiteral("attempt to write a readonly database")},
        {"disk full", [] { return std::make_shared<FullDisk>(); }, QStringLiteral("database or disk is full")},
    };
    QStringList lists{QStringLiteral("get_w_points")};
#define VM_TEST_METHOD(Collection, method) lists.append(QStringLiteral(method));
    VM_COLLS_DOWNLOADS(VM_TEST_METHOD)
#undef VM_TEST_METHOD
    lists << QStringLiteral("get_box_list") << QStringLiteral("get_remn_list") << QStringLiteral("get_prod_order");
    WpCollsLoader &loader = store->collsLoader();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(load());
        const DateTime received = clock.now();
        clock.advanceMs(60 * 1000);
        {
            const std::shared_ptr<void> refusal = c.refuse();
            EXPECT_FALSE(load());
        }
        EXPECT_EQ(loader.collectionsSyncProgress(), -100);
        EXPECT_EQ(loader.collectionsSyncTimestamp(), received);
        EXPECT_EQ(settings.global().collectionsSyncTimestamp, received) << "a restart shows it too";
        for (const QString &list : std::as_const(lists))
            EXPECT_TRUE(loader.collectionsSyncFailedSteps().contains(list)) << qPrintable(list);
        ASSERT_TRUE(loader.collectionsSyncException());
        EXPECT_TRUE(errDescription(loader.collectionsSyncException()).contains(c.reason))
            << qPrintable(errDescription(loader.collectionsSyncException()));

        reopen(file);
        clock.advanceMs(60 * 1000);
        EXPECT_TRUE(load()) << "the lists come again";
        EXPECT_EQ(loader.collectionsSyncTimestamp(), clock.now());
        EXPECT_TRUE(loader.collectionsSyncFailedSteps().isEmpty());
    }
}

TEST_F(WpCollsLoaderTest, loadAskedWhileOneRuns_isDropped)
{
    server.delayNext(200);
    auto first = start(store->collsLoader().load());
    EXPECT_EQ(store->collsLoader().loadCounter(), 1);
    auto second = run(store->collsLoader().load());
    EXPECT_FALSE(valueOf(second));
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->done; }, kTaskLimitMs));
    EXPECT_TRUE(valueOf(first));
    EXPECT_EQ(count(QStringLiteral("get_agnlist")), 1);
}

TEST_F(WpCollsLoaderTest, synchronizeEntries_signInAgainFirstAndKeepItsFailure)
{
    ASSERT_TRUE(valueOf(run(store->collectionsSynchronize(true))));
    EXPECT_EQ(operations().count(QStringLiteral("auth")), 2);

    server.store().seed(R"({"users": []})");   // the PIN no longer signs in
    const int before = int(server.requests().size());
    EXPECT_FALSE(valueOf(run(store->collectionsSynchronize(true))));
    ASSERT_TRUE(store->collsLoader().collectionsSyncException());
    EXPECT_TRUE(isServerAuthorizationFailure(store->collsLoader().collectionsSyncException()));
    EXPECT_EQ(server.requests().size(), before + 1);   // the sign-in only

    EXPECT_FALSE(valueOf(run(store->boxesSynchronize())));
    EXPECT_FALSE(valueOf(run(store->stockBalanceSynchronize())));
}

TEST_F(WpCollsLoaderTest, boxAndStockRefreshes_recordTheirStateAndFailure)
{
    std::vector<bool> running;
    auto watch = store->isBoxesSyncRunned().subscribe([&](bool r) { running.push_back(r); });
    ASSERT_TRUE(valueOf(run(store->boxesSynchronize())));
    EXPECT_EQ(running, (std::vector<bool>{true, false}));
    EXPECT_EQ(store->boxesSyncTimestamp()(), clock.now());
    EXPECT_EQ(settings.global().boxesTimestamp, clock.now());
    EXPECT_EQ(store->boxList.size(), 1u);

    server.store().seed(R"({"get_remn_list": [{"_0": 1}]})");   // a balance without its required values
    auto failed = run(store->stockBalanceSynchronize());
    ASSERT_TRUE(failed->failure);
    EXPECT_TRUE(store->stockBalanceSyncException()());
    EXPECT_FALSE(store->isStockBalanceSyncRunned()());
    EXPECT_FALSE(store->stockBalanceSyncTimestamp()());
}

TEST_F(WpCollsLoaderTest, siteStatus_isAskedEveryFiveMinutesWhileAuthenticated)
{
    timers->advanceMs(WpStore::kZskStatusPeriodMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->currentZsk().has_value(); }, 5000));
    EXPECT_TRUE(store->currentZsk()->zskBlocked);
    EXPECT_EQ(count(QStringLiteral("get_zsk_stat")), 1);
    EXPECT_TRUE(settings.global().dataUpdateIsRequired);

    runVoid(store->logout());
    timers->advanceMs(WpStore::kZskStatusPeriodMs);
    QTest::qWait(50);
    EXPECT_EQ(count(QStringLiteral("get_zsk_stat")), 1);
}

// The demonstration site of scripts/run: every list a document page picks
// from loads, so each page can be tried by hand.
TEST_F(WpCollsLoaderTest, demoSite_loadsTheReferenceDataThePagesPickFrom)
{
    server.store().seed(demo::siteSeed());
    ASSERT_TRUE(load());
    EXPECT_FALSE(store->collsLoader().collectionsSyncException());
    EXPECT_EQ(store->transportList.size(), 3u);
    EXPECT_EQ(store->trailerList.size(), 2u);
    EXPECT_EQ(store->fieldWorkTechList.size(), 1u);
    EXPECT_EQ(store->driverList.size(), 4u);
    EXPECT_EQ(store->agnList.size(), 3u);
    EXPECT_EQ(store->materialList.size(), 4u);
    EXPECT_EQ(store->cropList.size(), 3u);
    EXPECT_EQ(store->storeList.size(), 5u);
    EXPECT_EQ(store->storeplaceList.size(), 2u);
    EXPECT_EQ(store->fondList.size(), 3u);
    EXPECT_EQ(store->partyList.size(), 2u);
    EXPECT_EQ(store->harvPlanList.size(), 2u);
    EXPECT_EQ(store->harvLotList.size(), 3u);   // the fields' two and the mill's lot of its flour
    EXPECT_EQ(store->boxList.size(), 2u);
    EXPECT_EQ(store->storeoperList.size(), 7u);
    EXPECT_EQ(store->cargoPointList.size(), 2u);
    // The site and the bakery's receiving site, which a shipment order to a site ships to.
    EXPECT_EQ(store->zskList.size(), 2u);
    EXPECT_EQ(store->prodOrderList.size(), 2u);
    EXPECT_EQ(store->prodOrderMaterialList.size(), 3u);
    ASSERT_EQ(store->workShiftList.size(), 2u);
    const WorkShiftModel &day = store->workShiftList.at(0);
    EXPECT_EQ(day.timefrom, std::chrono::hours(8));
    EXPECT_EQ(day.timeto, std::chrono::hours(20));
    EXPECT_EQ(repo->getDocs().size(), 6) << "with the harvest registries' own kind";
    // Receipts may be spread over boxes at the weigher's choice.
    EXPECT_TRUE(settings.global().appMode.contains(AppModes::mixedCargoShape));
}

} // namespace
} // namespace vm::test
