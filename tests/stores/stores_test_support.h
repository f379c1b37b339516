#pragma once
// Fixture of the store tests: a real database file behind the SQLite facade,
// a real persons file, the settings store over settings held in memory, and
// the server repository talking to the stand-in central server on loopback.

#include "data/repository/collections/reference_rows_converter_impl.h"
#include "data/repository/settings/personal_repository_yaml_impl.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/wp_store/wp_store.h"
#include "domain/store/wp_sys_store.h"
#include "ks_server/central_server_operations.h"

#include "data/data_test_support.h"
#include "server/ks_test_support.h"
#include "shell/settings_test_support.h"
#include "sample_documents.h"
#include "unowned.h"

#include <QTest>

#include <memory>
#include <optional>

namespace vm::test {

// A request of an operation held by the stand-in server: neither taken nor
// answered until the test lets it (take, then answer).
struct HeldRequest {
    std::optional<Json> body;
    CentralServerStandIn::Handler take;
    CentralServerStandIn::Responder answer;
};
// The next request of `operation` is held.
inline std::shared_ptr<HeldRequest> holdNextRequest(CentralServerStandIn &server, const QString &operation)
{
    auto held = std::make_shared<HeldRequest>();
    server.wrap(operation, [held, operation](const Json &body, CentralServerStandIn &s,
                                             const CentralServerStandIn::Handler &take,
                                             CentralServerStandIn::Responder answer) {
        held->body = body;
        held->take = take;
        held->answer = std::move(answer);
        s.unwrap(operation);
    });
    return held;
}

class StoresTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        settings.m_global.zskId = 3;
        settings.m_global.wpId = 12;
        persons = std::make_shared<PersonalRepositoryYamlImpl>(settingsTestCipher(), path(QStringLiteral("settings")));
        persons->init(1);
        SettingsStoreLinks links;
        links.repository = unowned<SettingsRepository>(settings);
        settingsStore = std::make_shared<SettingsStore>(links);
        connectTo(server.domain());
    }

    // The server client and repository talk to the central server at `domain`.
    void connectTo(const QString &domain)
    {
        KsRequestContext context;
        context.token = [this] { return token->value; };
        // The weighing point the settings name, as the program's client sends it.
        context.commonFields = [this] {
            return KsCommonFields{QStringLiteral("1.0.0+1"), 7, 3, settings.m_global.wpId, {}, {}, 1};
        };
        context.debugMode = [] { return false; };
        context.debugSink = [](const KsDebugRecord &) {};
        KsHttpClientOptions options{domain, std::chrono::milliseconds(2000), std::chrono::milliseconds(2000),
                                    std::chrono::milliseconds(5000), false};
        client = std::make_shared<KsHttpClient>(options, context);
        ks = std::make_shared<KsRepositoryRestApiImpl>(client, token);
    }

    void TearDown() override
    {
        if (client)
            finishExchanges(*client);
        RepositoryTest::TearDown();
    }

    // A harvest trip of the test site's references in a registry, weighed in
    // its gross.
    HreestrReisModel grossWeighedTrip(qint64 registryId, DocStatuses status, double brutto) const
    {
        HreestrReisModel trip;
        trip.status = status;
        trip.zskId = 3;
        trip.jurpersonId = 5;
        trip.parentLocalId = registryId;
        trip.partyFondId = 41;
        trip.partyAgnId = 42;
        trip.transportId = 501;
        trip.driverId = 601;
        trip.brutto = brutto;
        trip.bruttoDate = DateTime::fromParts(2024, 5, 10, 10);
        trip.materialId = 701;
        trip.dicmountId = 1;
        trip.createTimestamp = clock.now();
        return trip;
    }

    // Runs a task to its end; a failure is kept in the outcome. A whole
    // download is some 40 exchanges with the stand-in, so the limit is generous
    // for a loaded machine.
    static constexpr int kTaskLimitMs = 60000;
    template <typename T>
    std::shared_ptr<Outcome<T>> run(QCoro::Task<T> task)
    {
        auto outcome = start(std::move(task));
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome->done; }, kTaskLimitMs)) << "the task did not finish";
        return outcome;
    }
    std::shared_ptr<Outcome<bool>> runVoid(QCoro::Task<> task)
    {
        auto outcome = startVoid(std::move(task));
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome->done; }, kTaskLimitMs)) << "the task did not finish";
        return outcome;
    }
    // The value of a finished task; fails the test (not the process) without one.
    template <typename T>
    static T valueOf(const std::shared_ptr<Outcome<T>> &outcome)
    {
        if (!outcome->value) {
            ADD_FAILURE() << "no value: " << qPrintable(errDescription(outcome->failure));
            return T{};
        }
        return *outcome->value;
    }
    // The operations the stand-in received, in order.
    QStringList operations() const
    {
        QStringList names;
        for (const ReceivedRequest &r : server.requests())
            names.append(r.operation);
        return names;
    }

    std::shared_ptr<WpCollectionsRepository> collections() { return unowned<WpCollectionsRepository>(*repo); }

    // A session store's links over this fixture's file, persons file,
    // settings, token and stand-in, on fake timers.
    WpStoreLinks storeLinks()
    {
        WpStoreLinks links;
        links.server = ks;
        links.persons = persons;
        links.repository = collections();
        links.settings = settingsStore;
        links.token = token;
        links.rowsConverter = std::make_shared<ReferenceRowsConverterImpl>();
        links.clock = sharedClock();
        links.timers = std::make_shared<FakeTimerFactory>();
        return links;
    }

    // `count` shipments in the server's record form in the list of
    // "get_outcome_list", made from one sent through the server client (so
    // the list's first record is that one). False when it was not accepted.
    bool seedShipmentRecords(int count)
    {
        if (!run(ks->createOutcome(closedShipment(1)))->value)
            return false;
        Json &records = server.store().value(QStringLiteral("get_outcome_list"));
        const Json sample = records[0];
        for (int i = 1; i < count; ++i) {
            Json record = sample;
            record["_0"] = 100000 + i;
            record["_10"] = i + 1;
            records.push_back(std::move(record));
        }
        return true;
    }

    // The shift's harvest registry of the test site's weigher.
    static HreestrModel shiftHarvestRegistry()
    {
        HreestrModel m;
        m.zskId = 3;
        m.wshiftId = 1;
        m.whiftDate = DateTime::fromParts(2024, 5, 10);
        m.weightUserId = 1001;
        m.stoperId = 802;
        return m;
    }
    // A closed production receipt of the test site's references.
    static ProdIncomeModel closedReceipt(qint64 number)
    {
        ProdIncomeModel m;
        m.status = DocStatuses::closed;
        m.docDate = DateTime::fromParts(2024, 5, 10);
        m.docType = 3;
        m.docPref = QStringLiteral("ПР");
        m.docNum = number;
        m.hStoreId = 76;
        m.hStoperInId = 803;
        m.jurpersonId = 5;
        m.zskId = 3;
        m.driverId = 601;
        m.wshiftId = 1;
        m.userId = 1001;
        m.techId = 31;
        m.materialId = 701;
        m.dicmountId = 1;
        m.pStoreId = 75;
        m.techoperId = 95;
        m.transportId = 501;
        m.brutto = 12400;
        m.bruttoDate = DateTime::fromParts(2024, 5, 10, 9);
        m.tara = 9400;
        m.taraDate = DateTime::fromParts(2024, 5, 10, 10);
        m.netto = 3000;
        return m;
    }
    // An internal movement of the test site's references weighed in its
    // gross; closed, in its tare too.
    static InmoveModel weighedMovement(DocStatuses status)
    {
        InmoveModel m;
        m.status = status;
        m.docDate = DateTime::fromParts(2024, 5, 10);
        m.docNum = 3;
        m.materialId = 701;
        m.dicmountId = 1;
        m.stFromId = 801;
        m.stToId = 802;
        m.transportId = 501;
        m.brutto = 20000;
        m.bruttoDate = DateTime::fromParts(2024, 5, 10, 9);
        if (status == DocStatuses::closed) {
            m.tara = 8000;
            m.taraDate = DateTime::fromParts(2024, 5, 10, 10);
            m.netto = 12000;
        }
        return m;
    }
    // A closed harvest trip of a registry, weighed full and empty.
    HreestrReisModel closedTripIn(qint64 registryId, double brutto) const
    {
        HreestrReisModel m = grossWeighedTrip(registryId, DocStatuses::closed, brutto);
        m.bruttoDate = DateTime::fromParts(2024, 5, 10, 10, 12, 31).addMilliseconds(250);
        m.tara = 12000;
        m.taraDate = DateTime::fromParts(2024, 5, 10, 10, 40, 7);
        m.netto = brutto - 12000;
        m.wpId = 12;
        return m;
    }
    // A closed internal movement of the test site's references, with its
    // number, sides and party.
    static InmoveModel closedMovement(qint64 number)
    {
        InmoveModel m = weighedMovement(DocStatuses::closed);
        m.docType = 4;
        m.docPref = QStringLiteral("ПМ");
        m.docNum = number;
        m.jurpersonId = 5;
        m.zskFromId = 3;
        m.zskToId = 3;
        m.stoperFromId = 803;
        m.stoperToId = 804;
        m.userId = 1001;
        m.partyFondId = 41;
        m.partyAgnId = 42;
        m.driverId = 601;
        return m;
    }
    // The parts of documents: a combine's ticket, a box and a container
    // group of a trip, a box of a receipt and of a movement (the parent by
    // its local id).
    static HreestrTicketModel ticketOf(qint64 tripId)
    {
        HreestrTicketModel m;
        m.zskId = 3;
        m.jurpersonId = 5;
        m.parentLocalId = tripId;
        m.fieldId = 9;
        m.driverId = 601;
        m.talonNumb = 77;
        m.unloadDate = DateTime::fromParts(2024, 5, 10, 9, 55, 12);
        return m;
    }
    static HreestrBoxModel tripBoxOf(qint64 tripId)
    {
        HreestrBoxModel m;
        m.zskId = 3;
        m.jurpersonId = 5;
        m.parentLocalId = tripId;
        m.number = 9001;
        m.harvLotId = 4;
        m.typeId = 2;
        m.weight = 512.5;
        return m;
    }
    // Of package type 2, which addContainerType stores.
    static HreestrConGroupModel conGroupOf(qint64 tripId)
    {
        HreestrConGroupModel m;
        m.parentLocalId = tripId;
        m.fieldId = 9;
        m.typeId = 2;
        m.count = 14;
        m.brutto = 7000;
        m.netto = 6500;
        return m;
    }
    void addContainerType()
    {
        repo->addPackageTypes({PackageTypeModel{.id = 2, .shortName = QStringLiteral("К"), .height = 1, .width = 1,
                                                .length = 1, .weight = 0}});
    }
    static ProdincomeBoxModel receiptBoxOf(qint64 receiptId)
    {
        ProdincomeBoxModel m;
        m.parentLocalId = receiptId;
        m.number = 9002;
        m.weight = 1500;
        return m;
    }
    static InmoveBoxModel movementBoxOf(qint64 movementId)
    {
        InmoveBoxModel m;
        m.parentLocalId = movementId;
        m.boxNumber = 9003;
        return m;
    }
    // The weigher's shift journal of movements.
    static IreestrModel shiftJournal()
    {
        IreestrModel m;
        m.zskId = 3;
        m.wshiftId = 2;
        m.docDate = DateTime::fromParts(2024, 5, 10);
        m.weightUserId = 1001;
        return m;
    }
    // A shipment order of the test site's references.
    static OutcomeTaskModel shipmentOrder()
    {
        OutcomeTaskModel m;
        m.docDate = DateTime::fromParts(2024, 5, 10);
        m.materialId = 701;
        m.partyFondId = 41;
        m.partyAgnId = 42;
        m.agnToId = 803;
        return m;
    }
    // The tare journal's entry of the test site's empty truck, weighed at `at`.
    static TaraModel tareEntry(const DateTime &at)
    {
        TaraModel m;
        m.zskId = 3;
        m.wshiftId = 1;
        m.userId = 1001;
        m.transportId = 501;
        m.driverId = 601;
        m.wDate = at;
        m.wVal = 15000;
        return m;
    }
    // A closed driver registry of this point, not yet sent.
    static DreestrModel closedDriverRegistry(qint64 number)
    {
        DreestrModel m;
        m.zskId = 3;
        m.docType = 9;
        m.docDate = DateTime::fromParts(2024, 5, 10);
        m.status = DocStatuses::closed;
        m.docPref = QStringLiteral("РВ");
        m.jurpersonId = 5;
        m.docNum = number;
        return m;
    }
    // A driver registry of movements the server knows by the given id.
    static DreestrModel knownDriverRegistry(qint64 serverId)
    {
        DreestrModel m;
        m.zskId = 3;
        m.jurpersonId = 5;
        m.docType = 70;
        m.docDate = DateTime::fromParts(2024, 5, 10);
        m.docPref = QStringLiteral("РВ");
        m.docNum = 1;
        m.reestrType = DreestrTypes::inmove;
        m.serverId = serverId;
        return m;
    }
    std::shared_ptr<const Clock> sharedClock() { return unowned<const Clock>(clock); }

    // The numbering of driver registries: kind kDreestrKind, prefix "РВ",
    // numbers 500 to 600 reserved for this point.
    static constexpr qint64 kDreestrKind = 77;
    void addDreestrNumbering()
    {
        collections::DocModel kind;
        kind.id = 1;
        kind.doctype = kDreestrKind;
        kind.docpref = QString::fromUtf8("РВ");
        kind.unitName = numbering_kind::dreestr();
        repo->addDocs({kind});
        repo->addDocnumReserve({.doctype = kDreestrKind, .docpref = kind.docpref, .min = 500, .max = 600});
    }

    CentralServerStandIn server;
    std::shared_ptr<MemoryTokenRepository> token = std::make_shared<MemoryTokenRepository>();
    std::shared_ptr<KsHttpClient> client;
    std::shared_ptr<KsRepositoryRestApiImpl> ks;
    std::shared_ptr<PersonalRepositoryYamlImpl> persons;
    std::shared_ptr<SettingsStore> settingsStore;
};

