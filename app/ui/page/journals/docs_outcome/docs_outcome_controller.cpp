/*
 * Runs the journal of shipments under one outgoing order: loading, filtering by driver, sorting,
 * table rows, opening, removal, waybill numbering, printing, status changes and second weighing.
 * The loaded shipments live in outcomeList, while m_rows holds pairs of list index and shown
 * number, so the table, the taps and the second-weighing feed follow one order. reload() replaces
 * the list and rebuilds m_rows through the driver filter; sorting, renumbering and showing then
 * follow in that sequence. m_order is the page's own copy of the order, taken again from storage
 * when the stored one changes or a status is saved.
 */
#include "ui/page/journals/docs_outcome/docs_outcome_controller.h"

#include "domain/model/reference/agnlist_model.h"
#include "domain/model/reference/doc_lock.h"
#include "domain/repository/wp_collections_repository.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_sys_store.h"
#include "ui/l18n/app_localization.h"
#include "ui/page/journals/docs_outcome/shipment_list.h"
#include "ui/page/journals/docs_outcome/waybill_numbers.h"
#include "ui/router/outcome_page_opt.h"
#include "utils/date_format.h"
#include "utils/name_operations.h"
#include "utils/number_text.h"

#include <QSet>

#include <algorithm>

namespace vm {

namespace {

using journal::JournalPolicy;

// One policy object supplies the save tags, the route, the posting marks and the removal rules
// used below, so a change to it reaches all of them.
const JournalPolicy &policy()
{
    return JournalPolicy::outcome();
}

// Cuts a shipment down to the fields the shared removal routine takes. Designated initialisers
// must follow the declaration order of JournalDoc, so a field moved there has to move here too.
journal::JournalDoc outcomeJournalDoc(const OutcomeModel &m)
{
    return {.id = m.id, .serverId = m.serverId, .status = m.status, .docDate = m.docDate, .docPref = m.docPref,
            .docNum = m.docNum, .introduceStatus = m.introduceStatus, .lockDate = m.lockDate, .signDel = m.signDel};
}

// Tells whether one of the two weighings is still due, for a shipment in work. The sending site
// weighs the empty vehicle first, any other site the loaded one: with a tare of 8.2 and no gross
// the answer is true for main and false otherwise. The test is for a weight being present, so a
// stored 0 counts as weighed.
bool waitsForSecondWeight(const OutcomeModel &m, bool main)
{
    if (m.status != DocStatuses::inWork)
        return false;
    return main ? (m.tara && !m.brutto) : (m.brutto && !m.tara);
}

// An order this site sends (or receives from outside) may be closed here.
bool outcomeOrderMovable(const OutcomeTaskModel &order, qint64 zsk)
{
    // For an order from site 5 to site 8, site 5 passes and site 8 does not. With no sending site
    // and 8 as the receiver, site 8 passes. These are the tests of isMain() and isMainIncome(),
    // repeated for the constructor's initialiser list, so the two places must change together.
    const bool main = order.zskFromId && *order.zskFromId == zsk;
    const bool mainIncome = !order.zskFromId && order.zskToId && *order.zskToId == zsk;
    return main || mainIncome;
}

} // namespace

// Members are initialised in the order the class declares them, not in the order written here:
// m_links and m_order have to be declared ahead of m_status, which reads both, and m_driverFilter
// ahead of the members taken from it. The callbacks capture this, so the controller must stay at
// one address. m_links.docs is dereferenced without a check and must be set.
DocsOutcomeController::DocsOutcomeController(OutcomeJournalLinks links, OutcomeTaskModel order)
    : m_links(std::move(links)), m_order(std::move(order)),
      m_status(m_order.status, outcomeOrderMovable(m_order, m_links.zskId), m_life, actionError,
               {.write =
                    [this](DocStatuses s) {
                        // The new status is written through a copy, so m_order keeps the old one
                        // until settleStatus() takes the result over.
                        OutcomeTaskModel saved = m_order;
                        saved.status = s;
                        m_links.docs->updateDocOutcomeTask(saved, userId(), policy().saveTag(9, "onSaveStatusTap"));
                    },
                .settle = [this](bool sent) { settleStatus(sent); },
                .childrenOpen = [this] { return shipmentsOpen(); },
                .shortSend = m_links.shortSend}),
      m_secondWeighing(m_links, m_life, [this] { return isMain(); }, [this] { return userId(); }),
      status(m_status.flow.status), savedStatus(m_status.flow.saved), drivers(m_driverFilter.drivers), newDrivers(m_driverFilter.newDrivers),
      activeDriver(m_driverFilter.activeDriver), activeNewDriver(m_driverFilter.activeNewDriver),
      blockedStatuses(m_status.flow.blockedStatuses),
      modUpdateError(journal::parentUpdateError(m_links.docs->repository(), m_order.id, IDocumentType::outcomeTask)),
      m_sortColumn(m_links.sortColumn ? m_links.sortColumn : &m_ownSort)
{
    // The order may have been sent, or numbered by a download, since the
    // copy this page opened with was taken; and it may be while it is open.
    readStoredOrder();
    m_followStored = followStoredParent(m_links.session, [this] { readStoredOrder(); });
}

void DocsOutcomeController::readStoredOrder()
{
    // The status is the journal's own (edited, saved): only what the server
    // gives the order (and a send's failure) is taken.
    WpCollectionsRepository &repo = m_links.docs->repository();
    const bool changed = takeStoredParent(m_order, [&](qint64 id) { return repo.getDocOutcomeTask(id); });
    if (!changed)
        return;
    // The opener holds a copy of the order too; passing the fresh one on keeps both the same. The
    // callback is optional.
    if (m_links.setOpenedOrder)
        m_links.setOpenedOrder(m_order);
    orderRead.setForced(orderRead.value() + 1);
}

DocsOutcomeController::~DocsOutcomeController()
{
    // A destructor's body runs before the members are destroyed, so m_life ends while the list,
    // the table and the links that waiting work refers to still exist.
    m_life.end();
}

std::optional<ZskModel> DocsOutcomeController::site() const
{
    return journal::currentSite(m_links.session);
}

bool DocsOutcomeController::isMain() const
{
    return m_order.zskFromId && *m_order.zskFromId == m_links.zskId;
}

bool DocsOutcomeController::isMainIncome() const
{
    return !m_order.zskFromId && m_order.zskToId && *m_order.zskToId == m_links.zskId;
}

// Two locks count: the order's own lock date, and the site's outcome lock date judged against the
// order's date. With no current site only the first can apply.
bool DocsOutcomeController::locked() const
{
    const std::optional<ZskModel> zsk = site();
    return m_order.lockDate.has_value() || isLockedByDate(m_order.docDate, zsk ? zsk->outcomeLockDate : std::nullopt);
}

bool DocsOutcomeController::isAdmin() const
{
    return journal::userIsAdmin(m_links.session);
}

bool DocsOutcomeController::isSupport() const
{
    return journal::userIsSupport(m_links.session);
}

// Goes by the saved status, not the one merely picked on the page: choosing "closed" does not
// freeze the rows until it is saved. A user without the right to sign documents gets a read-only
// journal whatever the status.
bool DocsOutcomeController::readonly() const
{
    return savedStatus.value() == DocStatuses::receivingVSD || savedStatus.value() == DocStatuses::closed || locked()
           || !hasSignDocs();
}

// Compares calendar days and ignores the time: an order of 5 March is current at 23:50 that day
// and rotten at 00:10 on 6 March. An unknown date, or a site that neither sends the order nor
// receives it from outside, gives false, so acceptOrderDate() then asks nothing.
bool DocsOutcomeController::isRotten(const std::optional<DateTime> &date) const
{
    if (!isMain() && !isMainIncome())
        return false;
    if (!date)
        return false;
    const DateTime &d = m_order.docDate;
    return date->year() != d.year() || date->month() != d.month() || date->day() != d.day();
}

std::optional<DateTime> DocsOutcomeController::serverNow() const
{
    return m_links.actualDateTime ? m_links.actualDateTime->value() : std::nullopt;
}

bool DocsOutcomeController::hasSignDocs() const
{
    return journal::userSignsDocs(m_links.session);
}

// The answer shifts cell positions: cellKinds(), columns() and grossCellPosition() each read it
// and have to agree. Without settings it is false.
bool DocsOutcomeController::isMercury() const
{
    return m_links.settings ? m_links.settings->docs().isOutcomeMercury : false;
}

// The change log names a person by the server's user id, as the repository's
// own entries do; the person's local row id would name nobody, or another.
qint64 DocsOutcomeController::userId() const
{
    // The result is -1 when the session has no user holder, nobody is signed in, or the user has
    // no server id.
    const auto *user = m_links.session.currentUser;
    return user && user->value() && user->value()->userId ? *user->value()->userId : -1;
}

OutcomeModel DocsOutcomeController::summInfoFromDoc(const OutcomeModel &doc, WpDocsStore &docs,
                                                    const std::optional<ZskModel> &site, bool errors,
                                                    const std::optional<ModIntroduceModel> &introduce)
{
    return ShipmentList::decorated(doc, docs.repository(), site, errors, introduce);
}

QCoro::Task<> DocsOutcomeController::reload()
{
    // The generation is taken before the read, so that of two overlapping reloads only the later
    // one passes the check below, even if the earlier one finishes reading last. Nothing after
    // that check waits, so the list, the previews and the rows change together.
    const int generation = m_generation.begin();
    // (No co_await inside a conditional expression: the compiler mishandles its temporaries.)
    QList<OutcomeModel> all;
    if (m_links.readShipments)
        all = co_await m_life.guard(m_links.readShipments(m_order.id));
    else
        all = m_links.docs->repository().getDocOutcomeListFromRno(m_order.id);
    // A reload that a newer one overtook while it read leaves no trace.
    if (!m_generation.isCurrent(generation))
        co_return;
    ShipmentList listed = ShipmentList::of(std::move(all), {.repo = m_links.docs->repository(),
                                                            .session = m_links.session,
                                                            .order = m_order,
                                                            .zskId = m_links.zskId,
                                                            .site = site(),
                                                            .mercury = isMercury()});
    ++m_reloads;
    // The cached names are dropped with each reload, because a driver may have been renamed or
    // added to the references since; a name not found is cached as empty and would otherwise stay
    // so.
    m_driverNames.clear();
    m_newDriverNames.clear();
    docLoadingErrMessages.set(listed.problems);
    // The previews and certificate states go in before the list and the rows, because sorting and
    // the cell texts look them up by shipment id.
    generatedTtnNumbers = std::move(listed.ttnPreviews);
    vsdStatuses = std::move(listed.vsdStatuses);
    outcomeList.setForced(std::move(listed.shipments));
    ttnGenerateVisible.set(listed.ttnGenerateVisible);
    reloadGroupedList();
    // The chosen driver survives a reload, but an empty list clears the choice. Either way this
    // call is what rebuilds m_rows, whose old indexes no longer fit the new list.
    if (!outcomeList.value().empty())
        onActiveDriverTap(activeDriver.value(), activeNewDriver.value());
    else
        onActiveDriverTap(std::nullopt, std::nullopt);
}

// Groups the whole list and not the filtered rows, so choosing one driver does not narrow the
// groups.
void DocsOutcomeController::reloadGroupedList()
{
    m_grouped = m_driverFilter.regroup(outcomeList.value(), m_links.session);
}

// Rebuilds m_rows from nothing for the chosen driver. The rows get the number 0 here as a
// placeholder; sortRows() gives the real ones. The feed of second weighings comes last, since it
// takes its numbers from the sorted rows.
void DocsOutcomeController::onActiveDriverTap(std::optional<DriverModel> driver, std::optional<DriverModel> newDriver)
{
    m_driverFilter.choose(std::move(driver), std::move(newDriver));
    m_rows.clear();
    const QList<OutcomeModel> &list = outcomeList.value();
    m_rows.reserve(std::size_t(list.size()));
    for (std::size_t i = 0; i < std::size_t(list.size()); ++i) {
        if (m_driverFilter.shows(list[qsizetype(i)]))
            m_rows.emplace_back(i, 0);
    }
    sortRows(true);
    updateReverseWeightingList();
}

// Sorts the index pairs and leaves the list itself alone, so the indexes stay valid. The flag says
// whether the table goes back to its first page: a new filter or sort does that, a refresh of
// single rows does not.
void DocsOutcomeController::sortRows(bool goToFirstPage)
{
    const QList<OutcomeModel> &list = outcomeList.value();
    journal::sortSigned(m_rows, m_sortColumn->value(),
                        [this, &list](int column, const std::pair<std::size_t, int> &r) -> std::optional<journal::SortKey> {
                            const OutcomeModel &m = list[r.first];
                            // These numbers are the ones columns() gives to its sortable headers:
                            // 1 for the status, 2 for the waybill number, 3 for the date. A new
                            // sortable column needs a case here, or it yields no key. A shipment
                            // without a waybill number sorts by its preview.
                            switch (column) {
                            case 1: return qint64(m.status.value());
                            case 2: return m.ttnNumber.value_or(generatedTtnNumbers.value(m.id));
                            case 3: return m.docDate.microsecondsSinceEpoch();
                            default: return std::nullopt;
                            }
                        });
    // Numbers are dealt after sorting, so the row at place 0 is number 1 and the one at place 9 is
    // number 10. rowDoc() relies on this to find a tapped row at once.
    int n = 0;
    for (auto &[index, number] : m_rows)
        number = ++n;
    showRows(goToFirstPage);
}

// Hands the table callbacks instead of finished rows. They capture this and read m_rows and
// m_cellKinds when called, so both must be up to date before the table asks.
void DocsOutcomeController::showRows(bool goToFirstPage)
{
    // Set before table.show(), since the row, cell and sum callbacks turn a position into a kind
    // through this member.
    m_cellKinds = cellKinds();
    // A journal of 100 000 shipments makes the rows the table reaches, not all of them.
    const bool journalReadonly = readonly();
    table.show(
        m_rows.size(),
        [this, journalReadonly](std::size_t place) {
            const auto &[index, number] = m_rows[place];
            return tableRowAt(index, number, journalReadonly);
        },
        goToFirstPage, rowsOneLine(),
        {m_cellKinds.size(),
         [this](std::size_t place, std::size_t position, bool withText) {
             return tableCellAt(m_rows[place].first, position, withText);
         },
         [this](std::size_t place, std::vector<double> &sums) { addRowSums(m_rows[place].first, sums); }});
}

// Answers whether every shown text is free of line breaks. It checks the sources of the texts
// instead of building each row's cells, which would undo the saving of making rows on demand. The
// answer leans to false: a break in the name of a driver with no shipment here is enough.
bool DocsOutcomeController::rowsOneLine() const
{
    const auto oneLine = [](const QString &text) {
        return std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c == u'\n' || c == u'\r'; });
    };
    // The program's own words: the statuses (locked or not) and the certificate states shown.
    for (const DocStatuses s : DocStatuses::values()) {
        if (!oneLine(journal::statusText(s, false)) || !oneLine(journal::statusText(s, true)))
            return false;
    }
    if (isMercury()) {
        // Each distinct certificate state is looked up once, however many shipments share it.
        QSet<int> seen;
        for (const std::optional<FgisMercVsdStatuses> &vsd : vsdStatuses) {
            if (!vsd || seen.contains(vsd->value()))
                continue;
            seen.insert(vsd->value());
            if (!oneLine(l10n::text(QString(QStringLiteral("browserPage_mercVsdSt_") + QString::number(vsd->value() + 1)))))
                return false;
        }
    }
    // The names and codes of the references: a shortened name keeps no break its full one lacks.
    for (const DriverModel &d : journal::listOf(m_links.session.driverList)) {
        if (!oneLine(d.driverfio))
            return false;
    }
    for (const DriverModel &d : journal::listOf(m_links.session.unsentNewDriverList)) {
        if (!oneLine(d.driverfio))
            return false;
    }
    for (const CargoPointModel &p : journal::listOf(m_links.session.cargoPointList)) {
        if (!oneLine(p.code))
            return false;
    }
    for (const StoreModel &st : journal::listOf(m_links.session.storeList)) {
        if (!oneLine(st.stNum))
            return false;
    }
    // The waybill numbers, given or previewed; the posting marks, dates, ids
    // and weights are one line by their making.
    for (const QString &preview : generatedTtnNumbers) {
        if (!oneLine(preview))
            return false;
    }
    const QList<OutcomeModel> &list = outcomeList.value();
    for (const auto &[index, number] : m_rows) {
        const std::optional<QString> &ttn = list[qsizetype(index)].ttnNumber;
        if (ttn && !oneLine(*ttn))
            return false;
    }
    return true;
}

