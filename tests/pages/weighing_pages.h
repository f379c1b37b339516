/*
 * Builds a weighing page as a controller and view pair over stored documents, and gives tests the
 * helpers to read and press what it shows. The base fixture's SetUp seeds the reference rows and
 * fills the service container, and show and showNew then take both from it, so pages can only be
 * made after SetUp. Both end in placed, which gives the pair its size and lets it settle. The
 * derived fixture registers a weighing store over a live worker after the base has run, so pages
 * made from then on weigh through it. Delayed saves happen when a test advances the shared fake
 * timers.
 */
#pragma once
// Every weighing page (shipment, trip, receipt, movement, tare entry) over
// real stores and a temporary database file, shown offscreen; and the same
// with a real weighing worker reading a simulated indicator on TCP.

#include "page_doubles.h"
#include "quiet_scale.h"
#include "domain/repository/rfid_repository.h"
#include "domain/store/rfid/rfid_store.h"
#include "domain/store/weighing/weighing_store.h"
#include "domain/store/wp_docs_inmove_store.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/wp_store.h"
#include "domain/store/wp_sys_store.h"
#include "stores/stores_test_support.h"
#include "ui/page/docs_concrete_hreestr_reis/reis_page.h"
#include "ui/page/docs_concrete_hreestr_reis/reis_page_controller.h"
#include "ui/page/docs_concrete_inmove/inmove_page.h"
#include "ui/page/docs_concrete_inmove/inmove_page_controller.h"
#include "ui/page/docs_concrete_outcome/outcome_page.h"
#include "ui/page/docs_concrete_outcome/outcome_page_controller.h"
#include "ui/page/docs_concrete_prod_income/prod_income_page.h"
#include "ui/page/docs_concrete_prod_income/prod_income_page_controller.h"
#include "ui/page/docs_concrete_tare/tare_page.h"
#include "ui/page/docs_concrete_tare/tare_page_controller.h"
#include "ui/ui_test_support.h"
#include "utils/services.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_text_field.h"
#include "data/repository/weighing/weighing_repository_impl.h"
#include "data/source/remote/periphery/weighing/weighing_service.h"
#include "device_connection/options/options.h"
#include "indicator/fixed_port_catalogue.h"
#include "indicator/simulated_indicator.h"
#include "ui/page/doc_core/doc_lifecycle.h"

#include <QLabel>

namespace vm::test {

using namespace Qt::StringLiterals;

// Controllers, views and links hold references and raw pointers into this fixture's stores,
// services and navigator. A Shown must therefore be gone before the fixture is; a local in the
// test body is.
class WeighingPagesTest : public SignedInStoresTest {
public:
    enum class Page { shipment, trip, receipt, movement, tare };

protected:
    using S = DocStatuses;

    // An RFID source with nothing read: the task completes with nullopt, so a page asking for the
    // last tag gets none and no reader is needed.
    class NoRfid final : public RfidRepository {
    public:
        QCoro::Task<std::optional<RfidLastData>> getLastData() override { co_return std::nullopt; }
        QCoro::Task<> realoadSettings() override { co_return; }
    };

