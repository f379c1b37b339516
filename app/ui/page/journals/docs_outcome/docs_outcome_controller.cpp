#include "ui/page/journals/docs_outcome/docs_outcome_controller.h"

#include "domain/model/reference/agnlist_model.h"
#include "domain/model/reference/doc_lock.h"
#include "domain/repository/wp_collections_repository.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_sys_store.h"
#include "ui/router/outcome_page_opt.h"
#include "ui/l18n/app_localization.h"
#include "utils/clock.h"
#include "utils/date_format.h"
#include "utils/name_operations.h"
#include "utils/number_text.h"

#include <QLoggingCategory>

namespace vm {

Q_LOGGING_CATEGORY(lcOutcomeJournal, "vellmora.ui.journal.outcome")

namespace {

using journal::JournalPolicy;

const JournalPolicy &policy()
{
    return JournalPolicy::outcome();
}

QString numberOrNull(const std::optional<double> &w)
{
    return w ? realToText(*w) : QStringLiteral("null");
}

QString idOrNull(const std::optional<qint64> &id)
{
    return id ? QString::number(*id) : QStringLiteral("null");
}

journal::JournalDoc outcomeJournalDoc(const OutcomeModel &m)
{
    return {.id = m.id, .serverId = m.serverId, .status = m.status, .docDate = m.docDate, .docPref = m.docPref,
            .docNum = m.docNum, .introduceStatus = m.introduceStatus, .lockDate = m.lockDate, .signDel = m.signDel};
}

// Runs detached: the journal may be gone by the time the send ends.
QCoro::Task<> outcomeSendDetached(std::function<QCoro::Task<bool>()> send)
{
    if (send)
        co_await send();
}

bool waitsForSecondWeight(const OutcomeModel &m, bool main)
{
    if (m.status != DocStatuses::inWork)
        return false;
    return main ? (m.tara && !m.brutto) : (m.brutto && !m.tara);
}

} // namespace

template <typename T>
const std::vector<T> &DocsOutcomeController::items(ObsList<T> *list) const
{
    return journal::listOf(list);
}

namespace {

// An order this site sends (or receives from outside) may be closed here.
bool outcomeOrderMovable(const OutcomeTaskModel &order, qint64 zsk)
{
    const bool main = order.zskFromId && *order.zskFromId == zsk;
    const bool mainIncome = !order.zskFromId && order.zskToId && *order.zskToId == zsk;
    return main || mainIncome;
}

} // namespace

DocsOutcomeController::DocsOutcomeController(OutcomeJournalLinks links, OutcomeTaskModel order)
    : m_statusFlow(order.status, outcomeOrderMovable(order, links.zskId)), status(m_statusFlow.status),
      blockedStatuses(m_statusFlow.blockedStatuses), m_links(std::move(links)), m_order(std::move(order)),
      m_sortColumn(m_links.sortColumn ? m_links.sortColumn : &m_ownSort)
{
    if (const auto record =
            m_links.docs->repository().getModDocUpdateFromDoc(m_order.id, IDocumentType::outcomeTask)) {
        modUpdateError.set(record->error);
    }
}

DocsOutcomeController::~DocsOutcomeController()
{
    *m_alive = false;
}

std::optional<ZskModel> DocsOutcomeController::site() const
{
    return m_links.session.currentZsk ? m_links.session.currentZsk->value() : std::nullopt;
}

bool DocsOutcomeController::isMain() const
{
    return m_order.zskFromId && *m_order.zskFromId == m_links.zskId;
}

bool DocsOutcomeController::isMainIncome() const
{
    return !m_order.zskFromId && m_order.zskToId && *m_order.zskToId == m_links.zskId;
}

bool DocsOutcomeController::locked() const
{
    const std::optional<ZskModel> zsk = site();
    return m_order.lockDate.has_value() || isLockedByDate(m_order.docDate, zsk ? zsk->outcomeLockDate : std::nullopt);
}

bool DocsOutcomeController::isAdmin() const
{
    const auto *user = m_links.session.currentUser;
    return user && user->value() && user->value()->signAdmin;
}

bool DocsOutcomeController::isSupport() const
{
    const auto *user = m_links.session.currentUser;
    return user && user->value() && user->value()->signSupport;
}

bool DocsOutcomeController::readonly() const
{
    const auto *user = m_links.session.currentUser;
    const bool signDocs = user && user->value() && user->value()->signDocs;
    return status.value() == DocStatuses::receivingVSD || status.value() == DocStatuses::closed || locked()
           || !signDocs;
}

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
    const auto *user = m_links.session.currentUser;
    return user && user->value() && user->value()->signDocs;
}

bool DocsOutcomeController::isMercury() const
{
    return m_links.settings ? m_links.settings->docs().isOutcomeMercury : false;
}

qint64 DocsOutcomeController::userId() const
{
    const auto *user = m_links.session.currentUser;
    return user && user->value() ? user->value()->id : -1;
}

namespace {

// The pending records of the shipments, read once per journal load instead of
// four reads per shipment. A delete record exists only for a shipment flagged
// deleted (its removal queues it), and a certificate-repaid record only for a
// shipment with a certificate record: only those are asked for them.
struct PendingRecords {
    QHash<qint64, ModIntroduceModel> introduce;
    QHash<qint64, bool> updateError;
    QHash<qint64, FgisMercuryModel> certificate;

