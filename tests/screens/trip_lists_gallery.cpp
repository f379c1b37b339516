// Pictures of a harvest trip's box section (rows refused by the server
// marked, a deleted row greyed) and of the box and bulk creation dialogs,
// over a database file of their own.

#include "page_site.h"
#include "screens.h"
#include "ui/page/boxes/trip_box_dialog.h"
#include "ui/page/boxes/trip_box_list.h"
#include "ui/page/boxes/trip_box_views.h"
#include "ui/page/docs_concrete_hreestr_reis/lists/trip_con_group_views.h"
#include "ui/page/docs_concrete_hreestr_reis/lists/trip_ticket_dialog.h"
#include "ui/page/docs_concrete_hreestr_reis/lists/trip_ticket_list.h"
#include "ui/page/docs_concrete_hreestr_reis/lists/trip_ticket_views.h"
#include "ui/router/page_life.h"
#include "unowned.h"
#include "vorn_widgets/widgets/dialogs/app_dialog.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace vm::screens {

namespace {

using namespace Qt::StringLiterals;

// A trip in the laboratory with four boxes: one plain, one whose correction
// the server refused, one whose deletion it refused, one without weight.
struct TripListsSite : PageSite {
    // The pointers in this struct are filled in the constructor's body, because their objects are
    // built from the repository, session and timers that the base sets up first.
    std::unique_ptr<StoreTripPartReads> reads;
    test::RecordingPrint print;
    std::unique_ptr<WidgetTripListDialogs> opener;
    std::unique_ptr<PageLife> life;
    std::unique_ptr<WidgetTicketDialogs> ticketOpener;
    std::unique_ptr<WidgetConGroupDialogs> conGroupOpener;
    qint64 tripId = 0;
    // The ids below are kept so that the screens can open a particular stored record: a box and a
    // group whose correction was refused, and a ticket and a group whose deletion was.
    qint64 refusedBox = 0;
    qint64 refusedTicket = 0;
    qint64 refusedGroup = 0;
    qint64 refusedGroupDeletion = 0;