    // The order matters: the base creates the repository and stores used here, the clock is set
    // before rows are dated by it, and the navigator comes last, over a filled container.
    void SetUp() override
    {
        SignedInStoresTest::SetUp();
        // Noon on 10 May 2024. The shift journal takes this moment, the registry the same day at
        // midnight, and the stored shipment, receipt and movement are dated the day before.
        clock.set(DateTime::fromParts(2024, 5, 10, 12));
        // Changed before the reload on the next line, which is what carries it into the settings
        // store.
        settings.m_docs.baseDocChangeLogging = false;
        runVoid(settingsStore->realoadSettings({.all = true}));
        docs = std::make_shared<WpDocsStore>(settingsStore, collections(), sharedClock());
        sys = std::make_shared<WpSysStore>(collections(), ks, nullptr, sharedClock());
        sys->reload();
        journal = std::make_shared<WpDocsInmoveStore>(collections(), store, sys, settingsStore);
        rfid = std::make_shared<RfidStore>(store, std::make_shared<NoRfid>());

        // Needs the signed-in user left by the base SetUp, since the optional is dereferenced
        // unchecked. The changed copy is set back as a new value instead of being edited in place.
        PersonModel me = *store->currentUser.value();
        me.signDocs = true;
        me.signAdmin = true;
        store->currentUser.set(me);
        WeightZoneModel wp = store->currentWp.value().value_or(WeightZoneModel{});
        wp.id = 12;
        wp.zskId = 3;
        wp.jurpersonId = 5;
        wp.dicmountId = 1;
        store->currentWp.set(wp);
        // The ids in these lists are the ones the stored documents refer to: sites 3 and 4, unit
        // 1, vehicle 11, driver 31 and store 51. Changing one here means changing it in show and
        // moveDoc too.
        store->wpList.assign({wp});
        store->dicmountList.assign({DicmountModel{.id = 1, .dmcode = u"кг"_s}});
        store->zskList.assign({ZskModel{.id = 3, .name = u"Здесь"_s}, ZskModel{.id = 4, .name = u"Другой"_s}});
        store->transportList.assign({TechModel{.id = 11, .regnumb = u"А111АА"_s, .isTransport = true}});
        store->driverList.assign({DriverModel{.id = 31, .driverfio = u"Петров Пётр"_s}});
        store->storeList.assign({StoreModel{.id = 51, .harvIncome = true}});
        IreestrModel shiftJournal;
        shiftJournal.zskId = 3;
        shiftJournal.wshiftId = 1;
        shiftJournal.docDate = clock.now();
        // moveDoc and showNew read this id when they are called, so a derived SetUp can point it
        // at another journal before making a page.
        journalId = repo->addDocIreestr(shiftJournal);
        HreestrModel registry;
        registry.zskId = 3;
        registry.whiftDate = DateTime::fromParts(2024, 5, 10);
        registryId = repo->addDocHreestr(registry);

        vw::NorvTheme::instance().reset();
        initAppThemes([] { return std::optional<int>(2); });
        vw::setAnimationsEnabled(false);
        // The widgets get a raw pointer while the fixture keeps ownership, so TearDown has to
        // clear it before the factory is destroyed.
        vw::setTimerFactory(timers.get());
        services.put<WpStore>(store);
        services.put<WpDocsStore>(docs);
        services.put<WpSysStore>(sys);
        services.put<RfidStore>(rfid);
        services.put<SettingsStore>(settingsStore);
        services.put<WeighingStore>(std::make_shared<WeighingStore>(std::make_shared<QuietScale>()));
        services.put<PageDialogs>(dialogs);
        services.put<PagePrint>(print);
        services.put<vw::Clipboard>(std::make_shared<FakeClipboard>());
        // The clock belongs to the base fixture, so it is registered without ownership; as a base
        // member it outlives this container.
        services.put<Clock>(unowned<Clock>(clock));
        services.put<TimerFactory>(timers);
        navigator = std::make_unique<Navigator>(services, pages);
    }
    // Undoes SetUp in reverse. Queued work is settled first, while the stores it may touch still
    // exist, and the base is torn down last.
    void TearDown() override
    {
        settle();
        vw::setTimerFactory(nullptr);
        SignedInStoresTest::TearDown();
    }

    // Members are destroyed in reverse order, so the view goes before the controller it refers to.
    // Swapping the two would leave the view with a dangling reference during its destruction.
    struct Shown {
        std::unique_ptr<PageController> controller;
        std::unique_ptr<QWidget> view;
    };

