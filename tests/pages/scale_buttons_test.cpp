// The scale buttons of every weighing page against the page's own rule of
// when a weight may be taken: a button that stays active on a document that
// may not be weighed replaces a stored weight the page then cannot save.
// Real stores over a temporary database file, a digital platform with a
// scale that never answers, the pages offscreen.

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

using namespace Qt::StringLiterals;

namespace vm::test {
namespace {

using S = DocStatuses;

class NoRfid final : public RfidRepository {
public:
    QCoro::Task<std::optional<RfidLastData>> getLastData() override { co_return std::nullopt; }
    QCoro::Task<> realoadSettings() override { co_return; }
};

enum class Page { shipment, trip, receipt, movement, tare };

class ScaleButtonsTest : public SignedInStoresTest {
protected:
    void SetUp() override
    {
        SignedInStoresTest::SetUp();
        clock.set(DateTime::fromParts(2024, 5, 10, 12));
        settings.m_docs.baseDocChangeLogging = false;
        runVoid(settingsStore->realoadSettings({.all = true}));
        docs = std::make_shared<WpDocsStore>(settingsStore, collections(), sharedClock());
        sys = std::make_shared<WpSysStore>(collections(), ks, nullptr, sharedClock());
        sys->reload();
        journal = std::make_shared<WpDocsInmoveStore>(collections(), store, sys, settingsStore);
        rfid = std::make_shared<RfidStore>(store, std::make_shared<NoRfid>());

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
        journalId = repo->addDocIreestr(shiftJournal);
        HreestrModel registry;
        registry.zskId = 3;
        registry.whiftDate = DateTime::fromParts(2024, 5, 10);
        registryId = repo->addDocHreestr(registry);

        vw::NorvTheme::instance().reset();
        initAppThemes([] { return std::optional<int>(2); });
        vw::setAnimationsEnabled(false);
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
        services.put<Clock>(unowned<Clock>(clock));
        services.put<TimerFactory>(timers);
        navigator = std::make_unique<Navigator>(services, pages);
    }
    void TearDown() override
    {
        settle();
        vw::setTimerFactory(nullptr);
        SignedInStoresTest::TearDown();
    }

    struct Shown {
        std::unique_ptr<PageController> controller;
        std::unique_ptr<QWidget> view;
    };

    // The page with a stored document of this status (the tare page always
    // weighs a new entry), in the administrator's correction when asked.
    Shown show(Page page, S status, bool adminEdit)
    {
        Shown out;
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
            links.shortSend = [] {};
            links.requestCertificate = [](qint64) -> QCoro::Task<std::optional<FgisMercuryModel>> { co_return std::nullopt; };
            links.serverTime = []() -> QCoro::Task<std::optional<DateTime>> { co_return std::nullopt; };
            auto c = std::make_unique<DocsConcreteOutcomePageController>(std::move(links),
                                                                          DocOutcomePageOpt{.currentDocId = id});
            c->start();
            EXPECT_TRUE(QTest::qWaitFor([&] { return !c->isLoading.value(); }, 5000));
            if (adminEdit)
                runVoid(c->onAdminEdit());
            out.view = std::make_unique<DocsConcreteOutcomePage>(*c, services, [] {});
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
            m.id = repo->addDocProdIncome(m);
            out = showMove<DocsConcreteProdIncomePageController, DocsConcreteProdIncomePage>(u"prodIncomeDoc"_s,
                                                                                          QVariant::fromValue(m), adminEdit);
            break;
        }
        case Page::movement: {
            InmoveModel m = moveDoc<InmoveModel>(status);
            m.id = repo->addDocInmove(m);
            out = showMove<DocsConcreteInmovePageController, DocsConcreteInmovePage>(u"inmoveDoc"_s,
                                                                                  QVariant::fromValue(m), adminEdit);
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
        out.view->resize(1280, 900);
        out.view->show();
        settle();
        return out;
    }

