#include "data/source/local/sqlite/dao/documents/dreestr_dao.h"

#include "data/source/local/sqlite/dao/documents/document_mapping.h"
#include "data/source/local/sqlite/dao/documents/document_shapes.h"
#include "data/source/local/sqlite/tables/doc_ireestr.h"
#include "data/source/local/sqlite/tables/doc_new_dreestr.h"

namespace vm {

namespace {

// The site and the legal person may be empty in the model but not in the
// row: a write of a model without them fails before anything is written.
// clang-format off
#define VM_DREESTR_MAP(M)                                                         \
    M(id, id, plain) M(serverId, serverId, plain)                                 \
    M(sendingTimestamp, sendingTimestamp, plain) M(status, status, plain)         \
    M(zskId, zskId, plain) M(jurperson, jurpersonId, plain)                       \
    M(docType, docType, plain) M(docDate, docDate, plain)                         \
    M(docPref, docPref, plain) M(docNum, docNum, plain)                           \
    M(docStatus, docStatus, plain) M(reestrType, reestrType, plain)               \
    M(error, error, plain) M(lockDate, lockDate, plain)                           \
    M(changeTimestamp, changeTimestamp, stamped)                                  \
    M(createTimestamp, createTimestamp, plain)

// Neither the lock nor the creation time is kept.
#define VM_IREESTR_MAP(M)                                                         \
    M(id, id, plain) M(serverId, serverId, plain)                                 \
    M(sendingTimestamp, sendingTimestamp, plain) M(status, status, plain)         \
    M(zskId, zskId, plain) M(wshiftId, wshiftId, plain)                           \
    M(docDate, docDate, plain) M(weightUserId, weightUserId, plain)               \
    M(error, error, plain) M(changeTimestamp, changeTimestamp, stamped)
// clang-format on


using docq::Stamp;

// Every write keeps the model's change time, or stamps now.
using DreestrRules =
    docq::Rules<Stamp::modelOrNow, Stamp::none, Stamp::modelOrNow, Stamp::none, Stamp::modelOrNow, Stamp::none, false>;
VM_DOCUMENT_KIND(Dreestrs, DreestrRules, DocNewDreestr, DreestrModel, IDocumentType::dreestr, VM_DREESTR_MAP)

VM_DOCUMENT_KIND(Ireestrs, docq::RegistryRules, DocIreestr, IreestrModel, IDocumentType::ireestr, VM_IREESTR_MAP)

// The key of doc_new_dreestr has no AUTOINCREMENT: SQLite would give a new
// registry the id of a removed one with the highest id, and the movements,
// receipts and trips that still name that id (their links keep it, and
// nothing deletes them with the registry) would silently belong to the new
// one. A new registry takes an id above every id a row or a link holds.
qint64 nextRegistryId(const Dao &dao)
{
    const db::DbValue highest = dao.connection().scalar(
        "SELECT max(m) FROM (SELECT max(id) AS m FROM doc_new_dreestr "
        "UNION ALL SELECT max(dreestr_local_id) FROM doc_new_inmove "
        "UNION ALL SELECT max(dreestr_local_id) FROM doc_new_prod_income "
        "UNION ALL SELECT max(dreestr_local_id) FROM doc_new_hreestr_reis "
        "UNION ALL SELECT max(dreestr_local_id) FROM doc_mod_hreestrreis_set_dreestr)");
    return db::isNull(highest) ? 1 : std::get<qint64>(highest) + 1;
}

// Inserts the registry under the next free id; returns it.
qint64 insertRegistry(const Dao &dao, const DreestrModel &model, docq::Write write, qint64 id)
{
    DocNewDreestrData row = docq::buildRow<Dreestrs>(dao, model, write);
    row.id = id;
    return db::insert(dao.connection(), row);
}

} // namespace

// Queued only when added closed (the registries of movements and receipts
// are).
qint64 DreestrDao::addDocDreestr(const DreestrModel &model) const
{
    db::Transaction tx(m_dao.connection());
    const qint64 id = insertRegistry(m_dao, model, docq::Write::insert, nextRegistryId(m_dao));
    m_dao._addToSendShortQueue(id, model.status, Dreestrs::kKind);
    tx.commit();
    return id;
}

// Writes the row; a registry the server does not know yet that is closed by
// this write is queued for the short send, as an insert closed would be.
void DreestrDao::updateDocDreestr(const DreestrModel &model) const
{
    db::Transaction tx(m_dao.connection());
    const auto updated = docq::update<Dreestrs>(m_dao, model);
    const bool closedNow = model.status == DocStatuses::closed && updated.stored
                           && updated.stored->status != qint64(DocStatuses::closed.value());
    if (closedNow && !updated.model.serverId)
        m_dao._addToSendShortQueue(model.id, DocStatuses::closed, Dreestrs::kKind);
    tx.commit();
}

void DreestrDao::addDocDreestrList(const QList<DreestrModel> &models) const
{
    db::Transaction tx(m_dao.connection());
    qint64 id = nextRegistryId(m_dao);
    for (const DreestrModel &model : models)
        insertRegistry(m_dao, model, docq::Write::downloadInsert, id++);
    tx.commit();
}

void DreestrDao::updateDocDreestrList(const QList<DreestrModel> &models) const
{
    docq::downloadReplace<Dreestrs>(m_dao, models);
}

// The pending set-registry records naming a removed registry go with it by
// their cascade; the documents keep their link (see nextRegistryId).
void DreestrDao::removeDocDreestrList(const std::optional<QList<qint64>> &ids) const
{
    docq::removeRows<Dreestrs>(m_dao, ids);
}

std::optional<DreestrModel> DreestrDao::getDocDreestr(qint64 id) const { return docq::readById<Dreestrs>(m_dao, id); }

QList<DreestrModel> DreestrDao::getDocDreestrList(std::optional<DreestrTypes> type) const
{
    return type ? docq::readList<Dreestrs>(m_dao, "WHERE reestr_type = ? ORDER BY doc_date", {qint64(type->value())})
                : docq::readList<Dreestrs>(m_dao, "ORDER BY doc_date");
}

// ---- Internal-movement registries

// Queued at once whatever its status.
qint64 IreestrDao::addDocIreestr(const IreestrModel &model) const
{
    return docq::addAndQueue<Ireestrs>(m_dao, model, DocStatuses::closed);
}

// A registry not yet sent waits in the queue its insert put it in.
void IreestrDao::updateDocIreestr(const IreestrModel &model, bool send, StampOptions options) const
{
    docq::saveAndSend<Ireestrs>(m_dao, model, send, options.fromChangeTimestamp, std::nullopt);
}

void IreestrDao::addDocIreestrList(const QList<IreestrModel> &models) const
{
    docq::downloadInsert<Ireestrs>(m_dao, models);
}

void IreestrDao::updateDocIreestrList(const QList<IreestrModel> &models) const
{
    docq::downloadReplace<Ireestrs>(m_dao, models);
}

void IreestrDao::removeDocIreestrList(const std::optional<QList<qint64>> &ids) const
{
    docq::removeRows<Ireestrs>(m_dao, ids);
}

std::optional<IreestrModel> IreestrDao::getDocIreestr(qint64 id) const { return docq::readById<Ireestrs>(m_dao, id); }

QList<IreestrModel> IreestrDao::getDocIreestrList() const
{
    return docq::readList<Ireestrs>(m_dao, "ORDER BY doc_date");
}

} // namespace vm
