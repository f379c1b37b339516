// The parts of a harvest trip: unloading tickets, container groups and boxes.

#include "data/source/local/sqlite/dao/documents/document_mapping.h"
#include "data/source/local/sqlite/dao/documents/document_shapes.h"
#include "data/source/local/sqlite/dao/documents/hreestr_reis_dao.h"
#include "data/source/local/sqlite/dao/documents/part_queries.h"
#include "data/source/local/sqlite/tables/doc_hreestr_boxes.h"
#include "data/source/local/sqlite/tables/doc_hreestr_con_groups.h"
#include "data/source/local/sqlite/tables/doc_new_hreestr_ticket.h"

namespace vm {

namespace {

// clang-format off
#define VM_HREESTR_TICKET_MAP(M)                                                  \
    M(id, id, plain) M(serverId, serverId, plain)                                 \
    M(sendingTimestamp, sendingTimestamp, plain) M(status, status, plain)         \
    M(zskId, zskId, plain) M(jurperson, jurpersonId, plain)                       \
    M(pidLocal, parentLocalId, plain) M(fieldId, fieldId, plain)                  \
    M(techId, techId, plain) M(driver, driverId, plain)                           \
    M(bunkerFill, bunkerFill, plain) M(culcWeight, culcWeight, plain)             \
    M(talonNumb, talonNumb, plain) M(talonNumbNew, talonNumbNew, plain)           \
    M(unloadDate, unloadDate, plain) M(snote, snote, plain)                       \
    M(bDriver, bDriverId, plain) M(error, error, plain)                           \
    M(lockDate, lockDate, plain) M(signDel, signDel, plain)                       \
    M(changeTimestamp, changeTimestamp, stamped)

// Both times use the stamped mapping here, while the ticket map has it for the change time alone.
// The parent id goes to respread without a check, whereas a ticket's may be empty.
#define VM_HREESTR_CON_GROUP_MAP(M)                                               \
    M(id, id, plain) M(serverId, serverId, plain)                                 \
    M(sendingTimestamp, sendingTimestamp, plain) M(status, status, plain)         \
    M(parentLocalId, parentLocalId, plain) M(fieldId, fieldId, plain)             \
    M(harvLotId, harvLotId, plain) M(sortId, sortId, plain)                       \
    M(typeId, typeId, plain) M(count, count, plain)                               \
    M(brutto, brutto, plain) M(netto, netto, plain)                               \
    M(purtNumber, purtNumber, plain) M(error, error, plain)                       \
    M(signDel, signDel, plain)                                                    \
    M(createTimestamp, createTimestamp, stamped)                                  \
    M(changeTimestamp, changeTimestamp, stamped)
// clang-format on


using docq::Stamp;
using docq::Write;

using TicketRules = docq::Rules<Stamp::now, Stamp::none, Stamp::now, Stamp::none, Stamp::now, Stamp::none, false>;
// The queries below name Tickets, not this base, because the row adjustment for tickets is
// declared in the derived struct.
VM_DOCUMENT_KIND(TicketsRows, TicketRules, DocNewHreestrTicket, HreestrTicketModel,
                 IDocumentType::hreestrTicket, VM_HREESTR_TICKET_MAP)

struct Tickets : TicketsRows {