    static PendingRecords read(WpCollectionsRepository &repo)
    {
        PendingRecords p;
        for (const ModIntroduceModel &m : repo.getModIntroduceList()) {
            if (m.docType == IDocumentType::outcome)
                p.introduce.insert(m.docLocalId, m);
        }
        for (const ModDocUpdateModel &m : repo.getModDocUpdateList()) {
            if (m.docType == IDocumentType::outcome)
                p.updateError[m.docLocalId] = p.updateError.value(m.docLocalId) || m.error.has_value();
        }
        for (const FgisMercuryModel &m : repo.getDocFgisMercuryList())
            p.certificate.insert(m.outcomeId, m);
        return p;
    }
};

// The site's lock edge of shipments, worked out once per load rather than
// once per shipment (the end of the lock day is a calendar calculation).
struct OutcomeLockEdge {
    std::optional<DateTime> siteLock;
    std::optional<DateTime> dayEnd;

    static OutcomeLockEdge of(const std::optional<ZskModel> &site)
    {
        OutcomeLockEdge e;
        if (site && policy().siteLockDate)
            e.siteLock = policy().siteLockDate(*site);
        if (e.siteLock)
            e.dayEnd = lockDayEnd(*e.siteLock);
        return e;
    }
    // As journal::listLockDate: the shipment's own, else the site's while on or before its day.
    std::optional<DateTime> lockOf(const OutcomeModel &doc) const
    {
        if (doc.lockDate)
            return doc.lockDate;
        return dayEnd && !doc.docDate.isAfter(*dayEnd) ? siteLock : std::nullopt;
    }
};

// Decorates the shipment in place (a list of 100 000 is not copied again).
void decorate(OutcomeModel &out, WpCollectionsRepository &repo, const OutcomeLockEdge &lock, bool errors,
              const std::optional<ModIntroduceModel> &posting, bool updateError, bool hasCertificate)
{
    const OutcomeModel &doc = out;
    bool pendingError = false;
    if (!doc.error && errors) {
        if (posting && posting->error)
            pendingError = true;
        else if (updateError)
            pendingError = true;
        else if (const auto d = doc.signDel ? repo.getModDocDeleteFromDoc(doc.id, IDocumentType::outcome)
                                            : std::nullopt;
                 d && d->error)
            pendingError = true;
        else if (const auto r = hasCertificate ? repo.getModRepaidVsdFromDoc(doc.id) : std::nullopt; r && r->error)
            pendingError = true;
    }
    if (posting && (posting->introduceDirection || !posting->sendingTimestamp))
        out.introduceStatus = true;
    if (pendingError)
        out.error = QStringLiteral(".");
    out.lockDate = lock.lockOf(out);
}

} // namespace

OutcomeModel DocsOutcomeController::summInfoFromDoc(const OutcomeModel &doc, WpDocsStore &docs,
                                                    const std::optional<ZskModel> &site, bool errors,
                                                    const std::optional<ModIntroduceModel> &introduce)
{
    WpCollectionsRepository &repo = docs.repository();
    const std::optional<ModIntroduceModel> posting =
        introduce ? introduce : repo.getModIntroduceFromDoc(doc.id, IDocumentType::outcome);
    const auto update = repo.getModDocUpdateFromDoc(doc.id, IDocumentType::outcome);
    OutcomeModel out = doc;
    decorate(out, repo, OutcomeLockEdge::of(site), errors, posting, update && update->error,
             repo.getDocFgisMercuryFromOutcome(doc.id).has_value());
    return out;
}

