// The production receipt page's controller over real stores on a temporary
// database file and fake time, and its view's enable matrix.

#include "domain/enums/app_modes.h"
#include "domain/repository/rfid_repository.h"
#include "domain/store/rfid/rfid_store.h"
#include "domain/store/weighing/weighing_store.h"
#include "domain/store/wp_docs_inmove_store.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/wp_docs_loader.h"
#include "domain/store/wp_store/wp_store.h"
#include "domain/store/wp_sys_store.h"
#include "page_doubles.h"
#include "status_close_check.h"
#include "table_columns_check.h"
#include "ui/widget/app_docs_status_panel.h"
#include "quiet_scale.h"
#include "stores/stores_test_support.h"
#include "ui/page/boxes/trip_box_list.h"
#include "ui/page/doc_core/doc_error_panel.h"
#include "ui/page/doc_core/doc_errors.h"
#include "ui/page/doc_core/page_print.h"
#include "ui/page/docs_concrete_inmove/inmove_page.h"
#include "ui/page/docs_concrete_inmove/inmove_page_controller.h"
#include "ui/page/docs_concrete_prod_income/prod_income_page.h"
#include "ui/page/docs_concrete_prod_income/prod_income_page_controller.h"
#include "ui/page/move_core/move_box_dialogs.h"
#include "ui/ui_test_support.h"
#include "ui/widget/app_ed_form/app_store_form.h"
#include "ui/widget/app_introduce_controller.h"
#include "ui/widget/rewriting_gate.h"
#include "utils/services.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_card.h"
#include "vorn_widgets/widgets/app_dropdown.h"
#include "vorn_widgets/widgets/app_text_field.h"
#include "vorn_widgets/widgets/app_tick_box.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace vm::test {
namespace {

// Drives the receipt page's controller, and the movement page's beside it, through the calls a
// weigher's actions make, then checks the controller's observable values, the rows in the
// repository and the requests the dialog double recorded. The base fixture builds the stores and
// reference lists; one fixture derived from it adds boxes and scripted dialogs, another adds the
// theme and services that the real views need. Delays pass by advancing the fake timers, and
// settle() or runVoid() lets the started coroutines run before anything is checked. A page works
// on the fixture's stores and doubles, so it has to be closed before the fixture goes.
constexpr qint64 kReceiptKind = 78;

// A reader that has nothing to report: getLastData() yields no data, so the vehicle, driver and
// trailer of a page come from its arguments and from the calls a test makes, such as onRfid().
class ReceiptRfid final : public RfidRepository {
public:
    QCoro::Task<std::optional<RfidLastData>> getLastData() override { co_return std::nullopt; }
    QCoro::Task<> realoadSettings() override { co_return; }
};

// The id doubles as the shift number, which is why the journal rows read "1 смена" and "2 смена"
// for shifts 1 and 2. Shift 2 is built from 20 to 8, so its end is smaller than its start: code
// that compares the two hours must allow for midnight.
WorkShiftModel receiptShift(qint64 id, int fromHour, int toHour)
{
    using namespace std::chrono;
    return WorkShiftModel{.id = id, .zskId = 3, .shiftNumb = id, .timefrom = hours(fromHour), .timeto = hours(toHour)};
}

// Base fixture of the tests below. The ids of its reference lists are tied together on purpose
// (order, vehicle, equipment, store, operation), so changing one of them moves the expected values
// in several tables at once.
class ProdIncomePageTest : public SignedInStoresTest {
protected:
    void SetUp() override
    {
        SignedInStoresTest::SetUp();
        // Noon lies inside shift 1 (8 to 20). The date matters too: stored() dates its documents
        // the day before, and the journal tests expect the fixture's journal to read "10.05.2024".
        clock.set(DateTime::fromParts(2024, 5, 10, 12));
        collections::DocModel kind;
        kind.id = 2;
        kind.doctype = kReceiptKind;
        kind.docpref = QStringLiteral("П");
        // The unit name ties this document kind to the numbering that
        // getCheckedNextNum(numbering_kind::prodIncome()) reads. With the reserve from 100 to 900,
        // the first new receipt is offered 100 and the next free number after its save is 101.
        kind.unitName = numbering_kind::prodIncome();
        repo->addDocs({kind});
        repo->addDocnumReserve({.doctype = kReceiptKind, .docpref = kind.docpref, .min = 100, .max = 900});
        sys = std::make_shared<WpSysStore>(collections(), ks, nullptr, sharedClock());
        // The numbering has to be in the repository before this call, which loads it into the
        // store. Helpers that add further kinds later call reload() again for the same reason.
        sys->reload();
        docs = std::make_shared<WpDocsStore>(settingsStore, collections(), sharedClock());
        journal = std::make_shared<WpDocsInmoveStore>(collections(), store, sys, settingsStore);
        rfid = std::make_shared<RfidStore>(store, std::make_shared<ReceiptRfid>());

        // The person is copied, changed and set back whole, so the other properties of the
        // signed-in user stay as the base fixture made them. Later tests grant signAdmin or
        // signSupport in the same way, before they open the page.
        PersonModel me = *store->currentUser.value();
        me.signDocs = true;
        store->currentUser.set(me);
        store->transportList.assign({TechModel{.id = 11, .regnumb = u"А123ВС"_s, .isTransport = true},
                                     TechModel{.id = 12, .regnumb = u"В222ВВ"_s, .isTransport = true}});
        store->trailerList.assign({TechModel{.id = 21, .regnumb = u"ПР 21"_s}});
        store->driverList.assign({DriverModel{.id = 31, .driverfio = u"Петров Пётр"_s},
                                  DriverModel{.id = 32, .driverfio = u"Уволен Иван"_s, .dismissed = true}});
        store->workShiftList.assign({receiptShift(1, 8, 20), receiptShift(2, 20, 8)});
        // The vehicles 50 and 51 link three lists: equipment 501 and store 83 belong to 50,
        // equipment 511 and store 84 to 51. An order names just the vehicle, and the page has to
        // find its equipment and production stores through that id.
        store->allTechList.assign({TechModel{.id = 50, .classname = u"Сушилка"_s, .regnumb = u"СУ-1"_s},
                                   TechModel{.id = 51, .classname = u"Сепаратор"_s, .regnumb = u"СП-2"_s}});
        store->equipmentList.assign({EquipmentModel{.id = 501, .techId = 50}, EquipmentModel{.id = 511, .techId = 51}});
        // Operation 61 points at store operation 71, which is marked as income, so choosing 61
        // gives the receipt placement operation 71. Store operation 72 has no such mark and serves
        // as the counterexample in the placement test.
        store->techoperList.assign({TechoperModel{.id = 61, .opername = u"Сушка"_s, .stoperId = 71}});
        store->storeoperList.assign({StoreoperModel{.id = 71, .opername = u"Приход"_s, .signInc = true},
                                     StoreoperModel{.id = 72, .opername = u"Расход"_s}});
        // Stores 81 and 82 are input stores without a vehicle; 83 and 84 belong to a vehicle and
        // are not input stores. Tests pick them by position, 0 to 3, so the order of this list is
        // part of the fixture's contract.
        store->storeList.assign({StoreModel{.id = 81, .stNum = u"Склад 1"_s, .inType = true},
                                 StoreModel{.id = 82, .stNum = u"Склад 2"_s, .inType = true, },
                                 StoreModel{.id = 83, .techId = 50, .stNum = u"Бункер"_s},
                                 StoreModel{.id = 84, .techId = 51, .stNum = u"Бункер 2"_s}});
        store->materialList.assign({MaterialModel{.id = 91, .matname = u"Пшеница 3 кл"_s, .cropId = 5},
                                    MaterialModel{.id = 92, .matname = u"Отходы"_s, .cropId = 5},
                                    MaterialModel{.id = 93, .matname = u"Ячмень"_s, .cropId = 6}});
        store->agnList.assign({AgnlistModel{.id = 41, .agnName = u"Хозяйство"_s}});
        store->fondList.assign({FondModel{.id = 42, .fndName = u"Семенной"_s}});
        // Order 1001 names both default stores and has one output material; order 1002 names no
        // store and has two output materials. The pair shows when the page chooses a value by
        // itself and when it leaves the choice open.
        store->prodOrderList.assign({order(1001, 50, {.out = 81, .prod = 83}), order(1002, 51, {})});
        store->prodOrderMaterialList.assign(
            {material(1, 1001, 91, ProdOrderMaterialDirectionals::direction1),
             material(2, 1001, 93, ProdOrderMaterialDirectionals::direction0),
             material(3, 1002, 91, ProdOrderMaterialDirectionals::direction1),
             material(4, 1002, 92, ProdOrderMaterialDirectionals::direction1)});
        // The journal of shift 1 for the current day. Its local id is what the tests pass as
        // "parentId", and a receipt saved from such a page must carry it as ireestrLocalId.
        IreestrModel shiftJournal;
        shiftJournal.zskId = 3;
        shiftJournal.wshiftId = 1;
        shiftJournal.docDate = clock.now();
        journalId = repo->addDocIreestr(shiftJournal);
    }

    // The default stores of an order. A member left out of the braces stays empty, so {} gives an
    // order that names neither store.
    struct Stores {
        std::optional<qint64> out, prod;
    };
    // Builds an order that differs from its neighbours by id, vehicle and default stores alone;
    // operation, crop, agent and fund are shared. The order number is derived from the id: 1001
    // becomes number 1.
    static ProdOrderModel order(qint64 id, qint64 techId, Stores stores)
    {
        ProdOrderModel o;
        o.id = id;
        o.techId = techId;
        o.techOperId = 61;
        o.cropId = 5;
        o.orderNum = id - 1000;
        o.orderStatus = 1;
        o.agnId = 41;
        o.fondId = 42;
        o.defOutStore = stores.out;
        o.defProdStore = stores.prod;
        return o;
    }
    // Builds one material line of an order. parentId is the link to the order, and the direction
    // decides whether the material shows up in the page's list of output materials.
    static ProdOrderMaterialModel material(qint64 id, qint64 order, qint64 materialId, ProdOrderMaterialDirectionals d)
    {
        ProdOrderMaterialModel m;
        m.id = id;
        m.parentId = order;
        m.materialId = materialId;
        m.direction = d;
        return m;
    }

    // Gathers what both page controllers are built from. The last member is a callable that makes
    // the posting controller's links when it is called; it captures this and hands out pointers
    // into the store, so neither it nor a page may be used after the fixture is gone.
    MovePageLinks links()
    {
        return MovePageLinks{*store, *docs, *sys, *journal, *settingsStore, rfid.get(), PageSeams{*dialogs, print, clipboard, clock, *timers},
                             *navigatorFor(), [this] {
                                 IntroduceLinks l;
                                 l.docs = docs;
                                 l.currentUser = &store->currentUser;
                                 l.clock = sharedClock();
                                 l.rewriting = &store->docsLoader().rewriting;
                                 return l;
                             }};
    }
    // Opens a receipt page the way a route does, from a map of arguments. settle() lets the work
    // begun by start() run, so that the lists, the number and the chosen values can be read as
    // soon as this returns.
    std::unique_ptr<DocsConcreteProdIncomePageController> open(QVariantMap args = {})
    {
        auto page = std::make_unique<DocsConcreteProdIncomePageController>(links(), RouteArgs(std::move(args)));
        page->start();
        settle();
        return page;
    }
    // The movement's counterpart of open(). The fixture holds no numbering for movements, so a
    // test that needs a number has to call addMovementNumbering() before this; otherwise the
    // page's number field stays empty.
    std::unique_ptr<DocsConcreteInmovePageController> openMovement(QVariantMap args = {})
    {
        auto page = std::make_unique<DocsConcreteInmovePageController>(links(), RouteArgs(std::move(args)));
        page->start();
        settle();
        return page;
    }
    // The movements' numbering (numbers from 300).
    void addMovementNumbering()
    {
        collections::DocModel kind;
        kind.id = 3;
        kind.doctype = 79;
        kind.docpref = QStringLiteral("В");
        kind.unitName = numbering_kind::inmove();
        repo->addDocs({kind});
        repo->addDocnumReserve({.doctype = 79, .docpref = kind.docpref, .min = 300, .max = 900});
        // SetUp() loaded the numbering before this kind existed. Without another reload a movement
        // page would still find no number to offer.
        sys->reload();
    }
    // A site that keeps lots and packs every receipt into boxes: a box type,
    // two lots and the box numbers.
    void useBoxes()
    {
        const PackageTypeModel type{.id = 2, .shortName = u"Ящик"_s, .height = 1, .width = 1, .length = 1};
        repo->addPackageTypes({type});
        // The package type goes into the repository and into the store's list as well, because the
        // dialogs' choices are taken from the list while the boxes are stored through the
        // repository.
        store->packageTypeList.assign({type});
        HarvLotModel lot;
        lot.id = 7;
        lot.number = 12;
        lot.materialId = 91;
        // The second lot is a copy that differs by id and number alone. Both are for material 91,
        // so a test that finds lot 8 on a box knows it came from the choice made and not from the
        // material.
        HarvLotModel other = lot;
        other.id = 8;
        other.number = 13;
        store->harvLotList.assign({lot, other});
        // Boxes take their numbers from a global reserve and not from a document kind's numbering.
        // The first box of a test is therefore 70000 and the next free number after it 70001.
        repo->addGlobalDocnumReserve({.min = 70000, .max = 70100});
        sys->reload();
        // The site is copied and set back whole, so that the observable announces the change and
        // the other properties of the current site are kept. This has to happen before a page is
        // opened that should work with lots.
        WeightZoneModel site = *store->currentWp.value();
        site.useLots = true;
        store->currentWp.set(site);
    }
    // Creates the navigator on first use and keeps it, so the pages opened in one test share it.
    // The fixture owns it; callers get a plain pointer.
    Navigator *navigatorFor()
    {
        if (!navigator)
            navigator = std::make_unique<Navigator>(services, pages);
        return navigator.get();
    }
    // A receipt in work with everything In work asks for.
    void fillForWork(DocsConcreteProdIncomePageController &c)
    {
        // The values are taken by position: vehicle 11, driver 31, equipment 501, operation 61,
        // material 91, stores 81 and 83, order 1001. A test that replaces one of these lists
        // before calling this must keep a suitable first entry, as the placement test does with
        // operation 61.
        c.onTransportSelected(store->transportList.value()[0]);
        c.onDriverSelected(store->driverList.value()[0]);
        c.onEquipmentSelected(store->equipmentList.value()[0]);
        c.onTechoperSelected(store->techoperList.value()[0]);
        c.onMaterialSelected(store->materialList.value()[0]);
        c.hStoreController().onStoreSelected(store->storeList.value()[0]);
        c.pStoreController().onStoreSelected(store->storeList.value()[2]);
        c.onProdOrderInSelected(store->prodOrderList.value()[0]);
    }
    // How a stored document of the tests differs from the usual one.
    struct StoredDoc {
        std::optional<DateTime> lockDate;
        // With false the document belongs to no shift journal. The movement view's table uses this
        // to show that such a document offers fewer fields while it is corrected.
        bool inJournal = true;   // kept in the fixture's shift journal
    };
    // A receipt (number 120, driver 31) or a movement (number 310), stored
    // weighed in shift 1 by the signed-in weigher.
    template <class Model = ProdIncomeModel>
    Model stored(DocStatuses status, StoredDoc o = {})
    {
        // Chosen at compile time because the two models differ: driverId is set in the receipt's
        // branch, and each kind has its own repository call.
        constexpr bool receipt = std::is_same_v<Model, ProdIncomeModel>;
        Model d;
        d.id = -1;
        d.status = status;
        d.docDate = DateTime::fromParts(2024, 5, 9);
        d.transportId = 11;
        // The three weights agree with each other: 25340 less 10000 is 15340. Tests on boxes
        // overwrite the net weight with round figures, which they can do because the gross and
        // tare play no part in the share of a box.
        d.brutto = 25340;
        d.tara = 10000;
        d.netto = 15340;
        d.wshiftId = 1;
        d.userId = 1001;
        // The conditional needs one type for both arms, hence the explicit optional around the id.
        // An empty value stores the document outside any journal.
        d.ireestrLocalId = o.inJournal ? std::optional<qint64>(journalId) : std::nullopt;
        d.lockDate = o.lockDate;
        d.createTimestamp = clock.now();
        if constexpr (receipt) {
            d.docNum = 120;
            d.driverId = 31;
            // The repository assigns the id. It is written into the returned model, so the caller
            // can hand the model to a page and find the same row again afterwards.
            d.id = repo->addDocProdIncome(d);
        } else {
            d.docNum = 310;
            d.id = repo->addDocInmove(d);
        }
        return d;
    }

