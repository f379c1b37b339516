// The shipment order page: its rules as tables, and its controller over real
// stores on a temporary database file with the stand-in central server.

#include "page_doubles.h"
#include "stores/stores_test_support.h"
#include "ui/page/doc_core/doc_gone.h"
#include "ui/page/docs_concrete_outcome_task/outcome_task_page.h"
#include "ui/page/docs_concrete_outcome_task/outcome_task_page_controller.h"
#include "ui/page/docs_concrete_outcome_task/outcome_task_rules.h"
#include "ui/ui_test_support.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_dropdown.h"
#include "vorn_widgets/widgets/app_text_field.h"
#include "domain/store/wp_docs_store.h"
#include "utils/services.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace vm::test {
namespace {

// Tests the shipment order at three levels that share their expectations. The rule tests pass
// plain structs to the outcomeTask functions and compare the resulting tooltip rows, flattened to
// text by this helper, or the child document. The controller tests use a fixture that fills the
// reference lists in memory and stores orders and children through the repository; they open a
// controller, drive its on... handlers, and read back its observable values, the recorded dialogs
// and the database. The view tests put the widget on top of the same controller. In each
// controller test the user and the stored data have to be in place before the page is opened,
// because the page reads them when it starts.
QStringList outcomeTaskTexts(const StatusTooltips &rows)
{
    QStringList out;
    for (const StatusButtonTooltip &row : rows) {
        QString line;
        // Each part becomes its text, a slash and its type number, so a label ending in a blank
        // reads "Номенклатура /0". The blank added after the last part is trimmed below.
        for (const auto &part : row.row)
            line += part.text + u'/' + QString::number(part.type) + u' ';
        out << line.trimmed();
    }
    return out;
}

// Holds the Russian default locale for one scope, as the expected rows are Russian text. The
// destructor sets the C locale and not the one found before, so an inner instance would end the
// Russian locale of an outer one.
class RussianLocale {
public:
    RussianLocale() { QLocale::setDefault(QLocale(u"ru_RU"_s)); }
    ~RussianLocale() { QLocale::setDefault(QLocale::c()); }
};

// Seven choices are required in every order. The production order is required only with
// signProdOrder and the recipient site only with signFromZskRecipient, while a receipt combined
// with production gives a row of its own even when nothing is missing.
TEST(OutcomeTaskRulesTest, eachMissingChoiceAndTheForbiddenCombinationIsOneRowInTheListedOrder)
{
    RussianLocale russian;
    // The complete baseline: the seven required choices are made and no kind flag is set. Each
    // case changes its own copy, so a row in the result comes from that case's change alone.
    const OutcomeTaskChoices all{.material = true, .partyFond = true, .partyAgn = true, .agnTo = true, .faceacc = true,
                                 .cargoPointFrom = true, .cargoPointTo = true};
    struct Case {
        const char *name;
        std::function<void(OutcomeTaskChoices &)> change;
        QStringList rows;
    };
    const Case cases[] = {
        {"complete", [](auto &) {}, {}},
        {"nothing chosen", [](auto &c) { c = {}; },
         {u"Номенклатура /0 НЕ ЗАПОЛНЕНА!/1"_s, u"Фонд партии /0 НЕ ЗАПОЛНЕН!/1"_s,
          u"Принадлежность партии /0 НЕ ЗАПОЛНЕНА!/1"_s, u"Контрагент получатель /0 НЕ ЗАПОЛНЕН!/1"_s,
          u"Лицевой счёт /0 НЕ ЗАПОЛНЕН!/1"_s, u"Грузоотправитель /0 НЕ ЗАПОЛНЕН!/1"_s,
          u"Грузополучатель /0 НЕ ЗАПОЛНЕН!/1"_s}},
        {"receipt with production, order chosen",
         [](auto &c) {
             // The production order counts as chosen here, so that the conflict row stands alone
             // without the row for a missing order.
             c.signIncome = true;
             c.signProdOrder = true;
             c.prodOrder = true;
         },
         {u"Невозможно выбрать внешний приход с отгрузкой с производства!/1"_s}},
        {"production without its order", [](auto &c) { c.signProdOrder = true; },
         {u"Производственный заказ /0 НЕ ЗАПОЛНЕН!/1"_s}},
        {"to a site without the site", [](auto &c) { c.signFromZskRecipient = true; },
         {u"ЗСК получатель /0 НЕ ЗАПОЛНЕН!/1"_s}},
        {"site chosen without the flag is no row", [](auto &c) { c.zskRecipient = false; }, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OutcomeTaskChoices choices = all;
        c.change(choices);
        EXPECT_EQ(outcomeTaskTexts(outcomeTaskMissingRows(choices)), c.rows);
    }
}

// With no bar there are no rows at all, not even a headline. Otherwise there is one headline and
// then one row for each bar: one bar gives two rows and three bars give four.
TEST(OutcomeTaskRulesTest, theBarsAreNamedHeadlineFirstThenOneRedRowEach)
{
    RussianLocale russian;
    struct Case {
        const char *name;
        OutcomeTaskBars bars;
        QStringList rows;
    };
    // The suffix allowing support to edit closes both headlines. It is a part of its own with type
    // 2, apart from the red parts of type 1.
    const QString support = u"(Разрешено для техподдержки)/2"_s;
    // Posted children and a certificate have different headlines. When both are set the headline
    // for posted children is used, and the certificate adds only its reason row.
    const Case cases[] = {
        {"none", {}, {}},
        {"posted", {.hasPostedChildren = true},
         {u"Для распоряжения /0 УЖЕ СОЗДАНЫ И ПРОВЕДЕНЫ ДОКУМЕНТЫ! /1 "_s + support,
          u"(Все дочерние документы «Внешних перемещений» должны быть сняты с проведения!)/1"_s}},
        {"certificate", {.hasActiveVsd = true},
         {u"Редактирование /0 ЗАПРЕЩЕНО! /1 "_s + support, u"(Найдены не отменённые ВСД!)/1"_s}},
        {"all three", {true, true, true},
         {u"Для распоряжения /0 УЖЕ СОЗДАНЫ И ПРОВЕДЕНЫ ДОКУМЕНТЫ! /1 "_s + support,
          u"(Все дочерние документы «Внешних перемещений» должны быть сняты с проведения!)/1"_s,
          u"(Найдены не отменённые ВСД!)/1"_s, u"(Найдены дочерние документы «Прихода с подработки»!)/1"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outcomeTaskTexts(outcomeTaskBarRows(c.bars)), c.rows);
    }
}

// Two of the fourteen fields, the store operation and the sender, depend on the context and on the
// direction; the other twelve are copied from the order as they are, empty values included.
TEST(OutcomeTaskRulesTest, aChildTakesTheOrdersFourteenFieldsAndItsStoreOperation)
{
    namespace op = outcome_task_stoper;
    // Two income operations are listed with kIncomeOld ahead of kIncome, so the income cases can
    // tell which one is taken. Operation 10 is a decoy that no case may choose.
    const std::vector<StoreoperModel> opers{{.id = 10, .signInc = false},
                                            {.id = op::kIncomeOld, .signInc = true},
                                            {.id = op::kIncome, .signInc = true},
                                            {.id = op::kShipment, .signInc = false},
                                            {.id = op::kShipmentToSite, .signInc = false}};
    // Operation 11 is an income operation by its flag but not one of the known ids. The child
    // keeps operation 1 with this list, so the flag alone does not qualify an operation.
    const std::vector<StoreoperModel> noneWanted{{.id = 10, .signInc = false}, {.id = 11, .signInc = true}};
    OutcomeTaskModel shipment{.zskToId = 8};
    shipment.materialId = 701;
    shipment.prodOrderId = 31;
    shipment.agnToId = 42;
    shipment.zskFromId = 3;
    shipment.cargoPointFromId = 91;
    shipment.cargoPointToId = 92;
    shipment.partyAgnId = 41;
    shipment.partyFondId = 51;
    shipment.faceaccId = 61;
    // Empty on purpose while the child below has payer 77: the copy has to clear the child's
    // value, not skip an empty one.
    shipment.payerId = std::nullopt;
    shipment.declarationNumb = u"Д-1"_s;
    // The recipient is site 3, the same as thisZskId in the context, which turns the order into a
    // receipt.
    OutcomeTaskModel receipt{.zskToId = 3};
    receipt.materialId = 702;

    OutcomeModel child;
    child.stoperId = 1;
    child.agnFromId = 5;
    child.payerId = 77;
    child.brutto = 40000;
    OutcomeModel part = child;
    // A parent id marks the child as an overload part. It gets an income operation although its
    // order is a shipment.
    part.parentId = 100;

    // The order and child are references to the locals above and the context holds a pointer to an
    // operation list, so all of these have to outlive the loop.
    struct Case {
        const char *name;
        const OutcomeTaskModel &order;
        const OutcomeModel &child;
        OutcomeTaskChildContext context;
        std::optional<qint64> stoper;
        std::optional<qint64> agnFrom;
    };
    // Both shipment cases use the same order with zskToId 8; only hasRecipientSite in the context
    // separates kShipmentToSite from kShipment. The sender becomes 44 for a shipment, while the
    // receipt keeps the child's own 5 although its context also offers 44.
    const Case cases[] = {
        {"shipment to a site", shipment, child, {.agnFromId = 44, .storeopers = &opers, .thisZskId = 3, .hasRecipientSite = true},
         op::kShipmentToSite, 44},
        {"shipment without a site", shipment, child, {.agnFromId = 44, .storeopers = &opers, .thisZskId = 3}, op::kShipment, 44},
        {"overload part: the first income operation", shipment, part, {.storeopers = &opers, .thisZskId = 3},
         op::kIncomeOld, 5},
        {"receipt into this site", receipt, child, {.agnFromId = 44, .storeopers = &opers, .thisZskId = 3}, op::kIncomeOld, 5},
        {"no wanted operation: kept", shipment, child, {.storeopers = &noneWanted, .thisZskId = 3}, 1, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const OutcomeModel out = outcomeTaskChild(c.order, c.child, c.context);
        EXPECT_EQ(out.stoperId, c.stoper);
        EXPECT_EQ(out.agnFromId, c.agnFrom);
        EXPECT_EQ(out.materialId, c.order.materialId);
        EXPECT_EQ(out.prodOrderId, c.order.prodOrderId);
        EXPECT_EQ(out.agnToId, c.order.agnToId);
        EXPECT_EQ(out.zskFromId, c.order.zskFromId);
        EXPECT_EQ(out.zskToId, c.order.zskToId);
        EXPECT_EQ(out.cargoPointFromId, c.order.cargoPointFromId);
        EXPECT_EQ(out.cargoPointToId, c.order.cargoPointToId);
        EXPECT_EQ(out.partyAgnId, c.order.partyAgnId);
        EXPECT_EQ(out.partyFondId, c.order.partyFondId);
        EXPECT_EQ(out.faceaccId, c.order.faceaccId);
        EXPECT_EQ(out.payerId, c.order.payerId) << "a cleared payer is cleared in the child";
        EXPECT_EQ(out.declarationNumb, c.order.declarationNumb);
        EXPECT_EQ(out.brutto, 40000) << "other fields stay";
        EXPECT_EQ(out.parentId, c.child.parentId);
    }
}

// Fixture for the controller and view tests. Its reference data is shaped so that each selection
// rule has both a plain and an awkward case: a counterparty with one cargo point and one with two,
// a blocked site, a repeated site, and production orders with one and with several materials.
class OutcomeTaskPageTest : public SignedInStoresTest {
protected:
    void SetUp() override
    {
        SignedInStoresTest::SetUp();
        docs = std::make_shared<WpDocsStore>(settingsStore, collections(), sharedClock());
        // Materials 701 and 703 share crop 21 and 702 has crop 22, which lets the tests tell a
        // material kept by its crop from one that is dropped.
        store->materialList.assign({MaterialModel{.id = 701, .matname = u"Пшеница"_s, .cropId = 21},
                                    MaterialModel{.id = 702, .matname = u"Ячмень"_s, .cropId = 22},
                                    MaterialModel{.id = 703, .matname = u"Пшеница 4"_s, .cropId = 21}});
        store->fondList.assign({FondModel{.id = 51, .fndName = u"Семенной"_s}, FondModel{.id = 52, .fndName = u"Товарный"_s}});
        store->agnList.assign({AgnlistModel{.id = 40, .agnName = u"Свой"_s}, AgnlistModel{.id = 41, .agnName = u"Нива"_s},
                               AgnlistModel{.id = 42, .agnName = u"Колос"_s}, AgnlistModel{.id = 43, .agnName = u"Заря"_s}});
        // Counterparty 42 has a single cargo point, so it can be chosen automatically.
        // Counterparty 43 has two on different sites, and 40 has two on site 3, where the order in
        // the list decides.
        store->cargoPointList.assign({CargoPointModel{.id = 91, .code = u"П-91"_s, .agnId = 40, .zskId = 3},
                                      CargoPointModel{.id = 92, .code = u"П-92"_s, .agnId = 42, .zskId = 8},
                                      CargoPointModel{.id = 93, .code = u"П-93"_s, .agnId = 43, .zskId = 9},
                                      CargoPointModel{.id = 94, .code = u"П-94"_s, .agnId = 43, .zskId = 10},
                                      CargoPointModel{.id = 95, .code = u"П-95"_s, .agnId = 40, .zskId = 3}});
        // Site 9 is listed twice and site 10 is blocked, so the choice of sites for counterparty
        // 43 has to come down to a single entry.
        store->zskList.assign({ZskModel{.id = 3, .name = u"Этот"_s, .agnId = 40},
                               ZskModel{.id = 8, .name = u"Северный"_s, .agnId = 42},
                               ZskModel{.id = 9, .name = u"Южный"_s, .agnId = 43},
                               ZskModel{.id = 10, .name = u"Закрытый"_s, .agnId = 43, .zskBlocked = true},
                               ZskModel{.id = 9, .name = u"Южный"_s, .agnId = 43}});
        store->faceaccList.assign({FaceaccModel{.id = 61, .agentId = 42, .facNum = 1001, .facName = u"Основной"_s},
                                   FaceaccModel{.id = 62, .agentId = 43, .facNum = 1002, .facName = u"Второй"_s}});
        ProdOrderModel one{.id = 31, .techId = 501, .cropId = 21, .orderNum = 7001, .orderStatus = 1, .agnId = 41, .fondId = 52};
        // Neither technique 999 nor crop 99 is in the lists below, which gives the production
        // order's subtitle two names it cannot find.
        ProdOrderModel two{.id = 32, .techId = 999, .cropId = 99, .orderNum = 7002, .orderStatus = 1, .agnId = 41, .fondId = 51};
        ProdOrderModel shut{.id = 33, .cropId = 21, .orderNum = 7003, .orderStatus = 2};
        store->prodOrderList.assign({one, two, shut});
        // Order 31 has one material in direction 1. Order 32 has two, 701 and 703, plus 702 in
        // direction 0, which must not be offered.
        store->prodOrderMaterialList.assign({ProdOrderMaterialModel{.id = 1, .parentId = 31, .materialId = 702,
                                                                    .direction = ProdOrderMaterialDirectionals::fromInt(1)},
                                             ProdOrderMaterialModel{.id = 2, .parentId = 32, .materialId = 701,
                                                                    .direction = ProdOrderMaterialDirectionals::fromInt(1)},
                                             ProdOrderMaterialModel{.id = 3, .parentId = 32, .materialId = 703,
                                                                    .direction = ProdOrderMaterialDirectionals::fromInt(1)},
                                             ProdOrderMaterialModel{.id = 4, .parentId = 32, .materialId = 702,
                                                                    .direction = ProdOrderMaterialDirectionals::fromInt(0)}});
        store->allTechList.assign({TechModel{.id = 501, .regnumb = u"Комбайн 12"_s}});
        store->cropList.assign({CropModel{.id = 21, .name = u"Пшеница"_s}});
        // The administrator's save is expected to pick 9688 for a shipment to a site and 2328833
        // for an overload part. 2328833 has to stay ahead of 57583, as the first income operation
        // wins.
        store->storeoperList.assign({StoreoperModel{.id = 2140}, StoreoperModel{.id = 9688},
                                     StoreoperModel{.id = 2328833, .signInc = true}, StoreoperModel{.id = 57583, .signInc = true}});
        WeightZoneModel wp{.id = 12, .zskId = 3};
        // Becomes the sender of the children on the administrator's save, replacing the 5 that
        // addChild gives them.
        wp.agnId = 40;
        store->wpList.assign({wp});
        services.put<WpStore>(store);
        services.put<WpDocsStore>(docs);
        services.put<SettingsStore>(settingsStore);
        services.put<PageDialogs>(dialogs);
        services.put<PagePrint>(std::make_shared<RecordingPrint>());
        services.put<vw::Clipboard>(std::make_shared<FakeClipboard>());
        services.put<Clock>(unowned<Clock>(clock));
        services.put<TimerFactory>(timers);
        registerOutcomeTaskPage(pages);
        // The change log route is taken by the recorder, so a test can look at the arguments it
        // was opened with and needs no real change log page.
        routes.stand(pages, {route::docChangeLog});
    }
    // Closes the pages still open on the navigator before the base class takes down the stores
    // that their controllers work with.
    void TearDown() override
    {
        while (navigator && navigator->depth() > 0)
            navigator->pop();
        SignedInStoresTest::TearDown();
    }
    // Created on first use, which has to come after SetUp has filled the services and the page
    // registry.
    Navigator &nav()
    {
        if (!navigator)
            navigator = std::make_unique<Navigator>(services, pages);
        return *navigator;
    }
    // Builds the controller directly, without pushing a route, and starts it. Without an order the
    // page is for a new one. The controller receives references to the fixture's stores and
    // navigator, so the result must not outlive the test body.
    std::unique_ptr<DocsConcreteOutcomeTaskPageController> open(std::optional<OutcomeTaskModel> order = std::nullopt,
                                                                bool fromChLog = false)
    {
        QVariantMap args;
        if (order)
            args.insert(u"outcomeTaskDoc"_s, QVariant::fromValue(*order));
        if (fromChLog)
            args.insert(u"fromChLog"_s, true);
        auto page = std::make_unique<DocsConcreteOutcomeTaskPageController>(
            OutcomeTaskPageLinks{*store, *docs, *settingsStore, PageSeams::of(services), nav()}, RouteArgs(args));
        page->start();
        return page;
    }
    // A stored shipment order to site 8 of counterparty 42.
    OutcomeTaskModel storedOrder()
    {
        // Every choice the save requires is filled in, so a disabled save button on this order
        // points to a bar or a failed load and not to a missing field.
        OutcomeTaskModel m{.zskToId = 8};
        m.status = DocStatuses::inWork;
        m.docDate = DateTime::fromParts(2024, 5, 10);
        m.materialId = 701;
        m.partyFondId = 51;
        m.partyAgnId = 41;
        m.zskFromId = 3;
        m.agnToId = 42;
        m.cargoPointFromId = 91;
        m.cargoPointToId = 92;
        m.faceaccId = 61;
        m.payerId = 43;
        // An error left by an earlier send, there so that the administrator's save can be seen to
        // clear it.
        m.error = u"старая ошибка"_s;
        m.createTimestamp = clock.now();
        // The id is set after the insert, so the caller gets the model with the id of its stored
        // row.
        m.id = repo->addDocOutcomeTask(m);
        return m;
    }
    // The server id decides whether the child counts as known to the server, and a parent makes it
    // an overload part. Operation 1 and sender 5 differ from what the order would give, so a test
    // can see whether the save has overwritten them.
    qint64 addChild(const OutcomeTaskModel &order, std::optional<qint64> serverId, std::optional<qint64> parent = std::nullopt)
    {
        OutcomeModel m = closedShipment(1);
        m.taskLocalId = order.id;
        m.serverId = serverId;
        m.parentId = parent;
        m.stoperId = 1;
        m.agnFromId = 5;
        m.payerId = 43;
        return repo->addDocOutcome(m);
    }
    // Makes every choice a new shipment to a site needs. The recipient counterparty has to come
    // before the site and the account: choosing it clears both and fills the lists they are taken
    // from.
    void fillNew(DocsConcreteOutcomeTaskPageController &c)
    {
        c.onMaterialSelected(store->materialList.value()[0]);
        c.onPartyFondSelected(store->fondList.value()[0]);
        c.onPartyAgnSelected(store->agnList.value()[1]);
        // The recipient's cargo point 92 is not set by hand anywhere here; it follows from this
        // choice.
        c.onAgnToSelected(store->agnList.value()[2]);   // one cargo point, site 8
        c.onZskSelected(c.zskRecipientList.value()[0]);
        c.onFaceaccSelected(c.faceaccList.value()[0]);
        c.onCargoPointFromSelected(store->cargoPointList.value()[0]);
    }
    // Changes the rights on a copy of the current user, or on an empty one if nobody is set, and
    // then sets the whole value again. Call it before opening a page.
    void setUser(bool admin, bool support)
    {
        PersonModel user = store->currentUser.value().value_or(PersonModel{});
        user.signAdmin = admin;
        user.signSupport = support;
        user.userId = 1001;
        store->currentUser.set(user);
    }

    std::shared_ptr<WpDocsStore> docs;
    std::shared_ptr<RecordingPageDialogs> dialogs = std::make_shared<RecordingPageDialogs>();
    std::shared_ptr<FakeTimerFactory> timers = std::make_shared<FakeTimerFactory>();
    Services services;
    PageRegistry pages;
    RecordingRoutes routes;
    // Declared last so that it is destroyed first, before the registry and the services it was
    // built with.
    std::unique_ptr<Navigator> navigator;
};

TEST_F(OutcomeTaskPageTest, aNewOrderStartsAsAShipmentToASiteAndItsKindFlagsAreCoupled)
{
    RussianLocale russian;
    auto page = open();
    // The load has finished by the time open() returns, so the values can be checked without
    // waiting.
    EXPECT_FALSE(page->isLoading.value());
    EXPECT_TRUE(page->signFromZskRecipient.value());
    EXPECT_FALSE(page->signIncome.value());
    EXPECT_TRUE(page->noChildOutcomes.value());
    // Order 33 has status 2 and is left out, which leaves two of the three.
    EXPECT_EQ(page->prodOrderList.value().size(), 2u) << "open production orders only";
    fillNew(*page);
    EXPECT_TRUE(page->saveEnabled.value()) << outcomeTaskTexts(page->saveButtonTooltipRows.value()).join(u'|').toStdString();

    page->onSignProdOrderChanged(true);
    // Replaces three choices made by fillNew at once: material 701 becomes 702, fond 51 becomes
    // 52, and the party's counterparty is taken from the order, here the same 41.
    page->onProdOrderSelected(store->prodOrderList.value()[0]);
    EXPECT_EQ(page->materialList.value().size(), 1u);
    EXPECT_EQ(page->material.value()->id, 702) << "the order's one material is chosen";
    EXPECT_EQ(page->partyFond.value()->id, 52);
    EXPECT_EQ(page->partyAgn.value()->id, 41);
    EXPECT_TRUE(page->saveEnabled.value()) << "to a site and from production combine";

    // Receipt on: both other kinds off, the production order cleared, all
    // materials back, this site and its counterparty the recipient.
    page->onSignIncomeChanged(true);
    EXPECT_FALSE(page->signFromZskRecipient.value());
    EXPECT_FALSE(page->signProdOrder.value());
    EXPECT_FALSE(page->prodOrder.value());
    EXPECT_EQ(page->materialList.value().size(), 3u);
    // Counterparty 40 comes from site 3, the current one, and replaces the 42 chosen in fillNew.
    EXPECT_EQ(page->agnTo.value()->id, 40);
    EXPECT_EQ(page->zskRecipient.value()->id, 3);
    // Cargo points 91 and 95 both belong to site 3, and 91 is listed first.
    EXPECT_EQ(page->cargoPointTo.value()->id, 91) << "the first cargo point of the site";

    // Production on again over the receipt: one conflict row.
    page->onSignProdOrderChanged(true);
    page->onProdOrderSelected(store->prodOrderList.value()[0]);
    // Counterparty 40 has no account in the seeded list, so one is passed in directly. Otherwise a
    // row for the missing account could stand beside the conflict row.
    page->onFaceaccSelected(FaceaccModel{.id = 61});
    EXPECT_FALSE(page->saveEnabled.value());
    EXPECT_EQ(outcomeTaskTexts(page->saveButtonTooltipRows.value()),
              QStringList{u"Невозможно выбрать внешний приход с отгрузкой с производства!/1"_s});

    // Turning the receipt off empties the recipient; the counterparty, site and cargo point chosen
    // before it do not come back.
    page->onSignIncomeChanged(false);
    EXPECT_FALSE(page->agnTo.value());
    EXPECT_FALSE(page->zskRecipient.value());
    EXPECT_FALSE(page->cargoPointTo.value());
}

TEST_F(OutcomeTaskPageTest, theRecipientCounterpartyDecidesCargoPointsSitesAndAccounts)
{
    auto page = open();
    page->onAgnToSelected(store->agnList.value()[2]);   // 42: one cargo point
    EXPECT_EQ(page->cargoPointTo.value()->id, 92);
    // The list of sites is derived from the chosen counterparty, so it has to be checked before
    // its first entry is used.
    ASSERT_EQ(page->zskRecipientList.value().size(), 1u);
    page->onZskSelected(page->zskRecipientList.value()[0]);
    page->onFaceaccSelected(page->faceaccList.value()[0]);

    // Choosing the same counterparty is handled as a new choice: the single cargo point is chosen
    // again, but the site and the account have to be picked once more.
    page->onAgnToSelected(store->agnList.value()[2]);   // the same again
    EXPECT_EQ(page->cargoPointTo.value()->id, 92);
    EXPECT_FALSE(page->zskRecipient.value()) << "any choice clears the site";
    EXPECT_FALSE(page->faceacc.value()) << "and the account";

    page->onAgnToSelected(store->agnList.value()[3]);   // 43: two cargo points, a blocked and a repeated site
    // With two cargo points nothing is chosen automatically, and the 92 of the previous
    // counterparty must not remain.
    EXPECT_FALSE(page->cargoPointTo.value());
    // Site 10 is blocked and the second entry for site 9 is a repeat, so three matching entries
    // leave one.
    ASSERT_EQ(page->zskRecipientList.value().size(), 1u);
    EXPECT_EQ(page->zskRecipientList.value()[0].id, 9);
    page->onZskSelected(page->zskRecipientList.value()[0]);
    EXPECT_EQ(page->cargoPointTo.value()->id, 93) << "the site's first cargo point";

    // Without a counterparty the dependent lists become empty; they do not fall back to all
    // entries.
    page->onAgnToSelected(std::nullopt);
    EXPECT_TRUE(page->faceaccList.value().empty());
    EXPECT_TRUE(page->cargoPointToList.value().empty());
}

// When an order offers several materials none is picked automatically. The current one stays if
// its crop is the order's crop and is cleared if not.
TEST_F(OutcomeTaskPageTest, aProductionOrderWithSeveralMaterialsKeepsOnlyAMaterialOfItsCrop)
{
    auto page = open();
    page->onSignProdOrderChanged(true);
    page->onMaterialSelected(store->materialList.value()[1]);   // crop 22
    page->onProdOrderSelected(store->prodOrderList.value()[1]);   // crop 99, materials 701 and 703
    EXPECT_EQ(page->materialList.value().size(), 2u) << "only the order's materials in direction 1";
    // Material 702 has crop 22 and the order has crop 99, so the choice is dropped.
    EXPECT_FALSE(page->material.value());
    page->onProdOrderSelected(store->prodOrderList.value()[0]);
    // Choosing order 31 has just put in its only material, 702, so 701 has to be chosen again
    // before the next order is tried.
    page->onMaterialSelected(store->materialList.value()[0]);   // crop 21
    // A copy of order 32 with crop 21 in place of 99. Its materials stay the same, so only the
    // crop can explain the different result.
    ProdOrderModel wheat = store->prodOrderList.value()[1];
    wheat.cropId = 21;
    page->onProdOrderSelected(wheat);
    EXPECT_EQ(page->material.value()->id, 701) << "same crop: kept";
    // The subtitle is the technique's registration number followed by the crop in brackets. Names
    // that are not found leave their places empty, and no order at all gives a single blank.
    EXPECT_EQ(page->prodOrderSubString(store->prodOrderList.value()[0]), u"Комбайн 12 (Пшеница)"_s);
    EXPECT_EQ(page->prodOrderSubString(store->prodOrderList.value()[1]), u" ()"_s);
    EXPECT_EQ(page->prodOrderSubString(std::nullopt), u" "_s);
}

// This one goes through the navigator and not through open(), because the page has to close itself
// and hand its id back to whoever pushed it.
TEST_F(OutcomeTaskPageTest, aNewOrderIsStoredAndThePageClosesWithItsIdAfterStartingTheSend)
{
    // The push finishes only when the page closes, so it is started here and its result is read
    // after the save.
    auto opened = start(nav().push(route::docsConcreteOutcomeTask));
    ASSERT_TRUE(QTest::qWaitFor([&] { return nav().currentController() != nullptr; }, 5000));
    // The cast relies on the route having been registered for this controller by
    // registerOutcomeTaskPage in SetUp.
    auto *page = static_cast<DocsConcreteOutcomeTaskPageController *>(nav().currentController());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isLoading.value(); }, 5000));
    fillNew(*page);
    // The blanks at both ends have to be gone from the stored value.
    page->onDeclarationChanged(u"  Д-77  "_s);
    runVoid(page->onSavePressed());
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened->done; }, 5000));
    const qint64 id = opened->value->toLongLong();
    const std::optional<OutcomeTaskModel> saved = repo->getDocOutcomeTask(id);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->status, DocStatuses::inWork);
    EXPECT_EQ(saved->materialId, 701);
    EXPECT_EQ(saved->zskFromId, 3);
    EXPECT_EQ(saved->zskToId, 8);
    EXPECT_EQ(saved->agnToId, 42);
    EXPECT_EQ(saved->cargoPointToId, 92);
    EXPECT_EQ(saved->faceaccId, 61);
    EXPECT_EQ(saved->declarationNumb, std::optional<QString>(u"Д-77"_s));
    // A new order is stored without a number, and its date has hour 0.
    EXPECT_FALSE(saved->docNum);
    EXPECT_EQ(saved->docDate.hour(), 0);
    // The save does not wait for the send, so the server's list of operations is polled after the
    // page has closed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return operations().contains(u"create_outcome_task"_s); }, 10000))
        << operations().join(u',').toStdString();
}