QCoro::Task<> DocsOutcomeController::reload()
{
    const int generation = m_generation.begin();
    std::weak_ptr<bool> alive = m_alive;
    WpCollectionsRepository &repo = m_links.docs->repository();
    const qint64 zsk = m_links.zskId;
    QStringList problems;

    // (No co_await inside a conditional expression: the compiler mishandles its temporaries.)
    QList<OutcomeModel> all;
    if (m_links.readShipments)
        all = co_await m_links.readShipments(m_order.id);
    else
        all = repo.getDocOutcomeListFromRno(m_order.id);
    // A reload that a newer one overtook while it read leaves no trace.
    if (alive.expired() || !m_generation.isCurrent(generation))
        co_return;

    // The read list is this load's own and becomes the journal's list: what
    // this site lists (its own shipments, and copies of shipments sent to it)
    // is picked by position, merged and decorated where it lies, and closed
    // up in place. A shipment is a large record and the list may hold 100 000
    // of them: when the site lists every one, none is moved.
    OutcomeModel *const docs = all.data();
    std::vector<qsizetype> kept;
    kept.reserve(std::size_t(all.size()));
    for (qsizetype i = 0; i < all.size(); ++i) {
        const OutcomeModel &m = docs[i];
        const bool own = m.zskFromId && *m.zskFromId == zsk && !m.parentId;
        const bool received = m.zskToId && *m.zskToId == zsk && (!m.zskFromId || m.parentId);
        if (own || received)
            kept.push_back(i);
    }

    // Overload pairs on the receiving site: the copy of the child hides while
    // In work, and the copy of the parent shows both weights.
    // (The hidden copies are copied out: closing up the list overwrites their places.)
    QHash<qint64, OutcomeModel> pairing;   // parent's server id → hidden copy of its child
    QSet<qsizetype> hidden;
    if (!kept.empty() && docs[kept.front()].parentId) {
        for (const qsizetype i : kept) {
            const OutcomeModel &c = docs[i];
            if (c.status != DocStatuses::inWork || !c.parentId)
                continue;
            const std::optional<OutcomeModel> x = repo.getDocOutcomeFromServerId(*c.parentId);
            if (!x || !x->overloadLocalId)
                continue;
            hidden.insert(i);
            const std::optional<OutcomeModel> p = repo.getDocOutcome(*x->overloadLocalId);
            if (p && p->serverId)
                pairing.insert(*p->serverId, c);
        }
    }

    // Waybill-number previews and certificate statuses.
    QString code;
    for (const WeightZoneModel &wp : items(m_links.session.wpList)) {
        if (m_order.zskFromId && wp.zskId == *m_order.zskFromId) {
            code = wp.jurpersonCode;
            break;
        }
    }
    if (code.isEmpty() && m_links.session.currentWp && m_links.session.currentWp->value())
        code = m_links.session.currentWp->value()->jurpersonCode;
    QHash<qint64, QString> previews;
    QHash<qint64, std::optional<FgisMercVsdStatuses>> certificates;
    const auto preview = [&](const OutcomeModel &own) -> QString {
        std::optional<OutcomeModel> base;
        if (own.overloadLocalId)
            base = repo.getDocOutcome(*own.overloadLocalId);
        const OutcomeModel &b = base ? *base : own;
        return code + QStringLiteral("-") + b.docPref + QStringLiteral("-") + QString::number(b.docNum)
               + (base ? QStringLiteral("-П") : QString());
    };
    const PendingRecords pending = PendingRecords::read(repo);
    const auto certificate = [&](qint64 localId) -> std::optional<FgisMercVsdStatuses> {
        const auto it = pending.certificate.constFind(localId);
        return it == pending.certificate.constEnd() ? std::nullopt : it->vsdStatus;
    };
    // Only a shipment without a waybill number shows a preview, and only the
    // certificate column a certificate status.
    const bool mercury = isMercury();
    const auto previewAndCertificate = [&](const OutcomeModel &m) {
        if (m.ttnNumber && !mercury)
            return;
        if (!m.parentId) {
            if (!m.ttnNumber)
                previews.insert(m.id, preview(m));
            if (mercury)
                certificates.insert(m.id, certificate(m.id));
            return;
        }
        const std::optional<OutcomeModel> x = repo.getDocOutcomeFromServerId(*m.parentId);
        if (!x)
            return;
        if (!m.ttnNumber)
            previews.insert(m.id, preview(*x));
        if (mercury)
            certificates.insert(m.id, certificate(x->id));
    };

    const OutcomeLockEdge lockEdge = OutcomeLockEdge::of(site());
    bool unnumberedPosted = false;
    bool unnumberedOpen = false;
    qsizetype listed = 0;
    for (const qsizetype i : kept) {
        if (hidden.contains(i))
            continue;
        OutcomeModel &m = docs[i];
        if (m.parentId) {
            if (const auto pair = pairing.constFind(*m.parentId); pair != pairing.constEnd()) {
                const OutcomeModel &c = *pair;
                if (m.brutto.has_value() != c.brutto.has_value() || m.netto.has_value() != c.netto.has_value()) {
                    const QString text =
                        QStringLiteral("У одного из связанных по перегрузке документов не заполнены веса: [ ")
                        + idOrNull(m.serverId) + QStringLiteral(" ( брутто: ") + numberOrNull(m.brutto)
                        + QStringLiteral(", нетто: ") + numberOrNull(m.netto) + QStringLiteral(" ), ")
                        + idOrNull(c.serverId) + QStringLiteral(" ( брутто: ") + numberOrNull(c.brutto)
                        + QStringLiteral(", нетто: ") + numberOrNull(c.netto) + QStringLiteral(" ) ]");
                    problems.append(text);
                    qCCritical(lcOutcomeJournal).noquote() << text;
                    continue;
                }
                m.brutto = m.brutto ? std::optional<double>(*m.brutto + c.brutto.value_or(0) - m.tara.value_or(0))
                                    : std::nullopt;
                m.netto = m.netto ? std::optional<double>(*m.netto + c.netto.value_or(0)) : std::nullopt;
                m.isIncomingParentOverloadDoc = true;
            }
        }
        previewAndCertificate(m);
        const auto posting = pending.introduce.constFind(m.id);
        decorate(m, repo, lockEdge, true,
                 posting == pending.introduce.constEnd() ? std::nullopt : std::optional(*posting),
                 pending.updateError.value(m.id), pending.certificate.contains(m.id));
        if (!m.ttnNumber) {
            (m.introduceStatus ? unnumberedPosted : unnumberedOpen) = true;
        }
        if (i != listed)
            docs[listed] = std::move(m);
        ++listed;
    }
    all.resize(listed);
    ++m_reloads;
    m_driverNames.clear();
    m_newDriverNames.clear();
    docLoadingErrMessages.set(problems);
    generatedTtnNumbers = std::move(previews);
    vsdStatuses = std::move(certificates);
    outcomeList.setForced(std::move(all));
    ttnGenerateVisible.set(unnumberedOpen && !unnumberedPosted);
    reloadGroupedList();
    if (!outcomeList.value().empty())
        onActiveDriverTap(activeDriver.value(), activeNewDriver.value());
    else
        onActiveDriverTap(std::nullopt, std::nullopt);
}

void DocsOutcomeController::reloadGroupedList()
{
    m_grouped = journal::groupByDriver(outcomeList.value());
    std::vector<DriverModel> known;
    std::vector<DriverModel> fresh;
    for (const OutcomeModel &m : m_grouped) {
        if (const DriverModel *d = m.driverId ? journal::findIn(items(m_links.session.driverList), m.driverId) : nullptr)
            known.push_back(*d);
        else if (const DriverModel *n =
                     m.driverLocalId ? journal::findIn(items(m_links.session.unsentNewDriverList), m.driverLocalId) : nullptr)
            fresh.push_back(*n);
    }
    drivers.assign(std::move(known));
    newDrivers.assign(std::move(fresh));
}