    std::shared_ptr<WpSysStore> sys;
    std::shared_ptr<WpDocsStore> docs;
    std::shared_ptr<WpDocsInmoveStore> journal;
    std::shared_ptr<RfidStore> rfid;
    // Records the requests a page makes and answers its confirmations from confirmAnswers. Tests
    // that reuse a page or loop over cases clear requests first, so that they count the requests
    // of the step under test.
    std::shared_ptr<RecordingPageDialogs> dialogs = std::make_shared<RecordingPageDialogs>();
    RecordingPrint print;
    FakeClipboard clipboard;
    // The pages' delays and polls run on this factory. Nothing fires until a test calls
    // advanceMs(), which lets it stand one millisecond short of a deadline and then cross it.
    std::shared_ptr<FakeTimerFactory> timers = std::make_shared<FakeTimerFactory>();
    Services services;
    PageRegistry pages;
    // Declared after services and pages, which it was built from: members are destroyed in reverse
    // order, so the navigator goes before them. Keep this order when adding fields.
    std::unique_ptr<Navigator> navigator;
    qint64 journalId = -1;
};

// Runs each set of route arguments through a fresh page. A QVariant holding the text "true" or the
// number 1 would convert to true with toBool(), so the second case fails if the page converts the
// argument where it should look for a real boolean.
TEST_F(ProdIncomePageTest, argumentsCountOnlyExactTruthAndTheReceiptTemplateWins)
{
    // The two templates name different vehicles, 12 for the receipt and 11 for the movement. The
    // vehicle the page ends up with therefore tells which template it followed.
    ProdIncomeModel receiptTemplate;
    receiptTemplate.transportId = 12;
    receiptTemplate.driverId = 31;
    InmoveModel movementTemplate;
    movementTemplate.transportId = 11;
    struct Case {
        const char *name;
        QVariantMap args;
        bool readonly, fromChLog;
        qint64 parentId;
        bool isTemplate;
        std::optional<qint64> transport;
    };
    // A parentId of -1 stands for no journal given. The second case mixes arguments that must be
    // ignored with a valid journal id, to show that refusing the one does not lose the other.
    const Case cases[] = {
        {"nothing", {}, false, false, -1, false, std::nullopt},
        {"texts and numbers are not true",
         {{u"readonly"_s, u"true"_s}, {u"fromChLog"_s, 1}, {u"parentId"_s, journalId}}, false, false, journalId, false,
         std::nullopt},
        {"exact truth", {{u"readonly"_s, true}, {u"fromChLog"_s, true}}, true, true, -1, false, std::nullopt},
        {"movement template alone",
         {{u"inmoveDocTemplate"_s, QVariant::fromValue(movementTemplate)}}, false, false, -1, true, 11},
        {"both templates: the receipt's wins",
         {{u"inmoveDocTemplate"_s, QVariant::fromValue(movementTemplate)},
          {u"prodIncomeDocTemplate"_s, QVariant::fromValue(receiptTemplate)}},
         false, false, -1, true, 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto page = open(c.args);
        EXPECT_EQ(page->readonly(), c.readonly);
        EXPECT_EQ(page->args.fromChLog, c.fromChLog);
        EXPECT_EQ(page->parentId, c.parentId);
        EXPECT_EQ(page->isTemplate, c.isTemplate);
        // The reference points into the page's observable, so it is read before close() and before
        // the page goes at the end of the pass.
        const auto &t = page->vehicles.transport.value();
        EXPECT_EQ(t ? std::optional(t->id) : std::nullopt, c.transport);
        page->close();
    }
}

// For each order the page must narrow its lists to what belongs to the order's vehicle and choose
// an entry by itself where one remains or the order names a default.
TEST_F(ProdIncomePageTest, theOrderFiltersTheListsAndASingleItemIsChosen)
{
    struct Case {
        const char *name;
        std::optional<ProdOrderModel> order;
        std::vector<qint64> materials;
        std::optional<qint64> material, equipment, hStore, pStore, techoper, hStoperIn;
        std::vector<qint64> pStores;
    };
    // Order 1002 names no production store, yet 84 is chosen because it is the one store of
    // vehicle 51; its input store stays open. Without an order nothing is chosen, not even
    // operation 61, the single entry of its reference list.
    const Case cases[] = {
        {"no order: no material, all equipment and production stores", std::nullopt, {}, std::nullopt, std::nullopt,
         std::nullopt, std::nullopt, std::nullopt, std::nullopt, {83, 84}},
        {"an order of one output material, one vehicle, its default stores", store->prodOrderList.value()[0], {91}, 91,
         501, 81, 83, 61, 71, {83}},
        {"an order of two materials keeps none chosen", store->prodOrderList.value()[1], {91, 92}, std::nullopt, 511,
         std::nullopt, 84, 61, 71, {84}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QVariantMap args;
        if (c.order)
            args.insert(u"prodOrder"_s, QVariant::fromValue(*c.order));
        auto page = open(args);
        std::vector<qint64> materials;
        for (const MaterialModel &m : page->materialList.value())
            materials.push_back(m.id);
        EXPECT_EQ(materials, c.materials);
        // Works on an optional model of whatever type and reduces it to its id, so an absent
        // choice and a wrong one are compared in the same way.
        const auto idOf = [](const auto &v) { return v ? std::optional<qint64>(v->id) : std::nullopt; };
        EXPECT_EQ(idOf(page->selectedMaterial.value()), c.material);
        EXPECT_EQ(idOf(page->selectedEquipment.value()), c.equipment);
        EXPECT_EQ(idOf(page->selectedHStore.value()), c.hStore);
        EXPECT_EQ(idOf(page->selectedPStore.value()), c.pStore);
        EXPECT_EQ(idOf(page->selectedTechoper.value()), c.techoper);
        EXPECT_EQ(idOf(page->selectedHStoperIn.value()), c.hStoperIn);
        std::vector<qint64> pStores;
        for (const StoreModel &s : page->pStoreController().storeList())
            pStores.push_back(s.id);
        EXPECT_EQ(pStores, c.pStores);
        // An order leaves the equipment of its vehicle, one entry here; without an order both
        // entries are offered.
        EXPECT_EQ(page->equipmentList.size(), c.order ? 1u : 2u);
        page->close();
    }
    // Clearing the order empties the list and keeps the chosen material.
    auto page = open({{u"prodOrder"_s, QVariant::fromValue(store->prodOrderList.value()[0])}});
    // Clearing the order is not the same as opening without one: the list of materials goes empty,
    // but material 91 was already chosen and must survive, although the list no longer holds it.
    page->onProdOrderSelected(std::nullopt);
    EXPECT_TRUE(page->materialList.value().empty());
    ASSERT_TRUE(page->selectedMaterial.value());
    EXPECT_EQ(page->selectedMaterial.value()->id, 91);
    page->close();
}

// Follows a new receipt from its number to its first automatic save and checks what that save
// leaves behind: the row, the spent number and the posting request. Then it checks that closing
// the page drops a save still waiting.
TEST_F(ProdIncomePageTest, aNewReceiptTakesItsNumberAndIsStoredOnceASecondAfterTheLastWeightChange)
{
    auto page = open({{u"parentId"_s, journalId}});
    // The view's posting form keeps this controller through the first save.
    const AppIntroduceController *posting0 = &page->introduceController();
    EXPECT_EQ(page->docNum.value(), u"100"_s);
    EXPECT_TRUE(page->isValid.value()) << "a draft with a number is valid";
    // The weights are set directly and onWeightChanged() is called once after them, as one change.
    // Setting the values does not stand in for that call, which is what starts the delay.
    page->brutto.set(25340);
    page->tara.set(10000);
    page->netto.set(15340);
    page->onWeightChanged();
    // The first change is 900 ms old when the second comes. If the delay were not restarted, the
    // save would happen 100 ms later, well inside the 999 ms that follow; it must come exactly
    // 1000 ms after the second change.
    timers->advanceMs(900);
    page->onWeightChanged();
    timers->advanceMs(999);
    settle();
    EXPECT_FALSE(page->prodIncomeDoc.value()) << "each change restarts the second";
    timers->advanceMs(1);
    settle();
    ASSERT_TRUE(page->prodIncomeDoc.value());
    const auto saved = repo->getDocProdIncome(page->prodIncomeDoc.value()->id);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->docNum, 100);
    EXPECT_EQ(saved->ireestrLocalId, journalId);
    // No scale took part here, so the gross is recorded as typed by hand.
    EXPECT_EQ(saved->bruttoInputType, InputType::manual);
    EXPECT_EQ(sys->getCheckedNextNum(numbering_kind::prodIncome()), 101) << "the numbering moved past it";
    const auto posting = repo->getModIntroduceFromDoc(saved->id, IDocumentType::prodIncome);
    ASSERT_TRUE(posting) << "a new receipt asks for its posting";
    EXPECT_TRUE(posting->introduceDirection);
    // The address is compared, not the contents: the controller must stay the same object and
    // change the document it serves, because a view holds on to it.
    EXPECT_EQ(&page->introduceController(), posting0);
    EXPECT_EQ(page->introduceController().docId(), saved->id);

    // A change followed by closing the page stores nothing more.
    page->brutto.set(25000);
    page->netto.set(15000);
    page->onWeightChanged();
    page->close();
    // Five seconds is far beyond the one second delay, so a save that close() had left pending
    // would have run by now and changed the gross from 25340 to 25000.
    timers->advanceMs(5000);
    settle();
    EXPECT_EQ(repo->getDocProdIncome(saved->id)->brutto, 25340);
}

// The receipt's placement operation is its technological operation's income
// store operation. An operation whose store operation is none, or no income
// one, gives the receipt none: it is stored, and so sent, without one rather
// than with the one chosen before.
TEST_F(ProdIncomePageTest, thePlacementOperationFollowsTheTechnologicalOperationsIncomeOperationOrIsNone)
{
    // The fixture's list is replaced with three operations: 61 leads to income operation 71, 62 to
    // 72, which is not an income one, and 63 to none at all. The last two must end in the same
    // result by different ways.
    store->techoperList.assign({TechoperModel{.id = 61, .opername = u"Сушка"_s, .stoperId = 71},
                                TechoperModel{.id = 62, .opername = u"Очистка"_s, .stoperId = 72},
                                TechoperModel{.id = 63, .opername = u"Погрузка"_s}});
    auto page = open({{u"parentId"_s, journalId}});
    fillForWork(*page);
    // Saves through the page's apply action and reads the placement back from the repository. It
    // returns -1 when the save did not finish or no document exists, a value no case expects, so a
    // failed save cannot pass for a receipt without a placement.
    const auto savedPlacement = [&]() -> std::optional<qint64> {
        // The page is passed as a parameter and not captured. A coroutine keeps its parameters in
        // its own frame, while captures live in the lambda object and are lost with it if the
        // coroutine is still suspended.
        const auto apply = [](MovePageBase &c) -> QCoro::Task<> {
            QString reason = u"AppButton.apply"_s;
            co_await c.onApplyTap(std::move(reason));
        };
        if (!runVoid(apply(*page))->done || !page->prodIncomeDoc.value())
            return -1;
        return repo->getDocProdIncome(page->prodIncomeDoc.value()->id)->hStoperInId;
    };
    struct Case {
        qint64 techoper;
        std::optional<qint64> placement;
    };
    // Operation 61 stands before each of the other two, on the same page and the same receipt. A
    // placement left over from the previous choice would thus be 71 and would show up in both
    // cases that expect none.
    const Case cases[] = {{61, 71}, {62, std::nullopt}, {61, 71}, {63, std::nullopt}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.techoper);
        for (const TechoperModel &t : store->techoperList.value()) {
            if (t.id == c.techoper)
                page->onTechoperSelected(t);
        }
        const auto shown = page->selectedHStoperIn.value();
        EXPECT_EQ(shown ? std::optional<qint64>(shown->id) : std::nullopt, c.placement);
        EXPECT_EQ(savedPlacement(), c.placement);
    }
    page->onTechoperSelected(std::nullopt);
    EXPECT_FALSE(page->selectedHStoperIn.value()) << "clearing the operation clears it";
    page->close();
}

// Changes the stored row behind the page's back and checks when the page notices: not after 2999
// ms, but after 3000. This is how an answer of the server reaches a closed receipt that is on
// screen.
TEST_F(ProdIncomePageTest, aClosedReceiptIsReadAgainEveryThreeSecondsUntilThePageCloses)
{
    const ProdIncomeModel doc = stored(DocStatuses::closed);
    auto page = open({{u"prodIncomeDoc"_s, QVariant::fromValue(doc)}});
    EXPECT_EQ(page->statusList.value(), QList<DocStatuses>{DocStatuses::closed});
    EXPECT_FALSE(page->isNotClosed.value());
    ProdIncomeModel changed = doc;
    changed.error = u"Ошибка сервера"_s;
    changed.serverId = 555;
    repo->updateDocProdIncomeList({changed});
    timers->advanceMs(2999);
    settle();
    EXPECT_EQ(page->docError.value(), QString());
    timers->advanceMs(1);
    settle();
    EXPECT_EQ(page->docError.value(), u"Ошибка сервера"_s);
    EXPECT_EQ(page->docServerId.value(), 555);
    page->close();
    changed.error = u"Другая"_s;
    repo->updateDocProdIncomeList({changed});
    // Time for two more reads. The error must remain the one shown before close(), although the
    // row already holds another text.
    timers->advanceMs(6000);
    settle();
    EXPECT_EQ(page->docError.value(), u"Ошибка сервера"_s) << "no read after close";
}

// Takes the posting through its stages by editing the stored record, as the server's answers
// would, and lets the three second read bring each change to the page. The same steps run for both
// kinds, through the page's common base type.
TEST_F(ProdIncomePageTest, theReReadOfAClosedDocumentOfEitherKindFollowsItsPostingRecord)
{
    PersonModel me = *store->currentUser.value();
    me.signAdmin = true;
    store->currentUser.set(me);
    for (const bool movement : {false, true}) {
        SCOPED_TRACE(movement ? "movement" : "receipt");
        std::unique_ptr<MovePageBase> page;
        qint64 id = 0;
        if (movement) {
            const InmoveModel d = stored<InmoveModel>(DocStatuses::closed);
            id = d.id;
            page = openMovement({{u"inmoveDoc"_s, QVariant::fromValue(d)}});
        } else {
            const ProdIncomeModel d = stored(DocStatuses::closed);
            id = d.id;
            page = open({{u"prodIncomeDoc"_s, QVariant::fromValue(d)}});
        }
        const IDocumentType kind = movement ? IDocumentType::inmove : IDocumentType::prodIncome;
        AppIntroduceController &posting = page->introduceController();
        ASSERT_FALSE(page->postingBlocksEditing()) << "nothing posted yet";
        using Button = std::vector<IntroduceButton>;

        // The tap writes the posting record and marks the action as started. Until an answer is
        // read back the document must count as blocked, so that nobody edits what is about to be
        // posted.
        runVoid(posting.onIntroduceTap(true));
        ASSERT_TRUE(repo->getModIntroduceFromDoc(id, kind));
        EXPECT_TRUE(posting.isActionStarted.value());
        EXPECT_TRUE(page->postingBlocksEditing()) << "the posting asked for is not answered yet";
        timers->advanceMs(3000);
        settle();
        EXPECT_EQ(posting.introduce.value(), std::optional(true)) << "the stored record is read back";
        EXPECT_TRUE(posting.isActionStarted.value()) << "not sent yet";
        EXPECT_TRUE(page->postingBlocksEditing());

        // The server takes the posting: the posting buttons are free again.
        ModIntroduceModel record = *repo->getModIntroduceFromDoc(id, kind);
        // A sending time without an error is how a posting the server took looks in the record.
        // The page must now offer the cancelling action and go on refusing to edit.
        record.sendingTimestamp = clock.now();
        repo->updateModIntroduce(record);
        timers->advanceMs(3000);
        settle();
        EXPECT_TRUE(posting.isIntroduced.value());
        EXPECT_TRUE(posting.isSent.value());
        EXPECT_FALSE(posting.isActionStarted.value());
        EXPECT_EQ(posting.buttons(DocStatuses::closed, true, false), (Button{{IntroduceAction::cancel, true}}));
        EXPECT_TRUE(page->postingBlocksEditing()) << "a posted document is not edited";

        // The server refuses it: only the undo is offered, and editing is free.
        record.error = u"Период закрыт"_s;
        repo->updateModIntroduce(record);
        timers->advanceMs(3000);
        settle();
        EXPECT_TRUE(posting.hasError.value());
        EXPECT_EQ(page->introduceError.value(), u"Период закрыт"_s);
        EXPECT_EQ(posting.buttons(DocStatuses::closed, true, false), (Button{{IntroduceAction::back, true}}));
        EXPECT_FALSE(page->postingBlocksEditing());
        page->close();
    }
}

TEST_F(ProdIncomePageTest, aReadVehicleIsAutomaticAndTheTareEntryReadsAsWeightAndNumber)
{
    auto page = open();
    // The reader found no trailer, and that counts as a reading too: the trailer is marked
    // automatic, although none is chosen. The later choice of a vehicle by hand changes the mark
    // of the vehicle to manual.
    page->onRfid(RfidDataModel{.driver = store->driverList.value()[0], .trailer = std::nullopt,
                               .transport = store->transportList.value()[0]});
    EXPECT_EQ(page->built().transportInputType, InputType::automatic);
    EXPECT_EQ(page->built().trailerInputType, InputType::automatic) << "no trailer read, none chosen";
    page->onTransportSelected(store->transportList.value()[1]);
    EXPECT_EQ(page->built().transportInputType, InputType::manual);
    // The entry holds just the vehicle's id, so the page has to look the plate up. Weight 25340
    // and vehicle 11 read "25340.0 / А123ВС", with one decimal place; no entry gives an empty
    // text.
    TaraModel entry;
    entry.id = 7;
    entry.transportId = 11;
    entry.wVal = 25340;
    EXPECT_EQ(page->taraToString(entry), u"25340.0 / А123ВС"_s);
    EXPECT_EQ(page->taraToString(std::nullopt), QString());
    page->close();
}

// A tare entry brings its vehicle with the way it was taken: choosing another
// entry takes that entry's, not the first one's.
TEST_F(ProdIncomePageTest, anotherTareEntryBringsItsOwnVehicleInputTypes)
{
    const auto entry = [](qint64 id, qint64 transport, InputType type) {
        TaraModel e;
        e.id = id;
        e.transportId = transport;
        e.transportInputType = type;
        e.wVal = 10000;
        return e;
    };
    // The page comes by value as an auto parameter, so the unique pointer of either controller
    // type moves in and the same steps run for both. The lambda closes the page before the pointer
    // goes.
    const auto check = [&](auto page) {
        page->onTaraSelected(entry(7, 11, InputType::manual), false);
        EXPECT_EQ(page->built().transportInputType, InputType::manual);
        // From a manual entry to an automatic one and back again: a mark that stuck to the first
        // entry, or one that could only go to automatic, would fail in one of the three steps.
        page->onTaraSelected(entry(8, 12, InputType::automatic), false);
        EXPECT_EQ(page->built().transportId, 12);
        EXPECT_EQ(page->built().transportInputType, InputType::automatic) << "read by the reader with that entry";
        page->onTaraSelected(entry(7, 11, InputType::manual), false);
        EXPECT_EQ(page->built().transportInputType, InputType::manual);
        page->close();
    };
    {
        SCOPED_TRACE("receipt");
        check(open());
    }
    {
        SCOPED_TRACE("movement");
        check(openMovement());
    }
}

// The document weighed with a tare entry links to it: by the server's id once
// the entry was sent, by its local id while it waits to be sent (its server
// id unknown yet), never by both.
TEST_F(ProdIncomePageTest, aTareEntryIsLinkedByItsServerIdOnceSent_elseByItsLocalId)
{
    // An entry with an empty server id is one still waiting to be sent. The weight and vehicle are
    // the same in both entries, so the link is the one thing that can tell them apart in the built
    // document.
    const auto entry = [](qint64 id, std::optional<qint64> serverId) {
        TaraModel e;
        e.id = id;
        e.serverId = serverId;
        e.transportId = 11;
        e.wVal = 10000;
        e.wDate = DateTime::fromParts(2024, 5, 10, 9);
        return e;
    };
    const auto check = [&](auto page) {
        // The unsent entry goes first, so the second choice has a local link to clear. Setting the
        // server link without clearing the old one would leave the document with both ids, 7 and
        // 508.
        page->onTaraSelected(entry(7, std::nullopt), false);
        EXPECT_EQ(page->built().taraLocalId, std::optional<qint64>(7)) << "not sent yet";
        EXPECT_EQ(page->built().taraId, std::nullopt);
        page->onTaraSelected(entry(8, 508), false);
        EXPECT_EQ(page->built().taraId, std::optional<qint64>(508)) << "sent";
        EXPECT_EQ(page->built().taraLocalId, std::nullopt);
        page->close();
    };
    {
        SCOPED_TRACE("receipt");
        check(open());
    }
    {
        SCOPED_TRACE("movement");
        check(openMovement());
    }
}

// The site's lock moment is at 15:30 on 9 May, but the lock covers the whole day: a receipt of
// 23:59:59 is still locked and one of midnight on the 10th is free.
TEST_F(ProdIncomePageTest, aReceiptIsLockedToTheEndOfTheSitesLockDay)
{
    const ProdIncomeModel doc = stored(DocStatuses::closed);
    struct Case {
        const char *name;
        DateTime docDate;
        bool locked;
    };
    ZskModel site;
    site.id = 3;
    site.prodIncomeLockDate = DateTime::fromParts(2024, 5, 9, 15, 30);
    store->currentZsk.set(site);
    const Case cases[] = {
        {"the lock day's last second", DateTime::fromParts(2024, 5, 9, 23, 59, 59), true},
        {"the next day", DateTime::fromParts(2024, 5, 10, 0, 0, 0), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The date is changed in the copy handed to the page, not in the stored row. The page
        // judges the lock by the document it was opened with.
        ProdIncomeModel d = doc;
        d.docDate = c.docDate;
        auto page = open({{u"prodIncomeDoc"_s, QVariant::fromValue(d)}});
        EXPECT_EQ(page->locked(), c.locked);
        EXPECT_EQ(page->readonly(), c.locked);
        page->close();
    }
}

// The lock date sits on the document itself here, not on the site. An administrator's tap must
// then give one message that quotes that moment to the second, and must not start the correction.
TEST_F(ProdIncomePageTest, administratorEditingOfADocumentWithALockDateIsRefused)
{
    PersonModel admin = *store->currentUser.value();
    admin.signAdmin = true;
    store->currentUser.set(admin);
    const ProdIncomeModel doc = stored(DocStatuses::closed, {.lockDate = DateTime::fromParts(2024, 5, 9, 18, 5, 7)});
    auto page = open({{u"prodIncomeDoc"_s, QVariant::fromValue(doc)}});
    runVoid(page->onAdminEditTap());
    ASSERT_EQ(dialogs->requests.size(), 1u);
    EXPECT_EQ(dialogs->requests[0].message.text, u"Редактирование документа запрещено!\r\n(От 09.05.2024 18:05:07)!"_s);
    EXPECT_FALSE(page->isAdminEdit());
    page->close();
}

TEST_F(ProdIncomePageTest, closingAsksAndADeclinedCloseStillSavesInWork)
{
    auto page = open({{u"parentId"_s, journalId}});
    fillForWork(*page);
    // The handler takes the old and the new status and expects the new one to be in the observable
    // already, as the status panel leaves it. Tests that call onStatusChanged() directly have to
    // set the status first.
    page->status.set(DocStatuses::inWork);
    EXPECT_TRUE(page->isValid.value());
    runVoid(page->onStatusChanged(DocStatuses::draft, DocStatuses::inWork));
    ASSERT_TRUE(page->prodIncomeDoc.value());
    EXPECT_EQ(repo->getDocProdIncome(page->prodIncomeDoc.value()->id)->status, DocStatuses::inWork);

    // The panel would not offer Closed for this receipt. The test sets the status itself, past the
    // panel, to reach the question and see that a "no" puts the page back to In work and leaves
    // the stored row so.
    EXPECT_TRUE(page->disabledStatusList.value().contains(DocStatuses::closed)) << "no weights yet";
    dialogs->confirmAnswers = {false};
    page->status.set(DocStatuses::closed);
    runVoid(page->onStatusChanged(DocStatuses::inWork, DocStatuses::closed));
    EXPECT_EQ(dialogs->kinds(), QStringList{u"confirm"_s});
    EXPECT_EQ(dialogs->requests[0].message.text, u"Вы точно хотите закрыть документ?"_s);
    EXPECT_EQ(page->status.value(), DocStatuses::inWork);
    EXPECT_EQ(repo->getDocProdIncome(page->prodIncomeDoc.value()->id)->status, DocStatuses::inWork);
    page->close();
}

// In work asks for the equipment and its technological operation both: a
// receipt that lacks either is neither offered In work nor stored so.
TEST_F(ProdIncomePageTest, inWorkAsksForTheEquipmentAndItsTechnologicalOperationBoth)
{
    // Every case starts from a complete receipt and takes one thing away, so a refusal can be put
    // down to that one thing. The first case removes nothing and proves that the starting point
    // passes.
    const struct {
        const char *name;
        std::function<void(DocsConcreteProdIncomePageController &)> unset;
        bool passes;
    } cases[] = {
        {"both chosen", [](DocsConcreteProdIncomePageController &) {}, true},
        {"equipment without its operation", [](DocsConcreteProdIncomePageController &c) { c.onTechoperSelected(std::nullopt); },
         false},
        {"an operation without equipment", [](DocsConcreteProdIncomePageController &c) { c.onEquipmentSelected(std::nullopt); },
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto page = open({{u"parentId"_s, journalId}});
        fillForWork(*page);
        c.unset(*page);
        EXPECT_EQ(!page->disabledStatusList.value().contains(DocStatuses::inWork), c.passes);
        status_panel::tap(page->status, DocStatusOperations::draftToWork,
                          [&](DocStatuses from, DocStatuses to) { runVoid(page->onStatusChanged(from, to)); });
        const auto &stored = page->prodIncomeDoc.value();
        // A receipt that was never stored also counts as not In work. The check therefore covers
        // both ways of being refused: no row at all, or a row that kept another status.
        EXPECT_EQ(stored && repo->getDocProdIncome(stored->id)->status == DocStatuses::inWork, c.passes);
        EXPECT_EQ(page->status.value(), c.passes ? DocStatuses::inWork : DocStatuses::draft);
        page->close();
    }
}

// The status panel's "Закрыть" asks first: while the question is open, and
// after "ОТМЕНА", the page shows the status the receipt has stored.
TEST_F(ProdIncomePageTest, theStatusShowsClosedOnlyOnceTheCloseIsStored)
{
    auto page = open({{u"parentId"_s, journalId}});
    fillForWork(*page);
    status_panel::tap(page->status, DocStatusOperations::draftToWork,
                      [&](DocStatuses from, DocStatuses to) { runVoid(page->onStatusChanged(from, to)); });
    ASSERT_TRUE(page->prodIncomeDoc.value());
    // The id is copied out, so the reading function given to the check below asks the repository
    // for this row each time it is called, whatever the page holds at that moment.
    const qint64 id = page->prodIncomeDoc.value()->id;
    ASSERT_EQ(repo->getDocProdIncome(id)->status, DocStatuses::inWork);
    expectStatusShownOnlyOnceStored(
        page->status, *dialogs,
        {.operation = DocStatusOperations::workToClosed,
         .before = DocStatuses::inWork,
         .start = startsStatusChange(*page),
         .stored = [&] { return repo->getDocProdIncome(id)->status; },
         .acceptedIsStored = false},
        kTaskLimitMs);
    page->close();
}

// The database refuses the close: the page goes on showing the receipt as
// stored, in work.
TEST_F(ProdIncomePageTest, aCloseTheDatabaseRefusedLeavesThePageShowingTheStatusStored)
{
    const ProdIncomeModel d = stored(DocStatuses::inWork);
    auto page = open({{u"prodIncomeDoc"_s, QVariant::fromValue(d)}});
    // The stored model has no equipment, material or order. They are filled in here so that the
    // close is stopped by the database and not by a condition of the page.
    fillForWork(*page);
    // The stored weights were typed: their comment is a condition of the close.
    page->onWeightCommentChanged(u"весы на поверке"_s);
    expectARefusedCloseShowsTheStoredStatus(
        *page, page->status, *dialogs,
        {.operation = DocStatusOperations::workToClosed,
         .before = DocStatuses::inWork,
         .stored = [&] { return repo->getDocProdIncome(d.id)->status; }},
        [&] {
            // From the moment it is created the trigger aborts each update of the receipts' table
            // with this message. It is made inside the function given to the check, so the
            // receipt's own preparation above is not affected by it.
            raw().exec("CREATE TRIGGER refuse_close BEFORE UPDATE ON doc_new_prod_income BEGIN "
                       "SELECT RAISE(ABORT, 'database or disk is full'); END");
        },
        kTaskLimitMs);
    page->close();
}

// The net weight is split in whole kilograms, and the last box takes what is left so that the sum
// stays exact.
TEST_F(ProdIncomePageTest, boxesShareTheNetWeightAndAShortShareIsAlerted)
{
    repo->addPackageTypes({PackageTypeModel{.id = 2, .shortName = u"Ящик"_s, .height = 1, .width = 1, .length = 1}});
    repo->addGlobalDocnumReserve({.min = 70000, .max = 70100});
    sys->reload();
    struct Case {
        const char *name;
        double netto;
        int count;
        std::vector<std::optional<double>> weights;
        QStringList alerts;
    };
    // 1000 over 3 gives 333, 333 and the remaining 334. 2 over 4 is a share of 0.5, rounded up to
    // 1: three boxes take 3 and the last is left with 2 - 3 = -1, which is what the alert is
    // about. The boxes are kept all the same.
    const Case cases[] = {
        {"1000 kg over 3 boxes", 1000, 3, {333, 333, 334}, {}},
        {"2 kg over 4 boxes", 2, 4, {1, 1, 1, -1}, {u"Не достаточно веса для распределения по ящикам!"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dialogs->requests.clear();
        ProdIncomeModel d = stored(DocStatuses::inWork);
        d.netto = c.netto;
        d.switchToBox = true;
        // The row is updated as well as the model, so the page's argument and the database agree
        // on the net weight and the box mode before any box is added.
        repo->updateDocProdIncomeList({d});
        auto page = open({{u"prodIncomeDoc"_s, QVariant::fromValue(d)}});
        EXPECT_EQ(page->boxRows.value().size(), 0u);
        runVoid(page->createBoxes({.count = c.count, .harvLotId = 1, .typeId = 2, .percent = std::nullopt}));
        std::vector<std::optional<double>> weights;
        for (const ProdincomeBoxModel &b : page->boxRows.value())
            weights.push_back(b.weight);
        EXPECT_EQ(weights, c.weights);
        QStringList alerts;
        for (const auto &r : dialogs->requests)
            alerts << r.message.text;
        EXPECT_EQ(alerts, c.alerts);
        page->close();
    }
}

// The box is made while the receipt is in work, since that is when boxes can be added. The status
// is then set to closed without the handler, which is enough for the removal to be refused with a
// message and the box kept.
TEST_F(ProdIncomePageTest, theLastBoxOfAClosedReceiptCannotBeRemoved)
{
    repo->addGlobalDocnumReserve({.min = 70000, .max = 70100});
    sys->reload();
    ProdIncomeModel d = stored(DocStatuses::inWork);
    d.switchToBox = true;
    repo->updateDocProdIncomeList({d});
    auto page = open({{u"prodIncomeDoc"_s, QVariant::fromValue(d)}});
    runVoid(page->createBoxes({.count = 1, .harvLotId = 1, .typeId = 2, .percent = std::nullopt}));
    ASSERT_EQ(page->boxRows.value().size(), 1u);
    page->status.set(DocStatuses::closed);
    runVoid(page->onBoxRowRemoveTap(page->boxRows.value()[0]));
    ASSERT_EQ(dialogs->requests.size(), 1u);
    EXPECT_EQ(dialogs->requests[0].message.text, u"Существование документа БЕЗ ящиков ЗАПРЕЩЕНО!"_s);
    EXPECT_EQ(repo->getDocProdincomeBoxListFromReis(d.id).size(), 1);
    page->close();
}

// The box dialog, the bulk creation and the journal choice of the page,
// answered by the test in place of the widgets.
class ScriptedMoveDialogs final : public MoveDialogs {
public:
    // Runs as the user's actions inside the dialog. The function object stays in this member while
    // its coroutine runs, which keeps the lambda's captures alive; do not replace it from within a
    // running dialog.
    std::function<QCoro::Task<>(std::shared_ptr<MoveBoxDialog>)> onBox;
    std::function<bool(BulkBoxForm &)> onBulk;
    std::function<bool(JournalChoice &)> onJournal;
    // The dialogs and choices are kept after they are answered, so a test can look at the result
    // or the rows once the page's call has returned.
    std::vector<std::shared_ptr<MoveBoxDialog>> shown;
    std::vector<std::shared_ptr<JournalChoice>> choices;
    int bulkShown = 0;

    QCoro::Task<> boxDialog(std::shared_ptr<MoveBoxDialog> dialog) override
    {
        shown.push_back(dialog);
        if (onBox)
            co_await onBox(dialog);
        // Reached with or without a script, so a dialog nobody answered ends as cancelled. After
        // an accepted save this call does not undo the result: the creation test still reads true
        // from it.
        dialog->cancel();
    }
    QCoro::Task<bool> bulkBoxes(std::shared_ptr<BulkBoxForm> form) override
    {
        ++bulkShown;
        // With no script the form is declined, so an unexpected bulk dialog creates nothing and
        // shows up in bulkShown.
        co_return onBulk ? onBulk(*form) : false;
    }
    QCoro::Task<bool> journalChoice(std::shared_ptr<JournalChoice> choice) override
    {
        choices.push_back(choice);
        co_return onJournal ? onJournal(*choice) : false;
    }
};

// Numbers for the driver registries a link to the journal makes.
void addRegistryNumbering(WpCollectionsRepository &repository, WpSysStore &numbering)
{
    collections::DocModel kind;
    kind.id = 4;
    kind.doctype = 80;
    kind.docpref = QStringLiteral("Р");
    kind.unitName = numbering_kind::dreestr();
    repository.addDocs({kind});
    repository.addDocnumReserve({.doctype = 80, .docpref = kind.docpref, .min = 1, .max = 90});
    // Makes the numbers 1 to 90 usable at once. Without this numbering and a chosen journal no
    // driver registry can be made for the link.
    numbering.reload();
}

// Adds boxes, lots and answered dialogs to the page fixture. The receipt opened last is
// remembered, and boxes() reads the rows of that one.
class ProdIncomeBoxesTest : public ProdIncomePageTest {
protected:
    void SetUp() override
    {
        // The base has to run first: useBoxes() changes the current site and reloads the numbering
        // store that the base creates.
        ProdIncomePageTest::SetUp();
        useBoxes();
    }
    // A receipt in box mode with its net weight, opened on the page.
    std::unique_ptr<DocsConcreteProdIncomePageController> openBoxed(DocStatuses status, double netto = 1000)
    {
        ProdIncomeModel d = stored(status);
        d.netto = netto;
        d.switchToBox = true;
        repo->updateDocProdIncomeList({d});
        receipt = d;
        auto page = open({{u"prodIncomeDoc"_s, QVariant::fromValue(d)}});
        // The page gets a plain pointer. The fixture member behind it outlives the page, and the
        // test sets its scripts later, just before the tap that needs them.
        page->setDialogs(&opener);
        return page;
    }
    // Reads the boxes from the database and not from the page, so a row shown but not stored would
    // be noticed.
    QList<ProdincomeBoxModel> boxes() const { return repo->getDocProdincomeBoxListFromReis(receipt.id); }

    ScriptedMoveDialogs opener;
    ProdIncomeModel receipt;
};

TEST_F(ProdIncomeBoxesTest, theBoxDialogCreatesABoxWithTheNextGlobalNumberOnlyForAnAcceptedChoice)
{
    auto page = openBoxed(DocStatuses::inWork);
    struct Percent {
        QString typed;
        bool accepted;
    };
    // An empty percent means none given and is accepted; otherwise the range is 1 to 100, so 0 and
    // 101 block the save. From "5a0" the letter is dropped, which leaves 50. It stands last
    // because the value typed last is the one the box is stored with.
    const Percent percents[] = {{u""_s, true}, {u"0"_s, false}, {u"101"_s, false}, {u"100"_s, true},
                                {u"1"_s, true}, {u"5a0"_s, true}};
    opener.onBox = [&](std::shared_ptr<MoveBoxDialog> d) -> QCoro::Task<> {
        // Checks within these scripts use EXPECT and not ASSERT: an ASSERT leaves its function
        // with a plain return, which a coroutine does not allow.
        EXPECT_EQ(d->title(), u"Добавление ящика"_s);
        EXPECT_FALSE(d->lot().has_value()) << "no row to take the lot from";
        EXPECT_FALSE(d->saveEnabled());
        d->onLotChosen(store->harvLotList.value()[1]);
        d->onPackageTypeChosen(store->packageTypeList.value()[0]);
        for (const Percent &p : percents) {
            d->onPercentTyped(p.typed);
            EXPECT_EQ(d->saveEnabled(), p.accepted) << p.typed.toStdString();
        }
        EXPECT_EQ(d->percentText(), u"50"_s) << "digits only";
        co_await d->onCreateTap();
    };
    runVoid(page->onAddProdincomeBoxesTap());
    ASSERT_EQ(opener.shown.size(), 1u);
    EXPECT_EQ(opener.shown[0]->result(), std::optional<bool>(true));
    const QList<ProdincomeBoxModel> stored = boxes();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].number, 70000);
    EXPECT_EQ(stored[0].harvLotId, 8);
    EXPECT_EQ(stored[0].typeId, 2);
    EXPECT_EQ(stored[0].percent, std::optional<qint64>(50));
    EXPECT_EQ(stored[0].parentLocalId, receipt.id);
    EXPECT_EQ(sys->getCheckedNextGlobalNum(), 70001) << "the number is spent";

    // The next new box starts with the first row's lot.
    opener.onBox = [](std::shared_ptr<MoveBoxDialog> d) -> QCoro::Task<> {
        EXPECT_EQ(d->lot() ? d->lot()->id : 0, 8);
        // Returning without a tap leaves the dialog open, and the double then cancels it. The lot
        // offered beforehand, 8, comes from the row created above.
        co_return;
    };
    runVoid(page->onAddProdincomeBoxesTap());
    EXPECT_EQ(boxes().size(), 1) << "a cancelled dialog stores nothing";
    page->close();
}

TEST_F(ProdIncomeBoxesTest, aNewNumberOfARefusedBoxIsSpentOnlyWhenTheBoxIsSaved)
{
    PersonModel me = *store->currentUser.value();
    me.signAdmin = true;
    store->currentUser.set(me);
    auto page = openBoxed(DocStatuses::inWork);
    runVoid(page->createBoxes({.count = 1, .harvLotId = 7, .typeId = 2, .percent = std::nullopt}));
    ProdincomeBoxModel box = boxes()[0];
    // A server id makes this a box the server knows, so that a change to it is queued for sending.
    // The queued change is then given an error, which is how a refusal by the server looks in the
    // database.
    box.serverId = 555;
    repo->updateDocProdincomeBoxList({box}, false);
    docs->updateDocProdincomeBox(box, true, 1001, u"test"_s, false);
    auto update = repo->getModDocUpdateFromDoc(box.id, IDocumentType::prodincomeBox);
    ASSERT_TRUE(update);
    update->error = u"Нет партии"_s;
    repo->updateModDocUpdate(*update);
    // The error was written straight into the database, so the rows have to be read again before
    // the page can show it. The "." is a mark on the shown row; neither the dialog's box nor the
    // stored one may carry it.
    runVoid(page->loadBoxList(false));
    ASSERT_EQ(page->boxRows.value().size(), 1u);
    EXPECT_EQ(page->boxRows.value()[0].error, u"."_s) << "the refused change marks the row";

    struct Case {
        const char *name;
        bool save;
        qint64 number;     // the box's number afterwards
        qint64 nextFree;   // the global cursor afterwards
    };
    // Both cases are offered 70001, because the first one never saves and so does not spend it:
    // the box stays 70000 and the next free number 70001. The second case saves, the box becomes
    // 70001 and the next is 70002.
    const Case cases[] = {{"closed without saving", false, 70000, 70001}, {"saved", true, 70001, 70002}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dialogs->confirmAnswers = {true};
        // The lambda refers to the current case, so it is set anew in each pass. Its confirmation
        // answer is renewed there as well, since taking a new number asks first.
        opener.onBox = [&c](std::shared_ptr<MoveBoxDialog> d) -> QCoro::Task<> {
            EXPECT_EQ(d->title(), u"Редактирование ящика №70000"_s);
            EXPECT_EQ(d->idsText(), std::optional<QString>(u"Srv: 555 Local: "_s + QString::number(d->box()->id)));
            EXPECT_EQ(d->box()->error, std::nullopt) << "the mark is not the box's own error";
            EXPECT_TRUE(d->showsNumberField());
            EXPECT_EQ(d->errorLines(), (std::vector<BoxErrorLine>{{u"Ошибка корректировки документа: Нет партии"_s, false}}));
            co_await d->onNumberTap();
            EXPECT_EQ(d->numberText(), u"70001"_s);
            d->onQuickPercent(75);
            if (c.save)
                co_await d->onSaveTap();
        };
        runVoid(page->onBoxRowTap(page->boxRows.value()[0]));
        const ProdincomeBoxModel after = *repo->getDocProdincomeBox(box.id);
        EXPECT_EQ(after.number, c.number);
        EXPECT_EQ(after.percent, c.save ? std::optional<qint64>(75) : std::nullopt);
        EXPECT_EQ(after.error, std::nullopt) << "the mark is never stored";
        EXPECT_EQ(sys->getCheckedNextGlobalNum(), c.nextFree);
        EXPECT_EQ(dialogs->requests.back().message.text, u"Сгенерировать новый номер коробки?"_s);
    }
    page->close();
}

// A new number saved with its box is spent for good: once that box is
// removed, the next new box is not offered the number its label carried.
TEST_F(ProdIncomeBoxesTest, aNewNumberSavedWithItsBoxIsNotOfferedAgainOnceTheBoxIsRemoved)
{
    auto page = openBoxed(DocStatuses::inWork);
    // The box starts as 70000 and is renumbered to 70001 below. Taking the highest number among
    // the boxes left would offer an old number again after the removal; the cursor must have moved
    // on, so the next box is 70002.
    runVoid(page->createBoxes({.count = 1, .harvLotId = 7, .typeId = 2, .percent = std::nullopt}));
    ASSERT_EQ(page->boxRows.value().size(), 1u);
    dialogs->confirmAnswers = {true};
    opener.onBox = [](std::shared_ptr<MoveBoxDialog> d) -> QCoro::Task<> {
        co_await d->onNumberTap();
        EXPECT_EQ(d->numberText(), u"70001"_s);
        co_await d->onSaveTap();
    };
    runVoid(page->onBoxRowTap(page->boxRows.value()[0]));
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].number, 70001);

    dialogs->confirmAnswers = {true};
    runVoid(page->onBoxRowRemoveTap(page->boxRows.value()[0]));
    // The server never knew this box, so its removal deletes the row outright. Compare the
    // withdrawn deletion below, where a box with a server id is flagged and kept.
    ASSERT_TRUE(boxes().isEmpty());
    runVoid(page->createBoxes({.count = 1, .harvLotId = 7, .typeId = 2, .percent = std::nullopt}));
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].number, 70002);
    page->close();
}

