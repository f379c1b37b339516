// Pictures of the document journals over a small database file: the shipment
// journal with its error panel and date banner, an incoming order, and the
// tare journal with a stale entry; each also at the window's minimum size.

#include "domain/model/docs/outcome_model.h"
#include "domain/model/registry/outcome_task_model.h"
#include "domain/store/weighing/weighing_store.h"
#include "page_site.h"
#include "screens.h"
#include "ui/page/journals/docs_outcome/docs_outcome_controller.h"
#include "ui/page/journals/docs_outcome/docs_outcome_view.h"
#include "ui/page/journals/docs_outcome_task_list/docs_outcome_task_list_view.h"
#include "ui/page/journals/docs_prod_income/shift_docs_view.h"
#include "ui/page/journals/docs_tara/docs_tara_controller.h"
#include "ui/page/journals/docs_tara/docs_tara_view.h"
#include "ui/page/journals/viewing_all_docs/viewing_all_docs_view.h"
#include "unowned.h"

namespace vm::screens {

namespace {

using namespace Qt::StringLiterals;

constexpr qint64 kSite = 2;

// One filled site serves the journal pictures. The constructor writes orders, shipments, shift
// documents and tare entries into the repository and keeps the order models with the ids they were
// given. The builders below pass those models, and addresses of members here, to controllers, so
// the object must stay in place for as long as such a controller is alive.
struct JournalSite : DocsSite {
    OwnedJournalSession session;
    OwnedSessionLists lists;
    // Fixed at 17 December, 10:30, so this time does not follow the real date. The outgoing order
    // is dated the 16th and the incoming one the 17th, which puts them on either side of the day
    // change.
    Obs<std::optional<DateTime>> serverNow{DateTime::fromParts(2026, 12, 17, 10, 30)};
    Obs<int> sort{3};
    OutcomeTaskModel outgoing;
    OutcomeTaskModel incoming;
    OutcomeTaskModel closable;   // every shipment closed, a failed update pending
    OutcomeTaskModel closed;
    Obs<std::optional<DateTime>> nextDay{DateTime::fromParts(2026, 12, 18, 9)};
    IreestrModel shift{.zskId = kSite};
    ObsList<ProdOrderModel> orders;
    ObsList<DreestrInmoveItemInfo> registries;

