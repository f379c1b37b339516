/*
 * Stores shipments, decides with which status they are queued for sending, and finds them by
 * linked document, task or site. The macro builds the row type, and Outcomes extends it with the
 * queue rule that both adding and updating consult. Removal reuses the update in its row-only form
 * to mark a shipment deleted, and clears dependent records when the row itself goes. A shipment
 * belongs to a site by one condition, written out in both the count and the posting list, so the
 * two must change together.
 */
#include "data/source/local/sqlite/dao/documents/outcome_dao.h"

#include "data/source/local/sqlite/dao/documents/document_mapping.h"
#include "data/source/local/sqlite/dao/documents/document_shapes.h"
#include "data/source/local/sqlite/tables/doc_new_outcome.h"

namespace vm {

namespace {

// clang-format off
#define VM_OUTCOME_MAP(M)                                                         \
    M(id, id, plain) M(serverId, serverId, plain)                                 \
    M(sendingTimestamp, sendingTimestamp, plain) M(status, status, plain)         \
    M(docType, docType, plain) M(docDate, docDate, plain)                         \
    M(docPref, docPref, plain) M(docNum, docNum, plain)                           \
    M(barcode, barcode, plain) M(ttnNumber, ttnNumber, plain)                     \
    M(material, materialId, plain) M(materialIsGost, materialIsGOST, plain)       \
    M(dicmount, dicmountId, plain) M(stFrom, stFromId, plain)                     \
    M(stoper, stoperId, plain) M(agnFrom, agnFromId, plain)                       \
    M(agnTo, agnToId, plain) M(jurpersonFrom, jurpersonFromId, plain)             \
    M(zskFrom, zskFromId, plain) M(zskTo, zskToId, plain)                         \
    M(cargoPointFromId, cargoPointFromId, plain)                                  \
    M(cargoPointToId, cargoPointToId, plain) M(cellFrom, cellFromId, plain)       \
    M(transport, transportId, plain) M(transportInputType, transportInputType, plain) \
    M(trailer, trailerId, plain) M(trailerInputType, trailerInputType, plain)     \
    M(driver, driverId, plain) M(driverInputType, driverInputType, plain)         \
    M(driverLocal, driverLocalId, plain) M(brutto, brutto, plain)                 \
    M(bruttoInputType, bruttoInputType, plain) M(bruttoDate, bruttoDate, plain)   \
    M(tara, tara, plain) M(taraInputType, taraInputType, plain)                   \
    M(taraJrn, taraId, plain) M(taraJrnLocal, taraLocalId, plain)                 \
    M(taraDate, taraDate, plain) M(netto, netto, plain)                           \
    M(partyFond, partyFondId, plain) M(partyAgn, partyAgnId, plain)               \
    M(party, partyId, plain) M(partyLocal, partyLocalId, plain)                   \
    M(faceacc, faceaccId, plain) M(payerId, payerId, plain)                       \
    M(wshiftId, wshiftId, plain) M(parentId, parentId, plain)                     \
    M(taskLocalId, taskLocalId, plain) M(wUserId, weightUserId, plain)            \
    M(declarationNumb, declarationNumb, plain)                                    \
    M(prodIncomeLocalId, prodIncomeLocalId, plain)                                \
    M(overloadLocalId, overloadLocalId, plain)                                    \
    M(isOverloaded, isOverloaded, flagIsOne)                                      \
    M(personalStorageFaceaccId, personalStorageFaceaccId, plain)                  \
    M(prodOrderId, prodOrderId, plain) M(error, error, plain)                     \
    M(weightComment, weightComment, plain)                                        \
    M(chUserWeightCommentId, chUserWeightCommentId, plain)                        \
    M(lockDate, lockDate, plain) M(signDel, signDel, plain)                       \
    M(changeTimestamp, changeTimestamp, stamped)
// clang-format on


using docq::Stamp;

using OutcomeRules = docq::Rules<Stamp::nowMinus60, Stamp::none, Stamp::flagged, Stamp::none, Stamp::modelOrNow,
                                 Stamp::none, true>;
// Declared under a name of its own so that Outcomes below can inherit the mapping and add
// queueStatus. The docq calls name Outcomes, not this base.
VM_DOCUMENT_KIND(OutcomesRows, OutcomeRules, DocNewOutcome, OutcomeModel, IDocumentType::outcome, VM_OUTCOME_MAP)

struct Outcomes : OutcomesRows {