// The session store over the fixture, signed in, on a weighing point whose
// reference data were downloaded once: what a send or a download needs.
class SignedInStoresTest : public StoresTest {
protected:
    void SetUp() override
    {
        StoresTest::SetUp();
        server.store().seed(R"({"users": [{"login": "IVANOV", "pin": 42, "user_id": 1001}]})");
        settings.m_global.collectionsSyncTimestamp = clock.now().addSeconds(-600);
        runVoid(settingsStore->realoadSettings({.all = true}));
        WeightZoneModel wp;
        wp.id = 12;
        wp.zskId = 3;
        repo->addWPoints({wp});
        persons->addPersonList({PersonModel{.id = 1, .name = QStringLiteral("Иванов"), .userId = 1001,
                                            .login = QStringLiteral("ivanov"), .pin = QStringLiteral("42")}});
        startStore();
    }

    // A new session store over the fixture (the program as it starts), signed in.
    void startStore()
    {
        store = std::make_shared<WpStore>(storeLinks());
        store->reloadAll();
        ASSERT_TRUE(valueOf(run(store->auth(QStringLiteral("ivanov"), QStringLiteral("42")))));
    }

    // The persons file holds the fixture's weigher as an administrator.
    void weigherIsAdministrator()
    {
        persons->replaceAll({PersonModel{.id = 1, .name = QStringLiteral("Иванов"), .userId = 1001,
                                         .login = QStringLiteral("ivanov"), .pin = QStringLiteral("42"),
                                         .signAdmin = true}});
    }
    // Signs in again as a person who is an administrator, so that the
    // administrators' log is written.
    void signInAsAdministrator()
    {
        weigherIsAdministrator();
        store->reloadAll();
        ASSERT_TRUE(valueOf(run(store->auth(QStringLiteral("ivanov"), QStringLiteral("42")))));
        ASSERT_TRUE(store->currentUser() && store->currentUser()->signAdmin);
    }

    std::shared_ptr<WpStore> store;
};

} // namespace vm::test
