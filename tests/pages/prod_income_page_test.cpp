// The production receipt page's controller over real stores on a temporary
// database file and fake time, and its view's enable matrix.

#include "page_doubles.h"
#include "domain/store/rfid/rfid_store.h"
#include "domain/store/weighing/weighing_store.h"
#include "quiet_scale.h"
#include "domain/repository/rfid_repository.h"
#include "domain/store/wp_docs_inmove_store.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/wp_store.h"
#include "domain/store/wp_sys_store.h"
#include "stores/stores_test_support.h"
#include "ui/page/doc_core/doc_errors.h"
#include "ui/page/docs_concrete_inmove/inmove_page.h"
#include "ui/page/docs_concrete_inmove/inmove_page_controller.h"
#include "ui/page/docs_concrete_prod_income/prod_income_page.h"
#include "ui/page/docs_concrete_prod_income/prod_income_page_controller.h"
#include "ui/ui_test_support.h"
#include "ui/widget/app_ed_form/app_store_form.h"
#include "utils/services.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_dropdown.h"
#include "vorn_widgets/widgets/app_text_field.h"

using namespace Qt::StringLiterals;

namespace vm::test {
namespace {

constexpr qint64 kReceiptKind = 78;

class ReceiptRfid final : public RfidRepository {
public:
    QCoro::Task<std::optional<RfidLastData>> getLastData() override { co_return std::nullopt; }
    QCoro::Task<> realoadSettings() override { co_return; }
};

WorkShiftModel receiptShift(qint64 id, int fromHour, int toHour)
{
    using namespace std::chrono;
    return WorkShiftModel{.id = id, .zskId = 3, .shiftNumb = id, .timefrom = hours(fromHour), .timeto = hours(toHour)};
}

class ProdIncomePageTest : public SignedInStoresTest {
protected:
    void SetUp() override
    {
        SignedInStoresTest::SetUp();
        clock.set(DateTime::fromParts(2024, 5, 10, 12));
        collections::DocModel kind;
        kind.id = 2;
        kind.doctype = kReceiptKind;
        kind.docpref = QStringLiteral("П");
        kind.unitName = numbering_kind::prodIncome();
        repo->addDocs({kind});
        repo->addDocnumReserve({.doctype = kReceiptKind, .docpref = kind.docpref, .min = 100, .max = 900});
        sys = std::make_shared<WpSysStore>(collections(), ks, nullptr, sharedClock());
        sys->reload();
        docs = std::make_shared<WpDocsStore>(settingsStore, collections(), sharedClock());
        journal = std::make_shared<WpDocsInmoveStore>(collections(), store, sys, settingsStore);
        rfid = std::make_shared<RfidStore>(store, std::make_shared<ReceiptRfid>());

        PersonModel me = *store->currentUser.value();
        me.signDocs = true;
        store->currentUser.set(me);
        store->transportList.assign({TechModel{.id = 11, .regnumb = u"А123ВС"_s, .isTransport = true},
                                     TechModel{.id = 12, .regnumb = u"В222ВВ"_s, .isTransport = true}});
        store->trailerList.assign({TechModel{.id = 21, .regnumb = u"ПР 21"_s}});
        store->driverList.assign({DriverModel{.id = 31, .driverfio = u"Петров Пётр"_s},
                                  DriverModel{.id = 32, .driverfio = u"Уволен Иван"_s, .dismissed = true}});
        store->workShiftList.assign({receiptShift(1, 8, 20), receiptShift(2, 20, 8)});
        store->allTechList.assign({TechModel{.id = 50, .classname = u"Сушилка"_s, .regnumb = u"СУ-1"_s},
                                   TechModel{.id = 51, .classname = u"Сепаратор"_s, .regnumb = u"СП-2"_s}});
        store->equipmentList.assign({EquipmentModel{.id = 501, .techId = 50}, EquipmentModel{.id = 511, .techId = 51}});
        store->techoperList.assign({TechoperModel{.id = 61, .opername = u"Сушка"_s, .stoperId = 71}});
        store->storeoperList.assign({StoreoperModel{.id = 71, .opername = u"Приход"_s, .signInc = true},
                                     StoreoperModel{.id = 72, .opername = u"Расход"_s}});
        store->storeList.assign({StoreModel{.id = 81, .stNum = u"Склад 1"_s, .inType = true},
                                 StoreModel{.id = 82, .stNum = u"Склад 2"_s, .inType = true, },
                                 StoreModel{.id = 83, .techId = 50, .stNum = u"Бункер"_s},
                                 StoreModel{.id = 84, .techId = 51, .stNum = u"Бункер 2"_s}});
        store->materialList.assign({MaterialModel{.id = 91, .matname = u"Пшеница 3 кл"_s, .cropId = 5},
                                    MaterialModel{.id = 92, .matname = u"Отходы"_s, .cropId = 5},
                                    MaterialModel{.id = 93, .matname = u"Ячмень"_s, .cropId = 6}});
        store->agnList.assign({AgnlistModel{.id = 41, .agnName = u"Хозяйство"_s}});
        store->fondList.assign({FondModel{.id = 42, .fndName = u"Семенной"_s}});
        store->prodOrderList.assign({order(1001, 50, {.out = 81, .prod = 83}), order(1002, 51, {})});
        store->prodOrderMaterialList.assign(
            {material(1, 1001, 91, ProdOrderMaterialDirectionals::direction1),
             material(2, 1001, 93, ProdOrderMaterialDirectionals::direction0),
             material(3, 1002, 91, ProdOrderMaterialDirectionals::direction1),
             material(4, 1002, 92, ProdOrderMaterialDirectionals::direction1)});
        IreestrModel shiftJournal;
        shiftJournal.zskId = 3;
        shiftJournal.wshiftId = 1;
        shiftJournal.docDate = clock.now();
        journalId = repo->addDocIreestr(shiftJournal);
    }