// Each case stores an order of its own, so children from earlier cases cannot bar a later one. A
// barred order shows two rows, the headline and one reason. For support both the bar and its rows
// are gone.
TEST_F(OutcomeTaskPageTest, childrenKnownToTheServerBarEditingUnlessTheUserIsSupport)
{
    RussianLocale russian;
    struct Case {
        const char *name;
        std::function<void(OutcomeTaskPageTest &, const OutcomeTaskModel &)> arrange;
        bool support;
        bool allowed;
        int rows;
    };
    const Case cases[] = {
        {"only local children", [this](auto &, const auto &o) { addChild(o, std::nullopt); }, false, true, 0},
        {"a child posted but not yet sent",
         [this](auto &, const auto &o) {
             // The server id 7001 is what makes this child count; the first case has a child
             // without one and stays editable.
             const qint64 child = addChild(o, 7001);
             // Withdrawn here, the withdrawal not sent yet: the server still has it posted.
             ModIntroduceModel record{.docType = IDocumentType::outcome, .docLocalId = child,
                                      .introduceDirection = true, .createTimestamp = clock.now()};
             // The record needs its id before the update, so that the withdrawal changes this
             // record.
             record.id = repo->addModIntroduce(record);
             record.introduceDirection = false;
             repo->updateModIntroduce(record);
         },
         false, false, 2},
        {"a certificate without a status",
         [this](auto &, const auto &o) {
             // A certificate with no status yet bars editing just like an active one; only the
             // cancelled one in the next case lets the order through.
             const qint64 child = addChild(o, 7002);
             repo->addDocFgisMercury(FgisMercuryModel{.outcomeId = child, .vsdUuid = u"uuid-1"_s});
         },
         false, false, 2},
        {"a cancelled certificate",
         [this](auto &, const auto &o) {
             const qint64 child = addChild(o, 7003);
             repo->addDocFgisMercury(FgisMercuryModel{.outcomeId = child, .vsdUuid = u"uuid-2"_s,
                                                      .vsdStatus = FgisMercVsdStatuses::canceled});
         },
         false, true, 0},
        {"a posted child for support",
         [this](auto &, const auto &o) {
             // Posted and known to the server, which would bar an ordinary administrator. Here the
             // support right alone makes the difference.
             const qint64 child = addChild(o, 7004);
             repo->addModIntroduce(ModIntroduceModel{.docType = IDocumentType::outcome, .docLocalId = child,
                                                     .introduceDirection = true, .createTimestamp = clock.now()});
         },
         true, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The user is an administrator in every case, so whether edit mode starts depends only on
        // the bar and the support right.
        setUser(true, c.support);
        const OutcomeTaskModel order = storedOrder();
        c.arrange(*this, order);
        auto page = open(order);
        EXPECT_FALSE(page->noChildOutcomes.value());
        EXPECT_EQ(page->editAllowed.value(), c.allowed);
        EXPECT_EQ(page->saveEnabled.value(), c.allowed);
        EXPECT_EQ(int(page->saveButtonTooltipRows.value().size()), c.rows);
        // The handler has to refuse by itself: it is called here even when the button would be
        // disabled.
        page->onAdminEdit();
        EXPECT_EQ(page->isAdminEdit.value(), c.allowed);
        page->close();
    }
}

// Three separate answers are checked. A lock date makes the order locked and read-only, a closed
// status makes it read-only without locking it, and the order's own locked field changes only the
// administrator's right.
TEST_F(OutcomeTaskPageTest, lockReadOnlyAndTheHistoryButtonFollowTheOrderAndTheUser)
{
    setUser(true, false);
    OutcomeTaskModel order = storedOrder();
    struct Case {
        const char *name;
        std::function<void(OutcomeTaskModel &)> change;
        std::optional<DateTime> siteLock;
        bool locked, readonly, admin;
    };
    // The order is dated 2024-05-10 at midnight. A site lock date equal to it locks the order, and
    // one a second earlier does not, so the limit is inclusive. The order's own lock date of 1
    // June locks it as well.
    const Case cases[] = {
        {"open", [](auto &) {}, std::nullopt, false, false, true},
        {"dated at the site's lock date", [](auto &) {}, DateTime::fromParts(2024, 5, 10), true, true, true},
        {"dated after it", [](auto &) {}, DateTime::fromParts(2024, 5, 9, 23, 59, 59), false, false, true},
        {"with its own lock date", [](auto &o) { o.lockDate = DateTime::fromParts(2024, 6, 1); }, std::nullopt, true, true, true},
        {"closed", [](auto &o) { o.status = DocStatuses::closed; }, std::nullopt, false, true, true},
        {"locked field", [](auto &o) { o.locked = true; }, std::nullopt, false, false, false},
        {"from another site to this one",
         [](auto &o) {
             o.zskFromId = 9;
             o.zskToId = 3;
         },
         std::nullopt, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The change goes only into the copy given to the page; the stored row and the later cases
        // keep the original.
        OutcomeTaskModel changed = order;
        c.change(changed);
        // Set before the page opens. The id stays 3, so only the lock date changes between cases
        // and the order still starts from the current site.
        store->currentZsk.set(ZskModel{.id = 3, .outcomeLockDate = c.siteLock});
        auto page = open(changed);
        EXPECT_EQ(page->locked(), c.locked);
        EXPECT_EQ(page->readonly(), c.readonly);
        EXPECT_EQ(page->isAdmin(), c.admin);
        page->close();
    }
    // From the change log there is no history button; the tap opens the change log.
    EXPECT_TRUE(open(order, true)->fromChLog());
    auto page = open(order);
    // The handler finishes only after the change log has been closed, so it is started without
    // waiting and the pop below lets it end.
    auto done = startVoid(page->onHistoryPressed());
    ASSERT_EQ(routes.openings.size(), 1u);
    EXPECT_EQ(routes.openings[0].args.value(u"docId"_s).toLongLong(), order.id);
    EXPECT_EQ(routes.openings[0].args.value(u"docType"_s).value<IDocumentType>(), IDocumentType::outcomeTask);
    nav().pop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done->done; }, 5000));
}