    // The page size is fixed at eight rows. The largest order has five shipments and the shift has
    // six documents of each kind, so the rows of one order or shift stay within that number.
    JournalSite()
        : DocsSite({.configure = [](test::MemorySettingsRepository &config) {
              config.m_docs.oLTablePerPageDisabled = false;
              config.m_docs.maxRowsPerPage = 8;
              config.m_docs.autoMaxRowsPerPage = false;
          }})
    {
        putJournalSeams();

        PersonModel user;
        user.id = 7;
        user.signDocs = true;
        user.signAdmin = true;
        user.signSupport = true;
        session.currentUser.set(user);
        lists.currentUser.set(user);
        ZskModel zsk;
        zsk.id = kSite;
        zsk.name = u"ЗСК Южный"_s;
        zsk.outcomeLockDate = DateTime::fromParts(2026, 12, 1);
        session.currentZsk.set(zsk);
        ZskModel other;
        other.id = 1;
        other.name = u"ЗСК Северный"_s;
        session.zskList.assign({zsk, other});
        WeightZoneModel wp;
        wp.id = 1;
        wp.zskId = kSite;
        wp.jurpersonCode = u"7701"_s;
        session.wpList.assign({wp});
        session.currentWp.set(wp);
        session.driverList.assign(journalDrivers());
        session.transportList.assign(journalTrucks());
        CargoPointModel point;
        point.id = 5;
        point.code = u"ЭЛЕВ-12"_s;
        session.cargoPointList.assign({point});
        StoreModel store;
        store.id = 6;
        store.stNum = u"С-4"_s;
        session.storeList.assign({store});

        outgoing.docNum = 41;
        outgoing.docDate = DateTime::fromParts(2026, 12, 16, 8);   // yesterday: the banner shows
        outgoing.zskFromId = kSite;
        outgoing.zskToId = 1;
        outgoing.status = DocStatuses::inWork;
        outgoing.error = u"Сервер отклонил изменение: нет договора"_s;
        outgoing.id = repo->addDocOutcomeTask(outgoing);
        // The copy brings along the outgoing order's id and error, so both are cleared before the
        // insert: the id goes back to -1 and is then replaced by the one returned. The status, in
        // work, is kept, and the two sites change places.
        incoming = outgoing;
        incoming.id = -1;
        incoming.docNum = 42;
        incoming.error.reset();
        incoming.zskFromId = 1;
        incoming.zskToId = kSite;
        incoming.docDate = DateTime::fromParts(2026, 12, 17, 8);
        incoming.id = repo->addDocOutcomeTask(incoming);

        // Adds one shipment to an order already stored and returns its local id. The order must
        // have its id by then, as taskLocalId is the tie between them, and both sites are taken
        // from it. The truck follows from the number: 101 % 3 is 2, which gives truck 12, and 102
        // % 3 is 0, which gives truck 10.
        const auto add = [this](const OutcomeTaskModel &task, DocStatuses status, qint64 num, int day, int hour,
                                std::optional<double> gross, std::optional<double> tare, qint64 driver) {
            OutcomeModel m;
            m.taskLocalId = task.id;
            m.zskFromId = task.zskFromId;
            m.zskToId = task.zskToId;
            m.status = status;
            m.docPref = u"ОТ"_s;
            m.docNum = num;
            m.docDate = DateTime::fromParts(2026, 12, day, hour);
            m.brutto = gross;
            m.tara = tare;
            // Net weight exists only when both weighings do: shipment 101 gets 52000 - 15000 =
            // 37000, while 103 has a tare alone and keeps its net empty. Taking a missing weight
            // as zero would show a false net.
            m.netto = gross && tare ? std::optional<double>(*gross - *tare) : std::nullopt;
            m.driverId = driver;
            m.transportId = 10 + (num % 3);
            m.cargoPointToId = 5;
            m.stFromId = 6;
            if (status == DocStatuses::closed)
                m.ttnNumber = QStringLiteral("7701-ОТ-%1").arg(num);
            return repo->addDocOutcome(m);
        };
        add(outgoing, DocStatuses::closed, 101, 1, 9, 52000, 15000, 30);
        add(outgoing, DocStatuses::closed, 102, 16, 9, 48200, 14800, 31);
        add(outgoing, DocStatuses::inWork, 103, 16, 11, std::nullopt, 15100, 32);
        const qint64 failed = add(outgoing, DocStatuses::inWork, 104, 16, 12, 47000, 15300, 30);
        add(outgoing, DocStatuses::draft, 105, 16, 13, std::nullopt, std::nullopt, 31);
        // The failed posting is a record of its own, tied to shipment 104 by docType and
        // docLocalId. That is why the id of this one shipment is kept while the others are
        // dropped.
        ModIntroduceModel posting{.id = -1, .docType = IDocumentType::outcome, .docLocalId = failed,
                                  .introduceDirection = true, .createTimestamp = clock.now()};
        posting.error = u"Ошибка проведения"_s;
        repo->addModIntroduce(posting);
        add(incoming, DocStatuses::inWork, 201, 17, 9, 51000, std::nullopt, 30);
        add(incoming, DocStatuses::closed, 202, 17, 8, 50500, 14900, 31);
        // Copied after outgoing was stored, so it needs a fresh id, and the inherited error is
        // cleared because the failure shown for this order belongs to its pending update. The
        // order stays in work although both of its shipments are closed, which is the state the
        // closing picture starts from.
        closable = outgoing;
        closable.id = -1;
        closable.docNum = 43;
        closable.error.reset();
        closable.serverId = 8843;
        closable.docDate = DateTime::fromParts(2026, 12, 17, 7);
        closable.id = repo->addDocOutcomeTask(closable);
        // The update goes through docs once the order has its local id and serverId, and the
        // lookup that follows searches by that local id. If nothing is found the block is skipped
        // silently, and the picture would simply lack the error text.
        docs->updateDocOutcomeTask(closable, 7, u"screens"_s);
        if (auto update = repo->getModDocUpdateFromDoc(closable.id, IDocumentType::outcomeTask)) {
            update->error = u"Сервер не принял статус: документ заблокирован"_s;
            repo->updateModDocUpdate(*update);
        }
        add(closable, DocStatuses::closed, 301, 17, 8, 51200, 15100, 30);
        add(closable, DocStatuses::closed, 302, 17, 9, 49800, 14700, 32);
        closed = closable;
        closed.id = -1;
        closed.docNum = 44;
        closed.serverId = 8844;
        closed.status = DocStatuses::closed;
        closed.id = repo->addDocOutcomeTask(closed);
        add(closed, DocStatuses::closed, 303, 17, 8, 50100, 14950, 31);

        // Tare ages are counted back from the site's clock, the same one taraJournal hands to its
        // controller, so both measure from one time source. A sent entry gets a server id, 910 for
        // truck 10, and no comment; an unsent one gets the comment and no server id.
        const auto tare = [this](qint64 transport, qint64 driver, qint64 secondsAgo, double weight, bool sent) {
            TaraModel t{.zskId = kSite};
            t.transportId = transport;
            t.driverId = driver;
            t.wDate = clock.now().addSeconds(-secondsAgo);
            t.whiftDate = t.wDate;
            t.wVal = weight;
            t.scomment = sent ? std::optional<QString>() : std::optional<QString>(u"Перевзвесить после ремонта"_s);
            if (sent)
                t.serverId = 900 + transport;
            repo->addDocTara(t, std::chrono::hours(12));
        };
        // The shift model is not added to the repository here: it goes straight to the controller,
        // with an id set by hand. That id must be set before the loop below, which ties the
        // documents to the shift by it, and wshiftId has to match the work shift's id.
        shift.id = 9;
        shift.status = DocStatuses::inWork;
        shift.wshiftId = 4;
        shift.docDate = DateTime::fromParts(2026, 12, 17);
        WorkShiftModel ws;
        ws.id = 4;
        ws.shiftNumb = 2;
        ws.timefrom = std::chrono::hours(8);
        ws.timeto = std::chrono::hours(20);
        session.workShiftList.assign({ws});
        ProdOrderModel order;
        order.id = 3;
        order.orderNum = 17;
        order.orderStatus = 1;
        orders.assign({order});
        lists.prodOrderList.assign({order});
        MaterialModel wheat;
        wheat.id = 8;
        wheat.matname = u"Пшеница 3 класса"_s;
        session.materialList.assign({wheat});
        registries.assign({DreestrInmoveItemInfo{.dreestrId = 1, .driverName = u"ПЕТРОВ ИВАН СЕРГЕЕВИЧ"_s, .driverId = 30},
                           DreestrInmoveItemInfo{.dreestrId = 2, .driverName = u"сидоров алексей павлович"_s, .driverId = 31}});
        // Each pass adds one income and one inmove document with the same status, time, truck,
        // driver and weights. Passes 1 and 2 are closed, 3 to 5 are in work and 6 is a draft
        // without tare or net. For n = 3 the gross is 21450, the tare 9030 and the net 12420, with
        // truck 10 and driver 31.
        for (qint64 n = 1; n <= 6; ++n) {
            ProdIncomeModel r;
            r.ireestrLocalId = shift.id;
            r.status = n < 3 ? DocStatuses::closed : (n == 6 ? DocStatuses::draft : DocStatuses::inWork);
            r.docPref = u"ПР"_s;
            r.docNum = 300 + n;
            r.docDate = DateTime::fromParts(2026, 12, 17, int(6 + n));
            r.transportId = 10 + n % 3;
            r.driverId = 30 + n % 2;
            r.brutto = 21000 + n * 150;
            r.tara = n == 6 ? std::nullopt : std::optional<double>(9000 + n * 10);
            r.netto = r.tara ? std::optional<double>(*r.brutto - *r.tara) : std::nullopt;
            r.prodOrderId = n % 2 ? std::optional<qint64>(3) : std::nullopt;
            r.materialId = 8;
            r.pStoreId = 6;
            r.hStoreId = 6;
            repo->addDocProdIncome(r);
            InmoveModel m;
            m.ireestrLocalId = shift.id;
            m.status = r.status;
            m.docPref = u"ВП"_s;
            m.docNum = 400 + n;
            m.docDate = r.docDate;
            m.transportId = r.transportId;
            m.driverId = r.driverId;
            m.brutto = r.brutto;
            m.tara = r.tara;
            m.netto = r.netto;
            m.stFromId = 6;
            m.stToId = 6;
            repo->addDocInmove(m);
        }
        tare(10, 30, 600, 15000, true);
        tare(11, 31, 7200, 12340, true);
        // This entry is 37000 seconds old, about 10 hours 17 minutes, against the 12 hours passed
        // to addDocTara. Its weight also shows how a fraction is drawn.
        tare(12, 32, 37000, 14850.5, false);
    }