TEST_F(ProdIncomeBoxesTest, bulkCreationAddsConsecutiveBoxesOfOneChoiceOnlyToAStoredReceipt)
{
    struct Case {
        const char *name;
        QString count;
        std::vector<qint64> numbers;
        std::vector<std::optional<double>> weights;
    };
    // Three boxes share 1000 kg as 333, 333 and 334, and the percent does not enter into the
    // weight. A count of 0 leaves the form incomplete, so it answers false and no box is made.
    const Case cases[] = {
        {"three at 50 %", u"3"_s, {70000, 70001, 70002}, {333, 333, 334}},
        {"none", u"0"_s, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto page = openBoxed(DocStatuses::inWork);
        // The form is empty when the dialog opens and must not be ready then. The answer is the
        // form's own canCreate() after filling, as a button bound to it would give.
        opener.onBulk = [&c, this](BulkBoxForm &form) {
            EXPECT_FALSE(form.canCreate());
            form.countText.set(c.count);
            form.lot.set(store->harvLotList.value()[0]);
            form.packageType.set(store->packageTypeList.value()[0]);
            form.percentText.set(u"50"_s);
            return form.canCreate();
        };
        runVoid(page->onGenerateProdincomeBoxesTap());
        std::vector<qint64> numbers;
        std::vector<std::optional<double>> weights;
        for (const ProdincomeBoxModel &b : boxes()) {
            numbers.push_back(b.number);
            weights.push_back(b.weight);
            EXPECT_EQ(b.percent, std::optional<qint64>(50));
        }
        EXPECT_EQ(numbers, c.numbers);
        EXPECT_EQ(weights, c.weights);
        EXPECT_EQ(page->boxRows.value().size(), c.numbers.size());
        page->close();
    }

    // A receipt not stored yet offers neither dialog.
    ScriptedMoveDialogs unused;
    auto fresh = open();
    fresh->setDialogs(&unused);
    fresh->switchToBox.set(true);
    runVoid(fresh->onGenerateProdincomeBoxesTap());
    runVoid(fresh->onAddProdincomeBoxesTap());
    EXPECT_EQ(unused.bulkShown, 0);
    EXPECT_TRUE(unused.shown.empty());
    fresh->close();
}

TEST_F(ProdIncomeBoxesTest, anAdministratorWithdrawsARefusedBoxDeletionOnce)
{
    PersonModel me = *store->currentUser.value();
    me.signAdmin = true;
    store->currentUser.set(me);
    auto page = openBoxed(DocStatuses::inWork);
    runVoid(page->createBoxes({.count = 2, .harvLotId = 7, .typeId = 2, .percent = std::nullopt}));
    ProdincomeBoxModel box = boxes()[0];
    // With a server id the box cannot simply vanish: the removal flags it and queues a deletion
    // for the server. The model with the id is then passed to the tap, since the page's row was
    // read before the id was set.
    box.serverId = 556;
    repo->updateDocProdincomeBoxList({box}, false);
    dialogs->confirmAnswers = {true};
    runVoid(page->onBoxRowRemoveTap(box));
    auto deletion = repo->getModDocDeleteFromDoc(box.id, IDocumentType::prodincomeBox);
    ASSERT_TRUE(deletion) << "a box the server knows is flagged, its deletion queued";
    // An error on the queued deletion stands for the server's refusal. Afterwards the row is still
    // flagged deleted, carries the mark and offers no second removal.
    deletion->error = u"Ящик отгружен"_s;
    repo->updateModDocDelete(*deletion);
    runVoid(page->loadBoxList(false));
    ASSERT_EQ(page->boxRows.value().size(), 2u);
    const ProdincomeBoxModel row = page->boxRows.value()[0];
    EXPECT_TRUE(row.signDel);
    EXPECT_EQ(row.error, u"."_s);
    EXPECT_FALSE(page->boxRemovable(row));

    opener.onBox = [](std::shared_ptr<MoveBoxDialog> d) -> QCoro::Task<> {
        EXPECT_EQ(d->title(), u"Ящик №70000"_s) << "a box flagged deleted is only shown";
        EXPECT_EQ(d->errorLines(),
                  (std::vector<BoxErrorLine>{{u"Ошибка удаления документа: Ящик отгружен"_s, true}}));
        co_await d->onWithdrawDeletionTap();
        EXPECT_TRUE(d->modDeleteCleared());
        // The second tap finds the deletion already withdrawn and must change nothing. After the
        // dialog the queue entry is gone, the flag is cleared in the row, and the page has read
        // its rows again.
        co_await d->onWithdrawDeletionTap();
    };
    runVoid(page->onBoxRowTap(row));
    ASSERT_EQ(opener.shown.size(), 1u);
    EXPECT_FALSE(repo->getModDocDeleteFromDoc(box.id, IDocumentType::prodincomeBox));
    EXPECT_FALSE(repo->getDocProdincomeBox(box.id)->signDel);
    EXPECT_FALSE(page->boxRows.value()[0].signDel) << "the rows are read again";
    page->close();
}

// Crosses the status, the box editing, the posting and the read-only argument with a box flagged
// deleted, and compares the two answers a row depends on: whether it can be removed and whether it
// opens for viewing alone.
TEST_F(ProdIncomeBoxesTest, aRowOffersRemovalAndOpensForEditingOnlyInWorkOrInBoxEditingWithoutPosting)
{
    struct Case {
        const char *name;
        DocStatuses status;
        bool boxEdit, posting, readonly, deleted;
        bool removable, opensReadOnly;
    };
    // The two answers are independent. A deleted box loses its removal but does not change how
    // rows open, and a posting set during box editing blocks the removal while boxOpensReadOnly()
    // still says false.
    const Case cases[] = {
        {"in work", DocStatuses::inWork, false, false, false, false, true, false},
        {"in work, box flagged deleted", DocStatuses::inWork, false, false, false, true, false, false},
        {"closed", DocStatuses::closed, false, false, false, false, false, true},
        {"closed, box editing", DocStatuses::closed, true, false, false, false, true, false},
        {"closed, box editing, posting on", DocStatuses::closed, true, true, false, false, false, false},
        {"in work, read-only page", DocStatuses::inWork, false, false, true, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProdIncomeModel d = stored(c.status);
        d.switchToBox = true;
        repo->updateDocProdIncomeList({d});
        QVariantMap args{{u"prodIncomeDoc"_s, QVariant::fromValue(d)}};
        if (c.readonly)
            args.insert(u"readonly"_s, true);
        auto page = open(args);
        if (c.boxEdit)
            runVoid(page->onBoxEdit());
        EXPECT_EQ(page->isBoxEdit.value(), c.boxEdit);
        // The flag is set directly on the posting controller, without a record in the database,
        // since the rule under test reads the controller's value. The box below is likewise never
        // stored; its flag is what counts.
        page->introduceController().introduce.set(c.posting);
        ProdincomeBoxModel box;
        box.id = 1;
        box.signDel = c.deleted;
        EXPECT_EQ(page->boxRemovable(box), c.removable);
        EXPECT_EQ(page->boxOpensReadOnly(), c.opensReadOnly);
        page->close();
    }
}

TEST_F(ProdIncomeBoxesTest, openingAReceiptWarnsOfNoShortShareButAChangeOfItsBoxesDoes)
{
    // 2 kg over 4 boxes leaves the last one with -1, so the creation warns once. The receipt is
    // opened again with the same boxes, and a warning computed while loading would then show up in
    // the cleared requests.
    auto first = openBoxed(DocStatuses::inWork, 2);
    runVoid(first->createBoxes({.count = 4, .harvLotId = 7, .typeId = 2, .percent = std::nullopt}));
    EXPECT_EQ(dialogs->requests.size(), 1u) << "the creation warns";
    first->close();
    dialogs->requests.clear();
    auto again = open({{u"prodIncomeDoc"_s, QVariant::fromValue(receipt)}});
    EXPECT_EQ(again->boxRows.value().size(), 4u);
    EXPECT_TRUE(dialogs->requests.empty()) << "opening the receipt only shows its boxes";
    again->close();
}

// The label request must name the stored receipt's id. The print double then fails on demand, and
// the page has to turn that exception into a failure dialog so that the task it runs in does not
// end with it.
TEST_F(ProdIncomeBoxesTest, boxLabelsArePrintedForTheStoredReceiptAndAFailureIsShown)
{
    auto page = openBoxed(DocStatuses::closed);
    runVoid(page->printBoxLabels());
    ASSERT_EQ(print.requests.size(), 1u);
    EXPECT_EQ(print.requests[0], (PrintRequest{PrintForm::prodIncomeBoxLabels, {receipt.id}, std::nullopt, false}));
    print.failWith = std::make_exception_ptr(std::runtime_error("Принтер не найден"));
    runVoid(page->printBoxLabels());
    ASSERT_FALSE(dialogs->requests.empty());
    EXPECT_EQ(dialogs->requests.back().kind, u"failure"_s);
    page->close();
}

// Prepares a closed receipt with a queued change and a queued deletion, then presses both buttons
// of the error panel. Each must remove its own record and mark itself as spent.
TEST_F(ProdIncomeBoxesTest, theErrorPanelButtonsClearTheirRecordsOnceEach)
{
    PersonModel me = *store->currentUser.value();
    me.signAdmin = true;
    me.signSupport = true;
    store->currentUser.set(me);
    ProdIncomeModel d = stored(DocStatuses::closed);
    // With a server id the change and the removal are queued for the server; this is what creates
    // the two records the buttons are to clear.
    d.serverId = 9100;
    repo->updateDocProdIncomeList({d});
    docs->updateDocProdIncome(d, true, 1001, u"test"_s);
    ASSERT_TRUE(repo->getModDocUpdateFromDoc(d.id, IDocumentType::prodIncome));
    repo->removeDocProdIncomeList(QList<qint64>{d.id});
    auto deletion = repo->getModDocDeleteFromDoc(d.id, IDocumentType::prodIncome);
    ASSERT_TRUE(deletion);
    // The removal set the flag in the database, not in this copy. The model is read again so that
    // the page opens on the receipt as flagged for deletion.
    d = *repo->getDocProdIncome(d.id);
    ASSERT_TRUE(d.signDel);
    auto page = open({{u"prodIncomeDoc"_s, QVariant::fromValue(d)}});

    // The pointer lets one loop check a different observable for each action. It points into the
    // page, so the cases are built after the page is opened.
    struct Case {
        DocErrorAction action;
        Obs<bool> *mark;
    };
    const Case cases[] = {{DocErrorAction::cancelDeletion, &page->deleteCancelled},
                          {DocErrorAction::clearUpdates, &page->updatesCleared}};
    for (const Case &c : cases) {
        EXPECT_FALSE(page->errorActionSpent(c.action));
        runVoid(page->onErrorAction(c.action));
        EXPECT_TRUE(c.mark->value());
        EXPECT_TRUE(page->errorActionSpent(c.action));
    }
    EXPECT_FALSE(repo->getModDocDeleteFromDoc(d.id, IDocumentType::prodIncome));
    EXPECT_FALSE(repo->getModDocUpdateFromDoc(d.id, IDocumentType::prodIncome));
    EXPECT_FALSE(repo->getDocProdIncome(d.id)->signDel) << "the withdrawn deletion clears the flag";
    EXPECT_FALSE(page->signDel.value());
    page->close();
}

// Presses the link button three times: without a journal, with one, and once more after success.
// The first failure must leave the button usable, and the third press must not queue a second link
// or make another registry.
TEST_F(ProdIncomeBoxesTest, aClosedReceiptWithoutItsDriverRegistryIsLinkedByOnePressOnceAJournalIsChosen)
{
    ProdIncomeModel d = stored(DocStatuses::closed);
    auto page = open({{u"prodIncomeDoc"_s, QVariant::fromValue(d)}});
    EXPECT_EQ(page->dreestrMissingMark.value(), u" "_s);

    // No shift journal chosen: no registry can be made, the weigher is told and may press again.
    runVoid(page->onErrorAction(DocErrorAction::linkDriverRegistry));
    ASSERT_FALSE(dialogs->requests.empty());
    EXPECT_EQ(dialogs->requests.back().kind, u"failure"_s);
    EXPECT_FALSE(page->dreestrLinkFixed.value());
    EXPECT_FALSE(repo->getModProdIncomeSetDreestrFromDoc(d.id));

    // Both conditions of the link are supplied here, the registry's numbering and the chosen shift
    // journal. The same page then succeeds without being opened again.
    addRegistryNumbering(*repo, *sys);
    journal->serIreestr(repo->getDocIreestr(journalId));
    runVoid(page->onErrorAction(DocErrorAction::linkDriverRegistry));
    EXPECT_TRUE(page->dreestrLinkFixed.value());
    const auto link = repo->getModProdIncomeSetDreestrFromDoc(d.id);
    ASSERT_TRUE(link) << "the link is queued";
    // Kept to compare after the last press: the same link id together with the same registry id
    // shows that nothing was replaced.
    const auto registry = link->dreestrLocalId;
    runVoid(page->onErrorAction(DocErrorAction::linkDriverRegistry));
    EXPECT_EQ(repo->getModProdIncomeSetDreestrFromDoc(d.id)->id, link->id) << "a second press does nothing";
    EXPECT_EQ(repo->getModProdIncomeSetDreestrFromDoc(d.id)->dreestrLocalId, registry);
    page->close();
}

// Corrects a closed receipt with and without a new number. Taking a number offers the next free
// one without spending it; the save spends it and ends the correction.
TEST_F(ProdIncomeBoxesTest, anAdministratorsCorrectionEndsWithItsSaveAndSpendsTheNumberTakenForIt)
{
    PersonModel me = *store->currentUser.value();
    me.signAdmin = true;
    store->currentUser.set(me);
    const QString kind = numbering_kind::prodIncome();
    struct Case {
        const char *name;
        bool newNumber;
        qint64 storedNumber;
    };
    const Case cases[] = {{"same number", false, 120}, {"new number", true, 100}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Stored receipts carry 120 without going through the numbering, so the next free number
        // is still 100 in both passes. After the second save the receipt holds 100 and the next is
        // 101.
        const qint64 nextBefore = sys->getCheckedNextNum(kind);
        ProdIncomeModel d = stored(DocStatuses::closed);
        auto page = open({{u"prodIncomeDoc"_s, QVariant::fromValue(d)}});
        runVoid(page->onAdminEditTap());
        ASSERT_TRUE(page->isAdminEdit());
        if (c.newNumber) {
            dialogs->confirmAnswers = {true};
            dialogs->requests.clear();
            runVoid(page->onDocNumTap());
            ASSERT_EQ(dialogs->kinds(), QStringList{u"confirm"_s});
            EXPECT_EQ(dialogs->requests[0].message.title, u"Редактирование"_s);
            EXPECT_EQ(dialogs->requests[0].message.text, u"Сгенерировать новый номер документа?"_s);
            EXPECT_EQ(page->docNum.value(), QString::number(nextBefore));
            EXPECT_EQ(sys->getCheckedNextNum(kind), nextBefore) << "not spent before the save";
        }
        runVoid(page->onAdminSave());
        EXPECT_FALSE(page->isAdminEdit());
        EXPECT_EQ(repo->getDocProdIncome(d.id)->docNum, c.storedNumber);
        EXPECT_EQ(sys->getCheckedNextNum(kind), c.newNumber ? nextBefore + 1 : nextBefore);
        page->close();
    }
}

TEST_F(ProdIncomeBoxesTest, theChosenJournalBindsAClosedReceiptAtTheNextApplyAndACancelForgetsIt)
{
    PersonModel me = *store->currentUser.value();
    me.signAdmin = true;
    me.signSupport = true;
    store->currentUser.set(me);
    // The journal below names its weigher by user id 1001. This person maps that id to a name,
    // which the row of the choice dialog must then show.
    store->personList.assign({PersonModel{.id = 5, .name = u"Сидорова Анна"_s, .userId = 1001}});
    IreestrModel second;
    second.zskId = 3;
    second.wshiftId = 2;
    second.weightUserId = 1001;
    // The second journal differs from the fixture's by shift and day, so the two rows have
    // distinct titles: shift 1 on the 10th and shift 2 on the 11th.
    second.docDate = DateTime::fromParts(2024, 5, 11);
    const qint64 secondId = repo->addDocIreestr(second);
    struct Case {
        const char *name;
        bool ok;
        std::optional<qint64> bound;
    };
    const Case cases[] = {{"cancelled", false, std::nullopt}, {"chosen", true, secondId}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProdIncomeModel d = stored(DocStatuses::closed);
        // The receipt starts outside any journal. An empty value after the save therefore means
        // that a cancelled choice bound nothing, not that an old binding was kept.
        d.ireestrLocalId.reset();
        repo->updateDocProdIncomeList({d});
        auto page = open({{u"prodIncomeDoc"_s, QVariant::fromValue(d)}});
        page->setDialogs(&opener);
        EXPECT_FALSE(page->offersJournalBinding()) << "only while editing";
        runVoid(page->onAdminEditTap());
        EXPECT_TRUE(page->offersJournalBinding());
        // The selection is made in both cases, even when the dialog is then cancelled. The page
        // must go by the dialog's answer and not by what was left selected in it.
        opener.onJournal = [&c, secondId](JournalChoice &choice) {
            choice.selected.set(secondId);
            return c.ok;
        };
        runVoid(page->onSetIReestrTap());
        ASSERT_FALSE(opener.choices.empty());
        const auto &rows = opener.choices.back()->rows;
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].title, u"1 смена за 10.05.2024"_s);
        EXPECT_EQ(rows[1], (JournalChoiceRow{secondId, u"2 смена за 11.05.2024"_s, u"Сидорова Анна"_s}));
        EXPECT_EQ(page->selectedIreestrId, c.bound);
        // The choice is held by the page until here; it reaches the stored receipt with the save
        // that ends the correction.
        runVoid(page->onAdminSave());
        EXPECT_FALSE(page->isAdminEdit());
        EXPECT_EQ(repo->getDocProdIncome(d.id)->ireestrLocalId, c.bound);
        page->close();
    }
}

