#include "data/source/local/sqlite/dao/documents/hreestr_reis_dao.h"

#include "data/source/local/sqlite/dao/documents/document_mapping.h"
#include "data/source/local/sqlite/dao/documents/document_shapes.h"
#include "data/source/local/sqlite/tables/doc_new_hreestr_reis.h"

namespace vm {

namespace {

// The party and the destination cell are not kept; sign_auto_ststus is
// always written 0.
// clang-format off
#define VM_HREESTR_REIS_MAP(M)                                                    \
    M(id, id, plain) M(serverId, serverId, plain)                                 \
    M(sendingTimestamp, sendingTimestamp, plain) M(status, status, plain)         \
    M(barcode, barcode, plain) M(zskId, zskId, plain)                             \
    M(jurperson, jurpersonId, plain) M(pid, parentId, plain)                      \
    M(pidLocal, parentLocalId, plain) M(fond, partyFondId, plain)                 \
    M(agn, partyAgnId, plain) M(transport, transportId, plain)                    \
    M(transportInputType, transportInputType, plain)                              \
    M(trailer, trailerId, plain) M(trailerInputType, trailerInputType, plain)     \
    M(driver, driverId, plain) M(driverInputType, driverInputType, plain)         \
    M(driverLocal, driverLocalId, plain) M(storage, storageId, plain)             \
    M(brutto, brutto, plain) M(bruttoInputType, bruttoInputType, plain)           \
    M(bruttoDate, bruttoDate, plain) M(taraLocalId, taraLocalId, plain)           \
    M(tara, tara, plain) M(taraInputType, taraInputType, plain)                   \
    M(taraDate, taraDate, plain) M(netto, netto, plain)                           \
    M(material, materialId, plain) M(harvLotId, harvLotId, plain)                 \
    M(dicmount, dicmountId, plain) M(dreestrId, dreestrId, plain)                 \
    M(dreestrLocalId, dreestrLocalId, plain) M(signNight, signNight, plain)       \
    M(prodOrderId, prodOrderId, plain) M(error, error, plain)                     \
    M(lockDate, lockDate, plain) M(signDel, signDel, plain) M(wpId, wpId, plain)  \
    M(switchToBox, switchToBox, plain) M(weightComment, weightComment, plain)     \
    M(chUserWeightCommentId, chUserWeightCommentId, plain)                        \
    M(createTimestamp, createTimestamp, plain)                                    \
    M(changeTimestamp, changeTimestamp, stamped)
// clang-format on


using docq::Stamp;

// A trip is stamped with the time of each write; its creation time is the
// model's as it is.
using TripRules = docq::Rules<Stamp::now, Stamp::none, Stamp::now, Stamp::none, Stamp::now, Stamp::none, true>;
VM_DOCUMENT_KIND(Trips, TripRules, DocNewHreestrReis, HreestrReisModel, IDocumentType::hreestrReis, VM_HREESTR_REIS_MAP)

// A trip in the laboratory or closed is sent (as closed) and spreads its
// weights; in any other status it is only stored.
bool weighedAndSent(DocStatuses status) { return status == DocStatuses::laboratory || status == DocStatuses::closed; }

template <class Part>
QList<qint64> idsOf(const QList<Part> &parts)
{
    QList<qint64> ids;
    for (const auto &part : parts)
        ids.append(part.id);
    return ids;
}

// The rows with the driver registry of their latest pending set-registry
// record: the first collected record naming the trip by its server id or its
// local id gives both registry values, empty ones included.
std::vector<DocNewHreestrRei> withPendingRegistry(const Dao &dao, std::vector<DocNewHreestrRei> rows)
{
    QList<DocModHreestrreisSetDreestrData> records;
    for (const auto &row : rows)
        if (auto record = dao._getModHreestrReisModDreestrLast(row.id))
            records.append(*record);
    for (auto &row : rows) {
        for (const auto &record : records) {
            if ((record.hreestrReisId && record.hreestrReisId == row.serverId) || record.hreestrReisLocalId == row.id) {
                row.dreestrId = record.dreestrId;
                row.dreestrLocalId = record.dreestrLocalId;
                break;
            }
        }
    }
    return rows;
}

} // namespace

bool HreestrReisDao::respreadChildren(qint64 tripLocalId, const HreestrReisModel &weights) const
{
    if (weights.netto && *weights.netto > 0) {
        if (const auto tickets = m_dao.getDocHreestrTicketListFromReis(tripLocalId); !tickets.isEmpty())
            m_dao._updateHreestrTicketCulcWeight(tickets, *weights.netto);
        if (const auto boxes = m_dao.getDocHreestrBoxListFromReis(tripLocalId); !boxes.isEmpty())
            m_dao._updateHreestrBoxCulcWeight(boxes, *weights.netto);
    }
    if (const auto groups = m_dao.getDocHreestrConGroupListFromReis(tripLocalId); !groups.isEmpty()) {
        if (!weights.brutto)
            return false;
        m_dao._updateHreestrConGroupCulcWeight(groups, *weights.brutto, weights.tara, tripLocalId);
    }
    return true;
}

namespace {

// The container groups of a trip cannot be given weights without its gross
// weight. The save itself stands (row, queue entry, ticket and box shares are
// committed first): only the failure of the last step is reported.
[[noreturn]] void failGroupsWithoutGross()
{
    throw NullValueError(QStringLiteral("brutto of a trip with container groups"));
}

} // namespace

qint64 HreestrReisDao::addDocHreestrReis(const HreestrReisModel &model) const
{
    db::Transaction tx(m_dao.connection());
    const bool weighed = weighedAndSent(model.status);
    const qint64 id =
        docq::addAndQueue<Trips>(m_dao, model, weighed ? std::optional(DocStatuses::closed) : std::nullopt);
    const bool spread = !weighed || respreadChildren(id, model);
    tx.commit();
    if (!spread)
        failGroupsWithoutGross();
    return id;
}

void HreestrReisDao::updateDocHreestrReis(const HreestrReisModel &model, bool send, UpdateOnlyOptions options) const
{
    _updateDocHreestrReis(model, send, false, options.updateOnly);
}

void HreestrReisDao::_updateDocHreestrReis(const HreestrReisModel &model, bool send, bool hideFromChildren,
                                           bool updateOnly) const
{
    db::Transaction tx(m_dao.connection());
    const auto updated = docq::update<Trips>(m_dao, model);
    bool spread = true;
    if (!updateOnly && weighedAndSent(updated.model.status)) {
        if (send)
            docq::queueOrRecordUpdate<Trips>(m_dao, updated, DocStatuses::closed);
        if (!hideFromChildren)
            spread = respreadChildren(updated.model.id, updated.model);
    }
    tx.commit();
    if (!spread)
        failGroupsWithoutGross();
}

void HreestrReisDao::addDocHreestrReisList(const QList<HreestrReisModel> &models) const
{
    docq::downloadInsert<Trips>(m_dao, models);
}

void HreestrReisDao::updateDocHreestrReisList(const QList<HreestrReisModel> &models) const
{
    docq::downloadReplace<Trips>(m_dao, models);
}

// A trip deleted outright leaves its tickets without a trip (sent again as
// such) and removes its boxes and container groups; those of a trip only
// marked deleted keep it.
void HreestrReisDao::removeDocHreestrReisList(const std::optional<QList<qint64>> &ids, RemoveTripOptions options) const
{
    db::Transaction tx(m_dao.connection());
    QList<HreestrTicketModel> tickets;
    QList<qint64> boxIds;
    QList<qint64> groupIds;
    docq::removeDocuments<Trips>(
        m_dao, ids,
        {.fromBase = options.fromBase,
         .markDeleted = [this](const HreestrReisModel &m) { _updateDocHreestrReis(m, false, false, true); },
         .handled = [&](const HreestrReisModel &m, bool deleted) {
             if (!deleted)
                 return;
             tickets += m_dao.getDocHreestrTicketListFromReis(m.id);
             boxIds += idsOf(m_dao.getDocHreestrBoxListFromReis(m.id));
             groupIds += idsOf(m_dao.getDocHreestrConGroupListFromReis(m.id));
         }});
    if (!ids) {
        tx.commit();
        return;
    }
    for (HreestrTicketModel ticket : tickets) {
        ticket.parentLocalId = std::nullopt;
        ticket.fieldId = std::nullopt;
        ticket.bunkerFill = std::nullopt;
        ticket.culcWeight = std::nullopt;
        ticket.bDriverId = std::nullopt;
        ticket.unloadDate = std::nullopt;
        ticket.snote = std::nullopt;
        m_dao.updateDocHreestrTicket(ticket, true);
    }
    m_dao._removeDocHreestrBoxList(boxIds, options.fromBaseChildren, true);
    m_dao._removeDocHreestrConGroupList(groupIds, options.fromBaseChildren, true);
    tx.commit();
}

std::optional<HreestrReisModel> HreestrReisDao::getDocHreestrReis(qint64 id) const
{
    return docq::readById<Trips>(m_dao, id);
}

QList<HreestrReisModel> HreestrReisDao::getDocHreestrReisList() const
{
    return docq::readList<Trips>(m_dao, "ORDER BY brutto_date");
}

QList<HreestrReisModel> HreestrReisDao::getDocHreestrReisListFromReestrAsMod(qint64 hreestrLocalId) const
{
    QList<HreestrReisModel> models;
    const auto rows = db::select<DocNewHreestrReis>(m_dao.connection(), "WHERE pid_local = ? ORDER BY brutto_date",
                                                    {hreestrLocalId});
    for (const auto &row : withPendingRegistry(m_dao, rows))
        models.append(Trips::toModel(row));
    return models;
}

// The trips of the registry and the unattached ones, as their pending
// records leave them; those then attached to the registry.
QList<HreestrReisModel> HreestrReisDao::getDocHreestrReisListFromDreestrAsMod(qint64 dreestrLocalId) const
{
    QList<HreestrReisModel> models;
    const auto rows = db::select<DocNewHreestrReis>(
        m_dao.connection(),
        "WHERE dreestr_local_id = ? OR (dreestr_id IS NULL AND dreestr_local_id IS NULL) ORDER BY brutto_date",
        {dreestrLocalId});
    for (const auto &row : withPendingRegistry(m_dao, rows))
        if (row.dreestrLocalId == dreestrLocalId)
            models.append(Trips::toModel(row));
    return models;
}

QList<HreestrReisModel> HreestrReisDao::getDocHreestrReisWrongIntroduceList() const
{
    return docq::readRaw<Trips>(
        m_dao, "SELECT doc.* FROM doc_new_hreestr_reis doc LEFT JOIN doc_mod_introduce i ON doc.id = i.doc_local_id "
               "AND i.doc_type = 7 WHERE i.introduce_direction = 0 OR (i.introduce_direction = 1 AND "
               "i.sending_timestamp IS NULL AND i.error IS NOT NULL) OR i.id IS NULL ORDER BY create_timestamp ");
}

} // namespace vm