// The feed is rebuilt after the sort because its items carry the row numbers, which the sort has
// just dealt anew.
void DocsOutcomeController::onSortTap(int column)
{
    m_sortColumn->set(journal::nextSortColumn(m_sortColumn->value(), column));
    sortRows(true);
    updateReverseWeightingList();
}

// Collects the shown shipments that still need their second weight, together with the first weight
// already taken. Only rows that pass the driver filter are looked at.
void DocsOutcomeController::updateReverseWeightingList()
{
    std::vector<DocFeedView> feed;
    const bool main = isMain();
    int position = 0;
    const QList<OutcomeModel> &list = outcomeList.value();
    for (const auto &[index, number] : m_rows) {
        const OutcomeModel &m = list[index];
        // The position advances before the skip below, so an item carries its row's number in the
        // table: if rows 2 and 5 wait, the feed shows 2 and 5, not 1 and 2.
        ++position;
        // A deleted shipment is never weighed again, whichever way the order goes.
        if (m.signDel || !waitsForSecondWeight(m, main))
            continue;
        DocFeedView item;
        item.id = m.id;
        item.number = position;
        if (const TechModel *v = m.transportId ? journal::findIn(journal::listOf(m_links.session.transportList), m.transportId) : nullptr)
            item.transport = v->regnumb;
        if (main)
            item.tara = m.tara;
        else
            item.brutto = m.brutto;
        item.nettoVisible = true;
        feed.push_back(item);
    }
    // The status is looked at again after the feed, because each path that changes the list or its
    // rows ends here. That check reads the whole list, not the filtered rows.
    reverseWeightingList.assign(std::move(feed));
    setDocStatus();
}