    // The order matters: the trip comes before its boxes, tickets and groups, which need its id,
    // and a record is stored before its change or deletion is marked as refused. The helpers that
    // read this data are made last.
    TripListsSite()
        : PageSite({.configure =
                        [](test::MemorySettingsRepository &config) {
                            config.m_global.zskId = 3;
                        }})
    {
        // The first lot can be followed to a material and a harvest plan below. The second has
        // material 702 and field 71, which appear in neither list.
        session->harvLotList.assign(
            {HarvLotModel{.id = 7, .materialId = 701, .fieldId = 70, .harvDate = DateTime::fromParts(2026, 9, 1),
                          .number = 12, .description = u"Северный склон"_s},
             HarvLotModel{.id = 8, .materialId = 702, .fieldId = 71, .harvDate = DateTime::fromParts(2026, 9, 3),
                          .number = 13}});
        session->harvPlanList.assign({HarvPlanModel{.id = 1, .fieldId = 70, .fieldNum = u"F7"_s, .deptName = u"Отд. 2"_s}});
        MaterialModel wheat;
        wheat.id = 701;
        wheat.matname = u"Пшеница озимая"_s;
        session->materialList.assign({wheat});
        session->packageTypeList.assign({PackageTypeModel{.id = 5, .shortName = u"Ящ. пласт."_s, .height = 30,
                                                          .width = 40, .length = 50, .weight = 0.5}});
        PersonModel weigher{.id = 1, .name = u"Иванова Мария"_s, .userId = 1001, .signDocs = true};
        session->currentUser.set(weigher);
        WeightZoneModel wp;
        wp.id = 12;
        session->currentWp.set(wp);

        // The trip itself is left blank; its id is what ties the parts below to it.
        tripId = repo->addDocHreestrReis(HreestrReisModel{});
        // Stores a box in two steps: it is inserted without its weight, read back so that the
        // model holds what the store filled in, then given the weight and written again. Returns
        // the local id.
        const auto add = [&](qint64 number, std::optional<qint64> serverId, std::optional<double> weight, qint64 lot,
                             std::optional<qint64> percent) {
            HreestrBoxModel box;
            box.status = DocStatuses::closed;
            box.zskId = 3;
            box.parentLocalId = tripId;
            box.number = number;
            box.harvLotId = lot;
            box.typeId = 5;
            box.serverId = serverId;
            box.percent = percent;
            const qint64 id = repo->addDocHreestrBox(box);
            box = *repo->getDocHreestrBox(id);
            box.weight = weight;
            repo->updateDocHreestrBox(box, false);
            return id;
        };
        // A plain box: it has a weight and a known lot, but no server id and no percent.
        add(100245, std::nullopt, 412, 7, std::nullopt);
        refusedBox = add(100246, 9002, 398.4, 7, 75);
        const qint64 removed = add(100247, 9003, 0, 8, 50);
        // Lot 99 is not in the lot list, and the weight is left out rather than set to zero.
        add(100248, std::nullopt, std::nullopt, 99, std::nullopt);
        HreestrBoxModel refused = *repo->getDocHreestrBox(refusedBox);
        // The correction goes through docs instead of straight to the repository, and the change
        // record looked up next is the one that takes the error text. Without such a record the
        // box stays unmarked.
        docs->updateDocHreestrBox(refused, true, 1001, u"screens"_s, false);
        if (auto update = repo->getModDocUpdateFromDoc(refusedBox, IDocumentType::hreestrBox)) {
            update->error = u"Партия ящика закрыта на сервере"_s;
            repo->updateModDocUpdate(*update);
        }
        // The box is removed first, and the refusal is then written on its deletion record. The
        // box has server id 9003, unlike the plain ones.
        repo->removeDocHreestrBoxList(QList<qint64>{removed});
        if (auto deletion = repo->getModDocDeleteFromDoc(removed, IDocumentType::hreestrBox)) {
            deletion->error = u"Ящик уже отгружен"_s;
            repo->updateModDocDelete(*deletion);
        }

        // The second driver is marked as fired, yet the tickets below name him in bDriverId, so
        // the lists have to cope with such a person.
        session->driverList.assign({DriverModel{.id = 31, .driverfio = u"ИВАНОВ ИВАН ИВАНОВИЧ"_s, .drvTabnumb = u"0412"_s},
                                    DriverModel{.id = 32, .driverfio = u"ПЕТРОВ ПЁТР"_s, .signFired = true}});
        TechModel harvester;
        harvester.id = 41;
        harvester.regnumb = u"КЗС-1218 №7"_s;
        harvester.prodName = u"Ростсельмаш"_s;
        harvester.techModelName = u"Вектор"_s;
        harvester.isFieldWork = true;
        harvester.harvbunkVol = 10;
        // The harvester goes into both lists under the same id, 41, which the tickets use in
        // techId.
        session->allTechList.assign({harvester});
        session->fieldWorkTechList.assign({harvester});
        // Follows the same insert, read back and update as the boxes. The deleted flag does no
        // more than give the ticket a server id; the removal itself is a separate call below.
        const auto ticket = [&](qint64 number, std::optional<double> weight, double bunkers, bool deleted) {
            HreestrTicketModel t;
            t.status = DocStatuses::closed;
            t.zskId = 3;
            t.parentLocalId = tripId;
            t.fieldId = 70;
            t.techId = 41;
            t.driverId = 31;
            t.bDriverId = 32;
            t.bunkerFill = bunkers;
            t.talonNumb = number;
            t.serverId = deleted ? std::optional<qint64>(7001) : std::nullopt;
            const qint64 id = repo->addOldDocHreestrTicket(t);
            t = *repo->getDocHreestrTicket(id);
            t.culcWeight = weight;
            repo->updateDocHreestrTicket(t, false);
            return id;
        };
        ticket(1201, 1234.05, 2, false);
        refusedTicket = ticket(1202, 7, 1.5, true);
        // No weight and zero bunkers: the ticket with nothing to count.
        ticket(1203, std::nullopt, 0, false);
        repo->removeOldDocHreestrTicketList(QList<qint64>{refusedTicket});
        if (auto deletion = repo->getModDocDeleteFromDoc(refusedTicket, IDocumentType::hreestrTicket)) {
            deletion->error = u"Талон уже закрыт на сервере"_s;
            repo->updateModDocDelete(*deletion);
        }
        ticketOpener = std::make_unique<WidgetTicketDialogs>();

        // The mode is changed in the settings repository, so the store has to reload before it can
        // report the new value. This comes before any list or dialog is built.
        settings->m_global.appMode = AppMode({AppModes::conGroups});
        [](SettingsStore *store) -> QCoro::Task<> { co_await store->realoadSettings({.all = true}); }(settingsStore.get());
        // Sort 81 belongs to crop 3, assigned on the next line; the groups with a field refer to
        // this sort.
        session->materialSortList.assign({MaterialSortModel{.id = 81, .name = u"Алексеич"_s, .cropId = 3}});
        session->cropList.assign({CropModel{.id = 3, .name = u"Пшеница мягкая"_s}});
        // The field decides the kind of group: with one, the group also gets lot 7, sort 81 and a
        // netto; without one, all three stay empty. A count of 12 with a field gives brutto 0.5 *
        // 12 = 6 and netto 1234.05 * 12 = 14808.6.
        const auto group = [&](std::optional<qint64> fieldId, qint64 count, std::optional<qint64> serverId) {
            HreestrConGroupModel g;
            g.status = DocStatuses::closed;
            g.parentLocalId = tripId;
            g.fieldId = fieldId;
            g.harvLotId = fieldId ? std::optional<qint64>(7) : std::nullopt;
            g.sortId = fieldId ? std::optional<qint64>(81) : std::nullopt;
            g.typeId = 5;
            g.count = count;
            // The factor equals the weight of package type 5 in the list above, so the two should
            // change together.
            g.brutto = 0.5 * double(count);
            g.serverId = serverId;
            const qint64 id = repo->addDocHreestrConGroup(g);
            g = *repo->getDocHreestrConGroup(id);
            g.netto = fieldId ? std::optional(1234.05 * double(count)) : std::nullopt;
            repo->updateDocHreestrConGroup(g, false);
            return id;
        };
        group(70, 12, std::nullopt);
        refusedGroup = group(70, 8, 9101);
        group(std::nullopt, 20, std::nullopt);
        // Stored with a server id and deleted at once, so the section has a deleted group without
        // a field.
        refusedGroupDeletion = group(std::nullopt, 4, 9102);
        repo->removeDocHreestrConGroupList(QList<qint64>{refusedGroupDeletion});
        if (auto deletion = repo->getModDocDeleteFromDoc(refusedGroupDeletion, IDocumentType::hreestrConGroup)) {
            deletion->error = u"Группа уже отгружена"_s;
            repo->updateModDocDelete(*deletion);
        }
        // A copy is taken before the update, and the error is then put on the change record as
        // with the box.
        const HreestrConGroupModel refusedStored = *repo->getDocHreestrConGroup(refusedGroup);
        docs->updateDocHreestrConGroup(refusedStored, true, 1001, u"screens"_s);
        if (auto update = repo->getModDocUpdateFromDoc(refusedGroup, IDocumentType::hreestrConGroup)) {
            update->error = u"Клетка закрыта"_s;
            repo->updateModDocUpdate(*update);
        }
        conGroupOpener = std::make_unique<WidgetConGroupDialogs>(*session);

        reads = std::make_unique<StoreTripPartReads>(*repo);
        opener = std::make_unique<WidgetTripListDialogs>(SessionLists::of(*session));
        life = std::make_unique<PageLife>(*timers);
        // The sections built later receive these services, so both stores must be in place before
        // the first one is made.
        services.put<WpStore>(session);
        services.put<SettingsStore>(settingsStore);
    }

