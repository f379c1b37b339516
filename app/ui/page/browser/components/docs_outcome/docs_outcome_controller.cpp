/*
 * Lists the shipments of one order for one site and carries out what the user does with them.
 * reload() reads the shipments, keeps those the site should see, merges split pairs, adds the
 * marks of pending records and publishes the list; the driver filter then builds m_rows,
 * sortRows() numbers and shows them, and the second-weighing list is derived from those numbered
 * rows. Taps lead back through the store and end in a row refresh, a full reload or both. The
 * steps that wait are coroutines that may outlive the controller, so they take a weak pointer to
 * m_alive first and test it after waiting, before touching members. The row number ties a table
 * row to its shipment, so rows are renumbered and rebuilt together.
 */
#include "ui/page/browser/components/docs_outcome/docs_outcome_controller.h"

#include "domain/model/reference/doc_lock.h"
#include "domain/repository/wp_collections_repository.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_sys_store.h"
#include "ui/page/docs_concrete_outcome/outcome_page_opt.h"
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

// A missing weight is written as "null" so that the mismatch message in reload() can tell it from
// a weight of 0.
QString numberOrNull(const std::optional<double> &w)
{
    return w ? realToText(*w) : QStringLiteral("null");
}

QString idOrNull(const std::optional<qint64> &id)
{
    return id ? QString::number(*id) : QStringLiteral("null");
}

// Reduces a shipment to the fields the shared removal check takes; removeDoc() passes the result
// to runRemoval().
journal::JournalDoc outcomeJournalDoc(const OutcomeModel &m)
{
    return {.id = m.id, .serverId = m.serverId, .status = m.status, .docDate = m.docDate, .docPref = m.docPref,
            .docNum = m.docNum, .introduceStatus = m.introduceStatus, .lockDate = m.lockDate, .signDel = m.signDel};
}

// The sending site weighs the empty truck first and lacks the gross weight; the receiving side
// weighs it loaded and lacks the tare. With main set, tara 15 and no brutto gives true; with both
// weights or neither it gives false. The test is for presence, so a stored weight of 0 counts as
// weighed.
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

// Initialisers run in the order the members are declared, whatever the order written here: m_links
// has to come before m_sortColumn, which reads it, and status is to be taken before order is moved
// from. When the links bring a sort column, it is shared with its owner; otherwise the controller
// sorts by its own m_ownSort.
DocsOutcomeController::DocsOutcomeController(OutcomeJournalLinks links, OutcomeTaskModel order)
    : status(order.status), m_links(std::move(links)), m_order(std::move(order)),
      m_sortColumn(m_links.sortColumn ? m_links.sortColumn : &m_ownSort)
{
    // An update of the order that is still pending may carry an error; it is read once here and
    // shown by errorLines().
    if (const auto record =
            m_links.docs->repository().getModDocUpdateFromDoc(m_order.id, IDocumentType::outcomeTask)) {
        modUpdateError.set(record->error);
    }
}

// The coroutines and row callbacks test whether their weak pointer has expired, not the flag's
// value. It expires when m_alive itself is destroyed, right after this body, so no strong copy of
// m_alive may be handed out.
DocsOutcomeController::~DocsOutcomeController()
{
    *m_alive = false;
}

// A session without the link and a session with no site chosen look the same to callers: both give
// no site.
std::optional<ZskModel> DocsOutcomeController::site() const
{
    return m_links.session.currentZsk ? m_links.session.currentZsk->value() : std::nullopt;
}

// True when this site sends the goods. That decides which weight comes second: gross for the
// sender, tare otherwise.
bool DocsOutcomeController::isMain() const
{
    return m_order.zskFromId && *m_order.zskFromId == m_links.zskId;
}

// An order that names no sender and arrives at this site. It cannot be true together with
// isMain(), which needs a sender.
bool DocsOutcomeController::isMainIncome() const
{
    return !m_order.zskFromId && m_order.zskToId && *m_order.zskToId == m_links.zskId;
}

// Two independent locks: the order's own lock date, or the order's date measured against the lock
// date of the current site. With no site chosen, the second check is given no lock date.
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

// Without a logged-in user signDocs is false, so the order is read-only. This looks at the order
// alone; getTableRow() adds the conditions on the single shipment.
bool DocsOutcomeController::readonly() const
{
    const auto *user = m_links.session.currentUser;
    const bool signDocs = user && user->value() && user->value()->signDocs;
    return status.value() == DocStatuses::receivingVSD || status.value() == DocStatuses::closed || locked()
           || !signDocs;
}

// Compares calendar days and ignores the time: for an order of 5 March, 23:59 on the 5th gives
// false and 00:01 on the 6th gives true, as does any earlier day. An unknown date, or a site that
// is neither the order's sender nor its direct receiver, gives false.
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

// Without a settings store this counts as off. The answer adds a column, so columns(),
// getTableRow() and grossCellPosition() must all see the same value.
bool DocsOutcomeController::isMercury() const
{
    return m_links.settings ? m_links.settings->docs().isOutcomeMercury : false;
}