    // Only a shipment closed or getting its certificate is queued.
    static DocStatuses queueStatus(const Model &model)
    {
        // Both statuses share the first branch, since || binds tighter than the conditional. A
        // shipment in receivingVSD is thus queued as closed while its model keeps receivingVSD;
        // any status other than these two gives draft.
        return model.status == DocStatuses::closed || model.status == DocStatuses::receivingVSD ? DocStatuses::closed
                                                                                                : DocStatuses::draft;
    }
};

} // namespace

// A shipment that comes with a sending time is not queued.
qint64 OutcomeDao::addDocOutcome(const OutcomeModel &model) const
{
    // The status is wrapped in std::optional because the two branches of the conditional need a
    // common type, which std::nullopt and a bare DocStatuses do not have. A closed shipment with a
    // sending time gives nullopt; a draft without one gives draft, not nullopt.
    return docq::addAndQueue<Outcomes>(
        m_dao, model, model.sendingTimestamp ? std::nullopt : std::optional(Outcomes::queueStatus(model)));
}

// The queue step needs send to be true and updateOnly to be false; in the other cases just the row
// is written.
void OutcomeDao::updateDocOutcome(const OutcomeModel &model, bool send, OutcomeSaveOptions options) const
{
    db::Transaction tx(m_dao.connection());
    const auto updated = docq::update<Outcomes>(m_dao, model, options.fromChangeTimestamp);
    // The queue status is worked out from the model returned by the update, so it matches what was
    // stored.
    if (send && !options.updateOnly)
        docq::queueOrRecordUpdate<Outcomes>(m_dao, updated, Outcomes::queueStatus(updated.model));
    tx.commit();
}

void OutcomeDao::addDocOutcomeList(const QList<OutcomeModel> &models) const
{
    docq::downloadInsert<Outcomes>(m_dao, models);
}

void OutcomeDao::updateDocOutcomeList(const QList<OutcomeModel> &models) const
{
    docq::downloadReplace<Outcomes>(m_dao, models);
}

void OutcomeDao::removeDocOutcomeList(const std::optional<QList<qint64>> &ids, RemoveOptions options) const
{
    // Marking passes send as false and updateOnly as true; either one is enough to keep the marked
    // shipment out of the queue step.
    docq::removeDocuments<Outcomes>(
        m_dao, ids,
        {.fromBase = options.fromBase,
         .markDeleted = [this](const OutcomeModel &m) { updateDocOutcome(m, false, {.updateOnly = true}); },
         // The certificate records go with the row by their cascade; the
         // repaid-certificate records have no kind column.
         .deleteDocument = [this](docq::Batch &batch, const OutcomeModel &m) {
             // Copied because the batch keeps the lambda, which may run after this callback has
             // returned and the reference m is no longer valid.
             const qint64 id = m.id;
             // Both deletions sit in one batch step, so the repaid-certificate records are cleared
             // together with the shipment they name by local id.
             batch.add([this, id] {
                 docq::deleteWithRecords<Outcomes>(m_dao, id);
                 db::deleteWhere<DocModRepaidVsd>(m_dao.connection(), "doc_local_id = ?", {id});
             });
         }});
}

std::optional<OutcomeModel> OutcomeDao::getDocOutcome(qint64 id) const { return docq::readById<Outcomes>(m_dao, id); }

QList<OutcomeModel> OutcomeDao::getDocOutcomeList() const { return docq::readList<Outcomes>(m_dao); }

std::optional<OutcomeModel> OutcomeDao::getDocOutcomeFromServerId(qint64 serverId) const
{
    return docq::readByServerId<Outcomes>(m_dao, serverId);
}

std::optional<OutcomeModel> OutcomeDao::getDocOutcomeFromParent(qint64 parentServerId) const
{
    // Matches the parent's server id, whereas the two lookups below take local ids. With several
    // children of one parent, LIMIT 1 without an ORDER BY leaves open which one is returned.
    return docq::readOne<Outcomes>(m_dao, "WHERE parent_id = ? LIMIT 1", {parentServerId});
}

std::optional<OutcomeModel> OutcomeDao::getDocOutcomeFromOverload(qint64 overloadLocalId) const
{
    return docq::readOne<Outcomes>(m_dao, "WHERE overload_local_id = ? LIMIT 1", {overloadLocalId});
}

std::optional<OutcomeModel> OutcomeDao::getDocOutcomeFromProdincome(qint64 prodIncomeLocalId) const
{
    return docq::readOne<Outcomes>(m_dao, "WHERE prod_income_local_id = ? LIMIT 1", {prodIncomeLocalId});
}

QList<OutcomeModel> OutcomeDao::getDocOutcomeListFromRno(qint64 taskLocalId) const
{
    // Returns the shipments of the task for all sites, so the list can be longer than the count
    // below gives for one site.
    return docq::readList<Outcomes>(m_dao, "WHERE task_local_id = ?", {taskLocalId});
}

// A shipment counts for the site when it leaves the site without a parent,
// or comes to it with no source site or with a parent.
qint64 OutcomeDao::getDocOutcomeCountFromRnoAndZskId(qint64 taskLocalId, qint64 zskId) const
{
    // The numbered parameters let zskId be bound once and used twice. A shipment from site 5 to
    // site 7 without a parent counts for 5 and not for 7; with a parent it counts for 7 and not
    // for 5. With no source site it counts for 7 either way. The OR keeps a shipment that meets
    // both conditions from being counted twice.
    const db::DbValue count = m_dao.connection().scalar(
        "SELECT COUNT(*) FROM doc_new_outcome WHERE task_local_id = ?1 AND ((zsk_from = ?2 AND parent_id IS NULL) "
        "OR (zsk_to = ?2 AND (zsk_from IS NULL OR parent_id IS NOT NULL)))",
        {taskLocalId, zskId});
    // COUNT(*) yields one integer row even when nothing matches, so the result is then 0 and not
    // null; std::get would throw on a value of another type.
    return std::get<qint64>(count);
}

// The site's shipments whose posting record is missing, withdrawn, or
// failed unsent; those without a record first.
QList<OutcomeModel> OutcomeDao::getDocOutcomeWrongIntroduceList(qint64 limit, qint64 zskId) const
{
    // The shipment map has no create_timestamp, so the sort uses that of the posting record. It is
    // null where the record is missing, and SQLite puts nulls first in ascending order, so those
    // shipments are the last to be cut off by the limit. The values are bound as site, then limit,
    // the reverse of the method's parameters; a negative limit means no limit in SQLite.
    return docq::readRaw<Outcomes>(
        m_dao,
        "SELECT doc.* FROM doc_new_outcome doc LEFT JOIN doc_mod_introduce i ON doc.id = i.doc_local_id AND "
        "i.doc_type = 13 WHERE ((doc.zsk_from = ?1 AND doc.parent_id IS NULL) OR (doc.zsk_to = ?1 AND "
        "(doc.zsk_from IS NULL OR doc.parent_id IS NOT NULL))) AND (i.introduce_direction = 0 OR "
        "(i.introduce_direction = 1 AND i.sending_timestamp IS NULL AND i.error IS NOT NULL) OR i.id IS NULL) "
        "ORDER BY create_timestamp  LIMIT ?2",
        {zskId, limit});
}

} // namespace vm