    // Makes a new list over the shared data; the caller owns it. The context's lambdas hold this
    // site's address, so the list must not outlive the site. The trip is always in the laboratory
    // state and the selected lot is the first one, whatever the admin flag.
    std::unique_ptr<TripBoxList> list(bool admin)
    {
        TripListContext context;
        context.tripId = [this] { return std::optional(tripId); };
        context.status = [] { return DocStatuses::laboratory; };
        context.selectedLot = [this] { return std::optional(session->harvLotList.value()[0]); };
        context.isAdmin = admin;
        return std::make_unique<TripBoxList>(
            TripBoxLinks{.session = SessionLists::of(*session),
                         .docs = *docs,
                         .sys = *sys,
                         .settings = *settingsStore,
                         .reads = *reads,
                         .dialogs = *dialogs,
                         .print = print,
                         .opener = *opener},
            context, *life);
    }
};

// Gathers the site's objects for the ticket list and dialog. They still belong to the site, so the
// links must not be used after it.
TripTicketLinks ticketLinks(TripListsSite &s)
{
    return TripTicketLinks{.session = *s.session,
                           .docs = *s.docs,
                           .settings = *s.settingsStore,
                           .reads = *s.reads,
                           .dialogs = *s.dialogs,
                           .timers = *s.timers,
                           .clock = s.clock,
                           .opener = *s.ticketOpener};
}

// Built on first use and shared by all the pictures here, so the sample records are stored once.
TripListsSite &tripListsSite()
{
    static ScreenSite<TripListsSite> site;
    return site.get();
}

// Lists kept for as long as the pictures run.
std::vector<std::unique_ptr<TripBoxList>> &tripLists()
{
    // Holding pointers keeps a list at its address when the vector grows, so references given out
    // earlier stay valid.
    static std::vector<std::unique_ptr<TripBoxList>> lists;
    return lists;
}

// Adds a fresh list on each call, so a dialog opened as administrator does not change the list
// behind a section.
TripBoxList &loadedTripList(bool admin)
{
    // Asked for before the vector of lists, so the site's static is finished first and destroyed
    // last, after the lists that use it.
    auto &s = tripListsSite();
    tripLists().push_back(s.list(admin));
    TripBoxList &l = *tripLists().back();
    // The load is started and not waited for here. The list is passed as a parameter, since a
    // capture would not outlast the temporary lambda.
    [](TripBoxList *list) -> QCoro::Task<> { co_await list->load(); }(&l);
    return l;
}

QWidget *tripBoxSection()
{
    auto *holder = new QWidget;
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(new TripBoxSection(loadedTripList(false), tripListsSite().services));
    // The stretch takes up the spare height, so the section stays at the top.
    layout->addStretch(1);
    return holder;
}

// Without an id the dialog is for a new box; with one it shows the stored box. A list is loaded in
// both cases, as the dialog works on it.
void openBoxDialog(QWidget *window, std::optional<qint64> boxId, bool admin, bool readOnly)
{
    auto &s = tripListsSite();
    TripBoxList &list = loadedTripList(admin);
    std::optional<HreestrBoxModel> box;
    if (boxId) {
        box = *s.repo->getDocHreestrBox(*boxId);
        // The error is set on the local copy and is not written back, so the stored box keeps its
        // own state for other pictures.
        box->error = u"Номер ящика уже занят"_s;
    }
    auto dialog = std::make_shared<TripBoxDialog>(list, TripBoxDialog::Setup{box, readOnly});
    [](std::shared_ptr<TripBoxDialog> d) -> QCoro::Task<> { co_await d->start(); }(dialog);
    // Typed after start() has been called, and through the dialog's input handler. The value is
    // one above a full hundred per cent.
    if (!boxId)
        dialog->onPercentTyped(u"101"_s);
    buildTripBoxDialog(dialog)->show(window);
}

// Keeps the ticket lists alive after the function that made them returns, as the section is given
// a reference.
std::vector<std::unique_ptr<TripTicketList>> &ticketLists()
{
    static std::vector<std::unique_ptr<TripTicketList>> lists;
    return lists;
}

QWidget *tripTicketSection()
{
    auto &s = tripListsSite();
    TripListContext context;
    // Capturing by reference is sound here because s names the static site, not a local object.
    context.tripId = [&s] { return std::optional(s.tripId); };
    context.status = [] { return DocStatuses::laboratory; };
    // The netto of 8000 is well above the stored ticket weights, 1234.05 and the deleted ticket's
    // 7, so the two do not balance.
    context.netto = [] { return std::optional(8000.0); };
    context.harvPlans = [&s] { return s.session->harvPlanList.value(); };
    // The links are a temporary here, while the dialog below is handed a kept copy.
    ticketLists().push_back(std::make_unique<TripTicketList>(ticketLinks(s), context, *s.life));
    TripTicketList &l = *ticketLists().back();
    [](TripTicketList *list) -> QCoro::Task<> { co_await list->load(); }(&l);
    auto *holder = new QWidget;
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(new TripTicketSection(l, s.services));
    layout->addStretch(1);
    return holder;
}

// Links kept for as long as the pictures run.
std::vector<std::unique_ptr<TripTicketLinks>> &keptTicketLinks()
{
    static std::vector<std::unique_ptr<TripTicketLinks>> links;
    return links;
}

// Without an id the dialog is for a new ticket; otherwise it loads the stored one by id in
// start(). The links go into the kept vector first, because the dialog is given a reference to
// them and stays open after this returns.
void openTicketDialog(QWidget *window, std::optional<qint64> ticketId, bool admin)
{
    auto &s = tripListsSite();
    keptTicketLinks().push_back(std::make_unique<TripTicketLinks>(ticketLinks(s)));
    TripTicketDialog::Setup setup;
    setup.ticketId = ticketId;
    setup.tripId = s.tripId;
    setup.offeredPlans = s.session->harvPlanList.value();
    setup.isAdmin = admin;
    auto dialog = std::make_shared<TripTicketDialog>(*keptTicketLinks().back(), *s.life, std::move(setup));
    [](std::shared_ptr<TripTicketDialog> d) -> QCoro::Task<> { co_await d->start(); }(dialog);
    if (!ticketId) {
        // Number 1201 is already taken by the first stored ticket of this trip, and the bunker
        // count is zero.
        dialog->onNumberTyped(u"1201"_s);
        dialog->onBunkerTyped(u"0"_s);
    }
    buildTripTicketDialog(dialog)->show(window);
}

// Keeps the group lists for as long as the pictures run, at fixed addresses like the box lists.
std::vector<std::unique_ptr<TripConGroupLists>> &conGroupLists()
{
    static std::vector<std::unique_ptr<TripConGroupLists>> lists;
    return lists;
}

QWidget *tripConGroupSection()
{
    auto &s = tripListsSite();
    TripListContext context;
    context.tripId = [&s] { return std::optional(s.tripId); };
    context.status = [] { return DocStatuses::laboratory; };
    // A tara is supplied here in place of the netto that the ticket section gets.
    context.tara = [] { return std::optional(12000.0); };
    conGroupLists().push_back(std::make_unique<TripConGroupLists>(TripConGroupLinks{*s.session, *s.docs, *s.sys},
                                                                  *s.settingsStore, *s.reads, *s.dialogs,
                                                                  *s.conGroupOpener, context, *s.life));
    TripConGroupLists &l = *conGroupLists().back();
    [](TripConGroupLists *lists) -> QCoro::Task<> { co_await lists->load(true); }(&l);
    auto *holder = new QWidget;
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(new TripConGroupSection(l, s.services));
    layout->addStretch(1);
    return holder;
}

// Opens the editor for one kind of group. start() comes first, then onAdd() puts in a row, so the
// picture does not depend on stored groups.
void openConGroupEdit(QWidget *window, TripConGroupEdit::Kind kind)
{
    auto &s = tripListsSite();
    auto edit = std::make_shared<TripConGroupEdit>(TripConGroupLinks{*s.session, *s.docs, *s.sys}, kind, s.tripId);
    edit->start();
    edit->onAdd();
    buildTripConGroupEditDialog(edit, *s.session)->show(window);
}

// The card of a group as an administrator sees it (the rights are read as it is built).
void openConGroupCard(QWidget *window, qint64 groupId, bool admin)
{
    auto &s = tripListsSite();
    // A copy of the current user, kept to be put back at the end. If nobody is set, a blank person
    // stands in for the viewer and the empty value is restored.
    const std::optional<PersonModel> weigher = s.session->currentUser.value();
    PersonModel viewer = weigher.value_or(PersonModel{});
    viewer.signAdmin = admin;
    s.session->currentUser.set(viewer);
    auto card = std::make_shared<OpenConGroupDialog>(TripConGroupLinks{*s.session, *s.docs, *s.sys}, groupId, false);
    card->start();
    buildOpenConGroupDialog(card)->show(window);
    // Put back only after the dialog is built and shown, because the rights are read during the
    // build; the pictures that follow then see the usual weigher.
    s.session->currentUser.set(weigher);
}

// Fills the form before the dialog is built: 12 boxes of the first lot in the first package type,
// with the percent given as zero rather than left blank. Nothing is stored.
void openBulkDialog(QWidget *window)
{
    auto &s = tripListsSite();
    auto form = std::make_shared<BulkBoxForm>();
    form->countText.set(u"12"_s);
    form->lot.set(s.session->harvLotList.value()[0]);
    form->packageType.set(s.session->packageTypeList.value()[0]);
    form->percentText.set(u"0"_s);
    buildBulkBoxDialog(form, SessionLists::of(*s.session))->show(window);
}

// Every table of the window scrolled sideways to its end: the columns a
// narrow window keeps out of view at first.
void scrollTablesToTheEnd(QWidget *window)
{
    // The areas are found by object name at any depth, and a window without them is left as it is.
    // Where the table fits, the maximum is the starting position and nothing moves. The range is
    // right only after layout, so the window has to be laid out first.
    for (QScrollArea *area : window->findChildren<QScrollArea *>(u"vw.tableHorizontalScroll"_s))
        area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
}

} // namespace

