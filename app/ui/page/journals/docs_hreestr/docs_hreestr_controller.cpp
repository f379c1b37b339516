#include "ui/page/journals/docs_hreestr/docs_hreestr_controller.h"

#include "domain/model/reference/doc_lock.h"
#include "domain/repository/wp_collections_repository.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_sys_store.h"
#include "ui/l18n/app_localization.h"
#include "ui/page/journals/viewing_all_docs/all_docs_cells.h"
#include "utils/clock.h"
#include "utils/date_format.h"
#include "utils/name_operations.h"

#include <QSet>

#include <algorithm>

namespace vm {

namespace {

const QString &hreestrTagPrefix()
{
    static const QString prefix = QStringLiteral("docs_hreestr_component_controller");
    return prefix;
}

QString hreestrTag(int n, const char *operation)
{
    return hreestrTagPrefix() + QStringLiteral(" (") + QString::number(n) + QStringLiteral("), ")
           + QString::fromUtf8(operation);
}

// Distinct present values in first-occurrence order.
template <typename T>
void hreestrAppendDistinct(std::vector<T> &list, const std::optional<T> &value)
{
    if (value && std::find(list.begin(), list.end(), *value) == list.end())
        list.push_back(*value);
}

bool hreestrLinked(const HreestrReisModel &t)
{
    return t.dreestrId.has_value() || t.dreestrLocalId.has_value();
}

// Runs detached: the journal may be gone by the time the send ends.
QCoro::Task<> hreestrSendThenReload(std::function<QCoro::Task<bool>()> send, std::weak_ptr<bool> alive,
                                    DocsHreestrController *self)
{
    if (send)
        co_await send();
    if (!alive.expired())
        co_await self->reload();
}

} // namespace

DocsHreestrController::DocsHreestrController(HarvestJournalLinks links, HreestrModel reestr, HarvestJournalMode mode)
    : flow(reestr.status, true), m_links(std::move(links)), m_reestr(std::move(reestr)), m_mode(std::move(mode)),
      m_sortColumn(m_links.sortColumn ? m_links.sortColumn : &m_ownSort)
{
    if (const auto record = m_links.docs->repository().getModDocUpdateFromDoc(m_reestr.id, IDocumentType::hreestr))
        modUpdateError.set(record->error);
    flow.blockedStatuses.assign({DocStatuses::closed});
}

DocsHreestrController::~DocsHreestrController()
{
    *m_alive = false;
}

std::optional<ZskModel> DocsHreestrController::site() const
{
    return m_links.session.currentZsk ? m_links.session.currentZsk->value() : std::nullopt;
}

bool DocsHreestrController::locked() const
{
    if (m_reestr.locked)
        return true;
    const std::optional<ZskModel> zsk = site();
    return isLockedByDate(m_reestr.whiftDate, zsk ? zsk->harvLockDate : std::nullopt);
}

bool DocsHreestrController::hasSignDocs() const
{
    const auto *user = m_links.session.currentUser;
    return user && user->value() && user->value()->signDocs;
}

bool DocsHreestrController::isAdmin() const
{
    const auto *user = m_links.session.currentUser;
    return user && user->value() && user->value()->signAdmin;
}

bool DocsHreestrController::isSupport() const
{
    const auto *user = m_links.session.currentUser;
    return user && user->value() && user->value()->signSupport;
}

bool DocsHreestrController::readonly() const
{
    return flow.status.value() == DocStatuses::closed || locked() || !hasSignDocs();
}

qint64 DocsHreestrController::userId() const
{
    const auto *user = m_links.session.currentUser;
    return user && user->value() && user->value()->userId ? *user->value()->userId : -1;
}

bool DocsHreestrController::appModeConGroups() const
{
    return m_links.settings && m_links.settings->global().appMode.contains(AppModes::conGroups);
}

bool DocsHreestrController::printByDept() const
{
    return m_links.settings && m_links.settings->docs().hreestrPrintByDept;
}

bool DocsHreestrController::pagingDisabled() const
{
    return m_links.settings ? m_links.settings->docs().hRLTablePerPageDisabled : true;
}

std::optional<WorkShiftModel> DocsHreestrController::wshift() const
{
    if (const WorkShiftModel *w = journal::findIn(journal::listOf(m_links.session.workShiftList), m_reestr.wshiftId))
        return *w;
    return std::nullopt;
}

QString DocsHreestrController::title() const
{
    const std::optional<WorkShiftModel> w = wshift();
    return QStringLiteral("№ ") + (m_reestr.docNum ? QString::number(*m_reestr.docNum) : QString())
           + QStringLiteral(", смена № ") + (w ? QString::number(w->shiftNumb) : QString()) + QStringLiteral(" за ")
           + kDateFormatter.format(m_reestr.whiftDate);
}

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
    const std::optional<ModIntroduceModel> posting =
        introduce ? introduce : repo.getModIntroduceFromDoc(trip.id, IDocumentType::hreestrReis);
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
    if (posting && (posting->introduceDirection || !posting->sendingTimestamp))
        out.introduceStatus = true;
    if (pendingError)
        out.error = QStringLiteral(".");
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
    for (const HreestrReisModel &t : read) {
        if (m_mode.reisIdList && !m_mode.reisIdList->contains(t.id))
            continue;
        list.push_back(summInfoFromDoc(isLocked, t, *m_links.docs, zsk));
    }
    trips.assign(std::move(list));
    reloadGroupedList();
    if (!trips.empty())
        onActiveDriverTap(activeDriver.value(), activeNewDriver.value());
    else
        onActiveDriverTap(std::nullopt, std::nullopt);
}