    // The single insert leaves the new ticket number to the server and the
    // download the error text; a ticket marked deleted loses what it said of
    // the unloading.
    static void adjustRow(Table::Row &row, Write write, const std::optional<Table::Row> &)
    {
        // The branches exclude each other, so the clearing for a deletion mark is not applied by
        // either insert: a ticket that arrives already marked keeps its unloading data.
        if (write == Write::insert)
            row.talonNumbNew = std::nullopt;
        else if (write == Write::downloadInsert)
            row.error = std::nullopt;
        else if (row.signDel > 0) {
            // A ticket saved with signDel 1 and a weight of 500 is stored with no weight. The link
            // to the trip is left alone, so the marked ticket is still found under its trip, and
            // its ticket numbers stay too.
            row.fieldId = std::nullopt;
            row.bunkerFill = std::nullopt;
            row.culcWeight = std::nullopt;
            row.unloadDate = std::nullopt;
            row.snote = std::nullopt;
            row.bDriver = std::nullopt;
        }
    }
};

// Groups and boxes take the shared PartRules and add no row adjustment here, so a mark for
// deletion clears nothing by way of this file, unlike for tickets.
VM_DOCUMENT_KIND(ConGroups, docq::PartRules, DocHreestrConGroups, HreestrConGroupModel,
                 IDocumentType::hreestrConGroup, VM_HREESTR_CON_GROUP_MAP)

VM_DOCUMENT_KIND(TripBoxes, docq::PartRules, DocHreestrBoxes, HreestrBoxModel,
                 IDocumentType::hreestrBox, VM_LOAD_BOX_MAP)

bool positive(const std::optional<double> &weight) { return weight.value_or(0) > 0; }

} // namespace

// ---- Unloading tickets

void HreestrTicketDao::respread(qint64 tripLocalId) const
{
    // The trip and its tickets are both read back from the database, so call this after the
    // ticket's own write, or the spread works from old rows. A missing trip or one without a net
    // weight is no error: nothing is spread. A net weight of 0 still counts as present.
    const std::optional<HreestrReisModel> trip = m_dao.getDocHreestrReis(tripLocalId);
    if (trip && trip->netto)
        m_dao._updateHreestrTicketCulcWeight(getDocHreestrTicketListFromReis(tripLocalId), *trip->netto);
}

qint64 HreestrTicketDao::addOldDocHreestrTicket(const HreestrTicketModel &model) const
{
    // A ticket may come before its trip is weighed: stored and queued, and
    // spread once it names a trip.
    db::Transaction tx(m_dao.connection());
    // The insert must come first: respread reads the trip's tickets from the table and would miss
    // this one, and the queue needs the new id.
    const qint64 id = docq::insert<Tickets>(m_dao, model);
    if (model.parentLocalId)
        respread(*model.parentLocalId);
    // The queue is given closed whatever status the model holds.
    m_dao._addToSendShortQueue(id, DocStatuses::closed, Tickets::kKind);
    tx.commit();
    return id;
}

// With recalculate the trip is spread again unless the ticket stays on its
// trip and had no weight and still has none.
void HreestrTicketDao::updateDocHreestrTicket(const HreestrTicketModel &model, bool send,
                                              PartSaveOptions options) const
{
    // The row, the spread weights and the queue entry are committed together, so an update is not
    // left stored without its follow-up.
    db::Transaction tx(m_dao.connection());
    const auto updated = docq::update<Tickets>(m_dao, model);
    // With send false or updateOnly set, the row is stored and nothing else follows. The removal
    // below relies on this when it saves a ticket just to mark it.
    if (send && !options.updateOnly) {
        const auto &stored = updated.stored;
        // A stored weight that is empty and a new one of 0 make the ticket weightless, so the
        // spread is skipped; a new weight of 120 brings it back. A ticket stored without a trip is
        // not weightless even with no weight, so one that has just been given a trip is spread.
        const bool weightless =
            stored && stored->pidLocal && !positive(stored->culcWeight) && !positive(model.culcWeight);
        if (options.recalculate && !weightless) {
            // Thrown before the queue and the commit are reached, so a ticket without a trip can't
            // be saved with a spread. Callers that save such a ticket must leave recalculate off,
            // unless the ticket counts as weightless.
            if (!model.parentLocalId)
                throw NullValueError(QStringLiteral("parentLocalId of a ticket to spread"));
            respread(*model.parentLocalId);
        }
        // Runs whether or not the trip was spread, and takes the result of the update because that
        // holds the row as it was before as well as the model written.
        docq::queueOrRecordUpdate<Tickets>(m_dao, updated, DocStatuses::closed);
    }
    tx.commit();
}

void HreestrTicketDao::addDocHreestrTicketList(const QList<HreestrTicketModel> &models) const
{
    // Asks for no spread, unlike the single add: weights are left as downloaded.
    docq::downloadInsert<Tickets>(m_dao, models);
}

void HreestrTicketDao::updateDocHreestrTicketList(const QList<HreestrTicketModel> &models) const
{
    // There is no recalculate choice here, as there is for groups and boxes.
    docq::downloadReplace<Tickets>(m_dao, models);
}

// The clean-up's purge: the rows and their update and delete records,
// whether the server knows them or not.
void HreestrTicketDao::removeDocHreestrTicketList(const std::optional<QList<qint64>> &ids) const
{
    // No list and an empty list differ: nullopt removes the tickets the server knows, while an
    // empty list goes through the loop zero times and removes nothing.
    if (!ids) {
        docq::removeServerKnown<Tickets>(m_dao);
        return;
    }
    db::SqliteConnection &conn = m_dao.connection();
    db::Transaction tx(conn);
    for (qint64 id : *ids) {
        // The id alone does not name a document, since each table has its own ids: a box may also
        // have id 7, and its delete record must stay when ticket 7 is purged.
        db::deleteWhere<DocModDocDelete>(conn, "doc_local_id = ? AND doc_type = ?", {id, Tickets::kKind.value()});
        docq::deleteWithRecords<Tickets>(m_dao, id);
    }
    tx.commit();
}

// A ticket with a weight removed outright leaves the trip's net weight to
// the remaining tickets; one the server knows is marked deleted.
void HreestrTicketDao::removeOldDocHreestrTicketList(const QList<qint64> &ids, RemoveOptions options) const
{
    // Wrapping the ids keeps an empty list a list, so it is not taken for the missing list that
    // has a meaning of its own. The first callback saves a ticket that is only marked, without
    // queueing it; the second decides on the spread.
    docq::removeParts<Tickets>(
        m_dao, std::optional(ids), options.fromBase, false,
        [this](const HreestrTicketModel &m) { updateDocHreestrTicket(m, false, {.updateOnly = true}); },
        [this](const HreestrTicketModel &m, bool deleted) {
            // A deleted ticket of weight 300 on trip 5 spreads trip 5. One with a weight of 0 or
            // none took no share, and one without a trip has nothing to spread.
            if (deleted && positive(m.culcWeight) && m.parentLocalId)
                respread(*m.parentLocalId);
        });
}

std::optional<HreestrTicketModel> HreestrTicketDao::getDocHreestrTicket(qint64 id) const
{
    return docq::readById<Tickets>(m_dao, id);
}

QList<HreestrTicketModel> HreestrTicketDao::getDocHreestrTicketList() const { return docq::readList<Tickets>(m_dao); }

QList<HreestrTicketModel> HreestrTicketDao::getDocHreestrTicketListFromReis(std::optional<qint64> tripLocalId) const
{
    // Tickets without a trip need their own query, because in SQL a comparison with NULL by the
    // equals sign matches no row.
    return tripLocalId ? docq::readList<Tickets>(m_dao, "WHERE pid_local = ?", {*tripLocalId})
                       : docq::readList<Tickets>(m_dao, "WHERE pid_local IS NULL");
}

// ---- Container groups

void HreestrConGroupDao::respread(qint64 tripLocalId) const
{
    // Groups are spread from the gross weight, not from the net weight as tickets and boxes are.
    // Only the gross weight is required; the tare is passed on as it stands.
    const std::optional<HreestrReisModel> trip = m_dao.getDocHreestrReis(tripLocalId);
    if (trip && trip->brutto)
        m_dao._updateHreestrConGroupCulcWeight(getDocHreestrConGroupListFromReis(tripLocalId), *trip->brutto,
                                               trip->tara, tripLocalId);
}

qint64 HreestrConGroupDao::addDocHreestrConGroup(const HreestrConGroupModel &model) const
{
    // The callback hands the shared add this class's own way to spread a trip, found by the trip's
    // id.
    return docq::addPart<ConGroups>(m_dao, model, [this](qint64 trip) { respread(trip); });
}

// A save never spreads the trip.
void HreestrConGroupDao::updateDocHreestrConGroup(const HreestrConGroupModel &model, bool send,
                                                  UpdateOnlyOptions options) const
{
    // The fixed false stands where boxes pass their recalculate option, and the empty callback
    // matches it.
    docq::updatePart<ConGroups>(m_dao, model, send, false, options.updateOnly, [](qint64) {});
}

void HreestrConGroupDao::addDocHreestrConGroupList(const QList<HreestrConGroupModel> &models) const
{
    docq::downloadInsert<ConGroups>(m_dao, models);
}

void HreestrConGroupDao::updateDocHreestrConGroupList(const QList<HreestrConGroupModel> &models,
                                                      bool recalculate) const
{
    // The stored groups are read before the call replaces them, since their old weights can't be
    // had afterwards. Without recalculate an empty list is passed, which spares reading the whole
    // table.
    docq::replaceParts<ConGroups>(
        m_dao, models, recalculate ? getDocHreestrConGroupList() : QList<HreestrConGroupModel>{}, recalculate,
        [](const HreestrConGroupModel &a, const HreestrConGroupModel &b) {
            // Groups are the same here when both weights match: a netto going from 100 to 110 is a
            // difference, while a new sort alone is not.
            return a.netto == b.netto && a.brutto == b.brutto;
        },
        [this](qint64 trip) { respread(trip); });
}

void HreestrConGroupDao::removeDocHreestrConGroupList(const std::optional<QList<qint64>> &ids,
                                                      RemoveOptions options) const
{
    _removeDocHreestrConGroupList(ids, options.fromBase, false);
}

// Every group removed or marked that held containers spreads its trip again;
// for the groups of removed trips while their deletions still wait.
void HreestrConGroupDao::_removeDocHreestrConGroupList(const std::optional<QList<qint64>> &ids, bool fromBase,
                                                       bool isParentDelete) const
{
    // The marking callback saves with send off and updateOnly on, so it queues nothing by itself.
    docq::removeParts<ConGroups>(
        m_dao, ids, fromBase, isParentDelete,
        [this](const HreestrConGroupModel &m) { updateDocHreestrConGroup(m, false, {.updateOnly = true}); },
        [this](const HreestrConGroupModel &m, bool) {
            // The test is on the container count, not on a weight as for tickets and boxes, and
            // the flag telling deleted from marked is ignored.
            if (m.count > 0)
                respread(m.parentLocalId);
        });
}

std::optional<HreestrConGroupModel> HreestrConGroupDao::getDocHreestrConGroup(qint64 id) const
{
    return docq::readById<ConGroups>(m_dao, id);
}

QList<HreestrConGroupModel> HreestrConGroupDao::getDocHreestrConGroupList() const
{
    return docq::readList<ConGroups>(m_dao);
}

QList<HreestrConGroupModel> HreestrConGroupDao::getDocHreestrConGroupListFromReis(qint64 tripLocalId) const
{
    // The trip is the only condition, so groups marked deleted are in the list too, and respread
    // passes them on.
    return docq::readList<ConGroups>(m_dao, "WHERE parent_local_id = ?", {tripLocalId});
}

// ---- Trip boxes

void HreestrBoxDao::respread(qint64 tripLocalId) const
{
    // Works as for tickets: the boxes are read back after the write, and a trip that is missing or
    // has no net weight is left alone.
    const std::optional<HreestrReisModel> trip = m_dao.getDocHreestrReis(tripLocalId);
    if (trip && trip->netto)
        m_dao._updateHreestrBoxCulcWeight(getDocHreestrBoxListFromReis(tripLocalId), *trip->netto);
}

qint64 HreestrBoxDao::addDocHreestrBox(const HreestrBoxModel &model) const
{
    return docq::addPart<TripBoxes>(m_dao, model, [this](qint64 trip) { respread(trip); });
}

void HreestrBoxDao::updateDocHreestrBox(const HreestrBoxModel &model, bool send, PartSaveOptions options) const
{
    // Unlike a group's save, this one passes on the caller's recalculate choice along with a
    // callback that can spread the trip.
    docq::updatePart<TripBoxes>(m_dao, model, send, options.recalculate, options.updateOnly,
                                [this](qint64 trip) { respread(trip); });
}

void HreestrBoxDao::addDocHreestrBoxList(const QList<HreestrBoxModel> &models) const
{
    docq::downloadInsert<TripBoxes>(m_dao, models);
}

void HreestrBoxDao::updateDocHreestrBoxList(const QList<HreestrBoxModel> &models, bool recalculate) const
{
    // As with groups, the old boxes are read before the replace and only when a spread is wanted.
    // A box has a single weight to compare, so a change in its other fields does not make it
    // differ.
    docq::replaceParts<TripBoxes>(
        m_dao, models, recalculate ? getDocHreestrBoxList() : QList<HreestrBoxModel>{}, recalculate,
        [](const HreestrBoxModel &a, const HreestrBoxModel &b) { return a.weight == b.weight; },
        [this](qint64 trip) { respread(trip); });
}

void HreestrBoxDao::removeDocHreestrBoxList(const std::optional<QList<qint64>> &ids, RemoveOptions options) const
{
    // A direct removal is not part of a trip's removal, hence the false, which leaves the spread
    // possible.
    _removeDocHreestrBoxList(ids, options.fromBase, false);
}

// A box with a weight removed outright by the user leaves the trip's net
// weight to the others; the boxes of removed trips spread nothing.
void HreestrBoxDao::_removeDocHreestrBoxList(const std::optional<QList<qint64>> &ids, bool fromBase,
                                             bool isParentDelete) const
{
    docq::removeParts<TripBoxes>(
        m_dao, ids, fromBase, isParentDelete,
        [this](const HreestrBoxModel &m) { updateDocHreestrBox(m, false, {.updateOnly = true}); },
        [this, isParentDelete](const HreestrBoxModel &m, bool deleted) {
            // With the trip itself being removed there is no weight left to share out. Otherwise a
            // deleted box of weight 12 spreads its trip, while a box of weight 0 or one only
            // marked does not.
            if (!isParentDelete && deleted && positive(m.weight))
                respread(m.parentLocalId);
        });
}

std::optional<HreestrBoxModel> HreestrBoxDao::getDocHreestrBox(qint64 id) const
{
    return docq::readById<TripBoxes>(m_dao, id);
}

QList<HreestrBoxModel> HreestrBoxDao::getDocHreestrBoxList() const { return docq::readList<TripBoxes>(m_dao); }

QList<HreestrBoxModel> HreestrBoxDao::getDocHreestrBoxListFromReis(qint64 tripLocalId) const
{
    // A box's trip id is not optional here, so no query for boxes without a trip is needed, as it
    // is for tickets.
    return docq::readList<TripBoxes>(m_dao, "WHERE parent_local_id = ?", {tripLocalId});
}

} // namespace vm
