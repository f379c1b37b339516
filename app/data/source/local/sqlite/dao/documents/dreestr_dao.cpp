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

} // namespace

// Queued only when added closed (the registries of movements and receipts
// are).
qint64 DreestrDao::addDocDreestr(const DreestrModel &model) const
{
    db::Transaction tx(m_dao.connection());
    const qint64 id = docq::insert<Dreestrs>(m_dao, model);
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
    docq::downloadInsert<Dreestrs>(m_dao, models);
}

void DreestrDao::updateDocDreestrList(const QList<DreestrModel> &models) const
{
    docq::downloadReplace<Dreestrs>(m_dao, models);
}

// The pending set-registry records naming a removed registry go with it by
// their cascade; the documents keep their link, and since a registry's id is
// never given again (its key is AUTOINCREMENT) no later registry takes them.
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