// Gives -1 when nobody is logged in, so the document writes still get a number for the user.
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

    // Builds three lookups keyed by the shipment's local id. If a shipment has several posting or
    // certificate records, the last one read replaces the earlier ones.
    static PendingRecords read(WpCollectionsRepository &repo)
    {
        PendingRecords p;
        for (const ModIntroduceModel &m : repo.getModIntroduceList()) {
            if (m.docType == IDocumentType::outcome)
                p.introduce.insert(m.docLocalId, m);
        }
        for (const ModDocUpdateModel &m : repo.getModDocUpdateList()) {
            // One failed update is enough: with records "error" then "no error" the value stays
            // true, because the old value is combined with the new one.
            if (m.docType == IDocumentType::outcome)
                p.updateError[m.docLocalId] = p.updateError.value(m.docLocalId) || m.error.has_value();
        }
        for (const FgisMercuryModel &m : repo.getDocFgisMercuryList())
            p.certificate.insert(m.outcomeId, m);
        return p;
    }
};

// Turns a stored shipment into the one shown in the list, adding the pending error, the posting
// mark and the lock date. The result differs from the stored document, so it is for display;
// onReverseWeighingTap() reads the document afresh before it writes. The batch reload and the
// single-row refresh both end here, which keeps their rows alike.
OutcomeModel decorate(const OutcomeModel &doc, WpCollectionsRepository &repo, const std::optional<ZskModel> &site,
                      bool errors, const std::optional<ModIntroduceModel> &posting, bool updateError,
                      bool hasCertificate)
{
    OutcomeModel out = doc;
    bool pendingError = false;
    // A shipment with an error of its own keeps that text. Otherwise the checks stop at the first
    // pending error, and the two that read the repository come last and run only when the shipment
    // can have such a record.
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
    // This can only switch the posting mark on. A posting record that was sent and has no
    // introduceDirection leaves the shipment's own value as it was.
    if (posting && (posting->introduceDirection || !posting->sendingTimestamp))
        out.introduceStatus = true;
    // The dot is just a marker that makes the error non-empty: getTableRow() tests for presence
    // and shows the warning, not this text.
    if (pendingError)
        out.error = QStringLiteral(".");
    // The lock date of the list takes the site into account as well as the shipment; getTableRow()
    // treats a row as locked when this has a value.
    out.lockDate = journal::listLockDate(doc.docDate, doc.lockDate, site, policy());
    return out;
}

} // namespace

// The one-shipment counterpart of the batch lookups in reload(): it reads the posting, update and
// certificate records directly. A posting passed in by the caller is used instead of the stored
// one.
OutcomeModel DocsOutcomeController::summInfoFromDoc(const OutcomeModel &doc, WpDocsStore &docs,
                                                    const std::optional<ZskModel> &site, bool errors,
                                                    const std::optional<ModIntroduceModel> &introduce)
{
    WpCollectionsRepository &repo = docs.repository();
    const std::optional<ModIntroduceModel> posting =
        introduce ? introduce : repo.getModIntroduceFromDoc(doc.id, IDocumentType::outcome);
    const auto update = repo.getModDocUpdateFromDoc(doc.id, IDocumentType::outcome);
    return decorate(doc, repo, site, errors, posting, update && update->error,
                    repo.getDocFgisMercuryFromOutcome(doc.id).has_value());
}

