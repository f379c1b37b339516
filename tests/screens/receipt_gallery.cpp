// Pictures of the production receipt page in each state of its document
// (new, draft, in work, closed, administrator editing, box mode, read-only,
// the weight comment asked again after a reweighing)
// over a session store on a database file of its own.

#include "domain/enums/app_modes.h"
#include "domain/store/weighing/weighing_store.h"
#include "domain/store/wp_docs_inmove_store.h"
#include "page_site.h"
#include "screens.h"
#include "ui/page/docs_concrete_prod_income/prod_income_page.h"
#include "ui/page/docs_concrete_prod_income/prod_income_page_controller.h"
#include "unowned.h"
#include "vorn_widgets/widgets/app_text_field.h"

#include <QLabel>
#include <QScrollArea>

namespace vm::screens {

namespace {

using namespace Qt::StringLiterals;

struct ReceiptSite : PageSite {
    std::shared_ptr<WpDocsInmoveStore> journal;
    // Stays -1 until the constructor seats the weigher. Stored receipts and page arguments both
    // use it, so neither may be made earlier.
    qint64 shiftJournal = -1;

    // The seeded rows form one chain that stored() refers to by id: machine 50 has equipment 501,
    // bunker 83 and order 1001, and operation 61 leads to store operation 71. Changing an id here
    // means changing it there as well.
    ReceiptSite()
        : PageSite({.configure =
                        [](test::MemorySettingsRepository &config) {
                            config.m_global.zskId = 3;
                            config.m_global.appMode = AppMode({AppModes::mixedCargoShape});
                        },
                    .loadSettings = true})
    {
        journal = std::make_shared<WpDocsInmoveStore>(repo, session, sys, settingsStore);

        using namespace std::chrono;
        // The second shift runs past midnight, from 20:00 to 8:00. The default clock at 10:30
        // falls in the first, which is the shift that the journal and the receipts name.
        session->workShiftList.assign({WorkShiftModel{.id = 1, .shiftNumb = 1, .timefrom = hours(8), .timeto = hours(20)},
                                       WorkShiftModel{.id = 2, .shiftNumb = 2, .timefrom = hours(20), .timeto = hours(8)}});
        session->transportList.assign(
            {TechModel{.id = 11, .regnumb = u"А123ВС 161"_s, .techModelName = u"6520"_s, .prodName = u"КАМАЗ"_s}});
        session->trailerList.assign({TechModel{.id = 21, .regnumb = u"РК 7731 61"_s}});
        session->agnList.assign({AgnlistModel{.id = 5, .agnName = u"ООО «Нива»"_s}});
        session->fondList.assign({FondModel{.id = 6, .fndName = u"Продовольственный"_s}});
        session->driverList.assign({DriverModel{.id = 31, .driverfio = u"Петров Пётр Петрович"_s, .drvTabnumb = u"0412"_s}});
        session->allTechList.assign({TechModel{.id = 50, .classname = u"Зерносушилка"_s, .regnumb = u"СУ-1"_s}});
        session->equipmentList.assign({EquipmentModel{.id = 501, .techId = 50}});
        session->techoperList.assign({TechoperModel{.id = 61, .opername = u"Сушка"_s, .stoperId = 71}});
        session->storeoperList.assign({StoreoperModel{.id = 71, .opername = u"Приход с подработки"_s, .signInc = true}});
        session->storeList.assign({StoreModel{.id = 81, .stNum = u"Склад №1"_s, .inType = true},
                                   StoreModel{.id = 83, .techId = 50, .stNum = u"Бункер сушилки"_s}});
        ProdOrderModel order;
        order.id = 1001;
        order.techId = 50;
        order.orderNum = 7;
        order.orderStatus = 1;
        order.agnId = 5;
        order.fondId = 6;
        session->prodOrderList.assign({order});
        // The package type goes into the database and into the session list below. Keep the two
        // alike, as the boxes refer to it by id 2.
        repo->addPackageTypes({PackageTypeModel{.id = 2, .shortName = u"Ящик 40"_s, .height = 30, .width = 40, .length = 60}});
        session->packageTypeList.assign({PackageTypeModel{.id = 2, .shortName = u"Ящик 40"_s, .height = 30, .width = 40, .length = 60}});
        HarvLotModel lot;
        lot.id = 1;
        lot.materialId = 91;
        lot.number = 12;
        // A lot's name holds its harvest date: one of the scene's days, not
        // the start of the epoch, which reads as another day west of UTC.
        lot.harvDate = clock.now().addSeconds(-20 * 86400);
        lot.description = u"Семенной участок"_s;
        session->harvLotList.assign({lot});
        session->materialList.assign({MaterialModel{.id = 91, .matname = u"Пшеница 3 класса"_s, .cropId = 5}});
        // Also sets the user, the weighing point and the units, which is why the constructor does
        // not set them itself. The free receipt numbers run from 100 to 900.
        shiftJournal = seatWeigher(
            {.kindId = 2, .doctype = 78, .prefix = u"П"_s, .unitName = numbering_kind::prodIncome(), .min = 100}, false);

        // The numbering store is not put into the services here; receiptPage() passes it to the
        // controller through the links.
        putPageSeams({.weighing = true});
    }