    struct Stores {
        std::optional<qint64> out, prod;
    };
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
    static ProdOrderMaterialModel material(qint64 id, qint64 order, qint64 materialId, ProdOrderMaterialDirectionals d)
    {
        ProdOrderMaterialModel m;
        m.id = id;
        m.parentId = order;
        m.materialId = materialId;
        m.direction = d;
        return m;
    }

    MovePageLinks links()
    {
        return MovePageLinks{*store, *docs, *sys, *journal, *settingsStore, rfid.get(), PageSeams{*dialogs, print, clipboard, clock, *timers},
                             *navigatorFor(), [this] {
                                 IntroduceLinks l;
                                 l.docs = docs;
                                 l.currentUser = &store->currentUser;
                                 l.clock = sharedClock();
                                 return l;
                             }};
    }
    std::unique_ptr<DocsConcreteProdIncomePageController> open(QVariantMap args = {})
    {
        auto page = std::make_unique<DocsConcreteProdIncomePageController>(links(), RouteArgs(std::move(args)));
        page->start();
        settle();
        return page;
    }
    std::unique_ptr<DocsConcreteInmovePageController> openMovement(QVariantMap args = {})
    {
        auto page = std::make_unique<DocsConcreteInmovePageController>(links(), RouteArgs(std::move(args)));
        page->start();
        settle();
        return page;
    }
    Navigator *navigatorFor()
    {
        if (!navigator)
            navigator = std::make_unique<Navigator>(services, pages);
        return navigator.get();
    }
    // A receipt in work with everything In work asks for.
    void fillForWork(DocsConcreteProdIncomePageController &c)
    {
        c.onTransportSelected(store->transportList.value()[0]);
        c.onDriverSelected(store->driverList.value()[0]);
        c.onEquipmentSelected(store->equipmentList.value()[0]);
        c.onTechoperSelected(store->techoperList.value()[0]);
        c.onMaterialSelected(store->materialList.value()[0]);
        c.hStoreController().onStoreSelected(store->storeList.value()[0]);
        c.pStoreController().onStoreSelected(store->storeList.value()[2]);
        c.onProdOrderInSelected(store->prodOrderList.value()[0]);
    }
    ProdIncomeModel stored(DocStatuses status, std::optional<DateTime> lockDate = std::nullopt)
    {
        ProdIncomeModel d;
        d.id = -1;
        d.status = status;
        d.docNum = 120;
        d.docDate = DateTime::fromParts(2024, 5, 9);
        d.transportId = 11;
        d.driverId = 31;
        d.brutto = 25340;
        d.tara = 10000;
        d.netto = 15340;
        d.wshiftId = 1;
        d.userId = 1001;
        d.ireestrLocalId = journalId;
        d.lockDate = lockDate;
        d.createTimestamp = clock.now();
        d.id = repo->addDocProdIncome(d);
        return d;
    }