void DocsHreestrController::didUpdateWidget(std::optional<QList<qint64>> reisIdList)
{
    if (reisIdList == m_mode.reisIdList)
        return;
    m_mode.reisIdList = std::move(reisIdList);
    reload();
}

void DocsHreestrController::reloadGroupedList()
{
    m_grouped = journal::groupByDriver(trips.value());
    std::vector<DriverModel> known;
    std::vector<DriverModel> fresh;
    for (const HreestrReisModel &m : m_grouped) {
        if (const DriverModel *d = journal::findIn(journal::listOf(m_links.session.driverList), m.driverId))
            known.push_back(*d);
        else if (const DriverModel *n = journal::findIn(journal::listOf(m_links.session.unsentNewDriverList), m.driverLocalId))
            fresh.push_back(*n);
    }
    drivers.assign(std::move(known));
    newDrivers.assign(std::move(fresh));
}

void DocsHreestrController::onActiveDriverTap(std::optional<DriverModel> driver, std::optional<DriverModel> newDriver)
{
    activeDriver.set(driver);
    activeNewDriver.set(newDriver);
    m_rows.clear();
    for (const HreestrReisModel &m : trips.value()) {
        if (driver && !(m.driverId && *m.driverId == driver->id))
            continue;
        if (!driver && newDriver && !(m.driverLocalId && *m.driverLocalId == newDriver->id))
            continue;
        m_rows.emplace_back(m, 0);
    }
    const bool chosen = driver || newDriver;
    const bool allClosed = std::all_of(m_rows.begin(), m_rows.end(),
                                       [](const auto &r) { return r.first.status == DocStatuses::closed; });
    const bool someUnlinked = std::any_of(m_rows.begin(), m_rows.end(),
                                          [](const auto &r) { return !hreestrLinked(r.first); });
    isDreestrUpdateNeeded.set(chosen && allClosed && someUnlinked);
    isDreestrPrintReady.set(chosen && !isDreestrUpdateNeeded.value() && allClosed);
    sortRows(true);
    updateReverseWeightingList();
}

void DocsHreestrController::sortRows(bool goToFirstPage)
{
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
    for (auto &[doc, number] : m_rows) {
        number = ++n;
        rows.push_back(getTableRow(doc, number));
    }
    table.show(std::move(rows), goToFirstPage);
}

void DocsHreestrController::refreshRows()
{
    std::vector<vw::TableRow> rows;
    for (const auto &[doc, number] : m_rows)
        rows.push_back(getTableRow(doc, number));
    table.show(std::move(rows), false);
}

void DocsHreestrController::onSortTap(int column)
{
    m_sortColumn->set(journal::nextSortColumn(m_sortColumn->value(), column));
    sortRows(true);
    updateReverseWeightingList();
}