    OutcomeJournalLinks outcomeLinks()
    {
        OutcomeJournalLinks l;
        l.session = session.view();
        l.docs = docs;
        l.settings = settingsStore;
        l.clock = test::unowned<const Clock>(clock);
        l.zskId = kSite;
        l.sortColumn = &sort;
        l.actualDateTime = &serverNow;
        return l;
    }
};

// The static is made on the first call and reused, so the pictures share one set of documents.
// Whatever one journal writes to the repository would be there for those built after it.
JournalSite &journalSite()
{
    static ScreenSite<JournalSite> site;
    return site.get();
}

// The view and its controller together: the controller lives as long as the view.
QWidget *outcomeJournal(const OutcomeTaskModel &order, bool closing = false)
{
    auto controller = std::make_shared<DocsOutcomeController>(journalSite().outcomeLinks(), order);
    controller->reload();
    // Closed in the status panel, not saved yet: "ЗАКРЫТЬ" is offered.
    if (closing)
        controller->selectStatus(DocStatuses::closed);
    auto *view = new DocsOutcomeView(*controller, journalSite().services, journalSite().lists.view(), [] {});
    // This connection holds the last reference the function leaves to the controller. QObject
    // emits destroyed from its base destructor, after the view's own destructor has run, and then
    // drops the connection, so the controller outlives the view that was given it by reference.
    QObject::connect(view, &QObject::destroyed, [controller] {});
    return view;
}

template <typename Kind>
QWidget *shiftJournal(bool nextDay = false)
{
    ShiftJournalLinks l;
    // The day after the shift: the journal is not of the weigher's current shift.
    if (nextDay)
        l.actualDateTime = &journalSite().nextDay;
    l.session = journalSite().session.view();
    l.prodOrderList = &journalSite().orders;
    l.docs = journalSite().docs;
    l.settings = journalSite().settingsStore;
    l.dreestrItems = &journalSite().registries;
    auto controller = std::make_shared<ShiftDocsController<Kind>>(l, journalSite().shift);
    controller->getData();
    auto *view = new ShiftDocsView<Kind>(*controller, journalSite().services, journalSite().lists.view());
    QObject::connect(view, &QObject::destroyed, [controller] {});
    return view;
}

QWidget *orderList()
{
    journal::RegistryListLinks<OutcomeTaskModel> l;
    l.session = journalSite().session.view();
    l.docs = journalSite().docs;
    l.zskId = kSite;
    auto controller = std::make_shared<DocsOutcomeTaskListController>(l, OutcomeTaskListKind::kDefaultSort);
    controller->getData();
    auto *view = new DocsOutcomeTaskListView(*controller, journalSite().services);
    QObject::connect(view, &QObject::destroyed, [controller] {});
    return view;
}

QWidget *allDocs(bool wrongOnly)
{
    AllDocsLinks l;
    l.session = journalSite().session.view();
    l.docs = journalSite().docs;
    l.wrongAccountingOnly = wrongOnly;
    auto controller = std::make_shared<ViewingAllDocsController>(l);
    controller->refresh();
    auto *view = new ViewingAllDocsView(*controller, journalSite().services);
    QObject::connect(view, &QObject::destroyed, [controller] {});
    return view;
}

// No load call is made here, unlike in the other builders, which ask their controller for data
// before making the view.
QWidget *taraJournal()
{
    TaraJournalLinks l;
    l.session = journalSite().session.view();
    l.docs = journalSite().docs;
    l.clock = test::unowned<const Clock>(journalSite().clock);
    auto controller = std::make_shared<DocsTaraController>(l);
    auto *view = new DocsTaraView(*controller, journalSite().services);
    QObject::connect(view, &QObject::destroyed, [controller] {});
    return view;
}

} // namespace

// Each entry holds a lambda, so listing the screens neither fills the site nor builds a widget;
// that waits until the lambda is called. Names ending in -min use 640 by 480, and those with
// wshift pass the day after the shift. The last field, an extra step on the window, stays empty
// here.
std::vector<Screen> journalScreens()
{
    return {
        {u"journal-outcome"_s, QSize(1100, 620), [] { return outcomeJournal(journalSite().outgoing); }, {}},
        {u"journal-outcome-min"_s, QSize(640, 480), [] { return outcomeJournal(journalSite().outgoing); }, {}},
        {u"journal-outcome-incoming"_s, QSize(1100, 520), [] { return outcomeJournal(journalSite().incoming); }, {}},
        {u"journal-outcome-closing"_s, QSize(1100, 480), [] { return outcomeJournal(journalSite().closable, true); }, {}},
        {u"journal-outcome-closing-min"_s, QSize(640, 480), [] { return outcomeJournal(journalSite().closable, true); }, {}},
        {u"journal-outcome-closed"_s, QSize(1100, 420), [] { return outcomeJournal(journalSite().closed); }, {}},
        {u"journal-prod-income-wshift"_s, QSize(1100, 560), [] { return shiftJournal<ProdIncomeJournal>(true); }, {}},
        {u"journal-inmove-wshift-min"_s, QSize(640, 480), [] { return shiftJournal<InmoveJournal>(true); }, {}},
        {u"journal-prod-income"_s, QSize(1100, 560), [] { return shiftJournal<ProdIncomeJournal>(); }, {}},
        {u"journal-prod-income-min"_s, QSize(640, 480), [] { return shiftJournal<ProdIncomeJournal>(); }, {}},
        {u"journal-inmove"_s, QSize(1100, 560), [] { return shiftJournal<InmoveJournal>(); }, {}},
        {u"journal-outcome-task-list"_s, QSize(1100, 420), [] { return orderList(); }, {}},
        {u"journal-outcome-task-list-min"_s, QSize(640, 480), [] { return orderList(); }, {}},
        {u"journal-all-docs"_s, QSize(1100, 560), [] { return allDocs(false); }, {}},
        {u"journal-all-docs-wrong-min"_s, QSize(640, 480), [] { return allDocs(true); }, {}},
        {u"journal-tare"_s, QSize(1000, 420), [] { return taraJournal(); }, {}},
        {u"journal-tare-min"_s, QSize(640, 480), [] { return taraJournal(); }, {}},
    };
}

} // namespace vm::screens