    // The page with a stored document of this status (the tare page always
    // weighs a new entry), in the administrator's correction when asked.
    Shown show(Page page, S status, bool adminEdit, QSize size = QSize(1280, 900))
    {
        Shown out;
        // The cases share one order: store the document if there is one, start the controller and
        // let it load, enter the correction if asked, and only then build the view over that
        // state. The stored weights agree with each other: 25340 − 10000 = 15340. The tare case
        // uses neither status nor adminEdit.
        switch (page) {
        case Page::shipment: {
            OutcomeModel m;
            m.status = status;
            m.docDate = DateTime::fromParts(2024, 5, 9, 9);
            m.docNum = 7;
            m.zskFromId = 3;
            m.zskToId = 4;
            m.dicmountId = 1;
            m.transportId = 11;
            m.driverId = 31;
            m.brutto = 25340;
            m.tara = 10000;
            m.netto = 15340;
            const qint64 id = repo->addDocOutcome(m);
            OutcomePageLinks links{*store, *docs, *sys, nullptr, *settingsStore, PageSeams::of(services), *navigator, {}, {}};
            // These callbacks are answered on the spot: sending does nothing, and the certificate
            // and server time come back empty, so the page opens without a server.
            links.shortSend = [] {};
            links.requestCertificate = [](qint64) -> QCoro::Task<std::optional<FgisMercuryModel>> { co_return std::nullopt; };
            links.serverTime = []() -> QCoro::Task<std::optional<DateTime>> { co_return std::nullopt; };
            auto c = std::make_unique<DocsConcreteOutcomePageController>(std::move(links),
                                                                          DocOutcomePageOpt{.currentDocId = id});
            c->start();
            // Waits in real time, at most 5 seconds. It is an EXPECT because a fatal assertion
            // cannot be used in a function that returns a value; a timeout is recorded and the
            // page is still built.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !c->isLoading.value(); }, 5000));
            if (adminEdit)
                runVoid(c->onAdminEdit());
            out.view = std::make_unique<DocsConcreteOutcomePage>(*c, services, [] {});
            // Moving the pointer does not move the controller, so the reference the view took a
            // line earlier stays valid.
            out.controller = std::move(c);
            break;
        }
        case Page::trip: {
            HreestrReisModel m;
            m.status = status;
            m.zskId = 3;
            m.jurpersonId = 5;
            m.parentLocalId = registryId;
            m.transportId = 11;
            m.driverId = 31;
            m.storageId = 51;
            m.brutto = 25340;
            m.tara = 10000;
            m.netto = 15340;
            m.dicmountId = 1;
            m.createTimestamp = clock.now();
            ReisPageArgs args;
            // The trip is read back after the insert, so the page opens the row as stored, with
            // its id, and not the local model.
            args.doc = repo->getDocHreestrReis(repo->addDocHreestrReis(m));
            auto c = std::make_unique<DocsConcreteHreestrReisPageController>(
                ReisPageLinks{*store, *docs, *sys, nullptr, *settingsStore, PageSeams::of(services), *navigator},
                std::move(args));
            c->start();
            settle();
            if (adminEdit)
                runVoid(c->onAdminEdit());
            out.view = std::make_unique<DocsConcreteHreestrReisPage>(*c, services, [] {});
            out.controller = std::move(c);
            break;
        }
        case Page::receipt: {
            ProdIncomeModel m = moveDoc<ProdIncomeModel>(status);
            // The model travels to the page as a route argument, so it must carry its new id for
            // the page to know it as the stored row.
            m.id = repo->addDocProdIncome(m);
            out = showMove<DocsConcreteProdIncomePageController, DocsConcreteProdIncomePage>(
                {{u"prodIncomeDoc"_s, QVariant::fromValue(m)}}, adminEdit);
            break;
        }
        case Page::movement: {
            InmoveModel m = moveDoc<InmoveModel>(status);
            m.id = repo->addDocInmove(m);
            out = showMove<DocsConcreteInmovePageController, DocsConcreteInmovePage>(
                {{u"inmoveDoc"_s, QVariant::fromValue(m)}}, adminEdit);
            break;
        }
        case Page::tare: {
            auto c = std::make_unique<DocsConcreteTaraPageController>(
                TarePageLinks{*store, *docs, rfid.get(), *settingsStore, PageSeams::of(services), *navigator});
            c->start();
            settle();
            out.view = std::make_unique<DocsConcreteTaraPage>(*c, services, [] {});
            out.controller = std::move(c);
            break;
        }
        }
        return placed(std::move(out), size);
    }

    // A new receipt or movement of the shift journal, or a new tare entry.
    Shown showNew(Page page, QSize size = QSize(1280, 900))
    {
        // A shipment or trip records a failure here, yet the caller still gets a tare page, so the
        // returned view is never null.
        if (page != Page::receipt && page != Page::movement) {
            EXPECT_EQ(page, Page::tare) << "a new shipment or trip is not made here";
            return show(Page::tare, S::draft, false, size);
        }
        addNumbering();
        // Only the parent journal is passed and no document, which is what makes the page start a
        // new one.
        const QVariantMap inJournal{{u"parentId"_s, journalId}};
        if (page == Page::receipt)
            return placed(showMove<DocsConcreteProdIncomePageController, DocsConcreteProdIncomePage>(inJournal, false), size);
        return placed(showMove<DocsConcreteInmovePageController, DocsConcreteInmovePage>(inJournal, false), size);
    }
    // The size is set before showing, so the first layout is already made for it, and settling
    // lets layout finish before a test measures or reads widgets.
    Shown placed(Shown out, QSize size)
    {
        out.view->resize(size);
        out.view->show();
        settle();
        return out;
    }
    // The numbering of new receipts (from 100) and movements (from 300).
    void addNumbering()
    {
        // A test may open several new pages in a loop; without this guard the second would insert
        // the same kinds and reserves again.
        if (m_numbered)
            return;
        m_numbered = true;
        // Stores a document kind and its number reserve together. Both must carry the same doctype
        // and prefix; the first call below, for instance, pairs doctype 78 with a reserve from 100
        // to 900.
        const auto kind = [this](qint64 id, qint64 doctype, const QString &prefix, const QString &unit, qint64 min) {
            collections::DocModel m;
            m.id = id;
            m.doctype = doctype;
            m.docpref = prefix;
            m.unitName = unit;
            repo->addDocs({m});
            repo->addDocnumReserve({.doctype = doctype, .docpref = prefix, .min = min, .max = 900});
        };
        kind(2, 78, u"П"_s, numbering_kind::prodIncome(), 100);
        kind(3, 79, u"В"_s, numbering_kind::inmove(), 300);
        // The store was loaded in SetUp, before these rows existed, so it has to read them now.
        sys->reload();
    }