// The limits are counted from today's midnight and the starting value from the present moment.
// With a clock at 10 May 14:00 the range runs from 5 April 00:00 to 11 May 00:00, and the picker
// opens at 10 May 14:00.
TEST_F(OutcomeTaskPageTest, theDatePickerOffersThirtyFiveDaysBackToTomorrow)
{
    auto page = open();
    const DateTime now = clock.now();
    const DateTime today = DateTime::fromParts(now.year(), now.month(), now.day());
    runVoid(page->onDocDatePressed());
    ASSERT_EQ(dialogs->requests.size(), 1u);
    EXPECT_EQ(dialogs->requests[0].pick->first, today.addSeconds(-35 * 86400));
    EXPECT_EQ(dialogs->requests[0].pick->last, today.addSeconds(86400));
    EXPECT_EQ(dialogs->requests[0].pick->initial, now);
}

TEST_F(OutcomeTaskPageTest, theAdministratorsSaveCarriesTheOrderIntoEveryChildAndClearsItsError)
{
    setUser(true, false);
    const OutcomeTaskModel order = storedOrder();
    // Neither child has a server id, so nothing bars editing. The second is an overload part of
    // the first, so one save covers both ways of choosing the operation.
    const qint64 plain = addChild(order, std::nullopt);
    const qint64 part = addChild(order, std::nullopt, plain);
    auto page = open(order);
    page->onAdminEdit();
    ASSERT_TRUE(page->isAdminEdit.value());
    // The stored order and both children have payer 43, so an empty payer afterwards shows that
    // clearing has carried through.
    page->onPayerSelected(std::nullopt);
    page->onMaterialSelected(store->materialList.value()[2]);
    ASSERT_TRUE(page->saveEnabled.value()) << outcomeTaskTexts(page->saveButtonTooltipRows.value()).join(u'|').toStdString();
    runVoid(page->onAdminSavePressed());
    EXPECT_FALSE(page->isAdminEdit.value());

    const OutcomeTaskModel saved = *repo->getDocOutcomeTask(order.id);
    EXPECT_FALSE(saved.error) << "the edit mode's save clears the error";
    EXPECT_EQ(saved.materialId, 703);
    EXPECT_FALSE(saved.payerId);
    const OutcomeModel plainChild = *repo->getDocOutcome(plain);
    EXPECT_EQ(plainChild.materialId, 703);
    EXPECT_FALSE(plainChild.payerId);
    // Was 5 in addChild. The overload part is not checked for this field, as the rule leaves its
    // sender alone.
    EXPECT_EQ(plainChild.agnFromId, 40) << "the counterparty of the site's first work point";
    EXPECT_EQ(plainChild.stoperId, 9688) << "a shipment to a recipient site";
    EXPECT_EQ(plainChild.zskToId, 8);
    const OutcomeModel partChild = *repo->getDocOutcome(part);
    // The order's recipient site would lead to 9688, but the parent id takes precedence.
    EXPECT_EQ(partChild.stoperId, 2328833) << "an overload part: the first income operation";
    EXPECT_EQ(partChild.materialId, 703);
    // Sending starts after the save and runs on by itself, so the operation is waited for and not
    // expected at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return operations().contains(u"create_outcome"_s); }, 10000))
        << "the children are sent: " << operations().join(u',').toStdString();
}