void DocsHreestrController::updateReverseWeightingList()
{
    std::vector<DocFeedView> feed;
    const bool nettoVisible = !appModeConGroups();
    int position = 0;
    for (const auto &[m, number] : m_rows) {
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
    setDocStatus();
}

void DocsHreestrController::setDocStatus()
{
    if (flow.status.value() == DocStatuses::closed)
        return;
    // Only the journal of a user who may edit it moves the registry; the
    // saved status moves with it, so that nothing offers a stale one.
    if (m_mode.isJournal && !readonly() && !trips.empty() && flow.status.value() == DocStatuses::draft) {
        flow.status.set(DocStatuses::inWork);
        HreestrModel saved = m_reestr;
        saved.status = DocStatuses::inWork;
        try {
            flow.commit([&](DocStatuses) {
                m_links.docs->updateDocHreestr(saved, userId(), hreestrTag(4, "_setDocStatus"));
            });
            m_reestr = saved;
        } catch (const std::exception &e) {
            flow.status.set(DocStatuses::draft);
            actionError.setForced(QString::fromUtf8(e.what()));
        }
    }
    const bool ready = std::all_of(trips.value().begin(), trips.value().end(), [](const HreestrReisModel &t) {
        return t.status == DocStatuses::closed && t.dreestrLocalId.has_value();
    });
    flow.setChildrenOpen(!ready);
}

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
    const bool notClosed = m.status == DocStatuses::draft || m.status == DocStatuses::inWork;
    QString posting = QStringLiteral("-");
    if (m.introduceStatus)
        posting = notClosed ? QStringLiteral("!") : QStringLiteral("+");
    DocsHreestrController *self = const_cast<DocsHreestrController *>(this);
    std::weak_ptr<bool> alive = m_alive;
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
                                  .onRefresh =
                                      [self, alive, m, number] {
                                          if (!alive.expired())
                                              self->reloadRow(m, number);
                                      },
                                  .isNotClosed = notClosed}),
         posting});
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
    for (const std::optional<double> &w : {m.brutto, m.tara, m.netto})
        row.elements.push_back({w.value_or(0.0), journal::weightText(w)});
    const MaterialModel *material = journal::findIn(journal::listOf(s.materialList), m.materialId);
    row.elements.push_back(vw::TableCell::label(material ? material->matname : QString()));
    const StoreModel *store = journal::findIn(journal::listOf(s.storeList), m.storageId);
    row.elements.push_back(vw::TableCell::label(store ? store->stNum : QString()));

    row.warning = m.error.has_value();
    row.deleted = m.signDel;
    const bool waiting = m.status == DocStatuses::laboratory && !m.netto;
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
        const bool fixed = m.signDel || readonly() || (m.status != DocStatuses::draft && !isAdmin());
        if (!fixed) {
            row.actionIcon = vw::Icon::Delete;
            row.actionIconColor = waiting ? QColor(0xFFFFC107) : QColor(Qt::red);
            row.onActionTap = [self, alive, rowDoc, number] {
                if (alive.expired())
                    return;
                if (const std::optional<HreestrReisModel> doc = rowDoc())
                    self->onRowRemoveTap(*doc, number);
            };
        } else if (m.status == DocStatuses::closed) {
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
    row.onRowTap = [self, alive, rowDoc, number] {
        if (alive.expired())
            return;
        if (const std::optional<HreestrReisModel> doc = rowDoc())
            self->onRowTap(*doc, number);
    };
    row.index = number;
    return row;
}

std::vector<vw::TableColumn> DocsHreestrController::columns()
{
    using vw::TableColumn;
    using vw::TableColumnConfig;
    const int sort = m_sortColumn->value();
    const auto sortable = [this, sort](int n) { return journal::sortableHeader(sort, n, [this, n] { onSortTap(n); }); };
    const auto leaf = [](QString label, int flex, TableColumnConfig config, journal::HeaderTap tap = {}) {
        return journal::leafColumn(std::move(label), flex, std::move(config), std::move(tap));
    };
    std::vector<TableColumn> document;
    document.push_back(journal::statusColumn(
        {DocStatuses::draft, DocStatuses::inWork, DocStatuses::laboratory, DocStatuses::closed}, sortable(1)));
    document.push_back(journal::postingColumn());
    if (table.docNumOrIdSwitch.value() == 0) {
        document.push_back(leaf(QStringLiteral("Время"), 4,
                                {3, QStringLiteral("Время документа"), std::nullopt, false, true}, sortable(10)));
    } else {
        document.push_back(journal::idColumns(4));
    }
    std::vector<TableColumn> transport{leaf(QStringLiteral("Номер"), 2, {4, QStringLiteral("Номер транспорта")}),
                                       leaf(QStringLiteral("Прицеп"), 2, {5, QStringLiteral("Прицеп")}),
                                       leaf(QStringLiteral("Водитель"), 3, {6, QStringLiteral("Водитель")})};
    std::vector<TableColumn> cargo{
        leaf(QStringLiteral("Брутто"), 1, {7, QStringLiteral("Брутто"), std::nullopt, true}),
        leaf(QStringLiteral("Тара"), 1, {8, QStringLiteral("Тара"), std::nullopt, true}),
        leaf(QStringLiteral("Нетто"), 1, {9, QStringLiteral("Нетто"), std::nullopt, true}),
        leaf(QStringLiteral("Номенклатура"), 3, {10, QStringLiteral("Номенклатура")})};
    return {TableColumn::expanded({.children = document, .flex = 5, .label = QStringLiteral("Документ")}),
            TableColumn::expanded({.children = transport, .flex = 7, .label = QStringLiteral("Транспорт")}),
            TableColumn::expanded({.children = cargo, .flex = 9, .label = QStringLiteral("Груз")}),
            leaf(QStringLiteral("Склад"), 1, {11, QStringLiteral("Склад")})};
}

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
    DocsSettingsModel::Changes change;
    change.hRLTablePerPageDisabled = !m_links.settings->docs().hRLTablePerPageDisabled;
    co_await m_links.settings->setDocs(change);
}

// ---- opening and creating