void DocsOutcomeController::onActiveDriverTap(std::optional<DriverModel> driver, std::optional<DriverModel> newDriver)
{
    activeDriver.set(driver);
    activeNewDriver.set(newDriver);
    m_rows.clear();
    const QList<OutcomeModel> &list = outcomeList.value();
    m_rows.reserve(std::size_t(list.size()));
    for (std::size_t i = 0; i < std::size_t(list.size()); ++i) {
        const OutcomeModel &m = list[qsizetype(i)];
        if (driver && !(m.driverId && *m.driverId == driver->id))
            continue;
        if (!driver && newDriver && !(m.driverLocalId && *m.driverLocalId == newDriver->id))
            continue;
        m_rows.emplace_back(i, 0);
    }
    sortRows(true);
    updateReverseWeightingList();
}

void DocsOutcomeController::sortRows(bool goToFirstPage)
{
    const QList<OutcomeModel> &list = outcomeList.value();
    journal::sortSigned(m_rows, m_sortColumn->value(),
                        [this, &list](int column, const std::pair<std::size_t, int> &r) -> std::optional<journal::SortKey> {
                            const OutcomeModel &m = list[r.first];
                            switch (column) {
                            case 1: return qint64(m.status.value());
                            case 2: return m.ttnNumber.value_or(generatedTtnNumbers.value(m.id));
                            case 3: return m.docDate.microsecondsSinceEpoch();
                            default: return std::nullopt;
                            }
                        });
    int n = 0;
    for (auto &[index, number] : m_rows)
        number = ++n;
    showRows(goToFirstPage);
}

void DocsOutcomeController::showRows(bool goToFirstPage)
{
    m_cellKinds = cellKinds();
    // A journal of 100 000 shipments makes the rows the table reaches, not all of them.
    const bool journalReadonly = readonly();
    table.show(
        m_rows.size(),
        [this, journalReadonly](std::size_t place) {
            const auto &[index, number] = m_rows[place];
            return tableRowAt(index, number, journalReadonly);
        },
        goToFirstPage);
}

void DocsOutcomeController::onSortTap(int column)
{
    m_sortColumn->set(journal::nextSortColumn(m_sortColumn->value(), column));
    sortRows(true);
    updateReverseWeightingList();
}

void DocsOutcomeController::updateReverseWeightingList()
{
    std::vector<DocFeedView> feed;
    const bool main = isMain();
    int position = 0;
    const QList<OutcomeModel> &list = outcomeList.value();
    for (const auto &[index, number] : m_rows) {
        const OutcomeModel &m = list[index];
        ++position;
        // A deleted shipment is never weighed again, whichever way the order goes.
        if (m.signDel || !waitsForSecondWeight(m, main))
            continue;
        DocFeedView item;
        item.id = m.id;
        item.number = position;
        if (const TechModel *v = m.transportId ? journal::findIn(items(m_links.session.transportList), m.transportId) : nullptr)
            item.transport = v->regnumb;
        if (main)
            item.tara = m.tara;
        else
            item.brutto = m.brutto;
        item.nettoVisible = true;
        feed.push_back(item);
    }
    reverseWeightingList.assign(std::move(feed));
    setDocStatus();
}

void DocsOutcomeController::setDocStatus()
{
    const bool open = std::any_of(outcomeList.value().begin(), outcomeList.value().end(),
                                  [](const OutcomeModel &m) { return m.status != DocStatuses::closed; });
    m_statusFlow.setChildrenOpen(open);
}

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
    QString name;
    if (const DriverModel *d = doc.driverId ? journal::findIn(items(m_links.session.driverList), doc.driverId) : nullptr)
        name = d->driverfio;
    else if (const DriverModel *n =
                 doc.driverLocalId ? journal::findIn(items(m_links.session.unsentNewDriverList), doc.driverLocalId) : nullptr)
        name = n->driverfio;
    const QString shown = name.isEmpty() ? QString() : NameOperations::toFio(NameOperations::toNormalRegister(name));
    if (cache)
        cache->insert(key, shown);
    return shown;
}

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
            m.cargoPointToId ? journal::findIn(items(m_links.session.cargoPointList), m.cargoPointToId) : nullptr;
        return point ? point->code : QString();
    }
    case Cell::store: {
        const StoreModel *store = m.stFromId ? journal::findIn(items(m_links.session.storeList), m.stFromId) : nullptr;
        return store ? store->stNum : QString();
    }
    }
    return std::nullopt;
}