    // A stored receipt or movement: both pages read the same fields.
    template <typename Doc>
    Doc moveDoc(S status) const
    {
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
    Shown showMove(const QString &key, const QVariant &doc, bool adminEdit)
    {
        Shown out;
        auto c = std::make_unique<Controller>(moveLinks(), RouteArgs(QVariantMap{{key, doc}}));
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
        const auto *button = dynamic_cast<vw::AppButton *>(view->findChild<QWidget *>(name));
        return button ? std::optional(button->isActive()) : std::nullopt;
    }

    std::shared_ptr<WpDocsStore> docs;
    std::shared_ptr<WpSysStore> sys;
    std::shared_ptr<WpDocsInmoveStore> journal;
    std::shared_ptr<RfidStore> rfid;
    std::shared_ptr<RecordingPageDialogs> dialogs = std::make_shared<RecordingPageDialogs>();
    std::shared_ptr<RecordingPrint> print = std::make_shared<RecordingPrint>();
    std::shared_ptr<FakeTimerFactory> timers = std::make_shared<FakeTimerFactory>();
    Services services;
    PageRegistry pages;
    std::unique_ptr<Navigator> navigator;
    qint64 journalId = -1;
    qint64 registryId = -1;
};

TEST_F(ScaleButtonsTest, eachPagesScaleButtonsWeighExactlyWhileItsDocumentMayBeWeighed)
{
    struct Case {
        const char *name;
        Page page;
        S status;
        bool adminEdit;
        std::optional<bool> gross, tare;   // none: the page has no such button
    };
    const Case cases[] = {
        // Shipment: gross and tare while in work or corrected by the administrator.
        {"shipment, draft", Page::shipment, S::draft, false, false, false},
        {"shipment, in work", Page::shipment, S::inWork, false, true, true},
        {"shipment, closed", Page::shipment, S::closed, false, false, false},
        {"shipment, closed, corrected", Page::shipment, S::closed, true, true, true},
        // Trip: the gross in work; the tare from the laboratory once weighed and stored.
        {"trip, draft", Page::trip, S::draft, false, false, false},
        {"trip, in work", Page::trip, S::inWork, false, true, false},
        {"trip, closed", Page::trip, S::closed, false, false, false},
        {"trip, closed, corrected", Page::trip, S::closed, true, true, true},
        // Receipt and movement: both while in work or corrected.
        {"receipt, draft", Page::receipt, S::draft, false, false, false},
        {"receipt, in work", Page::receipt, S::inWork, false, true, true},
        {"receipt, closed", Page::receipt, S::closed, false, false, false},
        {"receipt, closed, corrected", Page::receipt, S::closed, true, true, true},
        {"movement, draft", Page::movement, S::draft, false, false, false},
        {"movement, in work", Page::movement, S::inWork, false, true, true},
        {"movement, closed", Page::movement, S::closed, false, false, false},
        {"movement, closed, corrected", Page::movement, S::closed, true, true, true},
        // Tare: a new entry is always weighed; there is no gross.
        {"tare entry", Page::tare, S::draft, false, std::nullopt, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Shown shown = show(c.page, c.status, c.adminEdit);
        EXPECT_EQ(active(shown.view.get(), u"vm.bruttoScale"_s), c.gross);
        EXPECT_EQ(active(shown.view.get(), u"vm.taraScale"_s), c.tare);
        shown.view.reset();
        shown.controller->close();
        settle();
    }
}

// The scale's reading through the real weighing worker and a simulated
// indicator on TCP (the "ВАД" protocol), into a trip page's weighing form
// and its save after the weight changed. A reading beyond
// the scale's range (the indicator's frame garbled into 99 999 999 999) is
// refused with its reason under the weights and never stored; the next sound
// reading is taken and stored.
class ScaleReadingTest : public ScaleButtonsTest {
protected:
    void SetUp() override
    {
        ScaleButtonsTest::SetUp();
        IndicatorSetup setup;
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
        line.weighing.netPort = indicator->tcpPort();
        service = std::make_shared<WeighingService>([line] { return line; },
                                                    WeighingWorkerEnvironment{[] { return std::make_unique<FixedPortCatalogue>(); }});
        services.put<WeighingStore>(std::make_shared<WeighingStore>(std::make_shared<WeighingRepositoryImpl>(service)));
    }
    void TearDown() override
    {
        service->dispose();
        EXPECT_TRUE(service->join(3000));
        ScaleButtonsTest::TearDown();
    }

    // The gross and net stored for the page's one document.
    std::pair<std::optional<double>, std::optional<double>> stored(Page page)
    {
        EXPECT_EQ(page, Page::trip);
        const HreestrReisModel trip = repo->getDocHreestrReisList().back();
        return {trip.brutto, trip.netto};
    }

    // Presses the gross scale button and waits for the scale's answer to
    // reach the form (a weight in its field or a reason under it), then
    // lets the page's second after a weight change pass.
    void weighGross(QWidget *view, const QString &expectedField)
    {
        auto *button = dynamic_cast<vw::AppButton *>(view->findChild<QWidget *>(u"vm.bruttoScale"_s));
        ASSERT_TRUE(button);
        const int requests = indicator->requestCount();
        button->press();
        ASSERT_TRUE(QTest::qWaitFor([&] { return indicator->requestCount() > requests; }, 5000));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                settle();
                return !failureShown(view).isEmpty() || grossField(view).startsWith(expectedField);
            },
            5000))
            << "field " << grossField(view).toStdString();
        timers->advanceMs(DocPageLifecycle::kWeightSaveDelayMs);
        settle();
    }
    static QString failureShown(QWidget *view)
    {
        const auto *label = view->findChild<QLabel *>(u"vm.scaleFailure"_s);
        return label && label->isVisible() ? label->text() : QString();
    }
    static QString grossField(QWidget *view)
    {
        const auto *field = dynamic_cast<vw::AppTextField *>(view->findChild<QWidget *>(u"vm.bruttoField"_s));
        return field ? field->text() : QString();
    }