// Gives true as soon as one loaded shipment is not closed, and false for an empty list. The driver
// filter plays no part, so hiding a driver's open shipments does not make the order look finished.
bool DocsOutcomeController::shipmentsOpen() const
{
    return std::any_of(outcomeList.value().begin(), outcomeList.value().end(),
                       [](const OutcomeModel &m) { return m.status != DocStatuses::closed; });
}

void DocsOutcomeController::setDocStatus()
{
    m_status.flow.setChildrenOpen(shipmentsOpen());
}

// Builds the short driver name and keeps it in a cache that reload() empties. Server ids and local
// ids have separate caches, since server driver 5 and unsent driver 5 may be different people. A
// shipment with neither id has no cache and gives an empty text.
QString DocsOutcomeController::driverName(const OutcomeModel &doc) const
{
    // One shortening per driver, not one per shipment.
    QHash<qint64, QString> *cache = doc.driverId ? &m_driverNames : (doc.driverLocalId ? &m_newDriverNames : nullptr);
    const qint64 key = doc.driverId ? *doc.driverId : doc.driverLocalId.value_or(0);
    if (cache) {
        const auto hit = cache->constFind(key);
        if (hit != cache->constEnd())
            return *hit;
    }
    // The server's driver is preferred. The list of unsent drivers is tried when the shipment has
    // no such driver or the reference does not hold it.
    QString name;
    if (const DriverModel *d = doc.driverId ? journal::findIn(journal::listOf(m_links.session.driverList), doc.driverId) : nullptr)
        name = d->driverfio;
    else if (const DriverModel *n =
                 doc.driverLocalId ? journal::findIn(journal::listOf(m_links.session.unsentNewDriverList), doc.driverLocalId) : nullptr)
        name = n->driverfio;
    const QString shown = name.isEmpty() ? QString() : NameOperations::toFio(NameOperations::toNormalRegister(name));
    if (cache)
        cache->insert(key, shown);
    return shown;
}

