/*
 * Fills the boxes, unloadings and weighings tabs of a trip page and ties their lists to the page
 * controller. A holder object, a child of the page, owns the lists, their dialogs and the
 * subscriptions between them. The lists read the trip's state through the getters of a
 * TripListContext, and their rows are copied back into the controller as plain models after each
 * change. Edit modes flow the other way, from the controller to the lists. The subscriptions are
 * made before the first loads start, so the loaded rows reach the controller.
 */
#include "ui/page/docs_concrete_hreestr_reis/lists/reis_lists_placing.h"

#include "domain/store/settings/settings_store.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/wp_store.h"
#include "domain/store/wp_sys_store.h"
#include "ui/page/boxes/trip_box_list.h"
#include "ui/page/boxes/trip_box_views.h"
#include "ui/page/doc_core/page_seams.h"
#include "ui/page/docs_concrete_hreestr_reis/lists/trip_con_group_lists.h"
#include "ui/page/docs_concrete_hreestr_reis/lists/trip_con_group_views.h"
#include "ui/page/docs_concrete_hreestr_reis/lists/trip_fields_check.h"
#include "ui/page/docs_concrete_hreestr_reis/lists/trip_ticket_list.h"
#include "ui/page/docs_concrete_hreestr_reis/lists/trip_ticket_views.h"
#include "ui/page/docs_concrete_hreestr_reis/reis_page.h"
#include "ui/page/docs_concrete_hreestr_reis/reis_page_controller.h"
#include "ui/router/navigator.h"
#include "ui/router/page_life.h"
#include "ui/router/routes.h"
#include "ui/widget/app_introduce_controller.h"
#include "utils/services.h"

#include <QVariantMap>