// Sections are built as the page itself, while dialogs open over a bare widget in the second step.
// Record ids are read from the site inside the lambdas, so making this list does not build the
// site. Id 987654 belongs to no group stored here and gives the card without a record.
std::vector<Screen> tripListScreens()
{
    const QSize page(1280, 720);
    return {
        {u"trip-boxes"_s, page, [] { return tripBoxSection(); }, {}},
        {u"trip-boxes-min-size"_s, QSize(640, 480), [] { return tripBoxSection(); }, {}},
        {u"trip-box-new"_s, page, [] { return new QWidget; },
         [](QWidget *w) { openBoxDialog(w, std::nullopt, false, false); }},
        {u"trip-box-admin"_s, page, [] { return new QWidget; },
         [](QWidget *w) { openBoxDialog(w, tripListsSite().refusedBox, true, false); }},
        {u"trip-box-readonly"_s, page, [] { return new QWidget; },
         [](QWidget *w) { openBoxDialog(w, tripListsSite().refusedBox, false, true); }},
        {u"trip-box-min-size"_s, QSize(640, 480), [] { return new QWidget; },
         [](QWidget *w) { openBoxDialog(w, tripListsSite().refusedBox, true, false); }},
        {u"trip-boxes-bulk"_s, page, [] { return new QWidget; }, &openBulkDialog},
        {u"trip-con-groups"_s, page, [] { return tripConGroupSection(); }, {}},
        {u"trip-con-groups-min-size"_s, QSize(640, 480), [] { return tripConGroupSection(); }, {}},
        {u"trip-con-group-first-edit"_s, QSize(1400, 720), [] { return new QWidget; },
         [](QWidget *w) { openConGroupEdit(w, TripConGroupEdit::Kind::first); }},
        {u"trip-con-group-last-edit"_s, page, [] { return new QWidget; },
         [](QWidget *w) { openConGroupEdit(w, TripConGroupEdit::Kind::last); }},
        {u"trip-con-group-card"_s, page, [] { return new QWidget; },
         [](QWidget *w) { openConGroupCard(w, tripListsSite().refusedGroup, true); }},
        {u"trip-con-group-card-deleted"_s, page, [] { return new QWidget; },
         [](QWidget *w) { openConGroupCard(w, tripListsSite().refusedGroupDeletion, true); }},
        {u"trip-con-group-card-none"_s, page, [] { return new QWidget; },
         [](QWidget *w) { openConGroupCard(w, 987654, false); }},
        {u"trip-con-group-card-min-size"_s, QSize(640, 480), [] { return new QWidget; },
         [](QWidget *w) { openConGroupCard(w, tripListsSite().refusedGroup, true); }},
        {u"trip-tickets"_s, page, [] { return tripTicketSection(); }, {}},
        {u"trip-tickets-min-size"_s, QSize(640, 480), [] { return tripTicketSection(); }, {}},
        {u"trip-tickets-min-size-scrolled"_s, QSize(640, 480), [] { return tripTicketSection(); }, &scrollTablesToTheEnd},
        {u"trip-ticket-new"_s, QSize(1280, 900), [] { return new QWidget; },
         [](QWidget *w) { openTicketDialog(w, std::nullopt, false); }},
        {u"trip-ticket-deleted-admin"_s, QSize(1280, 900), [] { return new QWidget; },
         [](QWidget *w) { openTicketDialog(w, tripListsSite().refusedTicket, true); }},
        {u"trip-ticket-min-size"_s, QSize(640, 480), [] { return new QWidget; },
         [](QWidget *w) { openTicketDialog(w, std::nullopt, false); }},
    };
}

} // namespace vm::screens