// The one place that fixes which cells a row has and in what order; columns() must list its
// headers the same way. With waybill numbers and no certificates a row has 10 cells; showing the
// two ids in place of the number makes it 11, and the certificate cell 12.
std::vector<DocsOutcomeController::Cell> DocsOutcomeController::cellKinds() const
{
    std::vector<Cell> kinds{Cell::status, Cell::posting};
    if (table.docNumOrIdSwitch.value() == 0)
        kinds.push_back(Cell::ttn);
    else
        kinds.insert(kinds.end(), {Cell::serverId, Cell::localId});
    if (isMercury())
        kinds.push_back(Cell::vsd);
    kinds.insert(kinds.end(), {Cell::date, Cell::driver, Cell::gross, Cell::tare, Cell::net, Cell::point, Cell::store});
    return kinds;
}

std::optional<QString> DocsOutcomeController::cellText(const OutcomeModel &m, Cell kind) const
{
    switch (kind) {
    case Cell::status: return journal::statusText(m.status, m.lockDate.has_value());
    case Cell::posting: return journal::postingMark(m.introduceStatus, m.status, policy());
    case Cell::ttn: return m.ttnNumber.value_or(generatedTtnNumbers.value(m.id));
    case Cell::serverId: return m.serverId ? QString::number(*m.serverId) : QString();
    case Cell::localId: return QString::number(m.id);
    case Cell::vsd: {
        const auto vsd = vsdStatuses.value(m.id);
        // The text keys count from 1 and the states from 0, so state 0 reads
        // browserPage_mercVsdSt_1. rowsOneLine() builds the same key and must change along with
        // this one.
        return vsd ? l10n::text(QString(QStringLiteral("browserPage_mercVsdSt_") + QString::number(vsd->value() + 1)))
                   : QString();
    }
    case Cell::date: return kDateFormatter.format(m.docDate);
    case Cell::driver: return driverName(m);
    case Cell::gross: return journal::weightText(m.brutto);
    case Cell::tare: return journal::weightText(m.tara);
    case Cell::net: return journal::weightText(m.netto);
    case Cell::point: {
        const CargoPointModel *point =
            m.cargoPointToId ? journal::findIn(journal::listOf(m_links.session.cargoPointList), m.cargoPointToId) : nullptr;
        return point ? point->code : QString();
    }
    case Cell::store: {
        const StoreModel *store = m.stFromId ? journal::findIn(journal::listOf(m_links.session.storeList), m.stFromId) : nullptr;
        return store ? store->stNum : QString();
    }
    }
    return std::nullopt;
}

namespace {

// The value a cell sorts, sums and filters by; its text comes with the row.
vw::CellValue outcomeCellValue(const OutcomeModel &m, int kind)
{
    // The cases are Cell kinds cast to int by the callers, so reordering that enum means changing
    // the numbers here. Kinds without a case give an empty value and are known by their text
    // alone. A missing server id becomes -1 and a missing weight 0.
    switch (kind) {
    case 0: return qint64(m.status.value());
    case 3: return qint64(m.serverId.value_or(-1));
    case 4: return qint64(m.id);
    case 6: return m.docDate;
    case 8: return m.brutto.value_or(0.0);
    case 9: return m.tara.value_or(0.0);
    case 10: return m.netto.value_or(0.0);
    default: return std::monostate{};
    }
}

} // namespace

// Makes one cell from a list index and a cell position. Without withText most cells come with no
// text, which the table can get later through the row's lazyText.
vw::TableCell DocsOutcomeController::tableCellAt(std::size_t index, std::size_t position, bool withText) const
{
    const OutcomeModel &m = outcomeList.value()[index];
    const Cell kind = m_cellKinds[position];
    vw::TableCell cell{outcomeCellValue(m, int(kind)), std::nullopt};
    // The short texts are the cells' own; the rest are made when shown.
    if (withText || kind == Cell::posting || kind == Cell::ttn)
        cell.text = cellText(m, kind);
    return cell;
}