QCoro::Task<> DocsHreestrController::onRowTap(HreestrReisModel trip, int number)
{
    // The list's mark never leaves the list; a real error does.
    if (trip.error == QStringLiteral("."))
        trip.error.reset();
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
    std::weak_ptr<bool> alive = m_alive;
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
    if (!m_links.openRoute)
        co_return;
    try {
        co_await m_links.openRoute(route::docsConcreteHreestrReis, RouteArgs(args));
    } catch (const std::exception &e) {
        if (!alive.expired())
            actionError.setForced(QString::fromUtf8(e.what()));
        co_return;
    }
    if (alive.expired())
        co_return;
    if (doc && index)
        co_await reloadRow(*doc, *index);
    else
        co_await reload();
}

QCoro::Task<> DocsHreestrController::onCreateDocumentTap()
{
    std::weak_ptr<bool> alive = m_alive;
    bool go = true;
    if (m_links.shiftCheck)
        go = co_await m_links.shiftCheck();
    if (!go || alive.expired())
        co_return;
    co_await openDocument(std::nullopt, std::nullopt, std::nullopt);
}

QCoro::Task<> DocsHreestrController::onActiveDriverActionTap(std::optional<DriverModel> driver,
                                                             std::optional<DriverModel> newDriver)
{
    std::weak_ptr<bool> alive = m_alive;
    bool go = true;
    if (m_links.shiftCheck)
        go = co_await m_links.shiftCheck();
    if (!go || alive.expired())
        co_return;
    std::vector<HreestrReisModel> list = trips.value();
    std::stable_sort(list.begin(), list.end(), [](const HreestrReisModel &a, const HreestrReisModel &b) {
        return a.bruttoDate && b.bruttoDate && b.bruttoDate->isBefore(*a.bruttoDate);
    });
    std::optional<HreestrReisModel> docTemplate;
    const std::optional<qint64> driverId = driver ? std::optional<qint64>(driver->id) : std::nullopt;
    const std::optional<qint64> newDriverId = newDriver ? std::optional<qint64>(newDriver->id) : std::nullopt;
    for (const HreestrReisModel &t : list) {
        if (t.driverId == driverId && t.driverLocalId == newDriverId) {
            docTemplate = t;
            break;
        }
    }
    co_await openDocument(std::nullopt, docTemplate, std::nullopt);
}

// ---- the reverse weighing

QCoro::Task<> DocsHreestrController::onReverseWeighingTap(qint64 id, qint64, ReverseWeighingResult r)
{
    std::weak_ptr<bool> alive = m_alive;
    WpCollectionsRepository &repo = m_links.docs->repository();
    const std::optional<HreestrReisModel> read = repo.getDocHreestrReis(id);
    if (!read)
        co_return;
    int number = 0;
    for (const auto &[doc, n] : m_rows) {
        if (doc.id == id)
            number = n;
    }
    HreestrReisModel trip = *read;
    trip.tara = r.weight;
    trip.taraInputType = r.weightAuto && *r.weightAuto == r.weight ? InputType::automatic : InputType::manual;
    trip.taraDate = r.date;
    trip.netto = r.netto;
    trip.storageId = r.storageId;
    trip.prodOrderId = r.prodOrderId;
    if (r.closeDocument) {
        const bool hasTickets = !repo.getDocHreestrTicketListFromReis(id).isEmpty();
        if (hasTickets || appModeConGroups()) {
            trip.status = DocStatuses::closed;
            m_links.docs->updateDocHreestrReis(trip, true, userId(), hreestrTag(3, "onReverseWeighingTap"));
            if (const auto own = repo.getModIntroduceFromDoc(id, IDocumentType::hreestrReis))
                repo.addModIntroduce(*own);
            co_await reloadRow(trip, number);
            if (m_links.shortSend && !alive.expired())
                co_await m_links.shortSend();
        } else {
            co_await m_links.dialogs.attention(QStringLiteral(
                "Для завершения:\r\nВнесите талоны комбайнёра и произведите закрытие документа в ручную!"));
            if (alive.expired())
                co_return;
            m_links.docs->updateDocHreestrReis(trip, true, userId(), hreestrTag(2, "onReverseWeighingTap"));
        }
    } else {
        m_links.docs->updateDocHreestrReis(trip, true, userId(), hreestrTag(1, "onReverseWeighingTap"));
    }
    if (alive.expired())
        co_return;
    co_await reloadRow(trip, number);
}

QCoro::Task<> DocsHreestrController::reloadRow(HreestrReisModel doc, int number)
{
    WpCollectionsRepository &repo = m_links.docs->repository();
    std::optional<HreestrReisModel> fresh = repo.getDocHreestrReis(doc.id);
    if (!fresh)
        co_return;
    if (const auto link = repo.getModHreestrReisModDreestrFromPpu(doc.id); link && link->dreestrLocalId)
        fresh->dreestrLocalId = link->dreestrLocalId;
    const HreestrReisModel shown = summInfoFromDoc(locked(), *fresh, *m_links.docs, site());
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
    sortRows(false);
    reloadGroupedList();
    updateReverseWeightingList();
}