// The movement page is given both templates, as the receipt page was in the first test, and must
// prefer the other one: vehicle 11 and material 93 come from the movement's template.
TEST_F(ProdIncomePageTest, aMovementReadsTheSameArgumentsButItsOwnTemplateWins)
{
    ProdIncomeModel receiptTemplate;
    receiptTemplate.transportId = 12;
    InmoveModel movementTemplate;
    movementTemplate.transportId = 11;
    movementTemplate.materialId = 93;
    auto page = openMovement({{u"readonly"_s, u"true"_s},
                              {u"inmoveDocTemplate"_s, QVariant::fromValue(movementTemplate)},
                              {u"prodIncomeDocTemplate"_s, QVariant::fromValue(receiptTemplate)}});
    EXPECT_FALSE(page->readonly());
    EXPECT_EQ(page->parentId, -1);
    EXPECT_TRUE(page->isTemplate);
    ASSERT_TRUE(page->vehicles.transport.value());
    EXPECT_EQ(page->vehicles.transport.value()->id, 11);
    ASSERT_TRUE(page->selectedMaterial.value());
    EXPECT_EQ(page->selectedMaterial.value()->id, 93);
    // addMovementNumbering() is not called here on purpose. Opening the page must still work, with
    // an empty number that keeps even a draft from being valid.
    EXPECT_EQ(page->docNum.value(), QString()) << "no movement numbering here: the field stays empty";
    EXPECT_FALSE(page->isValid.value()) << "without a number even Draft is refused";
    page->close();
}