void DocsOutcomeController::addRowSums(std::size_t index, std::vector<double> &sums) const
{
    // As the table sums the cells of tableCellAt: the numbers, and the texts
    // a cell carries of its own read as numbers; the dates and the texts made
    // when shown count nothing. Read from the shipment in place: the sums of
    // a long journal make no cell.
    const OutcomeModel &m = outcomeList.value()[qsizetype(index)];
    // A deleted shipment is struck through and counts in no sum.
    if (m.signDel)
        return;
    // sums must have a slot for each cell kind, as they are added to by position. A waybill number
    // or preview that cannot be read as a number adds 0. The switch has no default, so a new Cell
    // kind has to be placed here on purpose.
    for (std::size_t position = 0; position < m_cellKinds.size(); ++position) {
        double &sum = sums[position];
        switch (m_cellKinds[position]) {
        case Cell::status: sum += double(m.status.value()); break;
        case Cell::ttn:
            if (m.ttnNumber) {
                sum += parseReal(*m.ttnNumber).value_or(0);
            } else {
                const auto preview = generatedTtnNumbers.constFind(m.id);
                sum += parseReal(preview == generatedTtnNumbers.constEnd() ? QStringView() : QStringView(*preview))
                           .value_or(0);
            }
            break;
        case Cell::serverId: sum += double(m.serverId.value_or(-1)); break;
        case Cell::localId: sum += double(m.id); break;
        case Cell::gross: sum += m.brutto.value_or(0.0); break;
        case Cell::tare: sum += m.tara.value_or(0.0); break;
        case Cell::net: sum += m.netto.value_or(0.0); break;
        // A posting mark ("-", "+", "!") is never a number.
        case Cell::posting:
        case Cell::vsd:
        case Cell::date:
        case Cell::driver:
        case Cell::point:
        case Cell::store: break;
        }
    }
}

// Builds a row around the list index and the row number instead of a copy of the shipment. The
// read-only flag is worked out once per showing and passed in, so a change of status or lock
// reaches the rows at the next showRows().
vw::TableRow DocsOutcomeController::tableRowAt(std::size_t index, int number, bool journalReadonly) const
{
    const OutcomeModel &m = outcomeList.value()[index];
    vw::TableRow row;
    row.elements.reserve(m_cellKinds.size());
    for (std::size_t position = 0; position < m_cellKinds.size(); ++position)
        row.elements.push_back(tableCellAt(index, position, false));
    const DocsOutcomeController *self = this;
    row.lazyText = [self, index](std::size_t position) -> std::optional<QString> {
        // The text is asked for after the row was made, and by then the columns may have been
        // switched or the list shortened. Both bounds are checked anew for that reason.
        if (position >= self->m_cellKinds.size() || index >= std::size_t(self->outcomeList.value().size()))
            return std::nullopt;
        return self->cellText(self->outcomeList.value()[index], self->m_cellKinds[position]);
    };

    const bool locked = m.lockDate.has_value();
    row.warning = m.error.has_value();
    row.deleted = m.signDel;
    // Deletion wins over a pending weighing: a deleted shipment is grey even if its second weight
    // was never taken.
    if (m.signDel)
        row.backgroundColor = QColor(0xFFD6D6D6);
    else if (waitsForSecondWeight(m, isMain()))
        row.backgroundColor = QColor(Qt::red);
    // Anyone may remove a draft, while other statuses need an administrator at the sending site or
    // at the site receiving from outside. A deleted shipment or a read-only journal offers no
    // removal. This is tested before the lock, so a locked shipment that is removable shows the
    // delete icon and not the padlock.
    const bool removable = !m.signDel && !journalReadonly
                           && (m.status == DocStatuses::draft || (isAdmin() && (isMain() || isMainIncome())));
    // The method is const because it only describes a row, but the taps it stores start actions
    // that change the journal.
    DocsOutcomeController *mutableSelf = const_cast<DocsOutcomeController *>(this);
    // The taps find their shipment by its row number: a row holds no copy of
    // it. The rows live in this journal's table, so the journal outlives them.
    if (removable) {
        row.actionIcon = vw::Icon::Delete;
        row.actionIconColor = QColor(Qt::red);
        row.onActionTap = [mutableSelf, number] {
            if (const OutcomeModel *doc = mutableSelf->rowDoc(number))
                mutableSelf->m_life.spawn(mutableSelf->onRowRemoveTap(*doc, number));
        };
    } else if (locked) {
        row.actionIcon = vw::Icon::Lock;
        row.actionIconColor = QColor(0xFFFF9800);
    }
    row.onRowTap = [mutableSelf, number] {
        if (const OutcomeModel *doc = mutableSelf->rowDoc(number))
            mutableSelf->m_life.spawn(mutableSelf->onRowTap(*doc, number));
    };
    row.index = number;
    return row;
}

// Turns a row number into its shipment, or null when no row has it. The direct look-up works while
// the numbers run from 1 in place order; the scan covers the rest. The pointer goes into the
// current list and is good only until that list is replaced.
const OutcomeModel *DocsOutcomeController::rowDoc(int number) const
{
    const QList<OutcomeModel> &list = outcomeList.value();
    // Rows are numbered 1, 2, 3 … in display order.
    if (number >= 1 && std::size_t(number) <= m_rows.size() && m_rows[std::size_t(number - 1)].second == number)
        return &list[m_rows[std::size_t(number - 1)].first];
    for (const auto &[index, n] : m_rows) {
        if (n == number)
            return &list[index];
    }
    return nullptr;
}

std::vector<std::pair<OutcomeModel, int>> DocsOutcomeController::rows() const
{
    std::vector<std::pair<OutcomeModel, int>> out;
    out.reserve(m_rows.size());
    for (const auto &[index, number] : m_rows)
        out.emplace_back(outcomeList.value()[index], number);
    return out;
}