// ---- removal

QCoro::Task<bool> DocsHreestrController::removeDoc(HreestrReisModel trip, WpDocsStore &docs,
                                                   const journal::JournalDialogs &dialogs, std::optional<int> number)
{
    const QString part = number ? QStringLiteral("№ ") + QString::number(*number) + QStringLiteral(" ") : QString();
    if (trip.lockDate) {
        co_await dialogs.warn(QStringLiteral("Внимание!"), QStringLiteral("Редактирование документа ") + part
                                                             + QStringLiteral("запрещено!\r\n(От ")
                                                             + kDateTimeFormatter.format(*trip.lockDate)
                                                             + QStringLiteral(")!"));
        co_return false;
    }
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
    std::weak_ptr<bool> alive = m_alive;
    const bool removed = co_await removeDoc(trip, *m_links.docs, m_links.dialogs, number);
    if (!removed || alive.expired())
        co_return;
    co_await reloadRow(trip, number);
    hreestrSendThenReload(m_links.shortSend, alive, this);
}

// ---- the registry's status

bool DocsHreestrController::selectStatus(DocStatuses status)
{
    return flow.select(status);
}

QCoro::Task<> DocsHreestrController::onSaveStatusTap()
{
    std::weak_ptr<bool> alive = m_alive;
    HreestrModel saved = m_reestr;
    saved.status = flow.status.value();
    try {
        flow.commit([&](DocStatuses) {
            m_links.docs->updateDocHreestr(saved, userId(), hreestrTag(0, "onSaveStatusTap"));
        });
    } catch (const std::exception &e) {
        actionError.setForced(QString::fromUtf8(e.what()));
        co_return;
    }
    m_reestr = saved;
    refreshRows();
    if (m_links.setOpenedReestr)
        m_links.setOpenedReestr(m_links.docs->repository().getDocHreestr(m_reestr.id));
    if (m_links.shortSend)
        co_await m_links.shortSend();
    if (alive.expired())
        co_return;
    if (m_links.setOpenedReestr)
        m_links.setOpenedReestr(m_links.docs->repository().getDocHreestr(m_reestr.id));
}

QCoro::Task<> DocsHreestrController::onStatusChange()
{
    std::weak_ptr<bool> alive = m_alive;
    if (!m_links.chooseStatus)
        co_return;
    const std::optional<DocStatuses> chosen = co_await m_links.chooseStatus(flow.status.value());
    if (!chosen || alive.expired())
        co_return;
    flow.status.set(*chosen);
    const bool open = std::any_of(trips.value().begin(), trips.value().end(),
                                  [](const HreestrReisModel &t) { return t.status != DocStatuses::closed; });
    flow.blockedStatuses.assign(open ? std::vector<DocStatuses>{DocStatuses::closed} : std::vector<DocStatuses>{});
    co_await onSaveStatusTap();
}

void DocsHreestrController::rootClearModUpdate()
{
    WpCollectionsRepository &repo = m_links.docs->repository();
    if (const auto record = repo.getModDocUpdateFromDoc(m_reestr.id, IDocumentType::hreestr)) {
        repo.removeModDocUpdateList(QList<qint64>{record->id});
        modUpdateCleared.set(true);
    }
}

void DocsHreestrController::onBackTap()
{
    if (m_links.setOpenedReestr)
        m_links.setOpenedReestr(std::nullopt);
}

// ---- the driver registries