    std::shared_ptr<WpSysStore> sys;
    std::shared_ptr<WpDocsStore> docs;
    std::shared_ptr<WpDocsInmoveStore> journal;
    std::shared_ptr<RfidStore> rfid;
    std::shared_ptr<RecordingPageDialogs> dialogs = std::make_shared<RecordingPageDialogs>();
    RecordingPrint print;
    FakeClipboard clipboard;
    std::shared_ptr<FakeTimerFactory> timers = std::make_shared<FakeTimerFactory>();
    Services services;
    PageRegistry pages;
    std::unique_ptr<Navigator> navigator;
    qint64 journalId = -1;
};

TEST_F(ProdIncomePageTest, argumentsCountOnlyExactTruthAndTheReceiptTemplateWins)
{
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
        const auto &t = page->vehicles.transport.value();
        EXPECT_EQ(t ? std::optional(t->id) : std::nullopt, c.transport);
        page->close();
    }
}

TEST_F(ProdIncomePageTest, theOrderFiltersTheListsAndASingleItemIsChosen)
{
    struct Case {
        const char *name;
        std::optional<ProdOrderModel> order;
        std::vector<qint64> materials;
        std::optional<qint64> material, equipment, hStore, pStore, techoper, hStoperIn;
        std::vector<qint64> pStores;
    };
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
        EXPECT_EQ(page->equipmentList.size(), c.order ? 1u : 2u);
        page->close();
    }
    // Clearing the order empties the list and keeps the chosen material.
    auto page = open({{u"prodOrder"_s, QVariant::fromValue(store->prodOrderList.value()[0])}});
    page->onProdOrderSelected(std::nullopt);
    EXPECT_TRUE(page->materialList.value().empty());
    ASSERT_TRUE(page->selectedMaterial.value());
    EXPECT_EQ(page->selectedMaterial.value()->id, 91);
    page->close();
}

TEST_F(ProdIncomePageTest, aNewReceiptTakesItsNumberAndIsStoredOnceASecondAfterTheLastWeightChange)
{
    auto page = open({{u"parentId"_s, journalId}});
    EXPECT_EQ(page->docNum.value(), u"100"_s);
    EXPECT_TRUE(page->isValid.value()) << "a draft with a number is valid";
    page->brutto.set(25340);
    page->tara.set(10000);
    page->netto.set(15340);
    page->onWeightChanged();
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
    EXPECT_EQ(saved->bruttoInputType, InputType::manual);
    EXPECT_EQ(sys->getCheckedNextNum(numbering_kind::prodIncome()), 101) << "the numbering moved past it";
    const auto posting = repo->getModIntroduceFromDoc(saved->id, IDocumentType::prodIncome);
    ASSERT_TRUE(posting) << "a new receipt asks for its posting";
    EXPECT_TRUE(posting->introduceDirection);

    // A change followed by closing the page stores nothing more.
    page->brutto.set(25000);
    page->netto.set(15000);
    page->onWeightChanged();
    page->close();
    timers->advanceMs(5000);
    settle();
    EXPECT_EQ(repo->getDocProdIncome(saved->id)->brutto, 25340);
}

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
    timers->advanceMs(6000);
    settle();
    EXPECT_EQ(page->docError.value(), u"Ошибка сервера"_s) << "no read after close";
}

TEST_F(ProdIncomePageTest, aReadVehicleIsAutomaticAndTheTareEntryReadsAsWeightAndNumber)
{
    auto page = open();
    page->onRfid(RfidDataModel{.driver = store->driverList.value()[0], .trailer = std::nullopt,
                               .transport = store->transportList.value()[0]});
    EXPECT_EQ(page->built().transportInputType, InputType::automatic);
    EXPECT_EQ(page->built().trailerInputType, InputType::automatic) << "no trailer read, none chosen";
    page->onTransportSelected(store->transportList.value()[1]);
    EXPECT_EQ(page->built().transportInputType, InputType::manual);
    TaraModel entry;
    entry.id = 7;
    entry.transportId = 11;
    entry.wVal = 25340;
    EXPECT_EQ(page->taraToString(entry), u"25340.0 / А123ВС"_s);
    EXPECT_EQ(page->taraToString(std::nullopt), QString());
    page->close();
}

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
        ProdIncomeModel d = doc;
        d.docDate = c.docDate;
        auto page = open({{u"prodIncomeDoc"_s, QVariant::fromValue(d)}});
        EXPECT_EQ(page->locked(), c.locked);
        EXPECT_EQ(page->readonly(), c.locked);
        page->close();
    }
}