TEST_F(ProdIncomePageTest, aMovementWithBothStoresIsStoredInItsJournal)
{
    addMovementNumbering();
    auto page = openMovement({{u"parentId"_s, journalId}});
    const AppIntroduceController *posting0 = &page->introduceController();
    EXPECT_EQ(page->docNum.value(), u"300"_s);
    // Positions 2 and 3 are stores 83 and 84, both belonging to vehicles and neither an input
    // store. With such a pair the page offers no list of orders at all, which is an absent value
    // and not an empty list.
    page->storeFromController().onStoreSelected(store->storeList.value()[2]);
    page->storeToController().onStoreSelected(store->storeList.value()[3]);
    EXPECT_FALSE(page->prodOrderList.value()) << "neither store is an input store";
    // The lambda is a temporary called on the spot. It captures nothing and gets the page as a
    // parameter, so the coroutine does not depend on the lambda once it has started.
    EXPECT_TRUE(runVoid([](DocsConcreteInmovePageController &c) -> QCoro::Task<> {
                    QString reason = u"AppButton.apply"_s;
                    co_await c.onApplyTap(std::move(reason));
                }(*page))->done);
    ASSERT_TRUE(page->inmoveDoc.value());
    const auto saved = repo->getDocInmove(page->inmoveDoc.value()->id);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->ireestrLocalId, journalId);
    EXPECT_EQ(saved->stFromId, 83);
    EXPECT_EQ(saved->stToId, 84);
    EXPECT_EQ(saved->docNum, 300);
    // The view's posting form keeps this controller, now the stored movement's.
    EXPECT_EQ(&page->introduceController(), posting0);
    EXPECT_EQ(page->introduceController().docId(), saved->id);
    page->close();
}