    // A stored receipt or movement: both pages read the same fields.
    template <typename Doc>
    Doc moveDoc(S status) const
    {
        // The id is left unset for the caller to fill from its insert. Shift 1 matches the shift
        // of the journal made in SetUp.
        Doc m;
        m.status = status;
        m.docNum = 120;
        m.docDate = DateTime::fromParts(2024, 5, 9);
        m.transportId = 11;
        m.driverId = 31;
        m.brutto = 25340;
        m.tara = 10000;
        m.netto = 15340;
        m.wshiftId = 1;
        m.userId = 1001;
        m.ireestrLocalId = journalId;
        return m;
    }
    template <typename Controller, typename View>
    Shown showMove(QVariantMap args, bool adminEdit)
    {
        Shown out;
        // The arguments alone decide what opens: a document under its own key opens that stored
        // row, while a parentId starts a new one in that journal.
        auto c = std::make_unique<Controller>(moveLinks(), RouteArgs(std::move(args)));
        c->start();
        settle();
        if (adminEdit)
            runVoid(c->onAdminEditTap());
        out.view = std::make_unique<View>(*c, services, [] {});
        out.controller = std::move(c);
        return out;
    }

    MovePageLinks moveLinks()
    {
        // The last link is a callback that builds its value when called and captures this fixture,
        // so a controller holding it must not outlive the fixture.
        return MovePageLinks{*store, *docs, *sys, *journal, *settingsStore, rfid.get(), PageSeams::of(services),
                             *navigator, [this] {
                                 IntroduceLinks l;
                                 l.docs = docs;
                                 l.currentUser = &store->currentUser;
                                 l.clock = sharedClock();
                                 return l;
                             }};
    }

    // Whether a press of the named scale button would weigh; none: no button.
    static std::optional<bool> active(QWidget *view, const QString &name)
    {
        // A widget that is absent or not an AppButton gives nullopt, while a button that is
        // present but inactive gives false, so tests can tell the two apart.
        const auto *button = dynamic_cast<vw::AppButton *>(view->findChild<QWidget *>(name));
        return button ? std::optional(button->isActive()) : std::nullopt;
    }

    // The reason under the weights, while shown.
    static QString failureShown(QWidget *view)
    {
        const auto *label = view->findChild<QLabel *>(u"vm.scaleFailure"_s);
        // Visibility in Qt also depends on the parents, so the view must have been shown first;
        // otherwise this is empty even when the label has text.
        return label && label->isVisible() ? label->text() : QString();
    }
    static vw::AppTextField *textField(QWidget *view, const QString &name)
    {
        return dynamic_cast<vw::AppTextField *>(view->findChild<QWidget *>(name));
    }
    static QString fieldText(QWidget *view, const QString &name)
    {
        const vw::AppTextField *field = textField(view, name);
        // A missing field and a blank one both give an empty string; use textField where the
        // difference matters.
        return field ? field->text() : QString();
    }