QCoro::Task<> DocsOutcomeController::reload()
{
    // Each reload takes a new generation number. If a second one starts while the first is still
    // reading, the first finds its number out of date and stops before it changes anything.
    const int generation = m_generation.begin();
    // Taken before the first wait, because afterwards the controller may be gone. The expiry test
    // must also stay ahead of the generation test, which reads a member.
    std::weak_ptr<bool> alive = m_alive;
    WpCollectionsRepository &repo = m_links.docs->repository();
    const qint64 zsk = m_links.zskId;
    QStringList problems;

    // What this site lists: its own shipments, and copies of shipments sent to it.
    std::vector<OutcomeModel> kept;
    // (No co_await inside a conditional expression: the compiler mishandles its temporaries.)
    QList<OutcomeModel> all;
    if (m_links.readShipments)
        all = co_await m_links.readShipments(m_order.id);
    else
        all = repo.getDocOutcomeListFromRno(m_order.id);
    // A reload that a newer one overtook while it read leaves no trace.
    if (alive.expired() || !m_generation.isCurrent(generation))
        co_return;
    for (const OutcomeModel &m : all) {
        // For site 7, a shipment from 7 to 9 without a parent is its own, and a copy (with a
        // parent) from 3 to 7 is received. The original from 3 to 7 is neither, since its copy
        // stands for it. A shipment from 7 to 7 appears as both the original and the copy.
        const bool own = m.zskFromId && *m.zskFromId == zsk && !m.parentId;
        const bool received = m.zskToId && *m.zskToId == zsk && (!m.zskFromId || m.parentId);
        if (own || received)
            kept.push_back(m);
    }

    // Overload pairs on the receiving site: the copy of the child hides while
    // In work, and the copy of the parent shows both weights.
    QHash<qint64, OutcomeModel> pairing;   // parent's server id → hidden copy of its child
    QSet<qint64> hidden;
    // Only the first kept shipment is looked at: a list that starts with the site's own shipments
    // skips the pairing and its lookups.
    if (!kept.empty() && kept.front().parentId) {
        for (const OutcomeModel &c : kept) {
            if (c.status != DocStatuses::inWork || !c.parentId)
                continue;
            // The link runs over the sender's originals. Say the original parent has local id 10
            // and server id 500, and its split child has local id 11, server id 501 and
            // overloadLocalId 10. The child's copy has parentId 501, which finds original 11, then
            // original 10, and files the copy under 500. The parent's copy has parentId 500 and
            // finds it there.
            const std::optional<OutcomeModel> x = repo.getDocOutcomeFromServerId(*c.parentId);
            if (!x || !x->overloadLocalId)
                continue;
            hidden.insert(c.id);
            const std::optional<OutcomeModel> p = repo.getDocOutcome(*x->overloadLocalId);
            if (p && p->serverId)
                pairing.insert(*p->serverId, c);
        }
    }
    std::vector<OutcomeModel> listed;
    for (const OutcomeModel &s : kept) {
        if (hidden.contains(s.id))
            continue;
        if (s.parentId && pairing.contains(*s.parentId)) {
            const OutcomeModel &c = pairing[*s.parentId];
            // Both documents must have a gross weight or both lack it, and the same for net, or
            // the sums below would mix a full and a half-filled pair. On a mismatch neither is
            // listed: the child is already hidden and the parent is skipped here, and the message
            // reaches the user through docLoadingErrMessages.
            if (s.brutto.has_value() != c.brutto.has_value() || s.netto.has_value() != c.netto.has_value()) {
                const QString text =
                    QStringLiteral("У одного из связанных по перегрузке документов не заполнены веса: [ ")
                    + idOrNull(s.serverId) + QStringLiteral(" ( брутто: ") + numberOrNull(s.brutto)
                    + QStringLiteral(", нетто: ") + numberOrNull(s.netto) + QStringLiteral(" ), ")
                    + idOrNull(c.serverId) + QStringLiteral(" ( брутто: ") + numberOrNull(c.brutto)
                    + QStringLiteral(", нетто: ") + numberOrNull(c.netto) + QStringLiteral(" ) ]");
                problems.append(text);
                qCCritical(lcOutcomeJournal).noquote() << text;
                continue;
            }
            OutcomeModel merged = s;
            // Both gross weights include the truck, so the tare is taken off once. Parent 40 with
            // tare 15 and child 30 give 40 + 30 - 15 = 55, and the net weights 25 + 15 = 40 agree
            // with 55 - 15. Without a parent gross weight the merged one stays empty.
            merged.brutto = s.brutto ? std::optional<double>(*s.brutto + c.brutto.value_or(0) - s.tara.value_or(0))
                                     : std::nullopt;
            merged.netto = s.netto ? std::optional<double>(*s.netto + c.netto.value_or(0)) : std::nullopt;
            // The mark keeps openDocument() and reloadRow() from refreshing this row alone, which
            // would put the stored weights of one document back in place of the sums.
            merged.isIncomingParentOverloadDoc = true;
            listed.push_back(std::move(merged));
            continue;
        }
        listed.push_back(s);
    }

    // Waybill-number previews and certificate statuses.
    QString code;
    // The number starts with the code of the sending site, taken from the first work point that
    // belongs to it.
    for (const WeightZoneModel &wp : items(m_links.session.wpList)) {
        if (m_order.zskFromId && wp.zskId == *m_order.zskFromId) {
            code = wp.jurpersonCode;
            break;
        }
    }
    // Also used when the sender's work point was found but has an empty code. If this gives
    // nothing either, the previews start with the dash.
    if (code.isEmpty() && m_links.session.currentWp && m_links.session.currentWp->value())
        code = m_links.session.currentWp->value()->jurpersonCode;
    QHash<qint64, QString> previews;
    QHash<qint64, std::optional<FgisMercVsdStatuses>> certificates;
    // Code "AB", prefix "7" and number 15 give "AB-7-15". A split child takes the prefix and
    // number of its parent and a suffix: with parent number 12 it reads "AB-7-12-П". If the parent
    // cannot be read, the child's own number is used without the suffix.
    const auto preview = [&](const OutcomeModel &own) -> QString {
        std::optional<OutcomeModel> base;
        if (own.overloadLocalId)
            base = repo.getDocOutcome(*own.overloadLocalId);
        const OutcomeModel &b = base ? *base : own;
        return code + QStringLiteral("-") + b.docPref + QStringLiteral("-") + QString::number(b.docNum)
               + (base ? QStringLiteral("-П") : QString());
    };
    // Read after the wait above, so the marks belong to the same moment as the rest of the list.
    const PendingRecords pending = PendingRecords::read(repo);
    const auto certificate = [&](qint64 localId) -> std::optional<FgisMercVsdStatuses> {
        const auto it = pending.certificate.constFind(localId);
        return it == pending.certificate.constEnd() ? std::nullopt : it->vsdStatus;
    };
    for (const OutcomeModel &m : listed) {
        if (!m.parentId) {
            previews.insert(m.id, preview(m));
            certificates.insert(m.id, certificate(m.id));
            continue;
        }
        // A copy takes its number and certificate from the sender's original, but they are filed
        // under the copy's own id, because rows look them up by that. Without the original there
        // is no entry, and the lookup then yields an empty text or no status.
        const std::optional<OutcomeModel> x = repo.getDocOutcomeFromServerId(*m.parentId);
        if (!x)
            continue;
        previews.insert(m.id, preview(*x));
        certificates.insert(m.id, certificate(x->id));
    }

    const std::optional<ZskModel> zskNow = site();
    bool unnumberedPosted = false;
    bool unnumberedOpen = false;
    for (OutcomeModel &m : listed) {
        const auto posting = pending.introduce.constFind(m.id);
        // Must come before the test below: decorate() may switch introduceStatus on from a pending
        // posting, and that test sorts the shipments by it.
        m = decorate(m, repo, zskNow, true,
                     posting == pending.introduce.constEnd() ? std::nullopt : std::optional(*posting),
                     pending.updateError.value(m.id), pending.certificate.contains(m.id));
        if (!m.ttnNumber) {
            (m.introduceStatus ? unnumberedPosted : unnumberedOpen) = true;
        }
    }
    // From here on nothing waits, so the lists, previews and statuses change in one go. The
    // previews and certificate statuses go in before the rows are built, which read them by
    // shipment id.
    ++m_reloads;
    docLoadingErrMessages.set(problems);
    generatedTtnNumbers = std::move(previews);
    vsdStatuses = std::move(certificates);
    outcomeList.assign(std::move(listed));
    // Offered when at least one shipment without a number is not posted and none without a number
    // is posted. Three open ones show it; if one of the three is posted, it hides.
    ttnGenerateVisible.set(unnumberedOpen && !unnumberedPosted);
    reloadGroupedList();
    // Applies the driver chosen before the reload to the new list; an empty list drops the choice.
    // This call also builds the rows, so it is needed even when no driver is chosen.
    if (!outcomeList.empty())
        onActiveDriverTap(activeDriver.value(), activeNewDriver.value());
    else
        onActiveDriverTap(std::nullopt, std::nullopt);
}