namespace {

// The value a cell sorts, sums and filters by; its text comes with the row.
vw::CellValue outcomeCellValue(const OutcomeModel &m, int kind)
{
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

vw::TableRow DocsOutcomeController::tableRowAt(std::size_t index, int number, bool journalReadonly) const
{
    const OutcomeModel &m = outcomeList.value()[index];
    vw::TableRow row;
    row.elements.reserve(m_cellKinds.size());
    for (const Cell kind : m_cellKinds) {
        vw::TableCell cell{outcomeCellValue(m, int(kind)), std::nullopt};
        // The short texts are the cells' own; the rest are made when shown.
        if (kind == Cell::posting || kind == Cell::ttn)
            cell.text = cellText(m, kind);
        row.elements.push_back(std::move(cell));
    }
    const DocsOutcomeController *self = this;
    row.lazyText = [self, index](std::size_t position) -> std::optional<QString> {
        if (position >= self->m_cellKinds.size() || index >= std::size_t(self->outcomeList.value().size()))
            return std::nullopt;
        return self->cellText(self->outcomeList.value()[index], self->m_cellKinds[position]);
    };

    const bool locked = m.lockDate.has_value();
    row.warning = m.error.has_value();
    row.deleted = m.signDel;
    if (m.signDel)
        row.backgroundColor = QColor(0xFFD6D6D6);
    else if (waitsForSecondWeight(m, isMain()))
        row.backgroundColor = QColor(Qt::red);
    const bool removable = !m.signDel && !journalReadonly
                           && (m.status == DocStatuses::draft || (isAdmin() && (isMain() || isMainIncome())));
    DocsOutcomeController *mutableSelf = const_cast<DocsOutcomeController *>(this);
    // The taps find their shipment by its row number: a row holds no copy of
    // it. The rows live in this journal's table, so the journal outlives them.
    if (removable) {
        row.actionIcon = vw::Icon::Delete;
        row.actionIconColor = QColor(Qt::red);
        row.onActionTap = [mutableSelf, number] {
            if (const OutcomeModel *doc = mutableSelf->rowDoc(number))
                mutableSelf->onRowRemoveTap(*doc, number);
        };
    } else if (locked) {
        row.actionIcon = vw::Icon::Lock;
        row.actionIconColor = QColor(0xFFFF9800);
    }
    row.onRowTap = [mutableSelf, number] {
        if (const OutcomeModel *doc = mutableSelf->rowDoc(number))
            mutableSelf->onRowTap(*doc, number);
    };
    row.index = number;
    return row;
}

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
        if (list[i].id == m.id && list[i].isIncomingParentOverloadDoc == m.isIncomingParentOverloadDoc) {
            vw::TableRow row = tableRowAt(i, number, readonly());
            for (std::size_t c = 0; c < row.elements.size(); ++c)
                row.elements[c].text = row.textAt(c);
            row.lazyText = {};
            return row;
        }
    }
    vw::TableRow row;
    for (const Cell kind : cellKinds())
        row.elements.push_back({outcomeCellValue(m, int(kind)), cellText(m, kind)});
    row.index = number;
    return row;
}

std::vector<vw::TableColumn> DocsOutcomeController::columns()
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
        {DocStatuses::draft, DocStatuses::inWork, DocStatuses::receivingVSD, DocStatuses::closed}, sortable(1)));
    document.push_back(journal::postingColumn());
    if (table.docNumOrIdSwitch.value() == 0) {
        document.push_back(leaf(QStringLiteral("№ ТТН"), 2, {3, QStringLiteral("№ ТТН")}, sortable(2)));
    } else {
        document.push_back(journal::idColumns(5));
    }
    if (isMercury())
        document.push_back(leaf(QStringLiteral("ВСД"), 1, {4, QStringLiteral("ВСД")}));
    document.push_back(
        leaf(QStringLiteral("Дата"), 1, {5, QStringLiteral("Дата"), std::nullopt, false, true}, sortable(3)));
    std::vector<TableColumn> cargo{
        leaf(QStringLiteral("Брутто"), 1, {7, QStringLiteral("Брутто"), std::nullopt, true}),
        leaf(QStringLiteral("Тара"), 1, {8, QStringLiteral("Тара"), std::nullopt, true}),
        leaf(QStringLiteral("Нетто"), 1, {9, QStringLiteral("Нетто"), std::nullopt, true})};
    return {TableColumn::expanded({.children = document, .flex = 5, .label = QStringLiteral("Документ")}),
            leaf(QStringLiteral("Водитель"), 2, {6, QStringLiteral("Водитель")}),
            TableColumn::expanded({.children = cargo, .flex = 3, .label = QStringLiteral("Груз")}),
            leaf(QStringLiteral("Грузополучатель"), 2, {10, QStringLiteral("ЗСК Получатель")}),
            leaf(QStringLiteral("Склад"), 1, {11, QStringLiteral("Склад")})};
}

int DocsOutcomeController::grossCellPosition() const
{
    return (isMercury() ? 6 : 5) + (table.docNumOrIdSwitch.value() == 1 ? 1 : 0);
}

void DocsOutcomeController::onDocNumOrIdSwitchTap(int value)
{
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
    co_await m_links.settings->setDocs(change);
}

QCoro::Task<> DocsOutcomeController::onRowTap(OutcomeModel doc, int number)
{
    co_await openDocument(doc, std::nullopt, number);
}

QCoro::Task<> DocsOutcomeController::openDocument(std::optional<OutcomeModel> doc,
                                                  std::optional<OutcomeModel> docTemplate, std::optional<int> index)
{
    std::weak_ptr<bool> alive = m_alive;
    DocOutcomePageOpt opt;
    opt.currentDocId = doc ? std::optional(doc->id) : std::nullopt;
    opt.parentReestrDocId = m_order.id;
    opt.templateDocId = docTemplate ? std::optional(docTemplate->id) : std::nullopt;
    QVariantMap args;
    args.insert(QString::fromLatin1(DocOutcomePageOpt::kArgKey), QVariant::fromValue(opt));
    if (!m_links.openRoute)
        co_return;
    try {
        co_await m_links.openRoute(policy().route, RouteArgs(args));
    } catch (const std::exception &e) {
        // The page may not be there (yet): the user sees why nothing opened.
        if (!alive.expired())
            actionError.setForced(QString::fromUtf8(e.what()));
        co_return;
    }
    if (alive.expired())
        co_return;
    if (doc && index && !doc->isIncomingParentOverloadDoc)
        co_await reloadRow(*doc, *index);
    if (alive.expired())
        co_return;
    co_await reload();
}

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