QCoro::Task<bool> DocsHreestrController::onUpdateDreestrTap()
{
    std::weak_ptr<bool> alive = m_alive;
    WpCollectionsRepository &repo = m_links.docs->repository();
    std::vector<HreestrReisModel> shown;
    for (const auto &[doc, n] : m_rows)
        shown.push_back(doc);
    std::vector<std::optional<qint64>> owners;
    for (const HreestrReisModel &t : shown) {
        if (std::find(owners.begin(), owners.end(), t.partyAgnId) == owners.end())
            owners.push_back(t.partyAgnId);
    }
    const DateTime now = m_links.clock ? m_links.clock->now() : DateTime::currentLocal();
    const QString kindName = numbering_kind::dreestr();
    QString failure;
    try {
        for (const std::optional<qint64> &owner : owners) {
            std::vector<HreestrReisModel> group;
            for (const HreestrReisModel &t : shown) {
                if (t.partyAgnId == owner)
                    group.push_back(t);
            }
            const auto linked = std::find_if(group.begin(), group.end(), hreestrLinked);
            // The registry, its number and its links are one change: a failure
            // leaves no closed registry queued without its trips.
            repo.runInTransaction([&] {
                std::optional<qint64> dreestrId;
                std::optional<qint64> dreestrLocalId;
                if (linked == group.end()) {
                    const collections::DocModel info = m_links.numbers->getInfo(kindName);
                    DreestrModel d;
                    d.id = -1;
                    d.status = DocStatuses::closed;
                    d.zskId = m_reestr.zskId;
                    if (m_links.session.currentWp && m_links.session.currentWp->value())
                        d.jurpersonId = m_links.session.currentWp->value()->jurpersonId;
                    d.docType = info.doctype;
                    d.docPref = info.docpref;
                    d.docDate = m_reestr.whiftDate;
                    d.docNum = m_links.numbers->getCheckedNextNum(kindName);
                    d.docStatus = 0;
                    d.reestrType = DreestrTypes::harvest;
                    d.createTimestamp = now;
                    dreestrLocalId = repo.addDocDreestr(d);
                    m_links.numbers->toNextNum(kindName, d.docNum);
                } else {
                    dreestrId = linked->dreestrId;
                    dreestrLocalId = linked->dreestrLocalId;
                }
                for (const HreestrReisModel &t : group) {
                    if (hreestrLinked(t))
                        continue;
                    const HreestrReisModDreestrModel link{.id = -1,
                                                          .hreestrReisId = t.serverId,
                                                          .hreestrReisLocalId = t.id,
                                                          .dreestrId = dreestrId,
                                                          .dreestrLocalId = dreestrLocalId,
                                                          .timestamp = now};
                    m_links.docs->repository().addModHreestrReisModDreestr(link);
                }
            });
        }
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isNull()) {
        co_await m_links.dialogs.error(QStringLiteral("Ошибка!"), failure);
        if (!alive.expired())
            co_await reload();
        co_return false;
    }
    if (m_links.shortSend)
        co_await m_links.shortSend();
    if (alive.expired())
        co_return true;
    co_await reload();
    co_return true;
}

// ---- prints

void DocsHreestrController::print(const PrintRequest &request)
{
    if (!m_links.print)
        return;
    try {
        m_links.print->print(request);
    } catch (const std::exception &e) {
        actionError.setForced(QString::fromUtf8(e.what()));
    }
}

QCoro::Task<> DocsHreestrController::offerChoice(HarvestPrintChoice choice)
{
    lastPrintChoice = choice;
    if (m_links.showPrintChoice)
        co_await m_links.showPrintChoice(std::move(choice));
}

std::optional<qint64> DocsHreestrController::fieldDeptIdFromReis(const HreestrReisModel &trip) const
{
    const QList<HreestrTicketModel> tickets = m_links.docs->repository().getDocHreestrTicketListFromReis(trip.id);
    if (tickets.isEmpty())
        return std::nullopt;
    for (const HarvPlanModel &p : journal::listOf(m_links.lists.harvPlanList)) {
        if (tickets.front().fieldId && p.fieldId == *tickets.front().fieldId)
            return p.deptId;
    }
    return std::nullopt;
}

namespace {

QString hreestrDeptName(const HarvestLists &lists, qint64 dept)
{
    for (const HarvPlanModel &p : journal::listOf(lists.harvPlanList)) {
        if (p.deptId && *p.deptId == dept)
            return p.deptName.value_or(QString());
    }
    return {};
}

// The owners' cards, under one card per department when the site prints by
// department.
template <class OwnerCards>
std::vector<HarvestPrintCard> hreestrCardsByDept(const HarvestLists &lists, bool byDept, const std::vector<qint64> &depts,
                                                 const OwnerCards &ownerCards)
{
    if (!byDept)
        return ownerCards(0);
    std::vector<HarvestPrintCard> cards;
    for (const qint64 d : depts)
        cards.push_back({QStringLiteral("Подразделение: ") + hreestrDeptName(lists, d), ownerCards(d), {}});
    return cards;
}

QString hreestrOwnerName(const HarvestLists &lists, qint64 owner)
{
    const AgnlistModel *a = journal::findIn(journal::listOf(lists.agnList), owner);
    return a ? a->agnName : QString();
}

} // namespace

