/*
 * Runs the journal of one harvest registry: its trips, their table, the registry's own status, the
 * reverse weighing, the driver registries and the prints. Data flows one way: reload() reads the
 * trips and completes each with summInfoFromDoc(), onActiveDriverTap() filters them into m_rows,
 * sortRows() orders and numbers those rows and hands them to the table.
 * updateReverseWeightingList() then derives the weighing feed from the same rows and ends in
 * setDocStatus(), which may move the registry out of draft. After a single trip changes,
 * reloadRow() patches it in both trips and m_rows and runs the later steps again. User actions
 * write through the documents store first and refresh afterwards, mostly as coroutines tied to
 * m_life.
 */
#include "ui/page/journals/docs_hreestr/docs_hreestr_controller.h"

#include "domain/model/reference/doc_lock.h"
#include "domain/repository/wp_collections_repository.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_sys_store.h"
#include "ui/l18n/app_localization.h"
#include "ui/page/doc_core/doc_gone.h"
#include "ui/page/journals/docs_hreestr/driver_registry_forming.h"
#include "ui/page/journals/viewing_all_docs/all_docs_cells.h"
#include "utils/clock.h"
#include "utils/date_format.h"
#include "utils/name_operations.h"

#include <algorithm>

namespace vm {

namespace {

const QString &hreestrTagPrefix()
{
    static const QString prefix = QStringLiteral("docs_hreestr_component_controller");
    return prefix;
}

// Builds the tag that tells the store which call made a change: hreestrTag(4, "_setDocStatus")
// gives "docs_hreestr_component_controller (4), _setDocStatus". The number tells apart several
// calls within one operation.
QString hreestrTag(int n, const char *operation)
{
    return hreestrTagPrefix() + QStringLiteral(" (") + QString::number(n) + QStringLiteral("), ")
           + QString::fromUtf8(operation);
}

} // namespace

// The status helper works through callbacks into this object, so it reads and writes the registry
// held here and keeps no copy of its own in this code. The sort column is shared when the links
// supply one; otherwise the controller's own m_ownSort is used, so sortRows() can rely on a
// non-null pointer.
DocsHreestrController::DocsHreestrController(HarvestJournalLinks links, HreestrModel reestr, HarvestJournalMode mode)
    : m_links(std::move(links)), m_reestr(std::move(reestr)), m_mode(std::move(mode)),
      m_status(m_reestr.status, true, m_life, actionError,
               {.write =
                    [this](DocStatuses s) {
                        // What the server gave it meanwhile (its id, its number) stays.
                        readStoredReestr();
                        // The new status goes onto a copy. If the write throws, m_reestr still
                        // holds the status it had before.
                        HreestrModel saved = m_reestr;
                        saved.status = s;
                        sayingWhenDocumentGone([&] {
                            m_links.docs->updateDocHreestr(saved, userId(), hreestrTag(0, "onSaveStatusTap"));
                        });
                    },
                .settle = [this](bool sent) { settleStatus(sent); },
                .childrenOpen = [this] { return tripsOpen(); },
                .shortSend = m_links.shortSend}),
      m_prints(m_links, m_life, actionError), flow(m_status.flow),
      modUpdateError(journal::parentUpdateError(m_links.docs->repository(), m_reestr.id, IDocumentType::hreestr)),
      drivers(m_driverFilter.drivers), newDrivers(m_driverFilter.newDrivers), activeDriver(m_driverFilter.activeDriver),
      activeNewDriver(m_driverFilter.activeNewDriver), lastPrintChoice(m_prints.lastChoice),
      m_sortColumn(m_links.sortColumn ? m_links.sortColumn : &m_ownSort)
{
    // Closing starts out blocked because no trips have been read yet. setDocStatus() later tells
    // the flow whether trips still stand in the way.
    flow.blockedStatuses.assign({DocStatuses::closed});
    // The registry handed over may be a copy taken before a send gave it its server id.
    readStoredReestr();
    // Reads the stored registry again whenever the followed session data reports a change, so a
    // server id or number that arrives while the journal is open reaches the title and the id
    // card.
    m_followStored = followStoredParent(m_links.session, [this] { readStoredReestr(); });
}

void DocsHreestrController::readStoredReestr()
{
    // The status is the journal's own (edited, saved): only what the server
    // gives the registry (and a send's failure) is taken.
    WpCollectionsRepository &repo = m_links.docs->repository();
    const bool changed = takeStoredParent(m_reestr, [&](qint64 id) { return repo.getDocHreestr(id); });
    // reestrRead is a plain counter. Only the fact that it changed matters to its observers, so it
    // is raised just when something was really taken over.
    if (changed)
        reestrRead.setForced(reestrRead.value() + 1);
}

// The life is ended in the destructor's body, while all members still exist, because tasks and
// callbacks bound to it refer to them.
DocsHreestrController::~DocsHreestrController()
{
    m_life.end();
}

std::optional<ZskModel> DocsHreestrController::site() const
{
    return journal::currentSite(m_links.session);
}

// A registry is locked by its own flag, or by its shift date measured against the current site's
// harvest lock date. Without a current site there is no date to compare, and the flag alone
// decides.
bool DocsHreestrController::locked() const
{
    if (m_reestr.locked)
        return true;
    const std::optional<ZskModel> zsk = site();
    return isLockedByDate(m_reestr.whiftDate, zsk ? zsk->harvLockDate : std::nullopt);
}

bool DocsHreestrController::hasSignDocs() const
{
    return journal::userSignsDocs(m_links.session);
}

bool DocsHreestrController::isAdmin() const
{
    return journal::userIsAdmin(m_links.session);
}

bool DocsHreestrController::isSupport() const
{
    return journal::userIsSupport(m_links.session);
}

// Judged by the saved status, not the selected one: choosing "closed" without saving it does not
// make the journal read-only.
bool DocsHreestrController::readonly() const
{
    return flow.saved.value() == DocStatuses::closed || locked() || !hasSignDocs();
}

// Gives -1 when nobody is signed in or the user has no id, so callers can pass the result on
// without a check.
qint64 DocsHreestrController::userId() const
{
    const auto *user = m_links.session.currentUser;
    return user && user->value() && user->value()->userId ? *user->value()->userId : -1;
}

bool DocsHreestrController::appModeConGroups() const
{
    return m_links.settings && m_links.settings->global().appMode.contains(AppModes::conGroups);
}

bool DocsHreestrController::pagingDisabled() const
{
    return m_links.settings ? m_links.settings->docs().hRLTablePerPageDisabled : true;
}

// Looks the shift up by the registry's shift id; the result is empty when the session's list does
// not hold it, and title() then leaves the shift number blank.
std::optional<WorkShiftModel> DocsHreestrController::wshift() const
{
    if (const WorkShiftModel *w = journal::findIn(journal::listOf(m_links.session.workShiftList), m_reestr.wshiftId))
        return *w;
    return std::nullopt;
}

QString DocsHreestrController::title() const
{
    // The server numbers a registry: until its number is here the title
    // names the shift alone.
    const std::optional<WorkShiftModel> w = wshift();
    // The first letter of the word is left off on purpose, because its case depends on its place:
    // the title starts with "Смена № 2 за ..." when there is no registry number, and reads "№ 15,
    // смена № 2 за ..." when there is one.
    const QString shift = QStringLiteral("мена № ") + (w ? QString::number(w->shiftNumb) : QString())
                          + QStringLiteral(" за ") + kDateFormatter.format(m_reestr.whiftDate);
    if (!m_reestr.docNum)
        return QStringLiteral("С") + shift;
    return QStringLiteral("№ ") + QString::number(*m_reestr.docNum) + QStringLiteral(", с") + shift;
}

// With server id 812 and local id 45 the text is "Srv: 812 Local: 45"; before the server has given
// an id, only the local part is shown.
QString DocsHreestrController::idCardText() const
{
    QString text;
    if (m_reestr.serverId)
        text += QStringLiteral("Srv: ") + QString::number(*m_reestr.serverId) + QStringLiteral(" ");
    return text + QStringLiteral("Local: ") + QString::number(m_reestr.id);
}

// ---- the summary of one trip

HreestrReisModel DocsHreestrController::summInfoFromDoc(bool reestrLocked, const HreestrReisModel &trip,
                                                        WpDocsStore &docs, const std::optional<ZskModel> &site,
                                                        bool errors, const std::optional<ModIntroduceModel> &introduce)
{
    WpCollectionsRepository &repo = docs.repository();
    // A posting record passed in by the caller is used as it is; the repository is asked only when
    // none was given.
    const std::optional<ModIntroduceModel> posting =
        introduce ? introduce : repo.getModIntroduceFromDoc(trip.id, IDocumentType::hreestrReis);
    // The trip's own error comes first, so pending records are searched only when it has none. The
    // chain goes through posting, update, deletion and the driver registry link, and stops at the
    // first failed one, since a single failure is enough to mark the row.
    bool pendingError = false;
    if (!trip.error && errors) {
        if (posting && posting->error)
            pendingError = true;
        else if (const auto u = repo.getModDocUpdateFromDoc(trip.id, IDocumentType::hreestrReis); u && u->error)
            pendingError = true;
        else if (const auto d = repo.getModDocDeleteFromDoc(trip.id, IDocumentType::hreestrReis); d && d->error)
            pendingError = true;
        else if (const auto l = repo.getModHreestrReisModDreestrFromPpu(trip.id); l && l->error)
            pendingError = true;
    }
    HreestrReisModel out = trip;
    // A posting record turns the mark on when its direction is set, or as long as it has no
    // sending timestamp. In other cases the trip's own mark stands, as nothing here turns it off.
    if (posting && (posting->introduceDirection || !posting->sendingTimestamp))
        out.introduceStatus = true;
    // The dot is a marker and not a message: it makes the row show a warning. onRowTap() removes
    // it again before the trip is handed on, so the text must stay the same in both places.
    if (pendingError)
        out.error = QStringLiteral(".");
    // An existing lock date is kept. When the registry is locked but the site has no lock date,
    // kMinDateTime is stored, because other code tests only whether a lock date is present.
    if (!out.lockDate) {
        const std::optional<DateTime> siteLock = site ? site->harvLockDate : std::nullopt;
        if (reestrLocked || isLockedByDate(trip.createTimestamp, siteLock))
            out.lockDate = siteLock.value_or(kMinDateTime);
    }
    return out;
}

// ---- loading

QCoro::Task<> DocsHreestrController::reload()
{
    const int generation = m_generation.begin();
    WpCollectionsRepository &repo = m_links.docs->repository();
    const QList<HreestrReisModel> read = repo.getDocHreestrReisListFromReestrAsMod(m_reestr.id);
    if (!m_generation.isCurrent(generation))
        co_return;
    std::vector<HreestrReisModel> list;
    const bool isLocked = locked();
    const std::optional<ZskModel> zsk = site();
    // An absent id list lets all trips through, while a list that is present but empty lets none
    // through.
    for (const HreestrReisModel &t : read) {
        if (m_mode.reisIdList && !m_mode.reisIdList->contains(t.id))
            continue;
        list.push_back(summInfoFromDoc(isLocked, t, *m_links.docs, zsk));
    }
    // The order matters: the driver groups are built from the new trips, and only then are the
    // rows filtered. The current driver choice survives a reload as long as there are trips, and
    // is dropped when the registry is empty.
    trips.assign(std::move(list));
    reloadGroupedList();
    if (!trips.empty())
        onActiveDriverTap(activeDriver.value(), activeNewDriver.value());
    else
        onActiveDriverTap(std::nullopt, std::nullopt);
}

// Reloads only when the id filter really differs. The comparison covers the optional as well, so
// going from no filter to an empty list counts as a change.
void DocsHreestrController::didUpdateWidget(std::optional<QList<qint64>> reisIdList)
{
    if (reisIdList == m_mode.reisIdList)
        return;
    m_mode.reisIdList = std::move(reisIdList);
    m_life.spawn(reload());
}

void DocsHreestrController::reloadGroupedList()
{
    m_grouped = m_driverFilter.regroup(trips.value(), m_links.session);
}

// Rebuilds m_rows for the chosen driver, either a known one or a newly entered one. Rows get
// number 0 here, and sortRows() must follow at once to give them their real numbers, because the
// row callbacks find their trip by number.
void DocsHreestrController::onActiveDriverTap(std::optional<DriverModel> driver, std::optional<DriverModel> newDriver)
{
    m_driverFilter.choose(std::move(driver), std::move(newDriver));
    m_rows.clear();
    for (const HreestrReisModel &m : trips.value()) {
        if (m_driverFilter.shows(m))
            m_rows.emplace_back(m, 0);
    }
    const bool chosen = m_driverFilter.chosen();
    // The two flags exclude each other. For a chosen driver with three closed trips, one of them
    // not yet in a driver registry, an update is needed and printing is not offered. Once that
    // trip is linked, the flags swap. A single open trip turns both off.
    const bool allClosed = std::all_of(m_rows.begin(), m_rows.end(),
                                       [](const auto &r) { return r.first.status == DocStatuses::closed; });
    const bool someUnlinked = std::any_of(m_rows.begin(), m_rows.end(),
                                          [](const auto &r) { return !tripInDriverRegistry(r.first); });
    isDreestrUpdateNeeded.set(chosen && allClosed && someUnlinked);
    isDreestrPrintReady.set(chosen && !isDreestrUpdateNeeded.value() && allClosed);
    sortRows(true);
    updateReverseWeightingList();
}

void DocsHreestrController::sortRows(bool goToFirstPage)
{
    // Only columns 1 (status) and 10 (document time) have a sort key. They must match the numbers
    // that columns() passes to sortable(); another number yields no key. A trip without a brutto
    // date sorts as the earliest moment.
    journal::sortSigned(m_rows, m_sortColumn->value(),
                        [](int column, const std::pair<HreestrReisModel, int> &r) -> std::optional<journal::SortKey> {
                            const HreestrReisModel &m = r.first;
                            switch (column) {
                            case 1: return qint64(m.status.value());
                            case 10: return m.bruttoDate.value_or(kMinDateTime).microsecondsSinceEpoch();
                            default: return std::nullopt;
                            }
                        });
    std::vector<vw::TableRow> rows;
    rows.reserve(m_rows.size());
    int n = 0;
    // Numbers are given after sorting, so a row's number is its place in the shown order, starting
    // at 1. The loop binds by reference so that the number is stored in m_rows too, where later
    // lookups read it.
    for (auto &[doc, number] : m_rows) {
        number = ++n;
        rows.push_back(getTableRow(doc, number));
    }
    table.show(std::move(rows), goToFirstPage);
}

// Rebuilds the cells without sorting or renumbering and stays on the same page. It suits changes
// of appearance only, such as the id columns or a journal that has become read-only.
void DocsHreestrController::refreshRows()
{
    std::vector<vw::TableRow> rows;
    for (const auto &[doc, number] : m_rows)
        rows.push_back(getTableRow(doc, number));
    table.show(std::move(rows), false);
}

// The weighing feed is rebuilt as well, since its entries carry row numbers and those have just
// changed.
void DocsHreestrController::onSortTap(int column)
{
    m_sortColumn->set(journal::nextSortColumn(m_sortColumn->value(), column));
    sortRows(true);
    updateReverseWeightingList();
}

// Offers for reverse weighing the shown trips that are in the laboratory status, have no tara yet
// and are not marked deleted. It follows the driver filter because it reads m_rows.
void DocsHreestrController::updateReverseWeightingList()
{
    std::vector<DocFeedView> feed;
    const bool nettoVisible = !appModeConGroups();
    int position = 0;
    for (const auto &[m, number] : m_rows) {
        // Counted before the skip, so the number equals the one in the table: if only rows 2 and 4
        // of four qualify, the feed shows 2 and 4, not 1 and 2.
        ++position;
        if (m.status != DocStatuses::laboratory || m.tara || m.signDel)
            continue;
        DocFeedView item;
        item.id = m.id;
        item.number = position;
        if (const TechModel *v = journal::findIn(journal::listOf(m_links.session.transportList), m.transportId))
            item.transport = v->regnumb;
        item.brutto = m.brutto;
        item.storageId = m.storageId;
        item.prodOrderId = m.prodOrderId;
        item.agnId = m.partyAgnId;
        item.fondId = m.partyFondId;
        item.nettoVisible = nettoVisible;
        feed.push_back(item);
    }
    reverseWeightingList.assign(std::move(feed));
    // Runs after each rebuild of the feed, which makes this the common point where loads, row
    // updates, filter changes and sorting all bring the registry's status up to date.
    setDocStatus();
}

void DocsHreestrController::setDocStatus()
{
    if (flow.status.value() == DocStatuses::closed)
        return;
    // Only the journal of a user who may edit it moves the registry; the
    // saved status moves with it, so that nothing offers a stale one.
    if (m_mode.isJournal && !readonly() && !trips.empty() && flow.status.value() == DocStatuses::draft) {
        // The selected status changes before the write and goes back to draft in the handler below
        // if the write throws. m_reestr is replaced only after the commit, so a failure leaves it
        // untouched and the user sees the error.
        flow.status.set(DocStatuses::inWork);
        HreestrModel saved = m_reestr;
        saved.status = DocStatuses::inWork;
        try {
            flow.commit([&](DocStatuses) {
                sayingWhenDocumentGone(
                    [&] { m_links.docs->updateDocHreestr(saved, userId(), hreestrTag(4, "_setDocStatus")); });
            });
            m_reestr = saved;
        } catch (const std::exception &e) {
            flow.status.set(DocStatuses::draft);
            actionError.setForced(QString::fromUtf8(e.what()));
        }
    }
    // Here a trip counts as finished only when it is closed and linked to a driver registry. This
    // is stricter than tripsOpen(), which looks at the status alone. With no trips at all, all_of
    // yields true and the flow is told that nothing is open.
    const bool ready = std::all_of(trips.value().begin(), trips.value().end(), [](const HreestrReisModel &t) {
        return t.status == DocStatuses::closed && t.dreestrLocalId.has_value();
    });
    flow.setChildrenOpen(!ready);
}

// Known drivers are searched first, by driver id. Newly entered ones that have not been sent yet
// are found by their local id. The result is empty when neither list has the driver.
QString DocsHreestrController::driverName(const HreestrReisModel &trip) const
{
    QString name;
    if (const DriverModel *d = journal::findIn(journal::listOf(m_links.session.driverList), trip.driverId))
        name = d->driverfio;
    else if (const DriverModel *n = journal::findIn(journal::listOf(m_links.session.unsentNewDriverList), trip.driverLocalId))
        name = n->driverfio;
    return name.isEmpty() ? QString() : NameOperations::toFio(NameOperations::toNormalRegister(name));
}

vw::TableRow DocsHreestrController::getTableRow(const HreestrReisModel &m, int number) const
{
    const JournalSession &s = m_links.session;
    vw::TableRow row;
    row.elements.push_back({qint64(m.status.value()), journal::statusText(m.status, m.lockDate.has_value())});
    // Draft and in-work trips count as not closed here; laboratory does not. A posted trip
    // therefore shows "!" while in draft or in work and "+" from the laboratory on, and a trip
    // that is not posted shows "-".
    const bool notClosed = m.status == DocStatuses::draft || m.status == DocStatuses::inWork;
    QString posting = QStringLiteral("-");
    if (m.introduceStatus)
        posting = notClosed ? QStringLiteral("!") : QStringLiteral("+");
    // Building a row changes nothing, but its callbacks later call non-const methods, hence the
    // cast. They are bound through m_life, which ties them to the life of the page.
    DocsHreestrController *self = const_cast<DocsHreestrController *>(this);
    // The posting control: its popup shows the posting record and may change
    // it, then this row is read again.
    row.elements.push_back(
        {all_docs_cells::posting({.title = QStringLiteral("№") + QString::number(number) + QStringLiteral(" от ")
                                           + (m.bruttoDate ? kTimeDateFormatter.format(*m.bruttoDate) : QString()),
                                  .docId = m.id,
                                  .serverId = m.serverId,
                                  .lockDate = m.lockDate,
                                  .docType = IDocumentType::hreestrReis,
                                  .posted = m.introduceStatus,
                                  .onRefresh = m_life.bind(
                                      [self, m, number] { self->m_life.spawn(self->reloadRow(m, number)); }),
                                  .isNotClosed = notClosed}),
         posting});
    // One cell with the time, or two with the server and local ids. columns() makes the same test
    // on the switch, and both must agree or the cells would no longer line up with their headers.
    if (table.docNumOrIdSwitch.value() == 0) {
        row.elements.push_back({m.bruttoDate.value_or(kMinDateTime),
                                m.bruttoDate ? kTimeDateFormatter.format(*m.bruttoDate) : QString()});
    } else {
        row.elements.push_back(vw::TableCell::label(m.serverId ? QString::number(*m.serverId) : QString()));
        row.elements.push_back({qint64(m.id), QString::number(m.id)});
    }
    const TechModel *vehicle = journal::findIn(journal::listOf(s.transportList), m.transportId);
    row.elements.push_back(vw::TableCell::label(vehicle ? vehicle->regnumb : QString()));
    const TechModel *trailer = journal::findIn(journal::listOf(s.trailerList), m.trailerId);
    row.elements.push_back(vw::TableCell::label(trailer ? trailer->regnumb : QString()));
    row.elements.push_back(vw::TableCell::label(driverName(m)));
    // A missing weight is compared as 0.0, but its text is made from the empty optional, so
    // weightText() can still tell "not weighed" from zero.
    for (const std::optional<double> &w : {m.brutto, m.tara, m.netto})
        row.elements.push_back({w.value_or(0.0), journal::weightText(w)});
    const MaterialModel *material = journal::findIn(journal::listOf(s.materialList), m.materialId);
    row.elements.push_back(vw::TableCell::label(material ? material->matname : QString()));
    const StoreModel *store = journal::findIn(journal::listOf(s.storeList), m.storageId);
    row.elements.push_back(vw::TableCell::label(store ? store->stNum : QString()));

    row.warning = m.error.has_value();
    row.deleted = m.signDel;
    const bool waiting = m.status == DocStatuses::laboratory && !m.netto;
    // Finds the trip by its number at the moment of the tap instead of using the copy this row was
    // built from, so a trip updated meanwhile by reloadRow() is acted on in its current state. A
    // number that is gone makes the tap do nothing.
    const auto rowDoc = [self, number]() -> std::optional<HreestrReisModel> {
        for (const auto &[doc, n] : self->m_rows) {
            if (n == number)
                return doc;
        }
        return std::nullopt;
    };
    if (m_mode.isJournal) {
        if (m.signDel)
            row.backgroundColor = QColor(0xFFD6D6D6);
        else if (waiting)
            row.backgroundColor = QColor(Qt::red);
        // Beyond a deleted trip or a read-only journal, the status matters: a draft can be removed
        // by a user who may edit, but an in-work or laboratory trip only by an administrator.
        const bool fixed = m.signDel || readonly() || (m.status != DocStatuses::draft && !isAdmin());
        if (!fixed) {
            row.actionIcon = vw::Icon::Delete;
            row.actionIconColor = waiting ? QColor(0xFFFFC107) : QColor(Qt::red);
            row.onActionTap = m_life.bind([self, rowDoc, number] {
                if (const std::optional<HreestrReisModel> doc = rowDoc())
                    self->m_life.spawn(self->onRowRemoveTap(*doc, number));
            });
        } else if (m.status == DocStatuses::closed) {
            // Without the delete action the icon only informs: green when the closed trip is
            // linked to a driver registry, red when it is not. No tap handler is set for it.
            row.actionIcon = vw::Icon::Print;
            row.actionIconColor = m.dreestrLocalId ? QColor(0xFF4CAF50) : QColor(Qt::red);
        } else if (m.lockDate) {
            row.actionIcon = vw::Icon::Lock;
            row.actionIconColor = QColor(0xFFFF9800);
        }
    } else if (m_mode.isWarningList) {
        row.actionIcon = vw::Icon::Warning;
        row.actionIconColor = QColor(Qt::red);
    }
    row.onRowTap = m_life.bind([self, rowDoc, number] {
        if (const std::optional<HreestrReisModel> doc = rowDoc())
            self->m_life.spawn(self->onRowTap(*doc, number));
    });
    row.index = number;
    return row;
}

// Builds the header for the cells that getTableRow() pushes, in the same order: document,
// transport, cargo, store. Adding or moving a column means changing both methods together.
std::vector<vw::TableColumn> DocsHreestrController::columns()
{
    using journal::leafColumn;
    using vw::TableColumn;
    const auto sortable = journal::sortableHeaders(m_sortColumn->value(), [this](int n) { onSortTap(n); });
    const std::vector<TableColumn> document = journal::documentColumns(
        {DocStatuses::draft, DocStatuses::inWork, DocStatuses::laboratory, DocStatuses::closed}, sortable(1),
        table.docNumOrIdSwitch.value() != 0,
        leafColumn(QStringLiteral("Время"), 4, {3, QStringLiteral("Время документа"), std::nullopt, false, true},
                   sortable(10)),
        4);
    std::vector<TableColumn> transport{leafColumn(QStringLiteral("Номер"), 2, {4, QStringLiteral("Номер транспорта")}),
                                       leafColumn(QStringLiteral("Прицеп"), 2, {5, QStringLiteral("Прицеп")}),
                                       leafColumn(QStringLiteral("Водитель"), 3, {6, QStringLiteral("Водитель")})};
    std::vector<TableColumn> cargo = journal::weightColumns();
    cargo.push_back(leafColumn(QStringLiteral("Номенклатура"), 3, {10, QStringLiteral("Номенклатура")}));
    return {TableColumn::expanded({.children = document, .flex = 5, .label = QStringLiteral("Документ")}),
            TableColumn::expanded({.children = transport, .flex = 7, .label = QStringLiteral("Транспорт")}),
            TableColumn::expanded({.children = cargo, .flex = 9, .label = QStringLiteral("Груз")}),
            leafColumn(QStringLiteral("Склад"), 1, {11, QStringLiteral("Склад")})};
}

// The switch is set first because both columns() and the rebuilt rows read it. Headers are then
// replaced, followed by rows and the summary.
void DocsHreestrController::onDocNumOrIdSwitchTap(int value)
{
    table.docNumOrIdSwitch.set(value);
    table.controller.filterNamesRefresh(columns());
    refreshRows();
    table.controller.refreshSummList();
}

QCoro::Task<> DocsHreestrController::tablePerPageStatusInvert()
{
    if (!m_links.settings)
        co_return;
    // Only the field that is to be flipped is set in the change record, so the call names no other
    // document setting.
    DocsSettingsModel::Changes change;
    change.hRLTablePerPageDisabled = !m_links.settings->docs().hRLTablePerPageDisabled;
    co_await m_life.guard(m_links.settings->setDocs(change));
}

// ---- opening and creating

QCoro::Task<> DocsHreestrController::onRowTap(HreestrReisModel trip, int number)
{
    // The list's mark never leaves the list; a real error does.
    if (trip.error == QStringLiteral("."))
        trip.error.reset();
    // A journal embedded elsewhere can take the tap over; the trip then goes to that handler and
    // the document page is not opened from here.
    if (m_mode.onRowTap) {
        m_mode.onRowTap(trip);
        co_return;
    }
    co_await openDocument(trip, std::nullopt, number);
}

QCoro::Task<> DocsHreestrController::openDocument(std::optional<HreestrReisModel> doc,
                                                  std::optional<HreestrReisModel> docTemplate,
                                                  std::optional<int> index)
{
    // Serves three cases: an existing trip, an empty new one, and a new one prefilled from a
    // template. A new trip gets the registry's id as its parent; for an existing one the parent is
    // left empty and the trip itself is passed.
    QVariantMap args;
    args.insert(QStringLiteral("parentId"), doc ? QVariant() : QVariant(m_reestr.id));
    args.insert(QStringLiteral("parentServerId"), QVariant());
    if (doc) {
        args.insert(QStringLiteral("hreestrReisDoc"), QVariant::fromValue(*doc));
    } else {
        args.insert(QStringLiteral("hreestrReisDoc"), QVariant());
    }
    args.insert(QStringLiteral("hreestrReisDocTemplate"),
                docTemplate ? QVariant::fromValue(*docTemplate) : QVariant());
    args.insert(QStringLiteral("readonly"), false);
    args.insert(QStringLiteral("showTiket"), QVariant());
    args.insert(QStringLiteral("fromChLog"), false);
    // (No co_await inside a condition: the compiler mishandles its temporaries.)
    const bool opened = co_await journal::openAndWait(m_life, m_links.openRoute, route::docsConcreteHreestrReis,
                                                      RouteArgs(args), actionError);
    if (!opened)
        co_return;
    // After an existing trip closes, reading its one row again is enough. A new trip has no row
    // yet, so the whole list is read.
    if (doc && index)
        co_await reloadRow(*doc, *index);
    else
        co_await reload();
}

// Asks whether work may go on in this shift before a trip is created. Where no check is supplied,
// the answer is yes.
QCoro::Task<bool> DocsHreestrController::shiftAccepted()
{
    if (!m_links.shiftCheck)
        co_return true;
    co_return co_await m_life.guard(m_links.shiftCheck());
}

QCoro::Task<> DocsHreestrController::onCreateDocumentTap()
{
    const bool accepted = co_await shiftAccepted();
    if (!accepted)
        co_return;
    co_await openDocument(std::nullopt, std::nullopt, std::nullopt);
}

QCoro::Task<> DocsHreestrController::onActiveDriverActionTap(std::optional<DriverModel> driver,
                                                             std::optional<DriverModel> newDriver)
{
    const bool accepted = co_await shiftAccepted();
    if (!accepted)
        co_return;
    // These pointers refer to elements of trips and are valid only until that list is assigned
    // again. latestOf() uses them up while the arguments are evaluated, before the page opens and
    // a reload can happen.
    std::vector<const HreestrReisModel *> all;
    for (const HreestrReisModel &t : trips.value())
        all.push_back(&t);
    co_await openDocument(std::nullopt, journal::DriverFilter::latestOf(std::move(all), driver, newDriver),
                          std::nullopt);
}

// ---- the reverse weighing

QCoro::Task<> DocsHreestrController::onReverseWeighingTap(qint64 id, qint64, ReverseWeighingResult r)
{
    WpCollectionsRepository &repo = m_links.docs->repository();
    // The trip is read from storage rather than taken from the feed, so fields changed since the
    // feed was built are not overwritten with old values. If it is gone, nothing is saved.
    const std::optional<HreestrReisModel> read = repo.getDocHreestrReis(id);
    if (!read)
        co_return;
    // Stays 0 when the trip is not among the shown rows. Real numbers start at 1, so reloadRow()
    // then updates only the trips list.
    int number = 0;
    for (const auto &[doc, n] : m_rows) {
        if (doc.id == id)
            number = n;
    }
    HreestrReisModel trip = *read;
    trip.tara = r.weight;
    // The weight counts as automatic only if it equals the scale reading exactly: a reading of
    // 7420 saved as 7420 is automatic, saved as 7400 it is manual, and so is any weight without a
    // reading.
    trip.taraInputType = r.weightAuto && *r.weightAuto == r.weight ? InputType::automatic : InputType::manual;
    trip.taraDate = r.date;
    trip.netto = r.netto;
    trip.storageId = r.storageId;
    trip.prodOrderId = r.prodOrderId;
    if (r.closeDocument) {
        // Closing needs at least one stored ticket, unless the conGroups mode is on. Otherwise the
        // user is told to enter the tickets and close by hand, and the weighing is saved with the
        // status left as it was.
        const bool hasTickets = !repo.getDocHreestrTicketListFromReis(id).isEmpty();
        if (hasTickets || appModeConGroups()) {
            trip.status = DocStatuses::closed;
            m_links.docs->updateDocHreestrReis(trip, true, userId(), hreestrTag(3, "onReverseWeighingTap"));
            if (const auto own = repo.getModIntroduceFromDoc(id, IDocumentType::hreestrReis))
                repo.addModIntroduce(*own);
            // The row is refreshed before the send, so the closed trip shows without waiting for
            // it. The reload at the end of the method then picks up what the send has changed.
            co_await reloadRow(trip, number);
            if (m_links.shortSend)
                co_await m_life.guard(m_links.shortSend());
        } else {
            co_await m_life.guard(m_links.dialogs.attention(QStringLiteral(
                "Для завершения:\r\nВнесите талоны комбайнёра и произведите закрытие документа в ручную!")));
            m_links.docs->updateDocHreestrReis(trip, true, userId(), hreestrTag(2, "onReverseWeighingTap"));
        }
    } else {
        m_links.docs->updateDocHreestrReis(trip, true, userId(), hreestrTag(1, "onReverseWeighingTap"));
    }
    co_await reloadRow(trip, number);
}

QCoro::Task<> DocsHreestrController::reloadRow(HreestrReisModel doc, int number)
{
    WpCollectionsRepository &repo = m_links.docs->repository();
    std::optional<HreestrReisModel> fresh = repo.getDocHreestrReis(doc.id);
    if (!fresh)
        co_return;
    // The pending link record takes precedence over the stored trip, so a trip just put into a
    // driver registry already counts as linked in the icon, the flags and setDocStatus().
    if (const auto link = repo.getModHreestrReisModDreestrFromPpu(doc.id); link && link->dreestrLocalId)
        fresh->dreestrLocalId = link->dreestrLocalId;
    const HreestrReisModel shown = summInfoFromDoc(locked(), *fresh, *m_links.docs, site());
    // The list is copied, patched and assigned back, so observers are told of the change once. In
    // trips the match is by id, in m_rows by the number the caller saw.
    std::vector<HreestrReisModel> list = trips.value();
    for (HreestrReisModel &m : list) {
        if (m.id == shown.id) {
            m = shown;
            break;
        }
    }
    for (auto &r : m_rows) {
        if (r.second == number) {
            r.first = shown;
            break;
        }
    }
    trips.assign(std::move(list));
    // Sorting comes first and keeps the current page, since a new status or time may move the row.
    // The groups and the feed are built afterwards; the feed needs the new numbers.
    sortRows(false);
    reloadGroupedList();
    updateReverseWeightingList();
}

// ---- removal

QCoro::Task<bool> DocsHreestrController::removeDoc(HreestrReisModel trip, WpDocsStore &docs,
                                                   const journal::JournalDialogs &dialogs, std::optional<int> number)
{
    // The result is true only after the trip has been handed to the repository for removal; a
    // refusal by the lock, the user or the posting rule gives false, and callers then skip their
    // refresh.
    const QString part = number ? QStringLiteral("№ ") + QString::number(*number) + QStringLiteral(" ") : QString();
    if (trip.lockDate) {
        co_await dialogs.warn(QStringLiteral("Внимание!"), QStringLiteral("Редактирование документа ") + part
                                                             + QStringLiteral("запрещено!\r\n(От ")
                                                             + kDateTimeFormatter.format(*trip.lockDate)
                                                             + QStringLiteral(")!"));
        co_return false;
    }
    // A draft may be deleted even if it is posted. In any other status the posting must be
    // withdrawn first, so the user gets a notice instead of the question.
    if (trip.status == DocStatuses::draft || !trip.introduceStatus) {
        const bool accepted =
            co_await dialogs.confirm(QStringLiteral("Удалить?"),
                                     QStringLiteral("Вы действительно хотите удалить документ: ") + part
                                         + QStringLiteral("?"),
                                     std::nullopt);
        if (!accepted)
            co_return false;
        docs.repository().removeDocHreestrReisList(QList<qint64>{trip.id});
        co_return true;
    }
    co_await dialogs.attention(QStringLiteral("Для удаления документа ") + part
                               + QStringLiteral("необходимо снять его проведение!"));
    co_return false;
}

QCoro::Task<> DocsHreestrController::onRowRemoveTap(HreestrReisModel trip, int number)
{
    const bool removed = co_await m_life.guard(removeDoc(trip, *m_links.docs, m_links.dialogs, number));
    if (!removed)
        co_return;
    // Shows the removal in the row at once. The full reload comes later, after the send in
    // sendThenReload().
    co_await reloadRow(trip, number);
    // The send may outlast the removal's own task.
    m_life.spawn(sendThenReload());
}

// The list is read whole after the send, as a finished deletion can take the trip out of it, which
// reloadRow() cannot show: it leaves the row alone when the trip is no longer found.
QCoro::Task<> DocsHreestrController::sendThenReload()
{
    if (m_links.shortSend)
        co_await m_life.guard(m_links.shortSend());
    co_await reload();
}

// ---- the registry's status

bool DocsHreestrController::selectStatus(DocStatuses status)
{
    return flow.select(status);
}

QCoro::Task<> DocsHreestrController::onSaveStatusTap()
{
    return m_status.save();
}

void DocsHreestrController::settleStatus(bool sent)
{
    // When nothing was sent, the registry held here takes over the flow's status, and the rows are
    // redrawn because their delete icons depend on readonly(). In both cases the opened registry
    // is then passed on as read from storage, not from this copy.
    if (!sent) {
        m_reestr.status = flow.status.value();
        refreshRows();
    }
    if (m_links.setOpenedReestr)
        m_links.setOpenedReestr(m_links.docs->repository().getDocHreestr(m_reestr.id));
}

// True as soon as one trip is not closed; an empty registry has no open trips. The status helper
// asks this through its childrenOpen callback.
bool DocsHreestrController::tripsOpen() const
{
    return std::any_of(trips.value().begin(), trips.value().end(),
                       [](const HreestrReisModel &t) { return t.status != DocStatuses::closed; });
}

QCoro::Task<> DocsHreestrController::onStatusChange()
{
    if (!m_links.chooseStatus)
        co_return;
    co_await m_status.change(m_links.chooseStatus(flow.status.value()));
}

void DocsHreestrController::rootClearModUpdate()
{
    journal::clearParentUpdate(m_links.docs->repository(), m_reestr.id, IDocumentType::hreestr, modUpdateCleared);
}

// Clears the opened registry, the counterpart of settleStatus(), which sets it.
void DocsHreestrController::onBackTap()
{
    if (m_links.setOpenedReestr)
        m_links.setOpenedReestr(std::nullopt);
}

// ---- the driver registries

QCoro::Task<bool> DocsHreestrController::onUpdateDreestrTap()
{
    // Only the shown rows take part, so the chosen driver limits what is formed. They are copied
    // because the reload below rebuilds m_rows.
    std::vector<HreestrReisModel> shown;
    for (const auto &[doc, n] : m_rows)
        shown.push_back(doc);
    // Taken once, so everything formed in this run gets the same moment.
    const DateTime now = m_links.clock ? m_links.clock->now() : DateTime::currentLocal();
    // C++ does not allow co_await inside a catch handler, so the message is kept here and shown
    // after it. A null string means that nothing was thrown.
    QString failure;
    try {
        DriverRegistryForming{.docs = *m_links.docs,
                              .numbers = *m_links.numbers,
                              .session = m_links.session,
                              .reestr = m_reestr,
                              .now = now}
            .run(shown);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    // The list is read again after a failure too, so the table shows what is actually stored. The
    // short send is skipped on this path.
    if (!failure.isNull()) {
        co_await m_life.guard(m_links.dialogs.error(QStringLiteral("Ошибка!"), failure));
        co_await reload();
        co_return false;
    }
    if (m_links.shortSend)
        co_await m_life.guard(m_links.shortSend());
    co_await reload();
    co_return true;
}

// ---- prints

QCoro::Task<> DocsHreestrController::onPrintTap()
{
    // The registry print gets all its trips, whatever driver is chosen, while the driver registry
    // print below gets only the shown rows.
    return m_prints.printRegistry(m_reestr.id, trips.value());
}

QCoro::Task<> DocsHreestrController::onPrintDreestrTap()
{
    std::vector<HreestrReisModel> shown;
    for (const auto &[doc, n] : m_rows)
        shown.push_back(doc);
    return m_prints.printDriverRegistry(std::move(shown));
}

void DocsHreestrController::print(const PrintRequest &request)
{
    m_prints.print(request);
}

std::optional<qint64> DocsHreestrController::fieldDeptIdFromReis(const HreestrReisModel &trip) const
{
    return m_prints.fieldDeptIdFromReis(trip);
}

// Joins the registry's own error with that of its pending update, so both can be shown in one
// place.
QStringList DocsHreestrController::errorLines() const
{
    return journal::parentErrorLines(m_reestr.error, modUpdateError.value());
}

} // namespace vm