namespace vm {

namespace {

// Everything the lists of one page view hold; ends with the view.
class ReisListsHolder final : public QObject {
public:
    ReisListsHolder(QObject *parent, TimerFactory &timers) : QObject(parent), life(timers) {}
    ~ReisListsHolder() override
    {
        // The order matters: subscriptions go first because their callbacks use plain pointers to
        // the lists, then the life that runs the lists' tasks is ended, and then the lists
        // themselves are destroyed.
        subscriptions.clear();
        life.end();
        conGroups.reset();
        tickets.reset();
        boxes.reset();
    }
    PageLife life;
    // The reads and dialogs are handed to the lists by reference. The destructor resets the lists
    // explicitly, so these helpers, destroyed after its body has run, outlive their users.
    std::unique_ptr<StoreTripPartReads> reads;
    std::unique_ptr<WidgetTripListDialogs> boxDialogs;
    std::unique_ptr<WidgetTicketDialogs> ticketDialogs;
    std::unique_ptr<TripBoxList> boxes;
    std::unique_ptr<TripTicketList> tickets;
    std::unique_ptr<WidgetConGroupDialogs> conGroupDialogs;
    std::unique_ptr<TripConGroupLists> conGroups;
    std::vector<Subscription> subscriptions;
};

// The session is taken by value, so the coroutine's frame keeps the store alive until the send
// ends, even if the page closes meanwhile.
QCoro::Task<> reisListsShortSend(std::shared_ptr<WpStore> session)
{
    co_await session->docsShortSendingSynchronize(true);
}

QCoro::Task<> reisListsSaveTrip(DocsConcreteHreestrReisPageController *c, QString reason)
{
    co_await c->onApplyTap(std::move(reason), true);
}

QCoro::Task<> reisListsReloadTrip(DocsConcreteHreestrReisPageController *c)
{
    co_await c->reloadAfterListChange();
}

// Loads the tickets first, since the rows are empty until then, and opens the one with the given
// local id. If no row has that id, nothing opens and the list simply stays loaded.
QCoro::Task<> reisListsOpenShownTicket(TripTicketList *tickets, qint64 ticketId)
{
    co_await tickets->load();
    for (const TripTicketRow &row : tickets->rows()) {
        if (row.ticket.id == ticketId) {
            co_await tickets->onRowTap(row.ticket, true);
            co_return;
        }
    }
}

} // namespace

void placeReisLists(DocsConcreteHreestrReisPage &page, DocsConcreteHreestrReisPageController &c,
                    const RouteContext &context)
{
    Services &services = context.services;
    const std::shared_ptr<WpStore> session = services.shared<WpStore>();
    const std::shared_ptr<WpDocsStore> docs = services.shared<WpDocsStore>();
    const std::shared_ptr<WpSysStore> sys = services.shared<WpSysStore>();
    const std::shared_ptr<SettingsStore> settings = services.shared<SettingsStore>();
    // Without one of these stores nothing is placed: the tabs get no content and the controller no
    // list loaders.
    if (!session || !docs || !sys || !settings)
        return;
    const PageSeams seams = PageSeams::of(context);
    // Parented to the page, so Qt deletes it along with the page; there is no explicit delete.
    auto *holder = new ReisListsHolder(&page, seams.timers);
    holder->reads = std::make_unique<StoreTripPartReads>(docs->repository());
    holder->boxDialogs = std::make_unique<WidgetTripListDialogs>(SessionLists::of(*session), &page);
    holder->ticketDialogs = std::make_unique<WidgetTicketDialogs>(&page);
    Navigator *navigator = &context.navigator;
    const auto openChangeLog = [navigator, holder](IDocumentType kind, std::optional<qint64> serverId, qint64 localId) {
        QVariantMap args{{QStringLiteral("docType"), QVariant::fromValue(kind)}, {QStringLiteral("docId"), localId}};
        // The server id is optional: a document without one is passed on by its local id alone.
        if (serverId)
            args.insert(QStringLiteral("docServerId"), *serverId);
        // The lambda has no captures and takes its data as parameters, because a coroutine keeps
        // parameters in its frame but not the captures of a temporary lambda.
        holder->life.spawn([](Navigator *nav, QVariantMap a) -> QCoro::Task<> {
            co_await nav->push(route::docChangeLog, RouteArgs(std::move(a)));
        }(navigator, std::move(args)));
    };
    const auto shortSend = [session] { return reisListsShortSend(session); };

    // Most entries are getters, so a list sees the controller's current value at each call and not
    // the one from placing time. isAdmin and fromChLog are the exception: they are read once here.
    TripListContext base;
    base.tripId = [&c] { return c.docId(); };
    base.status = [&c] { return c.status(); };
    base.readonly = [&c] { return c.readonly(); };
    base.lockDate = [&c] { return c.trip() ? c.trip()->lockDate : std::nullopt; };
    // An introduce value that is not set yet counts as not posted.
    base.posted = [&c] { return c.introduceController().introduce().value_or(false); };
    base.selectedLot = [&c] { return c.selectedHarvLot(); };
    base.netto = [&c] { return c.netto(); };
    base.tara = [&c] { return c.tara(); };
    base.brutto = [&c] { return c.brutto(); };
    base.harvPlans = [&c] { return c.harvPlanList(); };
    base.offeredPlans = [&c] { return c.harvPlanFilteredList(); };
    base.isAdmin = c.isAdmin();
    base.fromChLog = c.fromChLog();

    holder->boxes = std::make_unique<TripBoxList>(
        TripBoxLinks{.session = SessionLists::of(*session),
                     .docs = *docs,
                     .sys = *sys,
                     .settings = *settings,
                     .reads = *holder->reads,
                     .dialogs = seams.dialogs,
                     .print = seams.print,
                     .opener = *holder->boxDialogs,
                     .shortSend = shortSend,
                     .openChangeLog = openChangeLog},
        base, holder->life);
    TripBoxList *boxes = holder->boxes.get();
    // The checks of the page read the boxes after every load; in box mode the
    // fields of the tickets and of the boxes' lots are compared first, so the
    // statuses the page offers next follow the comparison.
    holder->subscriptions.push_back(boxes->rows.subscribe([&c](const std::vector<TripBoxRow> &rows) {
        QList<HreestrBoxModel> list;
        for (const TripBoxRow &r : rows)
            list << r.box;
        // The new boxes come from the list just built, because the controller still holds the
        // previous ones until setBoxes runs below; the tickets are taken from the controller.
        if (c.boxMode())
            c.isFieldsMismatch.set(tripTicketAndBoxFieldsDiffer(c.ticketList.value(), list, c.harvLotList));
        c.setBoxes(list);
    }));

    holder->tickets = std::make_unique<TripTicketList>(
        TripTicketLinks{.session = *session,
                        .docs = *docs,
                        .settings = *settings,
                        .reads = *holder->reads,
                        .dialogs = seams.dialogs,
                        .timers = seams.timers,
                        .clock = seams.clock,
                        .opener = *holder->ticketDialogs,
                        .shortSend = shortSend,
                        .openChangeLog = openChangeLog},
        base, holder->life);
    TripTicketList *tickets = holder->tickets.get();
    holder->subscriptions.push_back(tickets->rows.subscribe([&c](const std::vector<TripTicketRow> &rows) {
        QList<HreestrTicketModel> list;
        for (const TripTicketRow &r : rows)
            list << r.ticket;
        // The mirror of the boxes' subscription: fresh tickets are compared with the boxes the
        // controller already holds, again before setTickets. Whichever list loads last therefore
        // compares the two complete sets.
        if (c.boxMode())
            c.isFieldsMismatch.set(tripTicketAndBoxFieldsDiffer(list, c.boxList, c.harvLotList));
        c.setTickets(list);
    }));

    // A copy, so that nettoReload is set for the weighings alone; the boxes and tickets were given
    // the base context without it.
    TripListContext groupContext = base;
    holder->conGroupDialogs = std::make_unique<WidgetConGroupDialogs>(*session, &page);
    ReisListsHolder *h = holder;
    // The reload is started as a task of the holder's life and not awaited, so the list that calls
    // this goes on at once.
    groupContext.nettoReload = [&c, h] { h->life.spawn(reisListsReloadTrip(&c)); };
    holder->conGroups = std::make_unique<TripConGroupLists>(TripConGroupLinks{*session, *docs, *sys}, *settings,
                                                            *holder->reads, seams.dialogs, *holder->conGroupDialogs,
                                                            groupContext, holder->life);
    TripConGroupLists *groups = holder->conGroups.get();
    groups->saveTrip = [&c](QString reason) { return reisListsSaveTrip(&c, std::move(reason)); };
    groups->openChangeLog = openChangeLog;
    // The controller takes both halves in one call, so both are collected again whichever of them
    // changed.
    const auto reportGroups = [&c, groups] {
        QList<HreestrConGroupModel> first, last;
        for (const TripConGroupRow &r : groups->firstRows())
            first << r.group;
        for (const TripConGroupRow &r : groups->lastRows())
            last << r.group;
        c.setConGroups(first, last);
    };
    holder->subscriptions.push_back(groups->firstRows.subscribe([reportGroups](const auto &) { reportGroups(); }));
    holder->subscriptions.push_back(groups->lastRows.subscribe([reportGroups](const auto &) { reportGroups(); }));
    holder->subscriptions.push_back(c.isConGroupsEdit.subscribe([groups](bool on) { groups->followEditMode(on); }));

    // The page keeps the edit modes; the rows follow them.
    holder->subscriptions.push_back(c.isBoxEdit.subscribe([boxes](bool on) { boxes->followEditMode(on); }));
    holder->subscriptions.push_back(c.isTicketEdit.subscribe([tickets](bool on) { tickets->followEditMode(on); }));

    auto *boxSection = new TripBoxSection(*boxes, services);
    auto *ticketSection = new TripTicketSection(*tickets, services);
    page.setTabContent(ReisTab::boxes, boxSection);
    page.setTabContent(ReisTab::unloadings, ticketSection);
    auto *groupSection = new TripConGroupSection(*groups, services);
    page.setTabContent(ReisTab::weighings, groupSection);
    // The sections are redrawn when the status or the document id changes, for instance when a new
    // trip gets its id on saving; the rows are not loaded again here.
    const auto refresh = [boxSection, ticketSection, groupSection] {
        boxSection->refresh();
        ticketSection->refresh();
        groupSection->refresh();
    };
    holder->subscriptions.push_back(c.status.subscribe([refresh](DocStatuses) { refresh(); }));
    holder->subscriptions.push_back(c.docId.subscribe([refresh](const std::optional<qint64> &) { refresh(); }));

    // These loaders let the controller reload a tab later. The flags differ from the first loads
    // below: the boxes pass true here and not there, the weighings the other way round.
    c.setListLoader(ReisTab::boxes, [boxes] { return boxes->load(true); });
    c.setListLoader(ReisTab::unloadings, [tickets] { return tickets->load(); });
    c.setListLoader(ReisTab::weighings, [groups] { return groups->load(); });
    holder->life.spawn(groups->load(true));
    holder->life.spawn(boxes->load());
    // Either branch loads the tickets once: the coroutine that opens a requested ticket does the
    // loading itself, so a separate load next to it would be a second one.
    if (const std::optional<qint64> shown = c.showTiket())
        holder->life.spawn(reisListsOpenShownTicket(tickets, *shown));
    else
        holder->life.spawn(tickets->load());
}

} // namespace vm