    // Stores a new receipt on every call, with three boxes if asked, and returns it with its local
    // id filled in. The page receives this object itself as an argument, not just the id.
    ProdIncomeModel stored(DocStatuses status, bool boxes)
    {
        ProdIncomeModel d;
        d.id = -1;
        d.status = status;
        d.docNum = 214;
        d.docDate = clock.now();
        d.transportId = 11;
        d.driverId = 31;
        d.techId = 50;
        d.techoperId = 61;
        d.materialId = 91;
        d.hStoreId = 81;
        d.pStoreId = 83;
        d.hStoperInId = 71;
        d.prodOrderId = 1001;
        d.prodOrderInId = 1001;
        d.dicmountId = 1;
        d.createTimestamp = clock.now();
        d.brutto = 25340;
        d.tara = 10020;
        // Net is gross less tare: 25340 - 10020 = 15320. The box weights below add up to the same
        // figure.
        d.netto = 15320;
        d.bruttoDate = clock.now();
        d.taraDate = clock.now().addSeconds(-3600);
        d.wshiftId = 1;
        d.userId = 1001;
        d.ireestrLocalId = shiftJournal;
        d.switchToBox = boxes;
        // Replaces the -1 with the id from the database. The boxes name this id as their parent,
        // so they can be added only after it.
        d.id = repo->addDocProdIncome(d);
        if (boxes) {
            for (int i = 0; i < 3; ++i) {
                ProdincomeBoxModel b;
                b.id = -1;
                b.parentLocalId = d.id;
                b.number = 70001 + i;
                b.harvLotId = 1;
                b.typeId = 2;
                // The last box takes the remainder, so that 5106 + 5106 + 5108 = 15320, the net
                // weight of the receipt.
                b.weight = i == 2 ? 5108 : 5106;
                repo->addDocProdincomeBox(b);
            }
        }
        return d;
    }
};

ReceiptSite &receiptSite()
{
    static ScreenSite<ReceiptSite> site;
    return site.get();
}

// These are states of the picture, not of the document: adminEdit starts from a closed receipt,
// while boxes and readOnly both show one in work.
enum class ReceiptState { fresh, draft, inWork, closed, adminEdit, boxes, readOnly, closedBoxes };

// The controller of the receipt shown last, for the dialogs opened over it.
DocsConcreteProdIncomePageController *shownReceipt = nullptr;

// Stores the receipt for the wanted state, loads it through a controller and only then makes the
// page. A shipment page is made the other way round, before its controller starts.
QWidget *receiptPage(ReceiptState state)
{
    auto &s = receiptSite();
    Navigator &navigator = s.navigator();
    // The arguments a route would carry. A new receipt has only the journal id; the other states
    // add the stored document.
    QVariantMap args;
    args.insert(u"parentId"_s, s.shiftJournal);
    switch (state) {
    case ReceiptState::fresh: break;
    case ReceiptState::draft: args.insert(u"prodIncomeDoc"_s, QVariant::fromValue(s.stored(DocStatuses::draft, false))); break;
    case ReceiptState::inWork: args.insert(u"prodIncomeDoc"_s, QVariant::fromValue(s.stored(DocStatuses::inWork, false))); break;
    case ReceiptState::closed:
    case ReceiptState::adminEdit:
        args.insert(u"prodIncomeDoc"_s, QVariant::fromValue(s.stored(DocStatuses::closed, false)));
        break;
    case ReceiptState::boxes: args.insert(u"prodIncomeDoc"_s, QVariant::fromValue(s.stored(DocStatuses::inWork, true))); break;
    case ReceiptState::closedBoxes:
        args.insert(u"prodIncomeDoc"_s, QVariant::fromValue(s.stored(DocStatuses::closed, true)));
        break;
    case ReceiptState::readOnly:
        args.insert(u"prodIncomeDoc"_s, QVariant::fromValue(s.stored(DocStatuses::inWork, false)));
        args.insert(u"readonly"_s, true);
        args.insert(u"fromChLog"_s, true);
        break;
    }
    // The links refer to the site's stores without owning them, so the site has to outlive the
    // page. The function at the end makes fresh posting links each time it is called.
    MovePageLinks links{*s.session, *s.docs, *s.sys, *s.journal, *s.settingsStore, nullptr, PageSeams::of(s.services),
                        navigator, [&s] {
                            IntroduceLinks l;
                            l.docs = s.docs;
                            l.currentUser = &s.session->currentUser;
                            l.clock = test::unowned<const Clock>(s.clock);
                            return l;
                        }};
    auto controller = std::make_shared<DocsConcreteProdIncomePageController>(links, RouteArgs(args));
    controller->start();
    // Lets the started work finish, so that the administrator's tap and the page find the receipt
    // loaded.
    test::settle();
    // The controller is passed as a parameter, not captured. A coroutine keeps its parameters, but
    // the lambda object is gone at the end of this statement, and a capture read after a pause
    // would no longer exist.
    if (state == ReceiptState::adminEdit)
        [](DocsConcreteProdIncomePageController *c) -> QCoro::Task<> { co_await c->onAdminEditTap(); }(controller.get());
    auto *page = new DocsConcreteProdIncomePage(*controller, s.services, [] {});
    // A plain pointer, valid only while the page lives, because the connection below is what keeps
    // the controller alive.
    shownReceipt = controller.get();
    QObject::connect(page, &QObject::destroyed, [controller] {
        // A newer receipt may have been opened before this page is destroyed. The check keeps the
        // old page from clearing the pointer to the new one.
        if (shownReceipt == controller.get())
            shownReceipt = nullptr;
        controller->close();
    });
    return page;
}

// The box dialog of an administrator over a box whose change the server refused.
void openReceiptBoxDialog(QWidget *)
{
    DocsConcreteProdIncomePageController *c = shownReceipt;
    // With no receipt shown, or one without boxes, nothing opens and the picture shows the page
    // alone.
    if (!c || c->boxRows.value().empty())
        return;
    // A copy of the first row. The server id and the error are set on the copy only, so neither
    // the table nor the database changes.
    ProdincomeBoxModel box = c->boxRows.value().front();
    box.serverId = 88412;
    box.error = u"Номер ящика уже занят"_s;
    // The dialog's coroutine is started on the controller's own scope and not waited for, since it
    // may last as long as the dialog is open. Settling then gives the dialog time to appear.
    c->life().spawn(c->onBoxRowTap(box));
    test::settle();
}

// A receipt in work whose typed gross was commented, then weighed on the
// scale (the comment goes), then typed again: the comment field is empty and marked.
void reweighReceipt(QWidget *)
{
    DocsConcreteProdIncomePageController *c = shownReceipt;
    if (!c)
        return;
    c->onWeightCommentChanged(u"Весы на поверке"_s);
    // The scale now shows just what was typed, 25340 and 10020, so the weights no longer count as
    // typed by hand and the comment is dropped.
    c->scaleBrutto.set(c->brutto.value());
    c->scaleTara.set(c->tara.value());
    c->onWeightChanged();
    // The weigher keeps the gross the scale no longer shows.
    c->scaleBrutto.set(25300);
    // The scale reads 25300 while the receipt keeps 25340. The 40 kg between them make the gross a
    // typed one again, and a new comment is needed.
    c->onWeightChanged();
    test::settle();
}

// The same, scrolled to the comment field (below the fold of a small window).
void reweighReceiptAndShowComment(QWidget *window)
{
    // Comes first, because the search below passes over a field that is not visible at that
    // moment.
    reweighReceipt(window);
    // The field is found by its caption, so a change to that text on the page must be made here
    // too. Otherwise nothing matches and the picture is taken unscrolled, with no error.
    for (auto *field : widgetsOf<vw::AppTextFieldContent>(window)) {
        if (!field->isVisible() || !field->findChild<QLabel *>(u"vw.caption"_s)
            || field->findChild<QLabel *>(u"vw.caption"_s)->text() != u"Комментировать ручной ввод веса"_s)
            continue;
        // Climbs to the nearest scroll area around the field and stops there. The 60 pixels leave
        // some room above or below it.
        for (QWidget *w = field->parentWidget(); w; w = w->parentWidget()) {
            if (auto *area = qobject_cast<QScrollArea *>(w)) {
                area->ensureWidgetVisible(field, 0, 60);
                break;
            }
        }
    }
    test::settle();
}

// The page scrolled to its box table (below the fold of a small window).
void showReceiptBoxes(QWidget *window)
{
    QWidget *table = window->findChild<QWidget *>(u"vm.receiptBoxTable"_s);
    // If the table is not found the loop does not run at all, and the picture shows the top of the
    // page.
    for (QWidget *w = table ? table->parentWidget() : nullptr; w; w = w->parentWidget()) {
        // The area named here scrolls the table sideways and may be the nearest one. It is passed
        // over so that the page's own area is the one that moves.
        if (auto *area = qobject_cast<QScrollArea *>(w); area && area->objectName() != u"vw.tableHorizontalScroll"_s) {
            area->ensureWidgetVisible(table, 0, 20);
            break;
        }
    }
    test::settle();
}

void openReceiptJournalChoice(QWidget *)
{
    DocsConcreteProdIncomePageController *c = shownReceipt;
    if (!c)
        return;
    // Set before the dialog opens, so that the receipt's present journal is already the selected
    // one.
    c->selectedIreestrId = receiptSite().shiftJournal;
    c->life().spawn(c->onSetIReestrTap());
    test::settle();
}

} // namespace

// The last field is a function that gets the shown window once the page is made; it opens a
// dialog, changes the weights or scrolls. These functions work on shownReceipt or search the
// window, so the page function of the same entry must run first.
std::vector<Screen> receiptScreens()
{
    const QSize page(1366, 768);
    return {
        {u"receipt-new"_s, page, [] { return receiptPage(ReceiptState::fresh); }, {}},
        {u"receipt-draft"_s, page, [] { return receiptPage(ReceiptState::draft); }, {}},
        {u"receipt-in-work"_s, page, [] { return receiptPage(ReceiptState::inWork); }, {}},
        {u"receipt-closed"_s, page, [] { return receiptPage(ReceiptState::closed); }, {}},
        {u"receipt-admin-edit"_s, page, [] { return receiptPage(ReceiptState::adminEdit); }, {}},
        {u"receipt-boxes"_s, page, [] { return receiptPage(ReceiptState::boxes); }, {}},
        {u"receipt-closed-boxes"_s, page, [] { return receiptPage(ReceiptState::closedBoxes); }, {}},
        {u"receipt-box-dialog"_s, page, [] { return receiptPage(ReceiptState::boxes); }, &openReceiptBoxDialog},
        {u"receipt-journal-choice"_s, page, [] { return receiptPage(ReceiptState::closed); }, &openReceiptJournalChoice},
        {u"receipt-read-only"_s, page, [] { return receiptPage(ReceiptState::readOnly); }, {}},
        {u"receipt-min-size"_s, QSize(640, 480), [] { return receiptPage(ReceiptState::inWork); }, {}},
        {u"receipt-boxes-min-size"_s, QSize(640, 480), [] { return receiptPage(ReceiptState::boxes); }, &showReceiptBoxes},
        {u"receipt-reweighed-comment"_s, page, [] { return receiptPage(ReceiptState::inWork); }, &reweighReceipt},
        {u"receipt-reweighed-comment-min-size"_s, QSize(640, 480), [] { return receiptPage(ReceiptState::inWork); },
         &reweighReceiptAndShowComment},
    };
}

} // namespace vm::screens