// The order and its children have to be stored in one transaction. The failure is placed on the
// second child, so that the order and the first child would already have changed if each were
// written separately.
TEST_F(OutcomeTaskPageTest, aChildThatCannotBeStoredLeavesTheOrderAndEveryChildAsTheyWere)
{
    setUser(true, false);
    const OutcomeTaskModel order = storedOrder();
    const qint64 first = addChild(order, std::nullopt);
    const qint64 second = addChild(order, std::nullopt);
    // Set up after both children exist, since it needs the second one's id and would otherwise
    // refuse its first insert. Together the two triggers refuse the row whether the store writes
    // it as an insert or as an update.
    raw().exec("CREATE TRIGGER refuse_child BEFORE INSERT ON doc_new_outcome WHEN NEW.id = " + std::to_string(second)
               + " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    raw().exec("CREATE TRIGGER refuse_child_update BEFORE UPDATE ON doc_new_outcome WHEN NEW.id = "
               + std::to_string(second) + " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    auto page = open(order);
    page->onAdminEdit();
    page->onMaterialSelected(store->materialList.value()[2]);
    runVoid(page->onAdminSavePressed());
    EXPECT_TRUE(page->isAdminEdit.value()) << "the edit mode stays on";
    EXPECT_EQ(dialogs->kinds(), QStringList{u"failure"_s});
    EXPECT_EQ(repo->getDocOutcomeTask(order.id)->materialId, 701) << "the order is not stored alone";
    EXPECT_EQ(repo->getDocOutcome(first)->materialId, 701) << "nor the child before the failing one";
    EXPECT_EQ(repo->getDocOutcome(second)->materialId, 701);
}

// The order was removed here meanwhile (a download found the server no
// longer holds it): the administrator's save says the document was removed
// from the server, and the page keeps the edit mode and what was chosen.
TEST_F(OutcomeTaskPageTest, anOrderRemovedMeanwhile_theSaveSaysSoAndThePageKeepsWhatWasChosen)
{
    setUser(true, false);
    const OutcomeTaskModel order = storedOrder();
    auto page = open(order);
    page->onAdminEdit();
    ASSERT_TRUE(page->isAdminEdit.value());
    // Removed behind the page's back, when it is already in edit mode and still holds its own copy
    // of the order.
    repo->removeDocOutcomeTaskList(QList<qint64>{order.id});
    page->onMaterialSelected(store->materialList.value()[2]);
    runVoid(page->onAdminSavePressed());
    ASSERT_EQ(dialogs->kinds(), QStringList{u"failure"_s});
    // Only the beginning is compared, so further text may follow it in the message.
    const QString said = dialogs->requests.front().message.text;
    EXPECT_TRUE(said.startsWith(documentRemovedFromServerText())) << qPrintable(said);
    EXPECT_TRUE(page->isAdminEdit.value()) << "the edit mode stays on";
    ASSERT_TRUE(page->material.value());
    EXPECT_EQ(page->material.value()->id, 703) << "what was chosen stays";
    // The save must not bring the removed order back by inserting it again.
    EXPECT_FALSE(repo->getDocOutcomeTask(order.id)) << "nothing was written";
}

// The user has the support right, which lifts the usual bars, so what keeps the page closed here
// is the failed load alone.
TEST_F(OutcomeTaskPageTest, anOrderThatCannotBeReadStaysBarredFromEditing)
{
    setUser(true, true);
    const OutcomeTaskModel order = storedOrder();
    // Dropped after the order was stored. The order itself is in another table, so what fails is
    // reading its children, and without them the page cannot know whether it is barred.
    raw().exec("DROP TABLE doc_new_outcome");
    auto page = open(order);
    // Loading has to end after a failure too, or the page would wait for ever.
    EXPECT_FALSE(page->isLoading.value());
    EXPECT_TRUE(page->loadFailed());
    EXPECT_FALSE(page->editAllowed.value());
    EXPECT_FALSE(page->saveEnabled.value());
    page->onAdminEdit();
    EXPECT_FALSE(page->isAdminEdit.value());
    // The failure is reported apart from the load, so the dialog is waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs->requests.empty(); }, 5000));
    EXPECT_EQ(dialogs->kinds(), QStringList{u"failure"_s});
}

// Adds what real widgets need to the controller fixture: the Russian locale for the texts, no
// animations, a fresh theme and the fake timers.
class OutcomeTaskViewTest : public OutcomeTaskPageTest {
protected:
    void SetUp() override
    {
        OutcomeTaskPageTest::SetUp();
        QLocale::setDefault(QLocale(u"ru_RU"_s));
        vw::setAnimationsEnabled(false);
        vw::NorvTheme::instance().reset();
        initAppThemes([] { return std::optional<int>(2); });
        // The widget library gets a plain pointer to a factory that belongs to the fixture, so
        // TearDown has to take it back before the fixture goes.
        vw::setTimerFactory(timers.get());
    }
    void TearDown() override
    {
        // Lets the pending widget work run out while the timer factory and the stores are still
        // there.
        settle();
        vw::setTimerFactory(nullptr);
        QLocale::setDefault(QLocale::c());
        OutcomeTaskPageTest::TearDown();
    }
};

// A stored order with a posted child: the edit button is there but disabled
// and names the bar in its tooltip; the controls are disabled; the history
// button is offered to the administrator, but not from the change log.
TEST_F(OutcomeTaskViewTest, aBarredOrderShowsItsReasonOnTheDisabledEditButton)
{
    setUser(true, false);
    const OutcomeTaskModel order = storedOrder();
    // With a server id and a posting, this child gives the bar for posted children. The user is an
    // administrator without the support right, so the bar holds.
    const qint64 child = addChild(order, 7010);
    repo->addModIntroduce(ModIntroduceModel{.docType = IDocumentType::outcome, .docLocalId = child,
                                            .introduceDirection = true, .createTimestamp = clock.now()});
    auto page = open(order);
    // The view refers to the controller, so it is declared after it and is destroyed before it.
    auto view = std::make_unique<DocsConcreteOutcomeTaskPage>(*page, services, [] {});
    view->resize(1280, 720);
    view->show();
    settle();
    ASSERT_TRUE(view->editButton());
    EXPECT_FALSE(view->editButton()->isActive());
    EXPECT_TRUE(view->editButton()->toolTip().contains(u"УЖЕ СОЗДАНЫ И ПРОВЕДЕНЫ ДОКУМЕНТЫ!"_s))
        << view->editButton()->toolTip().toStdString();
    EXPECT_TRUE(view->historyButton());
    EXPECT_FALSE(view->addButton()) << "a stored order has no add button";
    ASSERT_TRUE(view->dropdown(u"Номенклатура"_s));
    EXPECT_FALSE(view->dropdown(u"Номенклатура"_s)->isEnabled());

    // The same order and user as above; only the flag for the change log differs, so it alone
    // explains the missing history button.
    auto fromLog = open(order, true);
    auto logView = std::make_unique<DocsConcreteOutcomeTaskPage>(*fromLog, services, [] {});
    settle();
    EXPECT_FALSE(logView->historyButton());
}

// A stored order whose send could not even sign in (the server does not
// answer) says so on its page, though the order holds no error of its own;
// the line goes once a send signs in.
TEST_F(OutcomeTaskViewTest, aStoredOrderWhoseSendCouldNotSignIn_saysWhyUntilASendSignsIn)
{
    OutcomeTaskModel order = storedOrder();
    // storedOrder() leaves an old error on the order. It is cleared in the database too, so that
    // the panel starts hidden and a later line can only come from the failed send.
    order.error.reset();
    repo->updateDocOutcomeTask(order, false);
    // Puts the order into the sending queue, so that the synchronisation below has something to
    // send.
    repo->addSendingShortQueueElement({.docType = IDocumentType::outcomeTask, .docId = order.id});
    auto page = open(order);
    auto view = std::make_unique<DocsConcreteOutcomeTaskPage>(*page, services, [] {});
    view->resize(1280, 720);
    view->show();
    settle();
    auto *panel = view->findChild<DocErrorPanel *>(u"vm.docErrorPanel"_s);
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->isVisible());

    server.stop();
    // The send reports failure because the server has been stopped. The page is already open, so
    // its panel has to follow the change without being opened again.
    EXPECT_FALSE(valueOf(run(store->docsShortSendingSynchronize(true))));
    settle();
    EXPECT_TRUE(showsTheSendFailure(*panel, *store));

    ASSERT_TRUE(server.resume());
    // A different synchronisation from the one that failed: any send that signs in removes the
    // line, not only a repeat of the first.
    run(store->docsLongtermSendingSynchronize());
    settle();
    EXPECT_TRUE(panel->rows().empty());
    // The view goes first, because it still refers to the controller that is closed next.
    view.reset();
    page->close();
}

