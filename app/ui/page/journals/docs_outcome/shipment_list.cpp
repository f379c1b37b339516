#include "ui/page/journals/docs_outcome/shipment_list.h"

#include "domain/model/reference/doc_lock.h"
#include "domain/repository/wp_collections_repository.h"
#include "ui/page/journals/journal/journal_core.h"
#include "ui/page/journals/journal/journal_session.h"
#include "utils/number_text.h"

#include <QLoggingCategory>
#include <QSet>

namespace vm {

Q_LOGGING_CATEGORY(lcShipmentList, "vellmora.ui.journal.outcome")

namespace {

QString shipmentNumberOrNull(const std::optional<double> &w)
{
    return w ? realToText(*w) : QStringLiteral("null");
}

QString shipmentIdOrNull(const std::optional<qint64> &id)
{
    return id ? QString::number(*id) : QStringLiteral("null");
}

// The pending records of the shipments, read once per journal load instead of
// four reads per shipment. A delete record exists only for a shipment flagged
// deleted (its removal queues it), and a certificate-repaid record only for a
// shipment with a certificate record: only those are asked for them.
struct ShipmentPendingRecords {
    QHash<qint64, ModIntroduceMark> introduce;
    QHash<qint64, bool> updateError;
    QHash<qint64, FgisMercuryModel> certificate;

    static ShipmentPendingRecords read(WpCollectionsRepository &repo)
    {
        ShipmentPendingRecords p;
        for (const ModIntroduceMark &m : repo.getModIntroduceMarks(IDocumentType::outcome))
            p.introduce.insert(m.docLocalId, m);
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
        const journal::JournalPolicy &policy = journal::JournalPolicy::outcome();
        OutcomeLockEdge e;
        if (site && policy.siteLockDate)
            e.siteLock = policy.siteLockDate(*site);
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
void decorateShipment(OutcomeModel &out, WpCollectionsRepository &repo, const OutcomeLockEdge &lock, bool errors,
                      const std::optional<ModIntroduceMark> &posting, bool updateError, bool hasCertificate)
{
    const OutcomeModel &doc = out;
    bool pendingError = false;
    if (!doc.error && errors) {
        if (posting && posting->failed)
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
    if (posting && (posting->introduceDirection || !posting->sent))
        out.introduceStatus = true;
    if (pendingError)
        out.error = QStringLiteral(".");
    out.lockDate = lock.lockOf(out);
}

} // namespace

OutcomeModel ShipmentList::decorated(const OutcomeModel &doc, WpCollectionsRepository &repo,
                                     const std::optional<ZskModel> &site, bool errors,
                                     const std::optional<ModIntroduceModel> &introduce)
{
    const std::optional<ModIntroduceModel> posting =
        introduce ? introduce : repo.getModIntroduceFromDoc(doc.id, IDocumentType::outcome);
    const auto update = repo.getModDocUpdateFromDoc(doc.id, IDocumentType::outcome);
    OutcomeModel out = doc;
    decorateShipment(out, repo, OutcomeLockEdge::of(site), errors,
                     posting ? std::optional(ModIntroduceMark::of(*posting)) : std::nullopt, update && update->error,
                     repo.getDocFgisMercuryFromOutcome(doc.id).has_value());
    return out;
}

ShipmentList ShipmentList::of(QList<OutcomeModel> all, const Context &context)
{
    WpCollectionsRepository &repo = context.repo;
    const OutcomeTaskModel &order = context.order;
    const qint64 zsk = context.zskId;
    ShipmentList out;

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
    for (const WeightZoneModel &wp : journal::listOf(context.session.wpList)) {
        if (order.zskFromId && wp.zskId == *order.zskFromId) {
            code = wp.jurpersonCode;
            break;
        }
    }
    if (code.isEmpty() && context.session.currentWp && context.session.currentWp->value())
        code = context.session.currentWp->value()->jurpersonCode;
    const auto preview = [&](const OutcomeModel &own) -> QString {
        std::optional<OutcomeModel> base;
        if (own.overloadLocalId)
            base = repo.getDocOutcome(*own.overloadLocalId);
        const OutcomeModel &b = base ? *base : own;
        return code + QStringLiteral("-") + b.docPref + QStringLiteral("-") + QString::number(b.docNum)
               + (base ? QStringLiteral("-П") : QString());
    };
    const ShipmentPendingRecords pending = ShipmentPendingRecords::read(repo);
    const auto certificate = [&](qint64 localId) -> std::optional<FgisMercVsdStatuses> {
        const auto it = pending.certificate.constFind(localId);
        return it == pending.certificate.constEnd() ? std::nullopt : it->vsdStatus;
    };
    // Only a shipment without a waybill number shows a preview, and only the
    // certificate column a certificate status.
    const bool mercury = context.mercury;
    const auto previewAndCertificate = [&](const OutcomeModel &m) {
        if (m.ttnNumber && !mercury)
            return;
        if (!m.parentId) {
            if (!m.ttnNumber)
                out.ttnPreviews.insert(m.id, preview(m));
            if (mercury)
                out.vsdStatuses.insert(m.id, certificate(m.id));
            return;
        }
        const std::optional<OutcomeModel> x = repo.getDocOutcomeFromServerId(*m.parentId);
        if (!x)
            return;
        if (!m.ttnNumber)
            out.ttnPreviews.insert(m.id, preview(*x));
        if (mercury)
            out.vsdStatuses.insert(m.id, certificate(x->id));
    };

    const OutcomeLockEdge lockEdge = OutcomeLockEdge::of(context.site);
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
                        + shipmentIdOrNull(m.serverId) + QStringLiteral(" ( брутто: ")
                        + shipmentNumberOrNull(m.brutto) + QStringLiteral(", нетто: ")
                        + shipmentNumberOrNull(m.netto) + QStringLiteral(" ), ") + shipmentIdOrNull(c.serverId)
                        + QStringLiteral(" ( брутто: ") + shipmentNumberOrNull(c.brutto)
                        + QStringLiteral(", нетто: ") + shipmentNumberOrNull(c.netto) + QStringLiteral(" ) ]");
                    out.problems.append(text);
                    qCCritical(lcShipmentList).noquote() << text;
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
        decorateShipment(m, repo, lockEdge, true,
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
    out.shipments = std::move(all);
    out.ttnGenerateVisible = unnumberedOpen && !unnumberedPosted;
    return out;
}

} // namespace vm