    std::shared_ptr<WpDocsStore> docs;
    std::shared_ptr<WpSysStore> sys;
    std::shared_ptr<WpDocsInmoveStore> journal;
    std::shared_ptr<RfidStore> rfid;
    std::shared_ptr<RecordingPageDialogs> dialogs = std::make_shared<RecordingPageDialogs>();
    std::shared_ptr<RecordingPrint> print = std::make_shared<RecordingPrint>();
    std::shared_ptr<FakeTimerFactory> timers = std::make_shared<FakeTimerFactory>();
    // Declared after the stores and before the navigator built over it, so on destruction the
    // navigator goes first.
    Services services;
    PageRegistry pages;
    std::unique_ptr<Navigator> navigator;
    qint64 journalId = -1;
    qint64 registryId = -1;
    bool m_numbered = false;
};

// The scale's reading through the real weighing worker and a simulated
// indicator on TCP (the "ВАД" protocol), into a trip page's weighing form
// and its save after the weight changed. A reading beyond
// the scale's range (the indicator's frame garbled into 99 999 999 999) is
// refused with its reason under the weights and never stored; the next sound
// reading is taken and stored.
class ScaleLinePagesTest : public WeighingPagesTest {
protected:
    void SetUp() override
    {
        // Must come first: it creates the container in its filled state, whose weighing store is
        // replaced at the end of this method.
        WeighingPagesTest::SetUp();
        IndicatorSetup setup;
        // Protocol and address are given twice, to the indicator here and to the worker's settings
        // below, and must agree for the two to understand each other.
        setup.protocolId = 7;
        setup.adr = 1;
        indicator = std::make_unique<SimulatedIndicator>(setup);
        ASSERT_TRUE(indicator->listenTcp());
        SettingsModel line = SettingsModel::defaultSettings();
        line.global.weighingLogPath = path(u"weighing.log"_s);
        line.weighing.platform = WeighingPlatform::digital;
        line.weighing.protocolId = 7;
        Options options;
        options.adr = UByte(1);
        options.responseTime = std::chrono::milliseconds(40);
        line.weighing.protocolOptions = options.toString();
        line.weighing.connectionType = 1;
        line.weighing.netIP = u"127.0.0.1"_s;
        // Read only after listenTcp has succeeded, since the port is known once the indicator is
        // listening.
        line.weighing.netPort = indicator->tcpPort();
        // The lambda keeps its own copy of the settings, so the service gets these values whenever
        // it asks, whatever the settings store holds.
        service = std::make_shared<WeighingService>([line] { return line; },
                                                    WeighingWorkerEnvironment{[] { return std::make_unique<FixedPortCatalogue>(); }});
        services.put<WeighingStore>(std::make_shared<WeighingStore>(std::make_shared<WeighingRepositoryImpl>(service)));
    }
    void TearDown() override
    {
        // The worker is told to stop and given up to 3 seconds to finish, while the indicator it
        // reads and the stores are still alive.
        service->dispose();
        EXPECT_TRUE(service->join(3000));
        WeighingPagesTest::TearDown();
    }

    // The gross and net stored for the page's one document.
    std::pair<std::optional<double>, std::optional<double>> stored(Page page)
    {
        // Only trips are read here; another page records a failure. The list must not be empty,
        // because back() is taken from it unchecked.
        EXPECT_EQ(page, Page::trip);
        const HreestrReisModel trip = repo->getDocHreestrReisList().back();
        return {trip.brutto, trip.netto};
    }

    // Presses the gross (or the tare) scale button and waits for the scale's
    // answer to reach the form (a weight in its field or a reason under it),
    // then lets the page's second after a weight change pass.
    void weighGross(QWidget *view, const QString &expectedField) { weigh(view, true, expectedField); }
    // The assertions inside end only this method, so a caller that must not go on after a failure
    // wraps the call in ASSERT_NO_FATAL_FAILURE.
    void weigh(QWidget *view, bool gross, const QString &expectedField)
    {
        const QString field = gross ? u"vm.bruttoField"_s : u"vm.taraField"_s;
        auto *button = dynamic_cast<vw::AppButton *>(
            view->findChild<QWidget *>(gross ? u"vm.bruttoScale"_s : u"vm.taraScale"_s));
        ASSERT_TRUE(button);
        // Counted before the press, so that a request sent at once is not missed: with 4 requests
        // before, the wait ends at the fifth.
        const int requests = indicator->requestCount();
        button->press();
        ASSERT_TRUE(QTest::qWaitFor([&] { return indicator->requestCount() > requests; }, 5000));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // Settling within the condition delivers the worker's queued answer to the form
                // before each check. The field is compared by prefix, so pass the whole number:
                // "2534" would also accept "25340", and an empty string accepts whatever is there.
                settle();
                return !failureShown(view).isEmpty() || fieldText(view, field).startsWith(expectedField);
            },
            5000))
            << "field " << fieldText(view, field).toStdString();
        // The save delay passes on the fake timers without real waiting; settling afterwards lets
        // the save it started finish.
        timers->advanceMs(DocPageLifecycle::kWeightSaveDelayMs);
        settle();
    }
    static QString grossField(QWidget *view) { return fieldText(view, u"vm.bruttoField"_s); }

    std::unique_ptr<SimulatedIndicator> indicator;
    std::shared_ptr<WeighingService> service;
};

} // namespace vm::test