// A new order: the add button follows the validation and the declaration
// field keeps one blank for a run of white space.
TEST_F(OutcomeTaskViewTest, aNewOrdersAddButtonFollowsTheChoicesAndTheDeclarationCollapsesBlanks)
{
    auto page = open();
    auto view = std::make_unique<DocsConcreteOutcomeTaskPage>(*page, services, [] {});
    view->resize(1280, 720);
    view->show();
    settle();
    ASSERT_TRUE(view->addButton());
    EXPECT_FALSE(view->addButton()->isActive());
    // The tooltip names what is missing, starting with the material in this check; once all
    // choices are made it has to be empty.
    EXPECT_TRUE(view->addButton()->toolTip().contains(u"Номенклатура "_s));
    fillNew(*page);
    settle();
    ASSERT_TRUE(view->addButton());
    EXPECT_TRUE(view->addButton()->isActive());
    EXPECT_TRUE(view->addButton()->toolTip().isEmpty());
    vw::AppTextField *declaration = nullptr;
    // The field is found by its type and object name among all the child widgets of the page.
    for (QWidget *w : view->findChildren<QWidget *>())
        if (auto *field = dynamic_cast<vw::AppTextField *>(w); field && field->objectName() == u"vm.outcomeTaskDeclaration"_s)
            declaration = field;
    ASSERT_TRUE(declaration);
    // Typed key by key into the real line edit, so the blanks have to collapse on the way to the
    // controller: two and three blanks each become one.
    QTest::keyClicks(declaration->lineEdit(), u"AB  12   C"_s);
    EXPECT_EQ(page->declarationText.value(), u"AB 12 C"_s);
}

} // namespace
} // namespace vm::test