vw::TableRow DocsOutcomeController::getTableRow(const OutcomeModel &m, int number) const
{
    // A shipment of the list gets its row; another one a row with every text made.
    const QList<OutcomeModel> &list = outcomeList.value();
    for (qsizetype i = 0; i < list.size(); ++i) {
        // The flag is compared along with the id, so a merged receiving copy and the plain
        // shipment do not stand in for each other.
        if (list[i].id == m.id && list[i].isIncomingParentOverloadDoc == m.isIncomingParentOverloadDoc) {
            vw::TableRow row = tableRowAt(i, number, readonly());
            // All texts are made before lazyText is cleared, because the clearing removes their
            // source. The finished row then no longer depends on the list.
            for (std::size_t c = 0; c < row.elements.size(); ++c)
                row.elements[c].text = row.textAt(c);
            row.lazyText = {};
            return row;
        }
    }
    vw::TableRow row;
    // A shipment outside the list gets values and texts only: no colours, icons or taps, since
    // those find their shipment through m_rows.
    for (const Cell kind : cellKinds())
        row.elements.push_back({outcomeCellValue(m, int(kind)), cellText(m, kind)});
    row.index = number;
    return row;
}

// Builds the headers in the order of cellKinds(): the document group with its optional certificate
// column and the date, then driver, weights, consignee and store. Adding or moving a column means
// the same change there, in cellText() and in grossCellPosition().
std::vector<vw::TableColumn> DocsOutcomeController::columns()
{
    using journal::leafColumn;
    using vw::TableColumn;
    const auto sortable = journal::sortableHeaders(m_sortColumn->value(), [this](int n) { onSortTap(n); });
    std::vector<TableColumn> document = journal::documentColumns(
        {DocStatuses::draft, DocStatuses::inWork, DocStatuses::receivingVSD, DocStatuses::closed}, sortable(1),
        table.docNumOrIdSwitch.value() != 0, leafColumn(QStringLiteral("№ ТТН"), 2, {3, QStringLiteral("№ ТТН")}, sortable(2)),
        5);
    if (isMercury())
        document.push_back(leafColumn(QStringLiteral("ВСД"), 1, {4, QStringLiteral("ВСД")}));
    document.push_back(
        leafColumn(QStringLiteral("Дата"), 1, {5, QStringLiteral("Дата"), std::nullopt, false, true}, sortable(3)));
    return {TableColumn::expanded({.children = document, .flex = 5, .label = QStringLiteral("Документ")}),
            leafColumn(QStringLiteral("Водитель"), 2, {6, QStringLiteral("Водитель")}),
            TableColumn::expanded({.children = journal::weightColumns(), .flex = 3, .label = QStringLiteral("Груз")}),
            leafColumn(QStringLiteral("Грузополучатель"), 2, {10, QStringLiteral("ЗСК Получатель")}),
            leafColumn(QStringLiteral("Склад"), 1, {11, QStringLiteral("Склад")})};
}

int DocsOutcomeController::grossCellPosition() const
{
    // Counts the cells ahead of the gross weight: status, posting, number, date and driver make 5,
    // so the zero-based position is 5. The certificate cell adds one and so does showing two ids
    // for one number, giving 7 with both.
    return (isMercury() ? 6 : 5) + (table.docNumOrIdSwitch.value() == 1 ? 1 : 0);
}

void DocsOutcomeController::onDocNumOrIdSwitchTap(int value)
{
    // The switch is set first because columns() and cellKinds() read it. The rows are shown again
    // before the sums are refreshed, since the sums go by the new cell positions. No sorting is
    // needed, as the row order stays.
    table.docNumOrIdSwitch.set(value);
    table.controller.filterNamesRefresh(columns());
    showRows(false);
    table.controller.refreshSummList();
}

QCoro::Task<> DocsOutcomeController::tablePerPageStatusInvert()
{
    if (!m_links.settings)
        co_return;
    DocsSettingsModel::Changes change;
    change.oLTablePerPageDisabled = !m_links.settings->docs().oLTablePerPageDisabled;
    co_await m_life.guard(m_links.settings->setDocs(change));
}

// The shipment is taken by value: the tap passes an element of the list, and that list may be
// replaced while the document page is open.
QCoro::Task<> DocsOutcomeController::onRowTap(OutcomeModel doc, int number)
{
    co_await openDocument(doc, std::nullopt, number);
}

// Opens the document page and waits until it is done with. A shipment opens that document, a
// template alone starts a new one from it, and neither starts an empty one; the order's id goes
// along in each case.
QCoro::Task<> DocsOutcomeController::openDocument(std::optional<OutcomeModel> doc,
                                                  std::optional<OutcomeModel> docTemplate, std::optional<int> index)
{
    DocOutcomePageOpt opt;
    opt.currentDocId = doc ? std::optional(doc->id) : std::nullopt;
    opt.parentReestrDocId = m_order.id;
    opt.templateDocId = docTemplate ? std::optional(docTemplate->id) : std::nullopt;
    QVariantMap args;
    args.insert(QString::fromLatin1(DocOutcomePageOpt::kArgKey), QVariant::fromValue(opt));
    // (No co_await inside a condition: the compiler mishandles its temporaries.)
    const bool opened = co_await journal::openAndWait(m_life, m_links.openRoute, policy().route, RouteArgs(args),
                                                      actionError);
    if (!opened)
        co_return;
    // The edited row is brought up to date first, in its place, and the full reload follows. New
    // documents have no row yet and take only the reload.
    if (doc && index && !doc->isIncomingParentOverloadDoc)
        co_await reloadRow(*doc, *index);
    co_await reload();
}

// Refreshes a shipment's row and the row of its overload partner, since a change to one may show
// in both. A partner hidden by the driver filter is left out.
QCoro::Task<> DocsOutcomeController::reloadRow(OutcomeModel m, int number)
{
    WpCollectionsRepository &repo = m_links.docs->repository();
    // A merged receiving copy carries the weights of two documents: only a
    // full reload shows them again.
    if (m.isIncomingParentOverloadDoc) {
        co_await reload();
        co_return;
    }
    std::optional<OutcomeModel> partner;
    if (!m.parentId) {
        // Without a parent the partner is found directly, in either direction of the link. With a
        // parent the path goes through the originals: if a copy's parent is A, and A is paired
        // with B, the partner is the copy whose parent is B. Each step may find nothing, and then
        // only the tapped row is refreshed.
        partner = m.overloadLocalId ? repo.getDocOutcome(*m.overloadLocalId) : repo.getDocOutcomeFromOverload(m.id);
    } else if (const auto x = repo.getDocOutcomeFromServerId(*m.parentId)) {
        const std::optional<OutcomeModel> y =
            x->overloadLocalId ? repo.getDocOutcome(*x->overloadLocalId) : repo.getDocOutcomeFromOverload(x->id);
        if (y && y->serverId)
            partner = repo.getDocOutcomeFromParent(*y->serverId);
    }
    std::vector<std::pair<OutcomeModel, int>> list{{m, number}};
    if (partner) {
        const QList<OutcomeModel> &shown = outcomeList.value();
        const auto it = std::find_if(m_rows.begin(), m_rows.end(),
                                     [&](const auto &r) { return shown[r.first].id == partner->id; });
        if (it != m_rows.end()) {
            if (shown[it->first].isIncomingParentOverloadDoc) {
                co_await reload();
                co_return;
            }
            list.emplace_back(*partner, it->second);
        }
    }
    reloadRowList(list);
}