QCoro::Task<> DocsHreestrController::onPrintTap()
{
    std::weak_ptr<bool> alive = m_alive;
    const std::vector<HreestrReisModel> all = trips.value();
    if (std::any_of(all.begin(), all.end(), [](const HreestrReisModel &t) { return !hreestrLinked(t); })) {
        co_await m_links.dialogs.attention(
            QStringLiteral("Для печати документа необходимо сформировать все реестры водителей!"));
        co_return;
    }
    if (appModeConGroups()) {
        std::vector<HreestrReisModel> ordered = all;
        std::stable_sort(ordered.begin(), ordered.end(), [](const HreestrReisModel &a, const HreestrReisModel &b) {
            return a.bruttoDate.value_or(kMinDateTime).isBefore(b.bruttoDate.value_or(kMinDateTime));
        });
        std::vector<qint64> sorts;
        for (const HreestrReisModel &t : ordered) {
            QList<HreestrConGroupModel> groups = m_links.docs->repository().getDocHreestrConGroupListFromReis(t.id);
            std::stable_sort(groups.begin(), groups.end(), [](const HreestrConGroupModel &a, const HreestrConGroupModel &b) {
                return a.createTimestamp.value_or(kMinDateTime).isBefore(b.createTimestamp.value_or(kMinDateTime));
            });
            for (const HreestrConGroupModel &g : groups)
                hreestrAppendDistinct(sorts, g.sortId);
        }
        const PrintRequest whole{PrintForm::sp9m1, {m_reestr.id}};
        if (sorts.size() < 2) {
            print(whole);
            co_return;
        }
        HarvestPrintChoice choice;
        choice.title = QStringLiteral("Печать журнала накладных");
        for (const qint64 sort : sorts) {
            const MaterialSortModel *s = journal::findIn(journal::listOf(m_links.lists.materialSortList), sort);
            choice.trailing.push_back({s ? s->name : QString(), whole});
        }
        choice.trailing.push_back({QStringLiteral("ПЕЧАТЬ ВСЕГО"), whole});
        co_await offerChoice(std::move(choice));
        co_return;
    }
    const bool byDept = printByDept();
    std::vector<qint64> materials;
    std::vector<qint64> owners;
    std::vector<qint64> depts;
    std::vector<std::optional<qint64>> deptOf;
    for (const HreestrReisModel &t : all) {
        hreestrAppendDistinct(materials, t.materialId);
        hreestrAppendDistinct(owners, t.partyAgnId);
        deptOf.push_back(fieldDeptIdFromReis(t));
        hreestrAppendDistinct(depts, deptOf.back());
    }
    const std::vector<qint64> keys = byDept ? depts : std::vector<qint64>{0};
    struct Combination {
        qint64 owner, material, dept;
    };
    std::vector<Combination> combinations;
    for (const qint64 k : keys) {
        for (const qint64 o : owners) {
            for (const qint64 mat : materials) {
                for (std::size_t i = 0; i < all.size(); ++i) {
                    const HreestrReisModel &t = all[i];
                    if (t.partyAgnId == o && t.materialId == mat && (!byDept || deptOf[i] == k)) {
                        combinations.push_back({o, mat, k});
                        break;
                    }
                }
            }
        }
    }
    const bool choiceNeeded = (byDept && depts.size() > 1) || materials.size() > 1 || owners.size() > 1;
    if (!choiceNeeded) {
        if (materials.size() == 1 && owners.size() == 1) {
            // With departments on and none found there is no department to name: 0.
            const qint64 dept = byDept ? (depts.empty() ? 0 : depts.front()) : 0;
            print({PrintForm::sp9, {m_reestr.id, owners.front(), materials.front(), dept}});
        }
        co_return;
    }
    const auto ownerCards = [&](qint64 key) {
        std::vector<HarvestPrintCard> cards;
        for (const qint64 o : owners) {
            HarvestPrintCard card{QStringLiteral("Собственник: ") + hreestrOwnerName(m_links.lists, o), {}, {}};
            for (const Combination &c : combinations) {
                if (c.owner != o || (byDept && c.dept != key))
                    continue;
                const MaterialModel *mat = journal::findIn(journal::listOf(m_links.session.materialList), c.material);
                card.buttons.push_back(
                    {mat ? mat->matname : QString(), PrintRequest{PrintForm::sp9, {m_reestr.id, o, c.material, key}}});
            }
            if (!card.buttons.empty())
                cards.push_back(std::move(card));
        }
        return cards;
    };
    HarvestPrintChoice choice;
    choice.title = QStringLiteral("Печать реестра прихода урожая");
    choice.cards = hreestrCardsByDept(m_links.lists, byDept, depts, ownerCards);
    co_await offerChoice(std::move(choice));
}

