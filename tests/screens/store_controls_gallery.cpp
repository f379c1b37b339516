// Pictures of the controls that reach the stores: posting form and its
// popup, store and cell form, the journals' feed column, the reverse-weighing
// dialog and the box card, over a small database file of their own.

#include "data/source/local/sqlite/sqlite_connection.h"
#include "domain/model/docs/outcome_model.h"
#include "domain/store/weighing/weighing_store.h"
#include "page_site.h"
#include "screens.h"
#include "unowned.h"
#include "ui/widget/app_ed_form/app_store_form.h"
#include "ui/widget/app_introduce_form.h"
#include "ui/widget/dialogs/inmove_box_dialog.h"
#include "ui/widget/dialogs/reverse_weighing_dialog.h"
#include "ui/widget/docs_feed/app_docs_feed_column.h"
#include "vorn_widgets/widgets/app_card.h"
#include "vorn_widgets/widgets/app_popup_menu.h"
#include "vorn_widgets/widgets/dialogs/app_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vm::screens {

namespace {

using namespace Qt::StringLiterals;

// A site with a few stores, cells, orders and boxes, and a database file
// holding the records the popups and the card read.
struct Site : DocsSite {
    OwnedSessionLists lists;
    qint64 postedFailed = 0;
    qint64 boxFull = 0;
    qint64 boxBare = 0;

