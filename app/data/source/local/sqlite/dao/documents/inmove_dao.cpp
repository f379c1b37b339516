/*
 * Stores internal movements and their boxes in local tables and queues them for sending. Each
 * column map pairs a row column with a model field, and VM_DOCUMENT_KIND ties the map to its
 * table, model and document kind, giving the type that the docq templates work on. Movements and
 * boxes are handled by two classes that reach each other through the shared Dao: closing a
 * movement requeues its waiting boxes, and deleting one hands its box ids to the box removal.
 * Writes made of several steps commit together at the end.
 */
#include "data/source/local/sqlite/dao/documents/inmove_dao.h"

#include "data/source/local/sqlite/dao/documents/document_mapping.h"
#include "data/source/local/sqlite/dao/documents/document_shapes.h"
#include "data/source/local/sqlite/dao/documents/part_queries.h"
#include "data/source/local/sqlite/tables/doc_inmove_boxes.h"
#include "data/source/local/sqlite/tables/doc_new_inmove.h"

namespace vm {

namespace {

// clang-format off
#define VM_INMOVE_MAP(M)                                                          \
    M(id, id, plain) M(serverId, serverId, plain)                                 \
    M(sendingTimestamp, sendingTimestamp, plain) M(status, status, plain)         \
    M(docType, docType, plain) M(docDate, docDate, plain)                         \
    M(docPref, docPref, plain) M(docNum, docNum, plain)                           \
    M(material, materialId, plain) M(dicmount, dicmountId, plain)                 \
    M(stFrom, stFromId, plain) M(stTo, stToId, plain)                             \
    M(stoperFrom, stoperFromId, plain) M(stoperTo, stoperToId, plain)             \
    M(jurperson, jurpersonId, plain) M(zskFrom, zskFromId, plain)                 \
    M(zskTo, zskToId, plain) M(cellFrom, cellFrom, plain) M(cellTo, cellTo, plain) \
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
    M(workShift, wshiftId, plain) M(userId, userId, plain)                        \
    M(dreestrLocalId, dreestrLocalId, plain) M(ireestrLocalId, ireestrLocalId, plain) \
    M(prodOrderId, prodOrderId, plain) M(prodOrderOutId, prodOrderOutId, plain)   \
    M(harvLotId, harvLotId, plain) M(error, error, plain)                         \
    M(lockDate, lockDate, plain) M(weightComment, weightComment, plain)           \
    M(chUserWeightCommentId, chUserWeightCommentId, plain)                        \
    M(signDel, signDel, plain) M(switchToBox, switchToBox, plain)                 \
    M(createTimestamp, createTimestamp, stamped)                                  \
    M(changeTimestamp, changeTimestamp, stamped)

// The first name of an entry is the row column and the second the model field. parentLocalId holds
// the local id of the movement that owns the box; getDocInmoveBoxListFromReis selects on it, so a
// box with another value there is missed when its movement is closed or deleted.
#define VM_INMOVE_BOX_MAP(M)                                                      \
    M(id, id, plain) M(serverId, serverId, plain)                                 \
    M(sendingTimestamp, sendingTimestamp, plain) M(status, status, plain)         \
    M(parentLocalId, parentLocalId, plain) M(partyId, partyId, plain)             \
    M(boxNumber, boxNumber, plain) M(error, error, plain)                         \
    M(signDel, signDel, plain)                                                    \
    M(createTimestamp, createTimestamp, stamped)                                  \
    M(changeTimestamp, changeTimestamp, stamped)
// clang-format on


using docq::Stamp;

VM_DOCUMENT_KIND(Inmoves, docq::WeighedDocumentRules, DocNewInmove, InmoveModel, IDocumentType::inmove, VM_INMOVE_MAP)

VM_DOCUMENT_KIND(InmoveBoxes, docq::PartRules, DocInmoveBoxes, InmoveBoxModel,
                 IDocumentType::inmoveBox, VM_INMOVE_BOX_MAP)

QList<qint64> idsOf(const QList<InmoveBoxModel> &boxes)
{
    QList<qint64> ids;
    for (const auto &box : boxes)
        ids.append(box.id);
    return ids;
}

} // namespace

// The movement's own status is passed on for the queue entry, unlike a box, which is queued as
// closed whatever its status.
qint64 InmoveDao::addDocInmove(const InmoveModel &model) const
{
    return docq::addAndQueue<Inmoves>(m_dao, model, model.status);
}

// With send false this writes the row and touches no queue, which is how the removal below uses it
// to mark a movement deleted. In that case this transaction opens inside the one of the removal.
void InmoveDao::updateDocInmove(const InmoveModel &model, bool send) const
{
    db::Transaction tx(m_dao.connection());
    // The later steps take the id and the status from the returned model, not from the argument.
    const auto updated = docq::update<Inmoves>(m_dao, model);
    if (send) {
        docq::queueOrRecordUpdate<Inmoves>(m_dao, updated, updated.model.status);
        // Its boxes still waiting to be sent follow the closed movement.
        if (updated.model.status == DocStatuses::closed)
            docq::requeueWaiting(m_dao, idsOf(m_dao.getDocInmoveBoxListFromReis(updated.model.id)), InmoveBoxes::kKind);
    }
    // Reached once the row, the movement's queue entry and the requeued boxes have all been
    // written, so that they are committed as one.
    tx.commit();
}

// Takes a list of downloaded movements; unlike addDocInmove, it passes on no status for a queue
// entry.
void InmoveDao::addDocInmoveList(const QList<InmoveModel> &models) const
{
    docq::downloadInsert<Inmoves>(m_dao, models);
}

void InmoveDao::updateDocInmoveList(const QList<InmoveModel> &models) const
{
    docq::downloadReplace<Inmoves>(m_dao, models);
}

// A movement deleted outright takes its boxes along: those the server knows
// are marked deleted with delete records of their own unless fromBaseBox.
void InmoveDao::removeDocInmoveList(const std::optional<QList<qint64>> &ids, RemoveWithBoxesOptions options) const
{
    // Spans both the movements and their boxes, so that a movement is not committed as gone while
    // its boxes remain.
    db::Transaction tx(m_dao.connection());
    // Gathered while the movements are handled and used after them. If movement 5 with boxes 11
    // and 12 is deleted and movement 6 is only marked, the list ends as 11, 12.
    QList<qint64> boxIds;
    docq::removeDocuments<Inmoves>(
        m_dao, ids,
        {.fromBase = options.fromBase,
         .markDeleted = [this](const InmoveModel &m) { updateDocInmove(m, false); },
         .handled = [&](const InmoveModel &m, bool deleted) {
             // A movement that is only marked deleted keeps its row, so its boxes still have an
             // owner and are left out.
             if (deleted)
                 boxIds += idsOf(m_dao.getDocInmoveBoxListFromReis(m.id));
         }});
    // Without a list of ids the box step is skipped. With a list but no movement deleted outright,
    // the call gets an empty list, which is not the same argument as an absent one.
    if (ids)
        m_dao._removeDocInmoveBoxList(boxIds, options.fromBaseBox, true);
    tx.commit();
}

std::optional<InmoveModel> InmoveDao::getDocInmove(qint64 id) const { return docq::readById<Inmoves>(m_dao, id); }

QList<InmoveModel> InmoveDao::getDocInmoveList() const { return docq::readList<Inmoves>(m_dao); }

// Movements whose posting record is missing, withdrawn, or failed unsent;
// oldest first.
QList<InmoveModel> InmoveDao::getDocInmoveWrongIntroduceList() const
{
    // The type test stands in the join condition, not in WHERE, so that a movement without a
    // record survives the join with empty record columns and is found by i.id IS NULL. A record
    // with direction 1, no sending time and an error is listed; with direction 1 and a sending
    // time it is not, even if it has an error.
    return docq::readRaw<Inmoves>(
        m_dao, "SELECT doc.* FROM doc_new_inmove doc LEFT JOIN doc_mod_introduce i ON doc.id = i.doc_local_id AND "
               "i.doc_type = 4 WHERE i.introduce_direction = 0 OR (i.introduce_direction = 1 AND i.sending_timestamp "
               "IS NULL AND i.error IS NOT NULL) OR i.id IS NULL ORDER BY create_timestamp ");
}

// An absent registry id is accepted and handed on as it is, so its meaning is settled in
// readFromIreestr.
QList<InmoveModel> InmoveDao::getDocInmoveListFromIreestr(std::optional<qint64> ireestrLocalId) const
{
    return docq::readFromIreestr<Inmoves>(m_dao, ireestrLocalId);
}

QList<InmoveModel> InmoveDao::getDocInmoveListFromDreestrAsMod(qint64 dreestrLocalId) const
{
    // The callback looks up the set-registry record of a movement by its local id, which keeps the
    // shared reader free of the record type that belongs to movements.
    return docq::readFromDreestrAsMod<Inmoves>(m_dao, dreestrLocalId,
                                               [this](qint64 id) { return m_dao.getModInmoveSetDreestrFromDoc(id); });
}

// ---- Boxes

// Every added box is queued, whatever its status.
qint64 InmoveBoxDao::addDocInmoveBox(const InmoveBoxModel &model) const
{
    // The model goes in unchanged; the fixed closed status concerns the queue argument alone.
    return docq::addAndQueue<InmoveBoxes>(m_dao, model, DocStatuses::closed);
}

// Writes the row only: a changed box reaches the server when its movement is
// closed and sent while the box still waits in a queue.
void InmoveBoxDao::updateDocInmoveBox(const InmoveBoxModel &model) const
{
    db::Transaction tx(m_dao.connection());
    // The result is dropped because no queue step follows. The box removal relies on this when it
    // uses this method to mark a box deleted.
    docq::update<InmoveBoxes>(m_dao, model);
    tx.commit();
}

void InmoveBoxDao::addDocInmoveBoxList(const QList<InmoveBoxModel> &models) const
{
    docq::downloadInsert<InmoveBoxes>(m_dao, models);
}

void InmoveBoxDao::updateDocInmoveBoxList(const QList<InmoveBoxModel> &models) const
{
    docq::downloadReplace<InmoveBoxes>(m_dao, models);
}

void InmoveBoxDao::removeDocInmoveBoxList(const std::optional<QList<qint64>> &ids, RemoveOptions options) const
{
    // The false says that the box is removed on its own account; InmoveDao passes true when the
    // boxes go with their movement.
    _removeDocInmoveBoxList(ids, options.fromBase, false);
}

void InmoveBoxDao::_removeDocInmoveBoxList(const std::optional<QList<qint64>> &ids, bool fromBase,
                                           bool isParentDelete) const
{
    // Marking goes through updateDocInmoveBox, so it writes the row without queueing it. The last
    // callback is empty because nothing has to follow the removal of a single box here.
    docq::removeParts<InmoveBoxes>(
        m_dao, ids, fromBase, isParentDelete, [this](const InmoveBoxModel &m) { updateDocInmoveBox(m); },
        [](const InmoveBoxModel &, bool) {});
}

std::optional<InmoveBoxModel> InmoveBoxDao::getDocInmoveBox(qint64 id) const
{
    return docq::readById<InmoveBoxes>(m_dao, id);
}

QList<InmoveBoxModel> InmoveBoxDao::getDocInmoveBoxList() const { return docq::readList<InmoveBoxes>(m_dao); }

QList<InmoveBoxModel> InmoveBoxDao::getDocInmoveBoxListFromReis(qint64 inmoveLocalId) const
{
    // The argument is the local id of the movement, not its server id. There is no ORDER BY, so
    // callers must not rely on the order of the boxes.
    return docq::readList<InmoveBoxes>(m_dao, "WHERE parent_local_id = ?", {inmoveLocalId});
}

} // namespace vm