QCoro::Task<> DocsHreestrController::onPrintDreestrTap()
{
    const bool byDept = printByDept();
    std::vector<HreestrReisModel> shown;
    for (const auto &[doc, n] : m_rows)
        shown.push_back(doc);
    struct Keys {
        std::optional<qint64> dept, owner, vehicle, fund, crop;
    };
    std::vector<Keys> keysOf;
    std::vector<qint64> depts, owners, vehicles, funds, crops;
    for (const HreestrReisModel &t : shown) {
        Keys k;
        k.dept = byDept ? fieldDeptIdFromReis(t) : std::nullopt;
        k.owner = t.partyAgnId;
        k.vehicle = t.transportId;
        k.fund = t.partyFondId;
        if (const MaterialModel *m = journal::findIn(journal::listOf(m_links.session.materialList), t.materialId))
            k.crop = m->cropId;
        hreestrAppendDistinct(depts, k.dept);
        hreestrAppendDistinct(owners, k.owner);
        hreestrAppendDistinct(vehicles, k.vehicle);
        hreestrAppendDistinct(funds, k.fund);
        hreestrAppendDistinct(crops, k.crop);
        keysOf.push_back(k);
    }
    const auto requestOf = [](const std::vector<HreestrReisModel> &list, bool all) {
        PrintRequest r{PrintForm::sp8, {}};
        for (const HreestrReisModel &t : list)
            r.ids << t.id;
        r.extended = all;
        return r;
    };
    const bool choiceNeeded = (byDept && depts.size() > 1) || owners.size() > 1 || vehicles.size() > 1
                              || funds.size() > 1 || crops.size() > 1;
    if (!choiceNeeded) {
        print(requestOf(shown, false));
        co_return;
    }
    const std::vector<qint64> deptKeys = byDept ? depts : std::vector<qint64>{0};
    struct Combination {
        qint64 dept, owner, vehicle, fund, crop;
    };
    std::vector<Combination> combinations;
    const auto matches = [&](const Keys &k, const Combination &c) {
        return k.owner == c.owner && k.vehicle == c.vehicle && k.fund == c.fund && k.crop == c.crop
               && (!byDept || k.dept == c.dept);
    };
    for (const qint64 d : deptKeys)
        for (const qint64 o : owners)
            for (const qint64 v : vehicles)
                for (const qint64 f : funds)
                    for (const qint64 c : crops) {
                        const Combination combination{d, o, v, f, c};
                        if (std::any_of(keysOf.begin(), keysOf.end(),
                                        [&](const Keys &k) { return matches(k, combination); }))
                            combinations.push_back(combination);
                    }
    const auto tripsOf = [&](const Combination &c) {
        std::vector<HreestrReisModel> list;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            if (matches(keysOf[i], c))
                list.push_back(shown[i]);
        }
        return list;
    };
    const auto ownerCards = [&](qint64 key) {
        std::vector<HarvestPrintCard> cards;
        for (const qint64 o : owners) {
            std::vector<Combination> mine;
            for (const Combination &c : combinations) {
                if (c.owner == o && (!byDept || c.dept == key))
                    mine.push_back(c);
            }
            if (mine.empty())
                continue;
            HarvestPrintCard ownerCard{QStringLiteral("Собственник: ") + hreestrOwnerName(m_links.lists, o), {}, {}};
            std::vector<qint64> seenVehicles;
            for (const Combination &c : mine)
                hreestrAppendDistinct(seenVehicles, std::optional<qint64>(c.vehicle));
            for (const qint64 v : seenVehicles) {
                const TechModel *tech = journal::findIn(journal::listOf(m_links.lists.allTechList), v);
                HarvestPrintCard vehicleCard{QStringLiteral("Транспорт: ") + (tech ? tech->regnumb : QString())
                                                 + QStringLiteral(" (") + (tech ? tech->prodName : QString())
                                                 + QStringLiteral(", ") + (tech ? tech->techModelName : QString())
                                                 + QStringLiteral(")"),
                                             {},
                                             {}};
                std::vector<qint64> seenFunds;
                for (const Combination &c : mine) {
                    if (c.vehicle == v)
                        hreestrAppendDistinct(seenFunds, std::optional<qint64>(c.fund));
                }
                for (const qint64 f : seenFunds) {
                    const FondModel *fund = journal::findIn(journal::listOf(m_links.lists.fondList), f);
                    HarvestPrintCard fundCard{QStringLiteral("Фонд: ") + (fund ? fund->fndName : QString()), {}, {}};
                    for (const Combination &c : mine) {
                        if (c.vehicle != v || c.fund != f)
                            continue;
                        const CropModel *crop = journal::findIn(journal::listOf(m_links.lists.cropList), c.crop);
                        fundCard.buttons.push_back({crop ? crop->name : QString(), requestOf(tripsOf(c), false)});
                    }
                    vehicleCard.cards.push_back(std::move(fundCard));
                }
                ownerCard.cards.push_back(std::move(vehicleCard));
            }
            cards.push_back(std::move(ownerCard));
        }
        return cards;
    };
    HarvestPrintChoice choice;
    choice.title = QStringLiteral("Печать реестра водителя");
    choice.buttons.push_back({QStringLiteral("ПЕЧАТЬ ВСЕГО"), requestOf(shown, true)});
    choice.cards = hreestrCardsByDept(m_links.lists, byDept, depts, ownerCards);
    co_await offerChoice(std::move(choice));
}

QStringList DocsHreestrController::errorLines() const
{
    QStringList lines;
    if (m_reestr.error)
        lines << QStringLiteral("000Ошибка документа: ") + *m_reestr.error;
    if (modUpdateError.value() && !modUpdateError.value()->isEmpty())
        lines << QStringLiteral("010Ошибка корректировки документа: ") + *modUpdateError.value();
    return lines;
}

} // namespace vm