TEST_F(ProdIncomePageTest, administratorEditingOfADocumentWithALockDateIsRefused)
{
    PersonModel admin = *store->currentUser.value();
    admin.signAdmin = true;
    store->currentUser.set(admin);
    const ProdIncomeModel doc = stored(DocStatuses::closed, DateTime::fromParts(2024, 5, 9, 18, 5, 7));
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
    page->status.set(DocStatuses::inWork);
    EXPECT_TRUE(page->isValid.value());
    runVoid(page->onStatusChanged(DocStatuses::draft, DocStatuses::inWork));
    ASSERT_TRUE(page->prodIncomeDoc.value());
    EXPECT_EQ(repo->getDocProdIncome(page->prodIncomeDoc.value()->id)->status, DocStatuses::inWork);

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
    EXPECT_EQ(page->docNum.value(), QString()) << "no movement numbering here: the field stays empty";
    EXPECT_FALSE(page->isValid.value()) << "without a number even Draft is refused";
    page->close();
}

TEST_F(ProdIncomePageTest, aMovementWithBothStoresIsStoredInItsJournal)
{
    collections::DocModel kind;
    kind.id = 3;
    kind.doctype = 79;
    kind.docpref = QStringLiteral("В");
    kind.unitName = numbering_kind::inmove();
    repo->addDocs({kind});
    repo->addDocnumReserve({.doctype = 79, .docpref = kind.docpref, .min = 300, .max = 900});
    sys->reload();
    auto page = openMovement({{u"parentId"_s, journalId}});
    EXPECT_EQ(page->docNum.value(), u"300"_s);
    page->storeFromController().onStoreSelected(store->storeList.value()[2]);
    page->storeToController().onStoreSelected(store->storeList.value()[3]);
    EXPECT_FALSE(page->prodOrderList.value()) << "neither store is an input store";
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
    page->close();
}

TEST_F(ProdIncomePageTest, aMovementOutOfARawGrainStoreIsNoticedAndADeclinedCloseStartsNoPoll)
{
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
        vw::setTimerFactory(timers.get());
        services.put<WpStore>(store);
        services.put<SettingsStore>(settingsStore);
        services.put<WeighingStore>(std::make_shared<WeighingStore>(std::make_shared<QuietScale>()));
    }
    void TearDown() override
    {
        vw::setTimerFactory(nullptr);
        ProdIncomePageTest::TearDown();
    }
};

TEST_F(ProdIncomeViewTest, eachStateEnablesItsFields)
{
    struct Case {
        const char *name;
        std::optional<DocStatuses> opened;   // none: a new document
        bool admin, adminEdit, readonly;
        // transport, driver, shift, material, weights, prodOrder, number, tare, apply shown, admin button shown
        std::array<bool, 10> enabled;
    };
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
        if (c.adminEdit)
            runVoid(page->onAdminEditTap());
        DocsConcreteProdIncomePage view(*page, services, [] {});
        view.resize(1280, 900);
        const auto &f = view.fields();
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

TEST_F(ProdIncomeViewTest, eachStateOfAMovementEnablesItsFields)
{
    struct Case {
        const char *name;
        std::optional<DocStatuses> opened;
        bool readonly;
        // transport, driver, shift, lot, weights, tare, apply shown
        std::array<bool, 7> enabled;
    };
    const Case cases[] = {
        {"new draft", std::nullopt, false, {true, true, true, true, false, true, true}},
        {"in work", DocStatuses::inWork, false, {true, false, false, true, true, true, true}},
        {"closed", DocStatuses::closed, false, {false, false, false, false, false, false, false}},
        {"read-only", DocStatuses::inWork, true, {false, false, false, false, false, false, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QVariantMap args;
        if (c.opened) {
            InmoveModel d;
            d.id = -1;
            d.status = *c.opened;
            d.docNum = 310;
            d.docDate = DateTime::fromParts(2024, 5, 9);
            d.transportId = 11;
            d.wshiftId = 1;
            d.userId = 1001;
            d.ireestrLocalId = journalId;
            d.id = repo->addDocInmove(d);
            args.insert(u"inmoveDoc"_s, QVariant::fromValue(d));
        }
        if (c.readonly)
            args.insert(u"readonly"_s, true);
        auto page = openMovement(args);
        DocsConcreteInmovePage view(*page, services, [] {});
        const auto &f = view.fields();
        const std::array<bool, 7> got = {f.transport->isEnabled(), f.driver->isEnabled(), f.shift->isEnabled(),
                                         f.lot->isEnabled(),       f.bruttoField->isEnabled(), f.tare->isEnabled(),
                                         !f.apply->isHidden()};
        EXPECT_EQ(got, c.enabled);
        EXPECT_FALSE(f.weigher->isEnabled());
        page->close();
    }
}

} // namespace
} // namespace vm::test