void DocsOutcomeController::reloadRowList(const std::vector<std::pair<OutcomeModel, int>> &docs)
{
    WpCollectionsRepository &repo = m_links.docs->repository();
    bool refreshed = false;
    QList<OutcomeModel> list = outcomeList.value();
    for (const auto &entry : docs) {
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
    sortRows(false);
    reloadGroupedList();
    updateReverseWeightingList();
}

QCoro::Task<bool> DocsOutcomeController::removeDoc(OutcomeModel doc, WpDocsStore &docs,
                                                   const journal::JournalDialogs &dialogs)
{
    const auto certificate = docs.repository().getDocFgisMercuryFromOutcome(doc.id);
    const bool live = certificate && certificate->vsdStatus && *certificate->vsdStatus != FgisMercVsdStatuses::canceled;
    const journal::RemovalRefusal refusal =
        co_await journal::runRemoval(outcomeJournalDoc(doc), policy(), live, dialogs, [&docs, id = doc.id] {
            docs.repository().removeDocOutcomeList(QList<qint64>{id});
        });
    co_return refusal == journal::RemovalRefusal::none;
}

QCoro::Task<> DocsOutcomeController::onRowRemoveTap(OutcomeModel m, int number)
{
    std::weak_ptr<bool> alive = m_alive;
    if (const auto child = m_links.docs->repository().getDocOutcomeFromOverload(m.id)) {
        co_await m_links.dialogs.warn(
            QStringLiteral("Внимание!"),
            QStringLiteral("Удаление документа ") + m.ttnNumber.value_or(QString())
                + QStringLiteral(" требует предварительного удаления дочернего документа перегруза: ")
                + child->ttnNumber.value_or(QString()) + QStringLiteral("!"));
        co_return;
    }
    const bool removed = co_await removeDoc(m, *m_links.docs, m_links.dialogs);
    if (!removed || alive.expired())
        co_return;
    reloadRowList({{m, number}});
    if (m_links.shortSend)
        co_await m_links.shortSend();
    if (alive.expired())
        co_return;
    co_await reload();
}

QCoro::Task<std::optional<OutcomeModel>> DocsOutcomeController::overload(OutcomeModel doc)
{
    if (!m_links.settings || !m_links.settings->docs().isOutcomeOverload)
        co_return doc;
    const OverloadCheck check =
        checkOverload(doc, items(m_links.session.transportList), items(m_links.session.trailerList),
                      items(m_links.session.maxVehileWeightList));
    switch (check.verdict) {
    case OverloadCheck::notNeeded: co_return doc;
    case OverloadCheck::noMaximum:
        co_await m_links.dialogs.error(QStringLiteral("Нет значений максимальной загрузки для указанного количества осей!"),
                                       std::nullopt);
        co_return std::nullopt;
    case OverloadCheck::tooHeavy:
        co_await m_links.dialogs.error(QStringLiteral("Указанный вес требует создания более двух документов!"),
                                       QStringLiteral("Для продолжения \r\nукажите брутто не более ")
                                           + realToText(check.highestGross)
                                           + QStringLiteral(" и произведите закрытие документа в ручную!"));
        co_return std::nullopt;
    case OverloadCheck::split: break;
    }
    std::weak_ptr<bool> alive = m_alive;
    const bool accepted = co_await m_links.dialogs.confirm(
        QStringLiteral("Внимание!"),
        QStringLiteral("Указанный вес превышает допустимую норму при транспортировке. Продолжить?"),
        QStringLiteral("Будет создан дополнительный документ который необходимо будет закрыть в ручную!"));
    if (!accepted || alive.expired())
        co_return std::nullopt;
    QString failure;
    try {
        const DateTime now = m_links.clock ? m_links.clock->now() : DateTime::currentLocal();
        const OverloadSplit split = commitOverloadSplit(*m_links.docs, *m_links.numbers, doc, check.max, userId(),
                                                        isMain() ? policy().saveTag(2, "onReverseBruttoWeighingTap")
                                                                 : policy().saveTag(6, "onReverseTaraWeighingTap"),
                                                        now);
        co_return split.parent;
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    // No free number (or a failed write): nothing of the split was written.
    co_await m_links.dialogs.error(QStringLiteral("Ошибка!"), failure);
    co_return std::nullopt;
}

QCoro::Task<bool> DocsOutcomeController::acceptOrderDate()
{
    const std::optional<DateTime> today = m_links.actualDateTime ? m_links.actualDateTime->value() : std::nullopt;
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
    std::weak_ptr<bool> alive = m_alive;
    const bool go = co_await acceptOrderDate();
    if (!go || alive.expired())
        co_return;
    co_await openDocument(std::nullopt, std::nullopt, std::nullopt);
}

QCoro::Task<> DocsOutcomeController::onActiveDriverActionTap(std::optional<DriverModel> driver,
                                                             std::optional<DriverModel> newDriver)
{
    std::weak_ptr<bool> alive = m_alive;
    const bool go = co_await acceptOrderDate();
    if (!go || alive.expired())
        co_return;
    const std::optional<qint64> driverId = driver ? std::optional(driver->id) : std::nullopt;
    const std::optional<qint64> newDriverId = newDriver ? std::optional(newDriver->id) : std::nullopt;
    // The newest by gross date; a shipment without one keeps its place.
    std::vector<const OutcomeModel *> byGross;
    byGross.reserve(m_rows.size());
    for (const auto &r : m_rows)
        byGross.push_back(&outcomeList.value()[r.first]);
    std::stable_sort(byGross.begin(), byGross.end(), [](const OutcomeModel *a, const OutcomeModel *b) {
        if (!a->bruttoDate || !b->bruttoDate)
            return false;
        return *b->bruttoDate < *a->bruttoDate;
    });
    std::optional<OutcomeModel> docTemplate;
    for (const OutcomeModel *m : byGross) {
        if (m->driverId == driverId && m->driverLocalId == newDriverId) {
            docTemplate = *m;
            break;
        }
    }
    co_await openDocument(std::nullopt, docTemplate, std::nullopt);
}

QCoro::Task<> DocsOutcomeController::onTtnGenerate()
{
    std::weak_ptr<bool> alive = m_alive;
    WpCollectionsRepository &repo = m_links.docs->repository();
    const qint64 zsk = m_links.zskId;
    const bool main = isMain();
    std::vector<OutcomeModel> candidates;
    for (const OutcomeModel &m : outcomeList.value()) {
        if (m.ttnNumber)
            continue;
        const std::optional<qint64> side = main ? m.zskFromId : m.zskToId;
        if (side && *side == zsk)
            candidates.push_back(m);
    }
    if (candidates.empty())
        co_return;
    QString prefix;
    if (main || isMainIncome()) {
        const std::optional<WeightZoneModel> wp =
            m_links.session.currentWp ? m_links.session.currentWp->value() : std::nullopt;
        prefix = (wp ? wp->jurpersonCode : QString()) + QStringLiteral("-") + candidates.front().docPref
                 + QStringLiteral("-");
    } else {
        // An incoming order numbers after the sender's legal person.
        const OutcomeModel &first = candidates.front();
        const std::optional<OutcomeModel> sent = first.parentId ? repo.getDocOutcomeFromServerId(*first.parentId)
                                                                : std::nullopt;
        if (!sent)
            co_return;
        QString code;
        for (const WeightZoneModel &wp : items(m_links.session.wpList)) {
            if (wp.jurpersonId == sent->jurpersonFromId) {
                code = wp.jurpersonCode;
                break;
            }
        }
        prefix = code + QStringLiteral("-") + sent->docPref + QStringLiteral("-");
    }
    const auto numberOf = [&repo](const OutcomeModel &base) -> QString {
        if (!base.overloadLocalId)
            return QString::number(base.docNum);
        const std::optional<OutcomeModel> parent = repo.getDocOutcome(*base.overloadLocalId);
        return (parent ? QString::number(parent->docNum) : QString()) + QStringLiteral("-П");
    };
    for (const OutcomeModel &candidate : candidates) {
        std::optional<OutcomeModel> m = repo.getDocOutcome(candidate.id);
        if (!m)
            continue;
        QString number;
        if (!m->parentId) {
            number = prefix + numberOf(*m);
        } else if (const std::optional<OutcomeModel> p = repo.getDocOutcomeFromServerId(*m->parentId)) {
            number = prefix + numberOf(*p);
        }
        // A copy whose original is not here keeps no number.
        m->ttnNumber = number.isEmpty() ? std::nullopt : std::optional(number);
        m_links.docs->updateDocOutcome(*m, true, userId(), policy().saveTag(8, "onTtnGenerate"));
    }
    outcomeSendDetached(m_links.shortSend);
    if (alive.expired())
        co_return;
    co_await reload();
}

bool DocsOutcomeController::selectStatus(DocStatuses target)
{
    return m_statusFlow.select(target);
}

QCoro::Task<> DocsOutcomeController::onSaveStatusTap()
{
    std::weak_ptr<bool> alive = m_alive;
    OutcomeTaskModel saved = m_order;
    const qint64 user = userId();
    try {
        m_statusFlow.commit([&](DocStatuses s) {
            saved.status = s;
            m_links.docs->updateDocOutcomeTask(saved, user, policy().saveTag(9, "onSaveStatusTap"));
        });
    } catch (const std::exception &e) {
        // Nothing was saved: the edited status stays for another try.
        actionError.setForced(QString::fromUtf8(e.what()));
        co_return;
    }
    WpCollectionsRepository &repo = m_links.docs->repository();
    m_order = repo.getDocOutcomeTask(m_order.id).value_or(saved);
    // The rows keep their numbers and the page; a closed order makes them read-only.
    sortRows(false);
    status.notify();
    if (m_links.setOpenedOrder)
        m_links.setOpenedOrder(m_order);
    if (m_links.shortSend)
        co_await m_links.shortSend();
    if (alive.expired())
        co_return;
    if (const std::optional<OutcomeTaskModel> back = repo.getDocOutcomeTask(m_order.id)) {
        m_order = *back;
        if (m_links.setOpenedOrder)
            m_links.setOpenedOrder(m_order);
    }
}

QCoro::Task<> DocsOutcomeController::onStatusChange()
{
    if (!m_links.chooseStatus)
        co_return;
    std::weak_ptr<bool> alive = m_alive;
    std::vector<DocStatuses> choices{DocStatuses::inWork, DocStatuses::closed};
    const std::optional<DocStatuses> chosen = co_await m_links.chooseStatus(status.value(), std::move(choices));
    if (!chosen || alive.expired())
        co_return;
    status.set(*chosen);
    const bool open = std::any_of(outcomeList.value().begin(), outcomeList.value().end(),
                                  [](const OutcomeModel &m) { return m.status != DocStatuses::closed; });
    blockedStatuses.assign(open ? std::vector<DocStatuses>{DocStatuses::closed} : std::vector<DocStatuses>{});
    co_await onSaveStatusTap();
}

QCoro::Task<> DocsOutcomeController::onPrintTap()
{
    if (!m_links.printReestr)
        co_return;
    std::optional<qint64> sender;
    if (m_order.zskFromId) {
        for (const WeightZoneModel &wp : items(m_links.session.wpList)) {
            if (wp.zskId == *m_order.zskFromId) {
                sender = wp.agnId;
                break;
            }
        }
    }
    const bool choose = m_links.settings && m_links.settings->docs().isOutcomePFReestrSenderSelectionEnabled;
    const qint64 orderId = m_order.id;
    const auto print = m_links.printReestr;
    if (sender && *sender != m_order.partyAgnId && choose && m_links.printChoice) {
        const auto nameOf = [this](qint64 id) {
            const AgnlistModel *a = journal::findIn(journal::listOf(m_links.agents), id);
            return a ? a->agnName : QString();
        };
        const qint64 party = m_order.partyAgnId;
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
    if (!m_links.openRoute)
        co_return;
    std::weak_ptr<bool> alive = m_alive;
    QVariantMap args;
    args.insert(QStringLiteral("outcomeTaskDoc"), QVariant::fromValue(m_order));
    try {
        co_await m_links.openRoute(QStringLiteral("/docs_concrete_outcome_task"), RouteArgs(args));
    } catch (const std::exception &e) {
        if (!alive.expired())
            actionError.setForced(QString::fromUtf8(e.what()));
        co_return;
    }
    if (alive.expired())
        co_return;
    reload();
}

void DocsOutcomeController::rootClearModUpdate()
{
    WpCollectionsRepository &repo = m_links.docs->repository();
    const auto record = repo.getModDocUpdateFromDoc(m_order.id, IDocumentType::outcomeTask);
    if (!record)
        return;
    repo.removeModDocUpdateList(QList<qint64>{record->id});
    modUpdateCleared.set(true);
}

std::optional<QString> DocsOutcomeController::rewerseWeightBlockedReason() const
{
    if (isMercury())
        return QStringLiteral("Заблокировано при использовании ФГИС");
    return std::nullopt;
}


QCoro::Task<> DocsOutcomeController::onReverseWeighingTap(qint64 id, qint64, ReverseWeighingResult r)
{
    std::weak_ptr<bool> alive = m_alive;
    const bool gross = isMain();
    const char *operation = gross ? "onReverseBruttoWeighingTap" : "onReverseTaraWeighingTap";
    const int base = gross ? 0 : 4;
    const std::optional<OutcomeModel> read = m_links.docs->repository().getDocOutcome(id);
    if (read) {
        OutcomeModel doc = *read;
        const InputType type = r.weightAuto && *r.weightAuto == r.weight ? InputType::automatic : InputType::manual;
        const auto setWeight = [&](OutcomeModel &m) {
            if (gross) {
                m.brutto = r.weight;
                m.bruttoInputType = type;
                m.bruttoDate = r.date;
            } else {
                m.tara = r.weight;
                m.taraInputType = type;
                m.taraDate = r.date;
            }
        };
        const bool otherKnown = gross ? doc.tara.has_value() : doc.brutto.has_value();
        if (!r.closeDocument) {
            setWeight(doc);
            doc.netto = r.netto;
            m_links.docs->updateDocOutcome(doc, true, userId(), policy().saveTag(base + 0, operation));
        } else if (!otherKnown) {
            co_await m_links.dialogs.warn(QStringLiteral("Внимание!"),
                                          gross ? QStringLiteral("Для завершения:\r\nВнесите «Тара» вес и произведите "
                                                                 "закрытие документа в ручную!")
                                                : QStringLiteral("Для завершения:\r\nВнесите «Брутто» вес и произведите "
                                                                 "закрытие документа в ручную!"));
            if (alive.expired())
                co_return;
            setWeight(doc);
            m_links.docs->updateDocOutcome(doc, true, userId(), policy().saveTag(base + 1, operation));
        } else {
            setWeight(doc);
            doc.netto = r.netto;
            m_links.docs->updateDocOutcome(doc, true, userId(), policy().saveTag(base + 3, operation));
            // A receiving copy is never split: its sender split the original.
            std::optional<OutcomeModel> closing = doc;
            if (gross || !doc.parentId)
                closing = co_await overload(doc);
            if (alive.expired())
                co_return;
            if (closing) {
                if (!closing->isOverloaded || doc.isOverloaded) {
                    // No split: close it here; its posting goes to the queue again.
                    OutcomeModel closed = *closing;
                    closed.status = DocStatuses::closed;
                    m_links.docs->updateDocOutcome(closed, true, userId(), policy().saveTag(base + 2, operation));
                    if (const auto own = m_links.docs->repository().getModIntroduceFromDoc(closed.id, IDocumentType::outcome))
                        m_links.docs->repository().addModIntroduce(*own);
                }
                outcomeSendDetached(m_links.shortSend);
            }
        }
    }
    if (alive.expired())
        co_return;
    co_await reload();
}

QStringList DocsOutcomeController::errorLines() const
{
    QStringList lines;
    if (m_order.error)
        lines << QStringLiteral("000Ошибка документа: ") + *m_order.error;
    if (modUpdateError.value() && !modUpdateError.value()->isEmpty())
        lines << QStringLiteral("010Ошибка корректировки документа: ") + *modUpdateError.value();
    if (const auto line = journal::loadingErrorsLine(docLoadingErrMessages.value()))
        lines << *line;
    return lines;
}

} // namespace vm