    // Fills the session lists first, then the database. The records name one another by id, so an
    // id changed here must change wherever it is used: truck 1 in the vehicle store and both
    // orders, store 1 in the cell and both orders.
    Site() : DocsSite({})
    {
        putJournalSeams();

        PersonModel admin;
        admin.userId = 7;
        admin.signAdmin = true;
        lists.currentUser.set(admin);
        TechModel truck;
        truck.id = 1;
        truck.regnumb = u"А123ВС 161"_s;
        lists.allTechList.assign({truck});
        // The three flags are positional: cellControl, harvIncome, inType. Store 12 has all three,
        // store 14 only the second, the vehicle none.
        const auto store = [](qint64 id, QString num, QString type, bool cells, bool harv, bool inType) {
            StoreModel s;
            s.id = id;
            s.stNum = num;
            s.typeName = type;
            s.cellControl = cells;
            s.harvIncome = harv;
            s.inType = inType;
            return s;
        };
        StoreModel vehicle = store(3, u"ТС-3"_s, u"Автомобиль"_s, false, false, false);
        vehicle.techId = 1;
        vehicle.description = u"бункер"_s;
        lists.storeList.assign({store(1, u"12"_s, u"Склад"_s, true, true, true),
                                store(2, u"14"_s, u"Холодильник"_s, false, true, false), vehicle});
        StoreplaceModel cell;
        cell.id = 10;
        cell.parentId = 1;
        cell.num = 4;
        cell.description = u"левая секция"_s;
        lists.storeplaceList.assign({cell});
        CropModel apple;
        apple.id = 6;
        apple.name = u"Яблоня"_s;
        lists.cropList.assign({apple});
        ProdOrderModel order{};
        order.id = 20;
        order.orderNum = 1532;
        order.techId = 1;
        order.defProdStore = 1;
        order.cropId = 6;
        order.orderStatus = 1;
        ProdOrderModel other = order;
        other.id = 21;
        other.orderNum = 1533;
        lists.prodOrderList.assign({order, other});
        DicmountModel kg;
        kg.id = 1;
        kg.dmcode = u"кг"_s;
        lists.dicmountList.assign({kg});
        WeightZoneModel wp{};
        wp.dicmountId = 1;
        lists.currentWp.set(wp);

        MaterialModel material;
        material.id = 2;
        material.matname = u"Яблоко Гала"_s;
        lists.materialList.assign({material});
        FondModel fond;
        fond.id = 5;
        fond.fndName = u"Основной"_s;
        lists.fondList.assign({fond});
        HarvLotModel lot;
        lot.id = 3;
        lot.fieldId = 30;
        lot.number = 17;
        lot.description = u"ранний"_s;
        lot.harvDate = DateTime::fromParts(2026, 9, 1);
        lists.harvLotList.assign({lot});
        HarvPlanModel plan;
        plan.fieldId = 30;
        plan.fieldNum = u"П-12"_s;
        plan.deptName = u"Бригада 2"_s;
        plan.cropZsk = 6;
        lists.harvPlanList.assign({plan});
        PackageTypeModel bin;
        bin.id = 1;
        bin.shortName = u"Бин"_s;
        bin.width = 1.2;
        bin.height = 0.4;
        bin.length = 1;
        bin.weight = 12;
        lists.packageTypeList.assign({bin});
        // Its ids lead to the records above: type 1 is the bin, then material 2, lot 3 and fond 5.
        // The number 15 counts as well, since the inner movement record below carries it.
        BoxModel box;
        box.id = 901;
        box.number = 15;
        box.typeId = 1;
        box.weight = 312.5;
        box.bruttoDate = DateTime::fromParts(2026, 9, 3, 10, 4, 5);
        box.materialId = 2;
        box.harvLotId = 3;
        box.agnId = 99;   // an owner the reference data lacks
        box.fondId = 5;
        lists.boxList.assign({box});

        // A shipment whose posting failed on the server.
        postedFailed = repo->addDocOutcome(OutcomeModel{});
        ModIntroduceModel posting;
        posting.id = -1;
        posting.docType = IDocumentType::outcome;
        posting.docLocalId = postedFailed;
        posting.introduceDirection = true;
        posting.createTimestamp = clock.now();
        repo->addModIntroduce(posting);
        // Read back by document and type, so that the update goes out with the row as the database
        // holds it. The optional is not tested because the row was added just above.
        ModIntroduceModel failed = *repo->getModIntroduceFromDoc(postedFailed, IDocumentType::outcome);
        failed.error = u"Партия не найдена на складе отправителе"_s;
        failed.sendingTimestamp = clock.now();
        repo->updateModIntroduce(failed);

        // Box number 15 is in the session's box list, while number 77 of the second record further
        // down is not: one card has a box to show, the other has none to find.
        InmoveBoxModel moved{};
        moved.boxNumber = 15;
        moved.error = u"Ящик уже перемещён"_s;
        moved.signDel = true;
        boxFull = repo->addDocInmoveBox(moved);
        // Its deletion was refused on the server, and a correction waits.
        repo->getDocChangeList();   // the schema is made by the first statement
        auto raw = db::SqliteConnection::open(*repo->dbPath());
        // The question marks are filled in order: the local id of the box record, then the error
        // text. So boxFull must already have its value here.
        raw->exec("INSERT INTO doc_mod_doc_delete (doc_type, doc_server_id, doc_local_id, error, create_timestamp) "
                  "VALUES (24, 700, ?, ?, 0)",
                  {boxFull, u"Ящик участвует в инвентаризации"_s});
        InmoveBoxModel unknown{};
        unknown.boxNumber = 77;
        boxBare = repo->addDocInmoveBox(unknown);
    }
};

// Ask for the site at each use rather than keeping the reference: screens_main raises the screen
// serial before every screen so that a gallery's data is made anew.
Site &site()
{
    static ScreenSite<Site> site;
    return site.get();
}

// Built from the current site at each call, as the result points into that site. The popup page
// hands over this function itself and not its result, so the links are made when they are asked
// for.
IntroduceLinks links()
{
    IntroduceLinks l;
    l.docs = site().docs;
    l.currentUser = &site().lists.currentUser;
    l.clock = test::unowned<const Clock>(site().clock);
    return l;
}

QWidget *postingForms()
{
    // Static because the forms get a bare pointer and the window lives on after this function
    // returns. The list grows by three with each call, and keep.back() is the controller just
    // added.
    static std::vector<std::unique_ptr<AppIntroduceController>> keep;
    static Obs<DocStatuses> inWork{DocStatuses::inWork}, closed{DocStatuses::closed};
    auto *w = new QWidget;
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(16);
    const auto card = [&](QString title, AppIntroduceController *c, Obs<DocStatuses> *status) {
        auto *column = new QWidget;
        auto *l = new QVBoxLayout(column);
        l->addWidget(new QLabel(title));
        l->addWidget(new AppIntroduceForm({.controller = c, .status = status}));
        row->addWidget(new vw::AppCard({.children = {column}, .spacing = {12, 12, 12, 12}}), 1, Qt::AlignTop);
    };
    // A document not saved yet: it has no id, and init(true) goes with the mark its title speaks
    // of.
    keep.push_back(std::make_unique<AppIntroduceController>(links(), std::nullopt, IDocumentType::prodIncome, std::nullopt));
    keep.back()->init(true);
    card(u"Новый приход: отмечен к отработке"_s, keep.back().get(), &inWork);
    // Site's constructor stores a posting for postedFailed and none for document 999, and
    // init(false) goes with the title's "not posted".
    keep.push_back(std::make_unique<AppIntroduceController>(links(), 999, IDocumentType::outcome, std::nullopt));
    keep.back()->init(false);
    card(u"Закрытая отгрузка: не отработана"_s, keep.back().get(), &closed);
    keep.push_back(std::make_unique<AppIntroduceController>(links(), site().postedFailed, IDocumentType::outcome, std::nullopt));
    keep.back()->init();
    card(u"Сбой отработки на сервере"_s, keep.back().get(), &closed);
    return w;
}

QWidget *postingPopupPage()
{
    auto *w = new QWidget;
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(16, 16, 16, 16);
    // Three states side by side: no posting status, then status true while the document is still
    // open, then status true once it is closed.
    for (const auto &[status, notClosed] : {std::pair{std::optional<bool>(), false}, std::pair{std::optional(true), true},
                                            std::pair{std::optional(true), false}}) {
        auto *info = new AppIntroduceInfo({.title = u"ОТ-1532"_s, .docId = site().postedFailed, .serverId = 4410,
                                           .introduceStatus = status, .isNotClosed = notClosed, .links = links});
        // openPostingPopup finds the widget by this name. All three share it, and whichever is
        // found will serve, since they carry the same document id.
        info->setObjectName(u"vm.introduceInfo"_s);
        l->addWidget(info);
    }
    l->addStretch(1);
    l->setAlignment(Qt::AlignTop);
    return w;
}

void openPostingPopup(QWidget *window)
{
    auto *info = window->findChild<AppIntroduceInfo *>(u"vm.introduceInfo"_s);
    vw::AppPopUpModalMenu menu;
    QPointer<AppIntroduceInfo> guard(info);
    menu.asyncItemsBuilder = [guard] { return guard->popupEntries(); };
    menu.insets = {8, 8, 8, 8};
    menu.show(info->mapToGlobal(QPoint(12, 24)), info);
}

QWidget *storeForms()
{
    static Obs<std::optional<MaterialModel>> material;
    static Obs<std::optional<AgnlistModel>> agn;
    static Obs<std::optional<FondModel>> fond;
    static Obs<std::optional<StoreModel>> store1, store2;
    static Obs<std::optional<StoreplaceModel>> cell1, cell2;
    static std::vector<std::unique_ptr<AppStoreController>> keep;
    auto *w = new QWidget;
    auto *column = new QVBoxLayout(w);
    column->setContentsMargins(16, 16, 16, 16);
    const auto make = [&](Obs<std::optional<StoreModel>> *store, Obs<std::optional<StoreplaceModel>> *cell,
                          std::optional<qint64> storeId) {
        // The values are static and still hold the choice of the last call, so they are cleared
        // before the new controller sees them.
        store->set(std::nullopt);
        if (cell)
            cell->set(std::nullopt);
        keep.push_back(std::make_unique<AppStoreController>(
            site().lists.view(), StockBalanceOpener{},
            AppStoreController::Setup{.material = &material, .partyAgn = &agn, .partyFond = &fond,
                                     .selectedStore = store, .selectedCell = cell}));
        // The store is chosen before the cell because the cell list is read after it. Store 1 owns
        // cell 10, which can then be chosen; store 2 has no cells in this site, and the test below
        // keeps at(0) off an empty list.
        if (storeId)
            keep.back()->onStoreSelected(findById(keep.back()->storeList(), *storeId));
        if (cell && !keep.back()->cellList.empty())
            keep.back()->onCellSelected(keep.back()->cellList.at(0));
        return keep.back().get();
    };
    column->addWidget(new AppStoreForm({.controller = make(&store1, &cell1, 1), .label = u"Склад получатель"_s,
                                        .showStockBalance = true}));
    column->addWidget(new AppStoreForm({.controller = make(&store2, &cell2, 2), .label = u"Склад отправитель"_s}));
    column->addStretch(1);
    return w;
}

void openStoreList(QWidget *window)
{
    // The forms come in the order they were put into the page, so index 1 is the sender's form
    // with store 2. With fewer than two there is nothing to open.
    const QList<AppStoreForm *> forms = window->findChildren<AppStoreForm *>();
    if (forms.size() < 2)
        return;
    forms[1]->storeDropdown()->dropdown()->logic().open();
    // screens_main clears the focus before it runs this step, so the focus set here is still there
    // for the picture.
    forms[1]->storeDropdown()->dropdown()->setFocus();
}

QWidget *feedColumn()
{
    // The controller is given the addresses of these lists and values, so they must live as long
    // as the window. Each assign below replaces what the last call left in its list.
    static ObsList<ProdOrderModel> orders;
    static Obs<std::optional<ProdOrderModel>> order;
    static ObsList<DriverModel> drivers, newDrivers;
    static Obs<std::optional<DriverModel>> driver, newDriver;
    static ObsList<DocFeedView> reverse;
    orders.assign(site().lists.prodOrderList.value());
    order.set(orders.at(1));
    DriverModel a;
    a.id = 1;
    a.driverfio = u"иВАНОВ иван петрович"_s;
    DriverModel b;
    b.id = 2;
    b.driverfio = u"Сидоренко Анна Викторовна"_s;
    DriverModel c;
    c.id = 3;
    drivers.assign({a, b});
    newDrivers.assign({c});
    // One of each kind: the first vehicle has its tara of 11250 and no brutto yet, the second its
    // brutto of 25340 and no tara.
    reverse.assign({DocFeedView{.id = 1, .number = 3, .transport = u"А123ВС 161"_s, .tara = 11250},
                    DocFeedView{.id = 2, .number = 8, .transport = u"К777КК 61"_s, .brutto = 25340}});
    auto controller = std::make_unique<AppDocsFeedController>(
        site().lists.view(),
        AppDocsFeedController::Setup{.prodOrderList = &orders, .selectedProdOrder = &order, .onProdOrderTap = [](auto) {},
                                    .driverList = &drivers, .newDriverList = &newDrivers, .selectedDriver = &driver,
                                    .selectedNewDriver = &newDriver, .onDriverTap = [](auto, auto) {},
                                    .onDriverActionTap = [](auto, auto) {}, .reverseWeighingList = &reverse},
        AppDocsFeedController::ReverseWeighingOpener{});
    auto *w = new QWidget;
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new AppDocsFeedColumn(std::move(controller), site().services), 2);
    auto *journal = new QLabel(u"Журнал документов"_s);
    journal->setAlignment(Qt::AlignCenter);
    row->addWidget(journal, 9);
    return w;
}