// Reads the given shipments again and swaps them into a copy of the list, published once at the
// end. The length and order of the list stay, so the indexes in m_rows still fit. The driver
// filter is not applied again, so a row whose driver changed stays shown until the rows are next
// rebuilt.
void DocsOutcomeController::reloadRowList(const std::vector<std::pair<OutcomeModel, int>> &docs)
{
    WpCollectionsRepository &repo = m_links.docs->repository();
    bool refreshed = false;
    QList<OutcomeModel> list = outcomeList.value();
    for (const auto &entry : docs) {
        // A shipment no longer in storage is skipped and its old row stays. If none is found,
        // nothing is published.
        const std::optional<OutcomeModel> fresh = repo.getDocOutcome(entry.first.id);
        if (!fresh)
            continue;
        const OutcomeModel shown = summInfoFromDoc(*fresh, *m_links.docs, site());
        // The rows point into the list: the list's copy is the row's.
        for (OutcomeModel &m : list) {
            if (m.id == shown.id)
                m = shown;
        }
        refreshed = true;
    }
    if (!refreshed)
        return;
    outcomeList.setForced(std::move(list));
    // Sorted again because the edit may have changed the status, number or date in use as the key;
    // the page is kept.
    sortRows(false);
    reloadGroupedList();
    updateReverseWeightingList();
}

// Runs the shared removal and tells whether it went through: true means there was no refusal. The
// deletion itself is handed over as a callback, which captures the id by value and the store by
// reference, so the store must outlive the dialogs.
QCoro::Task<bool> DocsOutcomeController::removeDoc(OutcomeModel doc, WpDocsStore &docs,
                                                   const journal::JournalDialogs &dialogs)
{
    const auto certificate = docs.repository().getDocFgisMercuryFromOutcome(doc.id);
    // A certificate in any state but cancelled counts as live. One without a state does not.
    const bool live = certificate && certificate->vsdStatus && *certificate->vsdStatus != FgisMercVsdStatuses::canceled;
    const journal::RemovalRefusal refusal =
        co_await journal::runRemoval(outcomeJournalDoc(doc), policy(), live, dialogs, [&docs, id = doc.id] {
            docs.repository().removeDocOutcomeList(QList<qint64>{id});
        });
    co_return refusal == journal::RemovalRefusal::none;
}

QCoro::Task<> DocsOutcomeController::onRowRemoveTap(OutcomeModel m, int number)
{
    // An overload document made from this shipment has to go first, so the user is told its number
    // and nothing is removed.
    if (const auto child = m_links.docs->repository().getDocOutcomeFromOverload(m.id)) {
        co_await m_life.guard(m_links.dialogs.warn(
            QStringLiteral("Внимание!"),
            QStringLiteral("Удаление документа ") + m.ttnNumber.value_or(QString())
                + QStringLiteral(" требует предварительного удаления дочернего документа перегруза: ")
                + child->ttnNumber.value_or(QString()) + QStringLiteral("!")));
        co_return;
    }
    const bool removed = co_await m_life.guard(removeDoc(m, *m_links.docs, m_links.dialogs));
    if (!removed)
        co_return;
    // The row shows the removal before the send is waited for, so a slow connection does not leave
    // it looking untouched. The full reload comes after the send and can pick up what it changed.
    reloadRowList({{m, number}});
    if (m_links.shortSend)
        co_await m_life.guard(m_links.shortSend());
    co_await reload();
}

QCoro::Task<std::optional<OutcomeModel>> DocsOutcomeController::overload(OutcomeModel doc)
{
    return m_secondWeighing.overload(std::move(doc));
}

QCoro::Task<bool> DocsOutcomeController::acceptOrderDate()
{
    const std::optional<DateTime> today = m_links.actualDateTime ? m_links.actualDateTime->value() : std::nullopt;
    // isRotten() gives false for a missing date, so past this line today holds a value and may be
    // dereferenced.
    if (!isRotten(today))
        co_return true;
    // The message names the server's date the order was compared with.
    co_return co_await m_links.dialogs.confirm(
        QStringLiteral("Внимание!"),
        QStringLiteral("Текущая дата (") + kDateFormatter.format(*today)
            + QStringLiteral(") не соответствует дате выбранного распоряжения на отгрузку (")
            + kDateFormatter.format(m_order.docDate) + QStringLiteral(") !"),
        std::nullopt);
}

QCoro::Task<> DocsOutcomeController::onCreateDocumentTap()
{
    const bool accepted = co_await m_life.guard(acceptOrderDate());
    if (!accepted)
        co_return;
    co_await openDocument(std::nullopt, std::nullopt, std::nullopt);
}

// Starts a new document for a driver, with that driver's latest listed shipment as the template.
QCoro::Task<> DocsOutcomeController::onActiveDriverActionTap(std::optional<DriverModel> driver,
                                                             std::optional<DriverModel> newDriver)
{
    const bool accepted = co_await m_life.guard(acceptOrderDate());
    if (!accepted)
        co_return;
    // The newest of the listed shipments by gross date.
    std::vector<const OutcomeModel *> listed;
    // The pointers are gathered after the question about the date, since a reload during that wait
    // would replace the list they point into. openDocument() takes its template by value, so they
    // are not needed once it starts.
    listed.reserve(m_rows.size());
    for (const auto &r : m_rows)
        listed.push_back(&outcomeList.value()[r.first]);
    co_await openDocument(std::nullopt, journal::DriverFilter::latestOf(std::move(listed), driver, newDriver),
                          std::nullopt);
}