TEST_F(ProdIncomePageTest, aMovementKeepsTheTimeOfItsDateWhileAReceiptIsStoredForItsDay)
{
    addMovementNumbering();
    const auto apply = [](MovePageBase &c) -> QCoro::Task<> {
        QString reason = u"AppButton.apply"_s;
        co_await c.onApplyTap(std::move(reason));
    };
    // An odd time with seconds, so that a date cut to the day, the hour or the minute would be
    // told from the full one.
    clock.set(DateTime::fromParts(2024, 5, 10, 14, 25, 40));
    auto movement = openMovement({{u"parentId"_s, journalId}});
    movement->storeFromController().onStoreSelected(store->storeList.value()[2]);
    movement->storeToController().onStoreSelected(store->storeList.value()[3]);
    ASSERT_TRUE(runVoid(apply(*movement))->done);
    ASSERT_TRUE(movement->inmoveDoc.value());
    const qint64 movementId = movement->inmoveDoc.value()->id;
    EXPECT_EQ(repo->getDocInmove(movementId)->docDate, DateTime::fromParts(2024, 5, 10, 14, 25, 40));
    movement->close();

    // Opened again later, it is stored again with the time it was given.
    clock.set(DateTime::fromParts(2024, 5, 10, 16));
    auto again = openMovement({{u"inmoveDoc"_s, QVariant::fromValue(*repo->getDocInmove(movementId))}});
    ASSERT_TRUE(runVoid(apply(*again))->done);
    EXPECT_EQ(repo->getDocInmove(movementId)->docDate, DateTime::fromParts(2024, 5, 10, 14, 25, 40));
    again->close();

    // Back to the very moment the movement was made: from the same 14:25:40 the receipt must be
    // stored with midnight of its day, while the movement kept the time.
    clock.set(DateTime::fromParts(2024, 5, 10, 14, 25, 40));
    auto receipt = open({{u"parentId"_s, journalId}});
    ASSERT_TRUE(runVoid(apply(*receipt))->done);
    ASSERT_TRUE(receipt->prodIncomeDoc.value());
    EXPECT_EQ(repo->getDocProdIncome(receipt->prodIncomeDoc.value()->id)->docDate, DateTime::fromParts(2024, 5, 10));
    receipt->close();
}