// Collects the drivers to filter by, one lookup per group. A driver known by driverId goes to
// drivers, one found only by driverLocalId goes to newDrivers, and a group whose driver is in
// neither list adds nothing. It reads outcomeList, so that has to be up to date first.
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

// A known driver takes precedence over a new one, and with neither all shipments are shown. The
// arguments are copies because reload() passes the current values of the very fields that are set
// first.
void DocsOutcomeController::onActiveDriverTap(std::optional<DriverModel> driver, std::optional<DriverModel> newDriver)
{
    activeDriver.set(driver);
    activeNewDriver.set(newDriver);
    m_rows.clear();
    for (const OutcomeModel &m : outcomeList.value()) {
        if (driver && !(m.driverId && *m.driverId == driver->id))
            continue;
        if (!driver && newDriver && !(m.driverLocalId && *m.driverLocalId == newDriver->id))
            continue;
        // The 0 is a placeholder; sortRows() gives the real number.
        m_rows.emplace_back(m, 0);
    }
    sortRows(true);
    updateReverseWeightingList();
}

// Sorts m_rows, numbers them from 1 and rebuilds the table in the same step. The row callbacks
// find their shipment by this number, so the order of m_rows must not change without new table
// rows.
void DocsOutcomeController::sortRows(bool goToFirstPage)
{
    journal::sortSigned(m_rows, m_sortColumn->value(),
                        [this](int column, const std::pair<OutcomeModel, int> &r) -> std::optional<journal::SortKey> {
                            // The cases are the numbers given to sortable() in columns(), not the
                            // numbers in the column configs. Column 2 sorts by what the cell
                            // shows: the waybill number, or its preview while there is none.
                            const OutcomeModel &m = r.first;
                            switch (column) {
                            case 1: return qint64(m.status.value());
                            case 2: return m.ttnNumber.value_or(generatedTtnNumbers.value(m.id));
                            case 3: return m.docDate.microsecondsSinceEpoch();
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

// The second-weighing list is rebuilt too, because its numbers are positions in the sorted rows.
// The column may be shared through the links, so the choice can reach beyond this controller.
void DocsOutcomeController::onSortTap(int column)
{
    m_sortColumn->set(journal::nextSortColumn(m_sortColumn->value(), column));
    sortRows(true);
    updateReverseWeightingList();
}

// Works on m_rows, so it follows the driver filter and has to run after sortRows(). It also ends
// every rebuild by checking which statuses the order may take.
void DocsOutcomeController::updateReverseWeightingList()
{
    std::vector<DocFeedView> feed;
    const bool main = isMain();
    int position = 0;
    for (const auto &[m, number] : m_rows) {
        // Counted before the filter, so the numbers match the table: if rows 2 and 4 of four are
        // waiting, the list shows 2 and 4, not 1 and 2.
        ++position;
        // A deleted shipment is never weighed again, whichever way the order goes.
        if (m.signDel || !waitsForSecondWeight(m, main))
            continue;
        DocFeedView item;
        item.id = m.id;
        item.number = position;
        if (const TechModel *v = m.transportId ? journal::findIn(items(m_links.session.transportList), m.transportId) : nullptr)
            item.transport = v->regnumb;
        // The weight already known goes into the item; the one still to be weighed stays empty.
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

// The order cannot be closed while a shipment in outcomeList is not closed. The whole list counts,
// not just the rows of the chosen driver, and an empty list blocks nothing. For a closed order the
// blocked statuses stay as they are.
void DocsOutcomeController::setDocStatus()
{
    if (status.value() == DocStatuses::closed)
        return;
    const bool open = std::any_of(outcomeList.value().begin(), outcomeList.value().end(),
                                  [](const OutcomeModel &m) { return m.status != DocStatuses::closed; });
    blockedStatuses.assign(open ? std::vector<DocStatuses>{DocStatuses::closed} : std::vector<DocStatuses>{});
}

// Falls back to the unsent new drivers when the id is absent or not in the known list. An empty
// name is returned before formatting.
QString DocsOutcomeController::driverName(const OutcomeModel &doc) const
{
    QString name;
    if (const DriverModel *d = doc.driverId ? journal::findIn(items(m_links.session.driverList), doc.driverId) : nullptr)
        name = d->driverfio;
    else if (const DriverModel *n =
                 doc.driverLocalId ? journal::findIn(items(m_links.session.unsentNewDriverList), doc.driverLocalId) : nullptr)
        name = n->driverfio;
    return name.isEmpty() ? QString() : NameOperations::toFio(NameOperations::toNormalRegister(name));
}

// The cells must follow the leaf columns of columns() one for one, including the id pair and the
// certificate column that come and go. A change in the order also affects grossCellPosition().
vw::TableRow DocsOutcomeController::getTableRow(const OutcomeModel &m, int number) const
{
    vw::TableRow row;
    const bool locked = m.lockDate.has_value();
    row.elements.push_back({qint64(m.status.value()), journal::statusText(m.status, locked)});
    row.elements.push_back(vw::TableCell::label(journal::postingMark(m.introduceStatus, m.status, policy())));
    if (table.docNumOrIdSwitch.value() == 0) {
        row.elements.push_back(vw::TableCell::label(m.ttnNumber.value_or(generatedTtnNumbers.value(m.id))));
    } else {
        row.elements.push_back(vw::TableCell::label(m.serverId ? QString::number(*m.serverId) : QString()));
        row.elements.push_back({qint64(m.id), QString::number(m.id)});
    }
    if (isMercury()) {
        // The label keys count from 1 and the status values are shifted to match: value 0 uses the
        // key ending in 1. No certificate or no status gives an empty cell.
        const auto vsd = vsdStatuses.value(m.id);
        row.elements.push_back(vw::TableCell::label(
            vsd ? l10n::text(QString(QStringLiteral("browserPage_mercVsdSt_") + QString::number(vsd->value() + 1))) : QString()));
    }
    row.elements.push_back({m.docDate, kDateFormatter.format(m.docDate)});
    row.elements.push_back(vw::TableCell::label(driverName(m)));
    // Each weight cell has a number and a text. A missing weight has 0.0 as its number, so only
    // the text can show that it is missing.
    for (const std::optional<double> &w : {m.brutto, m.tara, m.netto})
        row.elements.push_back({w.value_or(0.0), journal::weightText(w)});
    const CargoPointModel *point =
        m.cargoPointToId ? journal::findIn(items(m_links.session.cargoPointList), m.cargoPointToId) : nullptr;
    row.elements.push_back(vw::TableCell::label(point ? point->code : QString()));
    const StoreModel *store = m.stFromId ? journal::findIn(items(m_links.session.storeList), m.stFromId) : nullptr;
    row.elements.push_back(vw::TableCell::label(store ? store->stNum : QString()));

    row.warning = m.error.has_value();
    row.deleted = m.signDel;
    // Deleted comes first: a deleted shipment that still lacks a weight is grey, not red.
    if (m.signDel)
        row.backgroundColor = QColor(0xFFD6D6D6);
    else if (waitsForSecondWeight(m, isMain()))
        row.backgroundColor = QColor(Qt::red);
    // A draft can be removed by anyone who may edit the order. In other statuses it takes an
    // administrator at the sending site or at the direct receiver of an order without a sender.
    const bool removable = !m.signDel && !readonly()
                           && (m.status == DocStatuses::draft || (isAdmin() && (isMain() || isMainIncome())));
    // The method is const but the taps change the controller, so they need a non-const pointer.
    // Rows can stay in the table after the controller is gone, hence the weak pointer tested in
    // both taps.
    DocsOutcomeController *self = const_cast<DocsOutcomeController *>(this);
    std::weak_ptr<bool> alive = m_alive;
    // The taps find their shipment by its row number: a row holds no copy of it.
    const auto rowDoc = [self, number]() -> std::optional<OutcomeModel> {
        for (const auto &[doc, n] : self->m_rows) {
            if (n == number)
                return doc;
        }
        return std::nullopt;
    };
    if (removable) {
        row.actionIcon = vw::Icon::Delete;
        row.actionIconColor = QColor(Qt::red);
        // The returned task is dropped on purpose: a QCoro task starts at once and goes on by
        // itself. The shipment is passed by value, as the one found here is gone when the callback
        // returns.
        row.onActionTap = [self, alive, rowDoc, number] {
            if (alive.expired())
                return;
            if (const std::optional<OutcomeModel> doc = rowDoc())
                self->onRowRemoveTap(*doc, number);
        };
    } else if (locked) {
        // The lock shows only when the row has no delete icon, so a locked shipment that may still
        // be removed shows the delete icon.
        row.actionIcon = vw::Icon::Lock;
        row.actionIconColor = QColor(0xFFFF9800);
    }
    row.onRowTap = [self, alive, rowDoc, number] {
        if (alive.expired())
            return;
        if (const std::optional<OutcomeModel> doc = rowDoc())
            self->onRowTap(*doc, number);
    };
    row.index = number;
    return row;
}

// Built from the current switch, settings and sort, so it has to be called again when one of them
// changes. The number at the start of each config is unique to its column and stays the same while
// other columns come and go.
std::vector<vw::TableColumn> DocsOutcomeController::columns()
{
    using vw::TableColumn;
    using vw::TableColumnConfig;
    using vw::TableCellValue;
    const int sort = m_sortColumn->value();
    // Pairs the tap with the icon for the sort read above. The tap holds a plain pointer to the
    // controller, so these columns must not be used after it is gone.
    const auto sortable = [this, sort](int n) {
        return std::pair<std::function<void()>, vw::Icon>{[this, n] { onSortTap(n); }, journal::sortIcon(sort, n)};
    };
    const auto leaf = [](QString label, int flex, TableColumnConfig config,
                         std::pair<std::function<void()>, vw::Icon> tap = {}) {
        return TableColumn::expanded({.config = config, .flex = flex, .label = label, .onTap = tap.first,
                                      .suffixIcon = tap.second});
    };
    std::vector<TableCellValue> statusPresets;
    for (const DocStatuses s : {DocStatuses::draft, DocStatuses::inWork, DocStatuses::receivingVSD, DocStatuses::closed}) {
        const QString t = l10n::text(s.labelKey());
        statusPresets.push_back({t, t, std::nullopt});
    }
    statusPresets.push_back({QStringLiteral("Заблокирован"), QStringLiteral("Заблокирован"), std::nullopt});
    std::vector<TableColumn> document;
    document.push_back(leaf(QStringLiteral("Статус"), 1, {1, QStringLiteral("Статус документа"), statusPresets},
                            sortable(1)));
    document.push_back(TableColumn::sized(
        30, {.config = TableColumnConfig{2, QStringLiteral("Статус проведения"),
                                         std::vector<TableCellValue>{
                                             {QStringLiteral("+"), QStringLiteral("Проведён"), std::nullopt},
                                             {QStringLiteral("-"), QStringLiteral("Не проведён"), std::nullopt},
                                             {QStringLiteral("!"), QStringLiteral("Будет проведён при закрытии"),
                                              std::nullopt}}},
             .label = QStringLiteral("Проведён")}));
    if (table.docNumOrIdSwitch.value() == 0) {
        document.push_back(leaf(QStringLiteral("№ ТТН"), 2, {3, QStringLiteral("№ ТТН")}, sortable(2)));
    } else {
        std::vector<TableColumn> ids{
            leaf(QStringLiteral("Сервер"), 3, {12, QStringLiteral("Серверный ID документа")}),
            leaf(QStringLiteral("Локальный"), 2, {13, QStringLiteral("Локальный ID документа"), std::nullopt, true})};
        document.push_back(TableColumn::expanded({.children = ids, .flex = 5, .label = QStringLiteral("ID")}));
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

// Zero-based place of the gross weight in getTableRow(): status 0, posting 1, number 2, date 3,
// driver 4, gross 5. The certificate column moves it to 6, and the two id cells in place of one
// number add another, so with both it is 7.
int DocsOutcomeController::grossCellPosition() const
{
    return (isMercury() ? 6 : 5) + (table.docNumOrIdSwitch.value() == 1 ? 1 : 0);
}

// The switch is set first, since both columns() and getTableRow() read it. The rows keep their
// order and numbers, and the table stays on its page.
void DocsOutcomeController::onDocNumOrIdSwitchTap(int value)
{
    table.docNumOrIdSwitch.set(value);
    table.controller.filterNamesRefresh(columns());
    std::vector<vw::TableRow> rows;
    for (const auto &[doc, number] : m_rows)
        rows.push_back(getTableRow(doc, number));
    table.show(std::move(rows), false);
    table.controller.refreshSummList();
}

// Flips one flag and sends a change with just that field filled in; without a settings store it
// does nothing.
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

// With doc it opens that shipment, with docTemplate it passes a template, and with neither it asks
// for a new shipment under this order. When the route finishes, the row is refreshed first and the
// full reload follows, which may have to wait for its data.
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
    // A merged copy is left out: reloadRow() would answer with a full reload, and one follows
    // anyway.
    if (doc && index && !doc->isIncomingParentOverloadDoc)
        co_await reloadRow(*doc, *index);
    if (alive.expired())
        co_return;
    co_await reload();
}

// Refreshes a row and, if the shipment belongs to a split, its partner too, because an edit to one
// half can change the other. The partner counts only if it is among the rows now shown.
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
        // A split child points at its parent through overloadLocalId; a parent has no such link,
        // so its child is searched for by the parent's id.
        partner = m.overloadLocalId ? repo.getDocOutcome(*m.overloadLocalId) : repo.getDocOutcomeFromOverload(m.id);
    } else if (const auto x = repo.getDocOutcomeFromServerId(*m.parentId)) {
        // Copies are paired through the sender's originals. With the ids used in reload(), the
        // copy with parentId 501 finds original 11, its partner is original 10 with server id 500,
        // and the copy with parentId 500 is the one wanted.
        const std::optional<OutcomeModel> y =
            x->overloadLocalId ? repo.getDocOutcome(*x->overloadLocalId) : repo.getDocOutcomeFromOverload(x->id);
        if (y && y->serverId)
            partner = repo.getDocOutcomeFromParent(*y->serverId);
    }
    std::vector<std::pair<OutcomeModel, int>> list{{m, number}};
    if (partner) {
        const auto it = std::find_if(m_rows.begin(), m_rows.end(),
                                     [&](const auto &r) { return r.first.id == partner->id; });
        if (it != m_rows.end()) {
            if (it->first.isIncomingParentOverloadDoc) {
                co_await reload();
                co_return;
            }
            list.emplace_back(*partner, it->second);
        }
    }
    reloadRowList(list);
}

// Puts stored documents back into the list and the rows without a full reload. The list is matched
// by id but the rows by number, so the numbers passed in must belong to the present order of
// m_rows.
void DocsOutcomeController::reloadRowList(const std::vector<std::pair<OutcomeModel, int>> &docs)
{
    WpCollectionsRepository &repo = m_links.docs->repository();
    bool refreshed = false;
    std::vector<OutcomeModel> list = outcomeList.value();
    for (const auto &[doc, number] : docs) {
        const std::optional<OutcomeModel> fresh = repo.getDocOutcome(doc.id);
        // A document no longer in the repository is skipped and its old row stays until the next
        // full reload; if none is found, nothing is redrawn.
        if (!fresh)
            continue;
        const OutcomeModel shown = summInfoFromDoc(*fresh, *m_links.docs, site());
        for (OutcomeModel &m : list) {
            if (m.id == shown.id)
                m = shown;
        }
        for (auto &r : m_rows) {
            if (r.second == number)
                r.first = shown;
        }
        refreshed = true;
    }
    if (!refreshed)
        return;
    outcomeList.assign(std::move(list));
    // The new values may change the sort order, so rows are sorted and renumbered, without jumping
    // to the first page. The second-weighing list comes after, as it takes over the new positions.
    sortRows(false);
    reloadGroupedList();
    updateReverseWeightingList();
}

// Returns true only if the removal was not refused. The docs and dialogs references are used
// across the waits, so both must outlive the task.
QCoro::Task<bool> DocsOutcomeController::removeDoc(OutcomeModel doc, WpDocsStore &docs,
                                                   const journal::JournalDialogs &dialogs)
{
    const auto certificate = docs.repository().getDocFgisMercuryFromOutcome(doc.id);
    // A certificate counts as live when it has a status other than canceled; a record without a
    // status does not.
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
    // The parent of a split cannot go while its child exists, as the child refers to it. The user
    // is told which document to remove first, and nothing is changed.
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
    // The row shows the removal at once, before the send, which may take a while; the full reload
    // runs after the send.
    reloadRowList({{m, number}});
    if (m_links.shortSend)
        co_await m_links.shortSend();
    if (alive.expired())
        co_return;
    co_await reload();
}

// Decides what is closed after the second weighing. The unchanged shipment means it can be closed
// as it is, the parent of a new split means a second document was made, and no value means stop:
// too heavy, no maximum known, declined or failed.
QCoro::Task<std::optional<OutcomeModel>> DocsOutcomeController::overload(OutcomeModel doc)
{
    if (!m_links.settings || !m_links.settings->docs().isOutcomeOverload)
        co_return doc;
    // Runs only when the setting is on. Of its four outcomes only split goes on below; notNeeded
    // returns the shipment, and the other two show an error and return nothing.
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
    // Kept outside the try block because C++ does not allow co_await in a catch handler, and the
    // error dialog has to be awaited.
    QString failure;
    try {
        const DateTime now = m_links.clock ? m_links.clock->now() : DateTime::currentLocal();
        // Save tags 2 and 6 with these operation names are the ones onReverseWeighingTap() uses
        // when it closes a shipment without a split (base 0 or 4, plus 2).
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

QCoro::Task<> DocsOutcomeController::onCreateDocumentTap()
{
    std::weak_ptr<bool> alive = m_alive;
    const std::optional<DateTime> today = m_links.actualDateTime ? m_links.actualDateTime->value() : std::nullopt;
    // isRotten() is false for an unknown date, so inside this branch today has a value. A
    // different day only needs the user's consent; it does not forbid the new shipment.
    if (isRotten(today)) {
        // The message names the server's date the order was compared with.
        const bool go = co_await m_links.dialogs.confirm(
            QStringLiteral("Внимание!"),
            QStringLiteral("Текущая дата (") + kDateFormatter.format(*today)
                + QStringLiteral(") не соответствует дате выбранного распоряжения на отгрузку (")
                + kDateFormatter.format(m_order.docDate) + QStringLiteral(") !"),
            std::nullopt);
        if (!go || alive.expired())
            co_return;
    }
    co_await openDocument(std::nullopt, std::nullopt, std::nullopt);
}

std::optional<QString> DocsOutcomeController::rewerseWeightBlockedReason() const
{
    if (isMercury())
        return QStringLiteral("Заблокировано при использовании ФГИС");
    return std::nullopt;
}

namespace {

// Runs detached: the journal may be gone by the time the send ends.
QCoro::Task<> sendDetached(std::function<QCoro::Task<bool>()> send)
{
    // The function is a parameter by value, so the coroutine keeps its own copy and does not
    // depend on the links it was taken from.
    if (send)
        co_await send();
}

} // namespace

// Stores the second weight and, if asked, closes the shipment. There are three paths: save only,
// save with a warning because the other weight is missing, and save, check for overload, then
// close. All of them end in a reload, as does an id that is not found.
QCoro::Task<> DocsOutcomeController::onReverseWeighingTap(qint64 id, qint64, ReverseWeighingResult r)
{
    std::weak_ptr<bool> alive = m_alive;
    const bool gross = isMain();
    const char *operation = gross ? "onReverseBruttoWeighingTap" : "onReverseTaraWeighingTap";
    // Gives each kind of weighing its own save tags: 0 to 3 for gross, 4 to 7 for tare. The
    // offsets are 0 for save only, 1 for a missing other weight, 2 for closing and 3 for the save
    // before the overload check.
    const int base = gross ? 0 : 4;
    const std::optional<OutcomeModel> read = m_links.docs->repository().getDocOutcome(id);
    if (read) {
        OutcomeModel doc = *read;
        // Automatic only if the entered weight equals the scale's exactly: 25.4 against 25.4 is
        // automatic, 25.5 against 25.4 is manual, and so is a weight with no scale reading.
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
        // The weight from the first weighing. Without it there is no net weight, so the shipment
        // cannot be closed and the second path saves the new weight alone.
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
            // Saved before the overload check, so the weighing is kept even if the user declines
            // the split or the split fails; the shipment then just stays open.
            m_links.docs->updateDocOutcome(doc, true, userId(), policy().saveTag(base + 3, operation));
            // A receiving copy is never split: its sender split the original.
            std::optional<OutcomeModel> closing = doc;
            if (gross || !doc.parentId)
                closing = co_await overload(doc);
            if (alive.expired())
                co_return;
            if (closing) {
                // If the parent came back newly marked as overloaded, overload() has just split it
                // and it is not closed here. A shipment that was already marked before the
                // weighing comes back unchanged and is closed like any other.
                if (!closing->isOverloaded || doc.isOverloaded) {
                    // No split: close it here; its posting goes to the queue again.
                    OutcomeModel closed = *closing;
                    closed.status = DocStatuses::closed;
                    m_links.docs->updateDocOutcome(closed, true, userId(), policy().saveTag(base + 2, operation));
                    if (const auto own = m_links.docs->repository().getModIntroduceFromDoc(closed.id, IDocumentType::outcome))
                        m_links.docs->repository().addModIntroduce(*own);
                }
                // Started without waiting, so the reload below does not depend on how long the
                // send takes. It runs after a plain close and after a split.
                sendDetached(m_links.shortSend);
            }
        }
    }
    if (alive.expired())
        co_return;
    co_await reload();
}

// Gathers the errors from three places: the order itself, its pending update as read in the
// constructor, and the problems of the last reload. An empty update error is left out.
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