QCoro::Task<> DocsOutcomeController::onTtnGenerate()
{
    const WaybillNumbering numbering{.docs = *m_links.docs,
                                     .session = m_links.session,
                                     .zskId = m_links.zskId,
                                     .outgoing = isMain(),
                                     .ownIncoming = isMainIncome(),
                                     .userId = userId(),
                                     .saveTag = policy().saveTag(8, "onTtnGenerate")};
    // When the run reports nothing done, there is neither a send nor a reload.
    if (!numbering.run(outcomeList.value()))
        co_return;
    // The send is not waited for, so the new numbers appear at once even if the network is slow.
    journal::sendDetached(m_links.shortSend);
    co_await reload();
}

bool DocsOutcomeController::selectStatus(DocStatuses target)
{
    return m_status.flow.select(target);
}

QCoro::Task<> DocsOutcomeController::onSaveStatusTap()
{
    return m_status.save();
}

// Takes over the result of a status save. With sent set, the order is read back from storage, and
// the rows are left as they are; otherwise the stored order, or a copy with the picked status,
// replaces m_order and the rows are shown again.
void DocsOutcomeController::settleStatus(bool sent)
{
    WpCollectionsRepository &repo = m_links.docs->repository();
    if (sent) {
        if (const std::optional<OutcomeTaskModel> back = repo.getDocOutcomeTask(m_order.id)) {
            m_order = *back;
            if (m_links.setOpenedOrder)
                m_links.setOpenedOrder(m_order);
        }
        return;
    }
    OutcomeTaskModel saved = m_order;
    saved.status = status.value();
    // The fallback matters when storage has no such order: the page then keeps its own copy with
    // the status just picked.
    m_order = repo.getDocOutcomeTask(m_order.id).value_or(saved);
    // The rows keep their numbers and the page; a closed order makes them read-only.
    sortRows(false);
    status.notify();
    if (m_links.setOpenedOrder)
        m_links.setOpenedOrder(m_order);
}

QCoro::Task<> DocsOutcomeController::onStatusChange()
{
    if (!m_links.chooseStatus)
        co_return;
    // Only these two statuses are offered; receivingVSD can show on an order but is not a choice
    // here.
    std::vector<DocStatuses> choices{DocStatuses::inWork, DocStatuses::closed};
    co_await m_status.change(m_links.chooseStatus(status.value(), std::move(choices)));
}

// Prints the register on behalf of the sender or the order's party, and lets the user pick when
// the two differ and the setting allows it.
QCoro::Task<> DocsOutcomeController::onPrintTap()
{
    if (!m_links.printReestr)
        co_return;
    std::optional<qint64> sender;
    if (m_order.zskFromId) {
        // The sender is the agent of the first weight zone that belongs to the sending site. With
        // no such zone, or no sending site, it stays empty and the party is used.
        for (const WeightZoneModel &wp : journal::listOf(m_links.session.wpList)) {
            if (wp.zskId == *m_order.zskFromId) {
                sender = wp.agnId;
                break;
            }
        }
    }
    const bool choose = m_links.settings && m_links.settings->docs().isOutcomePFReestrSenderSelectionEnabled;
    const qint64 orderId = m_order.id;
    const auto print = m_links.printReestr;
    // With sender 7 and party 9 the user gets two buttons, one printing for 7 and one for 9. If
    // both are 7, or the setting is off, or no chooser is given, it prints at once, and the sender
    // is preferred to the party.
    if (sender && *sender != m_order.partyAgnId && choose && m_links.printChoice) {
        const auto nameOf = [this](qint64 id) {
            const AgnlistModel *a = journal::findIn(journal::listOf(m_links.agents), id);
            return a ? a->agnName : QString();
        };
        const qint64 party = m_order.partyAgnId;
        // The callbacks hold copies of the print function and the ids, so they do not depend on
        // this coroutine or the journal still being there when a button is pressed.
        std::vector<std::pair<QString, std::function<void()>>> buttons{
            {nameOf(*sender), [print, orderId, s = *sender] { print(orderId, s); }},
            {nameOf(party), [print, orderId, party] { print(orderId, party); }}};
        co_await m_links.printChoice(std::move(buttons));
        co_return;
    }
    print(orderId, sender ? *sender : m_order.partyAgnId);
}

QCoro::Task<> DocsOutcomeController::onOutcomeTaskOpenTap()
{
    QVariantMap args;
    args.insert(QStringLiteral("outcomeTaskDoc"), QVariant::fromValue(m_order));
    const bool opened = co_await journal::openAndWait(m_life, m_links.openRoute,
                                                      QStringLiteral("/docs_concrete_outcome_task"), RouteArgs(args),
                                                      actionError);
    if (!opened)
        co_return;
    // Started on its own and not awaited, so the tap is finished while the shipments are still
    // being read.
    m_life.spawn(reload());
}

void DocsOutcomeController::rootClearModUpdate()
{
    journal::clearParentUpdate(m_links.docs->repository(), m_order.id, IDocumentType::outcomeTask, modUpdateCleared);
}

// A text means that second weighing is blocked and says why; an empty result means it may go
// ahead.
std::optional<QString> DocsOutcomeController::rewerseWeightBlockedReason() const
{
    if (isMercury())
        return QStringLiteral("Заблокировано при использовании ФГИС");
    return std::nullopt;
}


// The list is read again whatever came of the weighing, so the rows and the feed show what is
// stored.
QCoro::Task<> DocsOutcomeController::onReverseWeighingTap(qint64 id, qint64, ReverseWeighingResult r)
{
    co_await m_secondWeighing.weigh(id, std::move(r));
    co_await reload();
}

// The order's own errors come first, then at most one line that sums up the problems found by the
// last reload.
QStringList DocsOutcomeController::errorLines() const
{
    QStringList lines = journal::parentErrorLines(m_order.error, modUpdateError.value());
    if (const auto line = journal::loadingErrorsLine(docLoadingErrMessages.value()))
        lines << *line;
    return lines;
}

} // namespace vm