TEST_F(ProdIncomePageTest, aMovementOutOfARawGrainStoreIsNoticedAndADeclinedCloseStartsNoPoll)
{
    // The question depends on the store's type: 757 brings the one on raw grain, 111371 the one on
    // weedy grain, and type 1 none. The fixture's stores are replaced, so they are looked up by id
    // below and not by position.
    store->storeList.assign({StoreModel{.id = 85, .stNum = u"Сырое"_s, .type = 757},
                             StoreModel{.id = 86, .stNum = u"Сорное"_s, .type = 111371},
                             StoreModel{.id = 87, .stNum = u"Чистое"_s, .type = 1}});
    struct Case {
        const char *name;
        qint64 store;
        QStringList notices;
    };
    const Case cases[] = {
        {"raw grain", 85, {u"Вы уверены что хотите переместить из склада сырого зерна?"_s}},
        {"weedy grain", 86, {u"Вы уверены что хотите переместить из склада сорного зерна?"_s}},
        {"another store", 87, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dialogs->requests.clear();
        auto page = openMovement();
        const auto &stores = page->storeFromController().storeList();
        const auto it = std::ranges::find(stores, c.store, &StoreModel::id);
        ASSERT_NE(it, stores.end());
        page->storeFromController().onStoreSelected(*it);
        // Cleared a second time, after the store is chosen, so that the list holds the requests of
        // the status change alone.
        dialogs->requests.clear();
        page->status.set(DocStatuses::inWork);
        runVoid(page->onStatusChanged(DocStatuses::draft, DocStatuses::inWork));
        QStringList notices;
        for (const auto &r : dialogs->requests)
            notices << r.message.text;
        EXPECT_EQ(notices, c.notices);
        page->close();
    }
    // A declined close: the receipt still starts its poll, the movement does not.
    dialogs->confirmAnswers = {false, false};
    auto movement = openMovement();
    movement->status.set(DocStatuses::closed);
    runVoid(movement->onStatusChanged(DocStatuses::inWork, DocStatuses::closed));
    EXPECT_FALSE(movement->lifecycle().isPolling());
    movement->close();
    auto receipt = open();
    receipt->status.set(DocStatuses::closed);
    runVoid(receipt->onStatusChanged(DocStatuses::inWork, DocStatuses::closed));
    EXPECT_TRUE(receipt->lifecycle().isPolling());
    receipt->close();
}

// The view: which fields may be changed in each state of the document.
class ProdIncomeViewTest : public ProdIncomePageTest {
protected:
    void SetUp() override
    {
        ProdIncomePageTest::SetUp();
        vw::NorvTheme::instance().reset();
        initAppThemes([] { return std::optional<int>(2); });
        // The widget library keeps a global pointer to the factory. With it the widgets' own
        // delays run on the same fake time as the pages.
        vw::setTimerFactory(timers.get());
        services.put<WpStore>(store);
        services.put<SettingsStore>(settingsStore);
        services.put<WeighingStore>(std::make_shared<WeighingStore>(std::make_shared<QuietScale>()));
    }
    void TearDown() override
    {
        // Taken back before the base is torn down, so the library's global pointer does not
        // outlive the fixture's factory.
        vw::setTimerFactory(nullptr);
        ProdIncomePageTest::TearDown();
    }
    // A stored receipt or movement, changed by `change` before it is opened, on screen.
    struct OnScreen {
        // Declared before the view, so it is destroyed after it: the view is built on a reference
        // to the page. Tests that end one by hand follow the same order, the view first and then
        // close().
        std::unique_ptr<MovePageBase> page;
        std::unique_ptr<QWidget> view;
        // This pointer and the button below lead into the view. They stay valid when the struct is
        // moved, because moving a unique pointer does not move the widget, and they end with
        // view.reset().
        const move_view::SharedFields *f = nullptr;
        vw::AppButton *boxEdit = nullptr;
        qint64 id = -1;
    };
    template <typename Change>
    OnScreen openOnScreen(bool movement, DocStatuses status, Change change)
    {
        OnScreen s;
        if (movement) {
            InmoveModel d = stored<InmoveModel>(status);
            change(d);
            repo->updateDocInmoveList({d});
            auto page = openMovement({{u"inmoveDoc"_s, QVariant::fromValue(d)}});
            auto view = std::make_unique<DocsConcreteInmovePage>(*page, services, [] {});
            s.f = &view->fields();
            s.boxEdit = view->fields().boxEdit;
            s.id = d.id;
            s.view = std::move(view);
            s.page = std::move(page);
        } else {
            ProdIncomeModel d = stored(status);
            change(d);
            repo->updateDocProdIncomeList({d});
            auto page = open({{u"prodIncomeDoc"_s, QVariant::fromValue(d)}});
            auto view = std::make_unique<DocsConcreteProdIncomePage>(*page, services, [] {});
            s.f = &view->fields();
            s.boxEdit = view->fields().boxEdit;
            s.id = d.id;
            s.view = std::move(view);
            s.page = std::move(page);
        }
        // The widget is shown because isVisible() is false for the children of a window that is
        // not, and the size leaves room for the whole page. The view then gets time to lay itself
        // out.
        s.view->resize(1280, 900);
        s.view->show();
        settle();
        return s;
    }
    // A receipt or a movement in work whose gross was typed, on screen.
    OnScreen openTypedInWork(bool movement)
    {
        // Just the gross is typed; the tare is automatic. One typed weight is enough for the page
        // to ask for a weight comment, which the tests using this rely on.
        return openOnScreen(movement, DocStatuses::inWork, [](auto &d) {
            d.bruttoInputType = InputType::manual;
            d.taraInputType = InputType::automatic;
        });
    }
};

// Opens a receipt in each state and compares ten flags in one array, so a failure shows the whole
// state at once. Weigher and fund are checked apart, since they are disabled in every case.
TEST_F(ProdIncomeViewTest, eachStateEnablesItsFields)
{
    struct Case {
        const char *name;
        std::optional<DocStatuses> opened;   // none: a new document
        bool admin, adminEdit, readonly;
        // transport, driver, shift, material, weights, prodOrder, number, tare, apply shown, admin button shown
        std::array<bool, 10> enabled;
    };
    // Weights can be changed in work but not in a draft, while driver and shift are the other way
    // round. An administrator's correction opens order and number too, yet leaves the shift
    // closed.
    const Case cases[] = {
        {"new draft", std::nullopt, false, false, false, {true, true, true, true, false, false, false, true, true, false}},
        {"draft", DocStatuses::draft, false, false, false, {true, true, true, true, false, false, false, true, true, false}},
        {"in work", DocStatuses::inWork, false, false, false, {true, false, false, true, true, false, false, true, true, false}},
        {"closed, administrator", DocStatuses::closed, true, false, false,
         {false, false, false, false, false, false, false, false, false, true}},
        {"closed, administrator editing", DocStatuses::closed, true, true, false,
         {true, true, false, true, true, true, true, true, true, false}},
        {"read-only", DocStatuses::inWork, false, false, true,
         {false, false, false, false, false, false, false, false, false, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PersonModel me = *store->currentUser.value();
        me.signAdmin = c.admin;
        store->currentUser.set(me);
        QVariantMap args;
        if (c.opened)
            args.insert(u"prodIncomeDoc"_s, QVariant::fromValue(stored(*c.opened)));
        if (c.readonly)
            args.insert(u"readonly"_s, true);
        auto page = open(args);
        // The correction is started before the view is built, so this also checks that a view
        // takes up the state it finds and does not depend on seeing the change.
        if (c.adminEdit)
            runVoid(page->onAdminEditTap());
        DocsConcreteProdIncomePage view(*page, services, [] {});
        view.resize(1280, 900);
        const auto &f = view.fields();
        // The view is never shown in this test, so isVisible() would be false throughout.
        // isHidden() tells whether the button itself was hidden, which holds without a window on
        // screen.
        const std::array<bool, 10> got = {f.transport->isEnabled(), f.driver->isEnabled(), f.shift->isEnabled(),
                                          f.material->isEnabled(),  f.bruttoField->isEnabled(), f.prodOrder->isEnabled(),
                                          f.docNum->isEnabled(),    f.tare->isEnabled(),  !f.apply->isHidden(),
                                          !f.adminEdit->isHidden()};
        EXPECT_EQ(got, c.enabled);
        EXPECT_FALSE(f.weigher->isEnabled());
        EXPECT_FALSE(f.fond->isEnabled());
        page->close();
    }
}

TEST_F(ProdIncomeViewTest, theBoxButtonsFollowTheStateOfTheReceipt)
{
    WeightZoneModel site = *store->currentWp.value();
    site.useLots = true;
    store->currentWp.set(site);
    struct Case {
        const char *name;
        DocStatuses status;
        bool readonly;
        // add buttons shown, add buttons enabled, label print shown, box edit shown
        std::array<bool, 4> shown;
    };
    // Labels can be printed for a closed receipt even when the page is read-only, but editing its
    // boxes then is not offered.
    const Case cases[] = {
        {"in work", DocStatuses::inWork, false, {true, true, false, false}},
        {"closed", DocStatuses::closed, false, {false, false, true, true}},
        {"closed, read-only", DocStatuses::closed, true, {false, false, true, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProdIncomeModel d = stored(c.status);
        d.switchToBox = true;
        repo->updateDocProdIncomeList({d});
        QVariantMap args{{u"prodIncomeDoc"_s, QVariant::fromValue(d)}};
        if (c.readonly)
            args.insert(u"readonly"_s, true);
        auto page = open(args);
        DocsConcreteProdIncomePage view(*page, services, [] {});
        view.resize(1280, 900);
        view.show();
        const auto &f = view.fields();
        // Being visible and being active are separate properties of these buttons, so both are
        // compared. The two add buttons must agree, as one flag stands for the pair.
        const std::array<bool, 4> got = {f.addBox->isVisible() && f.addBoxes->isVisible(),
                                         f.addBox->isActive() && f.addBoxes->isActive(), f.printLabels->isVisible(),
                                         f.boxEdit->isVisible()};
        EXPECT_EQ(got, c.shown);
        EXPECT_FALSE(f.boxEditDone->isVisible());
        if (c.shown[3]) {
            // Starting the box editing by a real click brings the finishing button and the add
            // buttons back on a closed receipt. The second click must end it and leave the page as
            // it was.
            QTest::mouseClick(f.boxEdit, Qt::LeftButton);
            settle();
            EXPECT_TRUE(page->isBoxEdit.value());
            EXPECT_TRUE(f.boxEditDone->isVisible());
            EXPECT_TRUE(f.addBox->isVisible()) << "boxes of a closed receipt can be added while editing them";
            QTest::mouseClick(f.boxEditDone, Qt::LeftButton);
            EXPECT_FALSE(page->isBoxEdit.value());
        }
        page->close();
    }
}

// The same receipt is opened twice, once for a weigher and once for an administrator, and the ids
// and the edit button must appear for the second alone. The two ways of editing exclude each
// other, so the document's button rests while the boxes are edited.
TEST_F(ProdIncomeViewTest, anAdministratorSeesTheIdsAndCannotEditTheDocumentWhileEditingItsBoxes)
{
    WeightZoneModel site = *store->currentWp.value();
    site.useLots = true;
    store->currentWp.set(site);
    ProdIncomeModel d = stored(DocStatuses::closed);
    d.switchToBox = true;
    d.serverId = 9040;
    repo->updateDocProdIncomeList({d});
    for (const bool admin : {false, true}) {
        SCOPED_TRACE(admin ? "administrator" : "weigher");
        PersonModel me = *store->currentUser.value();
        me.signAdmin = admin;
        store->currentUser.set(me);
        auto page = open({{u"prodIncomeDoc"_s, QVariant::fromValue(d)}});
        DocsConcreteProdIncomePage view(*page, services, [] {});
        view.resize(1280, 900);
        view.show();
        const auto &f = view.fields();
        EXPECT_EQ(f.identity->isVisible(), admin);
        EXPECT_EQ(f.adminEdit->isVisible(), admin);
        if (admin) {
            EXPECT_EQ(f.identity->text(), u"Srv: 9040 Local: "_s + QString::number(d.id));
            EXPECT_TRUE(f.adminEdit->isActive());
            QTest::mouseClick(f.boxEdit, Qt::LeftButton);
            settle();
            ASSERT_TRUE(page->isBoxEdit.value());
            EXPECT_FALSE(f.adminEdit->isActive()) << "a document whose boxes are being edited is not edited as well";
            QTest::mouseClick(f.boxEditDone, Qt::LeftButton);
            settle();
            EXPECT_TRUE(f.adminEdit->isActive());
        }
        page->close();
    }
}

// On screen: the document's and the boxes' edit buttons wait while a posting
// is asked for or holds, and are free again once the re-read every three
// seconds brings the server's refusal.
TEST_F(ProdIncomeViewTest, theEditButtonsOfEitherKindFollowThePostingFlagsOfTheThreeSecondReRead)
{
    WeightZoneModel site = *store->currentWp.value();
    site.useLots = true;
    store->currentWp.set(site);
    PersonModel me = *store->currentUser.value();
    me.signAdmin = true;
    store->currentUser.set(me);
    for (const bool movement : {false, true}) {
        SCOPED_TRACE(movement ? "movement" : "receipt");
        const OnScreen s = openOnScreen(movement, DocStatuses::closed, [](auto &d) { d.switchToBox = true; });
        MovePageBase *page = s.page.get();
        vw::AppButton *documentEdit = s.f->adminEdit, *boxEdit = s.boxEdit;
        const qint64 id = s.id;
        // A button counts as free when it is both on screen and active. The lambda reads the
        // widgets anew at each call, so it follows the page through the steps below.
        const auto free = [&] {
            return std::array<bool, 2>{documentEdit->isVisible() && documentEdit->isActive(),
                                       boxEdit->isVisible() && boxEdit->isActive()};
        };
        using Free = std::array<bool, 2>;
        // The starting point has to be free for both, or the checks for false further down would
        // prove nothing.
        ASSERT_EQ(free(), (Free{true, true})) << "nothing posted yet";

        const IDocumentType kind = movement ? IDocumentType::inmove : IDocumentType::prodIncome;
        runVoid(page->introduceController().onIntroduceTap(true));
        settle();
        EXPECT_EQ(free(), (Free{false, false})) << "the posting asked for is not answered yet";
        // The server takes the posting: a posted document is not edited.
        ModIntroduceModel record = *repo->getModIntroduceFromDoc(id, kind);
        record.sendingTimestamp = clock.now();
        repo->updateModIntroduce(record);
        timers->advanceMs(3000);
        settle();
        ASSERT_TRUE(page->introduceController().isSent.value());
        EXPECT_EQ(free(), (Free{false, false}));
        // The server refuses it: free again, once the re-read has brought it.
        record.error = u"Период закрыт"_s;
        repo->updateModIntroduce(record);
        // One millisecond short of the next read the refusal is already stored but must not show.
        // This ties the buttons to the page's read and not to the write.
        timers->advanceMs(2999);
        settle();
        EXPECT_EQ(free(), (Free{false, false})) << "not read again yet";
        timers->advanceMs(1);
        settle();
        ASSERT_TRUE(page->introduceController().hasError.value());
        EXPECT_EQ(free(), (Free{true, true}));
        page->close();
    }
}

// While a hard download rewrites the documents (the loader says so), a
// closed receipt's or movement's "Редактировать документ" and its posting's
// "Отработать" are greyed and say why; once it ends they work again.
TEST_F(ProdIncomeViewTest, duringAHardDownload_theEditAndPostingButtonsOfEitherKindAreGreyedWithTheReason)
{
    PersonModel me = *store->currentUser.value();
    me.signAdmin = true;
    store->currentUser.set(me);
    for (const bool movement : {false, true}) {
        SCOPED_TRACE(movement ? "movement" : "receipt");
        const OnScreen s = openOnScreen(movement, DocStatuses::closed, [](auto &) {});
        vw::AppButton *edit = s.f->adminEdit;
        // The posting button is found by a name that ends with the number of its action, so it
        // belongs to the posting form inside the view and not to the shared fields.
        auto *post = s.view->findChild<vw::AppButton *>(u"vm.introduce.button.%1"_s.arg(int(IntroduceAction::post)));
        ASSERT_TRUE(edit && post);
        // Activity and tooltip are compared as a pair: a greyed button must give its reason, and
        // an active one must not keep an old reason.
        const auto state = [](const vw::AppButton *b) { return std::pair(b->isActive(), b->toolTip()); };
        ASSERT_EQ(state(edit), std::pair(true, QString()));
        ASSERT_EQ(state(post), std::pair(true, QString()));
        // Stands for the loader at work; no download is run. The posting controller gets a pointer
        // to this same observable through the page's links.
        store->docsLoader().rewriting.set(true);
        settle();
        EXPECT_EQ(state(edit), std::pair(false, rewritingReason()));
        EXPECT_EQ(state(post), std::pair(false, rewritingReason()));
        store->docsLoader().rewriting.set(false);
        settle();
        EXPECT_EQ(state(edit), std::pair(true, QString()));
        EXPECT_EQ(state(post), std::pair(true, QString()));
        s.page->close();
    }
}

TEST_F(ProdIncomeViewTest, theBoxCardOfAReceiptInWorkWarnsWhileItHasNoBox)
{
    useBoxes();
    const OnScreen s = openOnScreen(false, DocStatuses::inWork, [](auto &d) { d.switchToBox = true; });
    // The cast holds because openOnScreen() was asked for a receipt. The common base type does not
    // offer createBoxes(), and the shared fields do not include the box card.
    auto &page = static_cast<DocsConcreteProdIncomePageController &>(*s.page);
    const vw::AppCard *card = static_cast<DocsConcreteProdIncomePage &>(*s.view).fields().boxCard;
    ASSERT_TRUE(card->isVisible());
    EXPECT_TRUE(card->isWarning()) << "no box yet";
    runVoid(page.createBoxes({.count = 2, .harvLotId = 7, .typeId = 2, .percent = std::nullopt}));
    settle();
    ASSERT_EQ(page.boxRows.value().size(), 2u);
    EXPECT_FALSE(card->isWarning()) << "the boxes came";
    page.close();
}

TEST_F(ProdIncomeViewTest, theMixedModeTickShowsWhetherTheReceiptIsSpreadOverBoxes)
{
    // The mode has to be set and the settings read again before the page is opened, since the page
    // takes them from the settings store. In this mode the weigher decides for each receipt
    // whether it is spread over boxes.
    settings.m_global.appMode = AppMode({AppModes::mixedCargoShape});
    runVoid(settingsStore->realoadSettings({.all = true}));
    auto page = open();
    DocsConcreteProdIncomePage view(*page, services, [] {});
    view.resize(1280, 900);
    view.show();
    const auto &f = view.fields();
    ASSERT_TRUE(f.switchToBox);
    // The tick, the page's value and the box card are checked together in both directions, so a
    // tick that changed by itself without telling the page would be noticed.
    EXPECT_FALSE(f.switchToBox->value());
    EXPECT_FALSE(f.boxCard->isVisible());
    QTest::mouseClick(f.switchToBox, Qt::LeftButton);
    settle();
    EXPECT_TRUE(page->switchToBox.value());
    EXPECT_TRUE(f.switchToBox->value()) << "the tick follows the boxes it shows";
    EXPECT_TRUE(f.boxCard->isVisible());
    QTest::mouseClick(f.switchToBox, Qt::LeftButton);
    settle();
    EXPECT_FALSE(page->switchToBox.value());
    EXPECT_FALSE(f.switchToBox->value());
    EXPECT_FALSE(f.boxCard->isVisible());
    page->close();
}

TEST_F(ProdIncomeViewTest, theMissingRegistryRowLinksOnceAndAnInputStoreNamesTheOrderAsOutput)
{
    // A default constructed QLocale copies the current default, so this keeps the language to put
    // back at the end. The default is changed before the view is built, because its texts are
    // compared in Russian.
    const QLocale language;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    addRegistryNumbering(*repo, *sys);
    journal->serIreestr(repo->getDocIreestr(journalId));
    ProdIncomeModel d = stored(DocStatuses::closed);
    // Store 81 is an input store, which makes the caption of the order name it as output on a
    // second line. Clearing the store at the end must bring the plain caption back.
    d.hStoreId = 81;
    repo->updateDocProdIncomeList({d});
    auto page = open({{u"prodIncomeDoc"_s, QVariant::fromValue(d)}});
    DocsConcreteProdIncomePage view(*page, services, [] {});
    view.resize(1280, 900);
    view.show();
    const auto &f = view.fields();
    ASSERT_EQ(f.errors->rows().size(), 1u);
    EXPECT_EQ(f.errors->rows()[0].text, u"Документ не привязан к реестру водителя "_s) << "the label, then the mark";
    auto *link = dynamic_cast<vw::AppButton *>(f.errors->findChild<QWidget *>(u"vm.docErrorAction"_s));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->setup().text, u"Привязать"_s);
    QTest::mouseClick(link, Qt::LeftButton);
    settle();
    EXPECT_TRUE(page->dreestrLinkFixed.value());
    // The row stays after the link is made, with its button disabled. It must not disappear under
    // the weigher's click, nor offer the same action twice.
    ASSERT_EQ(f.errors->rows().size(), 1u);
    EXPECT_FALSE(f.errors->rows()[0].actionEnabled) << "the button is spent";

    EXPECT_TRUE(page->selectedHStore.value() && page->selectedHStore.value()->inType) << "store 81 is an input store";
    EXPECT_EQ(f.prodOrderCaption->text(), u"Производственный заказ\n(Выход)"_s);
    page->hStoreController().onStoreSelected(std::nullopt);
    EXPECT_EQ(f.prodOrderCaption->text(), u"Производственный заказ"_s);
    page->close();
    QLocale::setDefault(language);
}

// The order fields' captions wrap in a label of their own, which reads like
// the kit caption it stands for.
TEST_F(ProdIncomeViewTest, theWrappedOrderCaptionHasTheCaptionStyle)
{
    auto page = open({{u"prodIncomeDoc"_s, QVariant::fromValue(stored(DocStatuses::inWork))}});
    DocsConcreteProdIncomePage view(*page, services, [] {});
    view.show();
    settle();
    const QLabel *caption = view.fields().prodOrderCaption;
    ASSERT_TRUE(caption);
    // The name identifies the label that wraps, apart from the kit's own caption. Colour and font
    // are compared with the theme's caption style, so a change of the theme has to reach this
    // label too.
    EXPECT_EQ(caption->objectName(), u"vm.wrappedCaption"_s);
    const vw::TextStyle style = vw::theme().getCaptionTextStyle();
    EXPECT_EQ(caption->palette().color(QPalette::WindowText), style.color);
    EXPECT_EQ(caption->font(), style.font());
    page->close();
}

// A posting the server refused stands on the error panel of a receipt or a
// movement as it opens, and the line follows the record at each re-read.
TEST_F(ProdIncomeViewTest, aRefusedPostingOfEitherKindIsALineOfTheErrorPanel)
{
    const QLocale language;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // The posting's lines among those shown (a closed document of this
    // fixture also lacks its driver registry).
    const auto shownLines = [](QWidget *w) {
        QStringList lines;
        for (const QLabel *label : w->findChildren<QLabel *>(u"vm.docErrorLine"_s))
            if (label->isVisible() && label->text().startsWith(u"Ошибка отработки"_s))
                lines << label->text();
        return lines;
    };
    for (const bool movement : {false, true}) {
        SCOPED_TRACE(movement ? "movement" : "receipt");
        qint64 id = 0;
        QVariantMap args;
        if (movement) {
            const InmoveModel d = stored<InmoveModel>(DocStatuses::closed);
            id = d.id;
            args = {{u"inmoveDoc"_s, QVariant::fromValue(d)}};
        } else {
            const ProdIncomeModel d = stored<ProdIncomeModel>(DocStatuses::closed);
            id = d.id;
            args = {{u"prodIncomeDoc"_s, QVariant::fromValue(d)}};
        }
        // A local pair in place of the fixture's struct of the same name. The page is declared
        // first here as well, so that the view goes before it.
        struct OnScreen {
            std::unique_ptr<MovePageBase> page;
            std::unique_ptr<QWidget> view;
        };
        const auto show = [&] {
            OnScreen s;
            if (movement) {
                auto opened = openMovement(args);
                s.view = std::make_unique<DocsConcreteInmovePage>(*opened, services, [] {});
                s.page = std::move(opened);
            } else {
                auto opened = open(args);
                s.view = std::make_unique<DocsConcreteProdIncomePage>(*opened, services, [] {});
                s.page = std::move(opened);
            }
            s.view->resize(1280, 900);
            s.view->show();
            settle();
            return s;
        };
        OnScreen first = show();
        EXPECT_EQ(shownLines(first.view.get()), QStringList()) << "nothing refused yet";

        // The record is added already answered and refused, without a tap on the page. The open
        // page can learn of it by its three second read, and a page opened later has to show it
        // from the start.
        repo->addModIntroduce({.docType = movement ? IDocumentType::inmove : IDocumentType::prodIncome,
                               .docLocalId = id,
                               .introduceDirection = true,
                               .error = u"Период закрыт"_s,
                               .sendingTimestamp = clock.now(),
                               .createTimestamp = clock.now()});
        timers->advanceMs(3000);
        settle();
        EXPECT_EQ(shownLines(first.view.get()), QStringList{u"Ошибка отработки: Период закрыт"_s}) << "at the re-read";
        first.view.reset();
        first.page->close();

        OnScreen second = show();
        EXPECT_EQ(shownLines(second.view.get()), QStringList{u"Ошибка отработки: Период закрыт"_s}) << "as it opens";
        second.view.reset();
        second.page->close();
    }
    QLocale::setDefault(language);
}

TEST_F(ProdIncomeViewTest, thePageFitsTheSmallestWindowWithItsStatusPanelOnALineOfItsOwn)
{
    // The Russian texts are the longer ones.
    const QLocale language;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    auto page = open({{u"prodIncomeDoc"_s, QVariant::fromValue(stored(DocStatuses::inWork))}});
    DocsConcreteProdIncomePage view(*page, services, [] {});
    // The test runs at 640 by 480. A top level widget whose layout needs more room is enlarged
    // when shown, so both the minimum width and the resulting width are checked.
    view.resize(640, 480);
    view.show();
    settle();
    EXPECT_LE(view.minimumSizeHint().width(), 640);
    EXPECT_EQ(view.width(), 640);
    auto *title = view.findChild<QLabel *>(u"vm.pageTitle"_s);
    ASSERT_NE(title, nullptr);
    // A label narrower than its size hint would cut its text. This is how sharing the line with
    // the status panel would show itself.
    EXPECT_GE(title->width(), title->sizeHint().width()) << "the title is whole";
    page->close();
    QLocale::setDefault(language);
}

// In the smallest window the receipt's box table keeps every column: each can
// be scrolled into view and shows its title whole.
TEST_F(ProdIncomeViewTest, theBoxTableKeepsEveryColumnAndItsWholeTitleInTheSmallestWindow)
{
    const QLocale language;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    useBoxes();
    ProdIncomeModel boxed = stored(DocStatuses::inWork);
    boxed.switchToBox = true;
    // The box mode has to be stored before the page opens, and the page gets the row as read back,
    // so the argument is exactly what the database holds.
    repo->updateDocProdIncome(boxed, false);
    auto page = open({{u"prodIncomeDoc"_s, QVariant::fromValue(*repo->getDocProdIncome(boxed.id))}});
    DocsConcreteProdIncomePage view(*page, services, [] {});
    view.resize(640, 480);
    view.show();
    settle();
    ASSERT_EQ(view.width(), 640);
    auto *table = dynamic_cast<vw::AppTable *>(view.findChild<QWidget *>(u"vm.receiptBoxTable"_s));
    ASSERT_TRUE(table);
    ASSERT_TRUE(table->isVisible()) << "the receipt is packed into boxes";
    // The titles are given in the order of the columns. The empty table is enough here, since the
    // check concerns the columns and not the rows.
    expectEveryColumnReachableWithItsTitleWhole(
        *table, {u"№"_s, u"Тип"_s, u"Лот"_s, u"Поле"_s, u"Номенклатура"_s, u"%"_s, u"Вес"_s});
    page->close();
    QLocale::setDefault(language);
}

// The movement's counterpart of the receipt's table of states. The two stores can be chosen in a
// new draft alone; not even an administrator's correction opens them.
TEST_F(ProdIncomeViewTest, eachStateOfAMovementEnablesItsFields)
{
    struct Case {
        const char *name;
        std::optional<DocStatuses> opened;
        bool readonly;
        bool adminEdit = false;     // an administrator corrects the closed movement
        bool journalBound = true;   // the stored movement is kept in a shift journal
        // transport, driver, shift, lot, weights, tare, apply shown, sender store, receiver store
        std::array<bool, 9> enabled;
    };
    // The last two cases differ just in the shift journal. Without one the corrected movement
    // loses the driver and the tare, while vehicle, lot and weights stay open.
    const Case cases[] = {
        {"new draft", std::nullopt, false, false, true, {true, true, true, true, false, true, true, true, true}},
        {"in work", DocStatuses::inWork, false, false, true, {true, false, false, true, true, true, true, false, false}},
        {"closed", DocStatuses::closed, false, false, true,
         {false, false, false, false, false, false, false, false, false}},
        {"read-only", DocStatuses::inWork, true, false, true,
         {false, false, false, false, false, false, false, false, false}},
        {"closed, corrected, in a shift journal", DocStatuses::closed, false, true, true,
         {true, true, false, true, true, true, true, false, false}},
        {"closed, corrected, without a shift journal", DocStatuses::closed, false, true, false,
         {true, false, false, true, true, false, true, false, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PersonModel me = *store->currentUser.value();
        me.signAdmin = c.adminEdit;
        store->currentUser.set(me);
        QVariantMap args;
        if (c.opened) {
            args.insert(u"inmoveDoc"_s,
                        QVariant::fromValue(stored<InmoveModel>(*c.opened, {.inJournal = c.journalBound})));
        }
        if (c.readonly)
            args.insert(u"readonly"_s, true);
        auto page = openMovement(args);
        if (c.adminEdit) {
            runVoid(page->onAdminEditTap());
            // The correction must really have begun; otherwise the expected flags would be
            // compared with those of a plain closed movement.
            ASSERT_TRUE(page->isAdminEdit());
        }
        DocsConcreteInmovePage view(*page, services, [] {});
        const auto &f = view.fields();
        const std::array<bool, 9> got = {f.transport->isEnabled(), f.driver->isEnabled(), f.shift->isEnabled(),
                                         f.lot->isEnabled(),       f.bruttoField->isEnabled(), f.tare->isEnabled(),
                                         !f.apply->isHidden(),     f.storeFrom->isEnabled(), f.storeTo->isEnabled()};
        EXPECT_EQ(got, c.enabled);
        EXPECT_FALSE(f.weigher->isEnabled());
        page->close();
    }
}

TEST_F(ProdIncomeViewTest, aMovementShowsItsStoreOperationsDisabledAndMarksOneTheReferenceLacks)
{
    const StoreoperModel sending{.id = 2420, .opername = u"Перемещение (расход)"_s};
    const StoreoperModel receiving{.id = 2421, .opername = u"Перемещение (приход)"_s, .signInc = true};
    struct Case {
        const char *name;
        std::vector<StoreoperModel> reference;
        QString from, to;   // the names shown; empty: none
    };
    const Case cases[] = {
        {"both in the reference", {sending, receiving}, sending.opername, receiving.opername},
        {"the receiving one missing", {sending}, sending.opername, {}},
        {"neither in the reference", {}, {}, {}},
    };
    // The fixture's own operations are kept, and each pass builds its list from this copy, so the
    // entries of one case do not reach the next. The list is assigned before the page opens, which
    // is when the operations are looked up.
    const std::vector<StoreoperModel> others = store->storeoperList.value();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<StoreoperModel> reference = others;
        reference.insert(reference.end(), c.reference.begin(), c.reference.end());
        store->storeoperList.assign(reference);
        auto page = openMovement();
        DocsConcreteInmovePage view(*page, services, [] {});
        view.resize(1280, 900);
        view.show();
        auto *from = view.findChild<vw::AppDropdown *>(u"vm.inmoveStoperFrom"_s);
        auto *to = view.findChild<vw::AppDropdown *>(u"vm.inmoveStoperTo"_s);
        ASSERT_TRUE(from && to) << "both operations are on the page";
        for (const auto &[field, shown, caption] : {std::tuple{from, c.from, u"Операция отправления"_s},
                                                    std::tuple{to, c.to, u"Операция получения"_s}}) {
            SCOPED_TRACE(qPrintable(caption));
            EXPECT_TRUE(field->isVisible());
            EXPECT_FALSE(field->isEnabled()) << "never chosen on the page";
            EXPECT_EQ(field->logic().labelOf(field->logic().value()), shown);
            // An operation the reference does not hold leaves the field empty, and an empty
            // required field is an error. The mark has to show although the field is disabled and
            // the weigher cannot correct it there.
            EXPECT_EQ(field->logic().hasError(), shown.isEmpty()) << "a required field without its operation";
            EXPECT_EQ(test::outlineIsRed(field), shown.isEmpty()) << "and its frame is red, disabled as it is";
            // The caption is not a child of the dropdown itself but of the row around it, so the
            // search climbs the parents to that row and then looks for the caption below it.
            const QWidget *row = field->parentWidget();
            while (row && !dynamic_cast<const vw::AppDropdownContent *>(row))
                row = row->parentWidget();
            ASSERT_NE(row, nullptr);
            const auto *title = row->findChild<QLabel *>(u"vw.caption"_s);
            ASSERT_NE(title, nullptr);
            EXPECT_EQ(title->text(), caption);
        }
        page->close();
    }
}

TEST_F(ProdIncomeViewTest, theCommentFieldOfEitherKindTakesSingleBlanksUpTo200CharactersAndIsMarkedWhileEmpty)
{
    for (const bool movement : {false, true}) {
        SCOPED_TRACE(movement ? "movement" : "receipt");
        OnScreen s = openTypedInWork(movement);
        ASSERT_TRUE(s.page->isWeightCommentRequired.value()) << "the gross was typed";
        ASSERT_TRUE(s.f->commentRow->isVisible());
        EXPECT_TRUE(s.f->comment->isMarked()) << "a required comment not yet written";
        QLineEdit *edit = s.f->comment->lineEdit();
        ASSERT_TRUE(edit->isEnabled());
        // Runs of blanks shrink to one while typing: "D   -  1" is stored as "D - 1", five
        // characters.
        QTest::keyClicks(edit, u"D   -  1"_s);
        EXPECT_EQ(s.page->weightComment.value(), std::optional(u"D - 1"_s));
        EXPECT_FALSE(s.f->comment->isMarked());
        // 250 more characters are typed after those five, and the limit cuts the comment at 200.
        // The beginning must survive, so the surplus is refused at the end and nothing at the
        // front is lost.
        QTest::keyClicks(edit, QString(250, u'x'));
        ASSERT_TRUE(s.page->weightComment.value());
        EXPECT_EQ(s.page->weightComment.value()->size(), 200);
        EXPECT_TRUE(s.page->weightComment.value()->startsWith(u"D - 1x"_s));
        s.view.reset();
        s.page->close();
    }
}

TEST_F(ProdIncomeViewTest, aReweighingEmptiesTheCommentFieldOfEitherKindSoATypedWeightAsksForANewComment)
{
    for (const bool movement : {false, true}) {
        SCOPED_TRACE(movement ? "movement" : "receipt");
        OnScreen s = openTypedInWork(movement);
        QTest::keyClicks(s.f->comment->lineEdit(), u"scale off"_s);
        ASSERT_EQ(s.page->weightComment.value(), std::optional(u"scale off"_s));

        // Both weights from the scale: no comment is asked and the one written goes.
        s.page->scaleBrutto.set(s.page->brutto.value());
        s.page->scaleTara.set(s.page->tara.value());
        s.page->onWeightChanged();
        ASSERT_FALSE(s.page->isWeightCommentRequired.value());
        EXPECT_FALSE(s.page->weightComment.value());
        EXPECT_EQ(s.f->comment->text(), QString()) << "the field holds no comment the page dropped";

        // Typed again: the field asks for a new comment, empty and marked.
        s.page->brutto.set(25500);
        s.page->onWeightChanged();
        ASSERT_TRUE(s.page->isWeightCommentRequired.value());
        EXPECT_TRUE(s.f->commentRow->isVisible());
        EXPECT_EQ(s.f->comment->text(), QString());
        EXPECT_TRUE(s.f->comment->isMarked());
        s.view.reset();
        s.page->close();
    }
}

// The page takes each typed digit of its gross and writes the weight back into
// the field: a digit put inside the weight keeps the caret after it.
TEST_F(ProdIncomeViewTest, aDigitTypedInsideTheGrossOfEitherKindKeepsTheCaretAfterIt)
{
    for (const bool movement : {false, true}) {
        SCOPED_TRACE(movement ? "movement" : "receipt");
        OnScreen s = openTypedInWork(movement);
        auto *gross = s.view->findChild<vw::AppTextField *>(u"vm.bruttoField"_s);
        ASSERT_TRUE(gross);
        QLineEdit *line = gross->lineEdit();
        line->setFocus();
        line->selectAll();
        QTest::keyClicks(line, u"2000"_s);
        ASSERT_EQ(line->text(), u"2000"_s) << "the typed weight replaces the shown one with its unit";
        // From "2000" the caret goes to the start and one step right, behind the 2. Typing 5 and 1
        // gives 251000 with the caret at 3; writing the weight back after the first digit would
        // otherwise move the caret and put the second digit elsewhere.
        QTest::keyClick(line, Qt::Key_Home);
        QTest::keyClick(line, Qt::Key_Right);
        QTest::keyClicks(line, u"51"_s);
        EXPECT_EQ(line->text(), u"251000"_s);
        EXPECT_EQ(line->cursorPosition(), 3);
        EXPECT_EQ(s.page->brutto.value(), 251000.0);
        s.view.reset();
        s.page->close();
    }
}

// ---- the box dialog of a receipt on screen

TEST_F(ProdIncomeViewTest, theBoxDialogOnScreenNamesItsWidgetsForReceiptsAndSavesAQuickPercent)
{
    useBoxes();
    ProdIncomeModel d = stored(DocStatuses::inWork);
    d.netto = 1000;
    d.switchToBox = true;
    repo->updateDocProdIncomeList({d});
    auto page = open({{u"prodIncomeDoc"_s, QVariant::fromValue(d)}});
    DocsConcreteProdIncomePage view(*page, services, [] {});
    view.resize(1280, 900);
    view.show();
    runVoid(page->createBoxes({.count = 1, .harvLotId = 7, .typeId = 2, .percent = std::nullopt}));
    ASSERT_EQ(page->boxRows.value().size(), 1u);
    const qint64 boxId = page->boxRows.value()[0].id;
    // More than one widget may carry a name while a dialog opens or closes, so the first visible
    // one is returned, and null when there is none. The later checks use null to tell that the
    // dialog is gone.
    const auto named = [&view](const QString &name) -> QWidget * {
        for (QWidget *w : view.findChildren<QWidget *>(name))
            if (w->isVisible())
                return w;
        return nullptr;
    };

    // Started without waiting: the tap's coroutine does not finish until the dialog is closed, so
    // running it to its end here would block. The test works the dialog in between and then waits
    // for done.
    auto open = startVoid(page->onBoxRowTap(page->boxRows.value()[0]));
    ASSERT_TRUE(waitFor([&] { return named(u"vm.moveBox.percent"_s) != nullptr; }));
    for (const QString &part : {u"lot"_s, u"type"_s, u"cancel"_s, u"save"_s})
        EXPECT_NE(named(u"vm.moveBox."_s + part), nullptr) << qPrintable(part);
    EXPECT_EQ(named(u"vm.tripBox.save"_s), nullptr) << "the trip's names stay the trip's";
    auto *percent = dynamic_cast<vw::AppTextFieldContent *>(named(u"vm.moveBox.percent"_s));
    auto *save = dynamic_cast<vw::AppButton *>(named(u"vm.moveBox.save"_s));
    ASSERT_TRUE(percent && save);
    QTest::mouseClick(named(u"vm.tripBox.percent50"_s), Qt::LeftButton);
    EXPECT_EQ(percent->field()->text(), u"50"_s);
    save->press();
    // A second press comes before the first save has been settled. The dialog must still close
    // once, with the percent stored and no second box made.
    save->press();
    ASSERT_TRUE(waitFor([&] { return open->done; }));
    settle();
    EXPECT_EQ(named(u"vm.moveBox.percent"_s), nullptr) << "the dialog closed";
    EXPECT_EQ(repo->getDocProdincomeBox(boxId)->percent, std::optional<qint64>(50));
    EXPECT_EQ(repo->getDocProdincomeBoxListFromReis(d.id).size(), 1);
    page->close();
}

// A closed receipt or movement whose send could not sign in (the central
// server does not answer): its error panel says that the send failed and
// why, though the document itself holds no error; the line goes once a send
// signs in again.
TEST_F(ProdIncomeViewTest, aClosedDocumentWhoseSendCouldNotSignIn_saysWhyOnItsPanelUntilASendSignsIn)
{
    // The row is built with the text "x", and cutting off that one character leaves the label
    // alone. The test thus finds the line in whatever language the interface has.
    const QString sendLabel = errorRows({{DocErrorKind::sending, u"x"_s}}, false, false).at(0).text.chopped(1);
    // Whether the panel has the send line (that one, when given).
    const auto panelShows = [&sendLabel](const move_view::SharedFields &f, const QString &line = {}) {
        for (const DocErrorRow &row : f.errors->rows()) {
            if (line.isEmpty() ? row.text.startsWith(sendLabel) : row.text == line)
                return true;
        }
        return false;
    };
    for (const bool movement : {false, true}) {
        SCOPED_TRACE(movement ? "movement" : "receipt");
        std::unique_ptr<MovePageBase> page;
        std::unique_ptr<QWidget> view;
        const move_view::SharedFields *f = nullptr;
        if (movement) {
            auto opened = openMovement({{u"inmoveDoc"_s, QVariant::fromValue(stored<InmoveModel>(DocStatuses::closed))}});
            auto shown = std::make_unique<DocsConcreteInmovePage>(*opened, services, [] {});
            f = &shown->fields();
            view = std::move(shown);
            page = std::move(opened);
        } else {
            // Closed: its close's save queued it for the server.
            const ProdIncomeModel closed = stored(DocStatuses::closed);
            repo->addSendingShortQueueElement({.docType = IDocumentType::prodIncome, .docId = closed.id});
            auto opened = open({{u"prodIncomeDoc"_s, QVariant::fromValue(closed)}});
            auto shown = std::make_unique<DocsConcreteProdIncomePage>(*opened, services, [] {});
            f = &shown->fields();
            view = std::move(shown);
            page = std::move(opened);
        }
        view->resize(1280, 900);
        view->show();
        settle();
        EXPECT_FALSE(panelShows(*f));

        // With the server stopped the send cannot sign in and reports false. The failure is kept
        // in the store and not in the document, so the panel has to follow both sources.
        server.stop();
        EXPECT_FALSE(valueOf(run(store->docsShortSendingSynchronize(true))));
        settle();
        EXPECT_EQ(page->docError.value(), QString()) << "nothing was written into the document";
        ASSERT_TRUE(store->docsSendSignInFailure.value());
        // The panel's send line (in this fixture's interface language) with the sign-in's own failure.
        const QString line =
            errorRows({{DocErrorKind::sending, errDescription(store->docsSendSignInFailure.value())}}, false, false)
                .at(0)
                .text;
        EXPECT_TRUE(panelShows(*f, line));

        ASSERT_TRUE(server.resume());
        // A different send from the one that failed. Signing in is what clears the failure, so a
        // success of either send must take the line off the panel.
        run(store->docsLongtermSendingSynchronize());
        settle();
        EXPECT_FALSE(panelShows(*f));
        view.reset();
        page->close();
    }
}

} // namespace
} // namespace vm::test