QWidget *blank(QString text)
{
    auto *label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

void openReverseWeighing(QWidget *window, ReverseWeighingSetup setup, double typed)
{
    ReverseWeighingLinks links;
    links.session = site().lists.view();
    links.docs = site().docs;
    auto controller = std::make_unique<ReverseWeighingController>(links, std::move(setup));
    // Taken before the move: the controller stays at its address when ownership passes on, so this
    // pointer is good for as long as the dialog keeps it.
    ReverseWeighingController *c = controller.get();
    vw::AppDialog *dialog = ReverseWeighingDialog::build(std::move(controller), site().services);
    dialog->show(window);
    // A weight of 0 leaves the dialog as it opened. A positive one goes into brutto or tara, by
    // the weighing's direction, and both weight and date are set before the validator runs.
    if (typed > 0) {
        auto &field = c->bruttoDirection() ? c->bruttoValue : c->taraValue;
        field.set(typed);
        c->weighingDate.set(site().clock.now());
        c->saveValidator();
    }
}

} // namespace

std::vector<Screen> storeControlScreens()
{
    // Each row holds a name, a window size, the function that makes the page and the step run once
    // it is shown. The name becomes the file name of picture and text, so renaming a row leaves
    // its stored files without a screen. The dialogs are opened in the step because they need the
    // shown window.
    return {
        {u"posting-form"_s, {1000, 260}, postingForms, {}},
        {u"posting-popup"_s, {760, 420}, postingPopupPage, openPostingPopup},
        {u"store-form"_s, {900, 360}, storeForms, {}},
        {u"store-form-list"_s, {900, 480}, storeForms, openStoreList},
        {u"docs-feed-column"_s, {1200, 760}, feedColumn, {}},
        {u"reverse-weighing-trip"_s, {1000, 820}, [] { return blank(u"Журнал рейсов"_s); },
         [](QWidget *window) {
             // Tara is given and brutto is not, so the loaded weight is the one left to take.
             // Storage 1 and order 20 must exist in Site: there they are store 12 and order 1532.
             openReverseWeighing(window,
                                 {.id = 1, .title = u"3 - А123ВС 161 "_s, .tara = 11250, .isStoreRequired = true,
                                  .storageId = 1, .prodOrderId = 20, .nettoVisible = true},
                                 0);
         }},
        {u"reverse-weighing-blocked"_s, {1000, 700}, [] { return blank(u"Журнал отгрузок"_s); },
         [](QWidget *window) {
             // The other direction: brutto is known and tara is missing. A reason for blocked
             // closing is given, and no store or order.
             openReverseWeighing(window,
                                 {.id = 2, .title = u"8 - К777КК 61 "_s, .brutto = 25340,
                                  .closeBlockedReason = u"Заблокировано при использовании ФГИС"_s, .nettoVisible = true},
                                 0);
         }},
        {u"box-card"_s, {900, 760}, [] { return blank(u"Внутреннее перемещение"_s); },
         [](QWidget *window) { InmoveBoxDialog::show(site().boxFull, site().lists.view(), site().docs, window); }},
        {u"box-card-not-found"_s, {900, 420}, [] { return blank(u"Внутреннее перемещение"_s); },
         [](QWidget *window) { InmoveBoxDialog::show(site().boxBare, site().lists.view(), site().docs, window); }},
    };
}

} // namespace vm::screens