    std::unique_ptr<SimulatedIndicator> indicator;
    std::shared_ptr<WeighingService> service;
};

TEST_F(ScaleReadingTest, aWeightBeyondTheScalesRangeIsRefusedWithItsReasonAndNeverStored_aSoundOneIsTaken)
{
    // A trip in work: its weighing is stored by the save after a weight change.
    Shown shown = show(Page::trip, S::inWork, false);
    ASSERT_EQ(stored(Page::trip), std::pair(std::optional(25340.0), std::optional(15340.0)));

    indicator->setWeight(99999999999.0);
    ASSERT_NO_FATAL_FAILURE(weighGross(shown.view.get(), u"99999999999"_s));
    EXPECT_EQ(failureShown(shown.view.get()),
              u"Вес с весов не принят: 99999999999 вне диапазона весов (от −1000000 до 1000000). Проверьте "
              u"индикатор и линию связи."_s);
    EXPECT_TRUE(grossField(shown.view.get()).startsWith(u"25340"_s)) << grossField(shown.view.get()).toStdString();
    EXPECT_EQ(stored(Page::trip), std::pair(std::optional(25340.0), std::optional(15340.0))) << "nothing stored";

    indicator->setWeight(60000);
    ASSERT_NO_FATAL_FAILURE(weighGross(shown.view.get(), u"60000"_s));
    EXPECT_EQ(failureShown(shown.view.get()), QString());
    EXPECT_TRUE(QTest::qWaitFor([&] { return stored(Page::trip).first == 60000.0; }, 5000));
    EXPECT_EQ(stored(Page::trip).second, 50000.0);

    shown.view.reset();
    shown.controller->close();
    settle();
}

} // namespace
} // namespace vm::test
