#include "data/source/local/sqlite/dao/sending_queue_dao.h"

#include "data/source/local/sqlite/dao/dao_core.h"
#include "data/source/local/sqlite/tables/sys_sending_queue.h"

namespace vm {

namespace {

template <typename T>
void insertEntry(const DaoCore &core, IDocumentType kind, qint64 localId)
{
    db::insert(core.connection(), T::Companion::insert({
                                      .docType = qint64(kind.value()),
                                      .docLocalId = localId,
                                      .createTimestamp = core.now(),
                                  }));
}

// Deletes the first entry of the object the database returns, if any.
template <typename T>
void removeOneEntry(const DaoCore &core, IDocumentType kind, qint64 localId)
{
    const auto row = db::selectOne<T>(core.connection(), "WHERE doc_type = ? AND doc_local_id = ? LIMIT 1",
                                      {qint64(kind.value()), localId});
    if (row)
        core.deleteByIds<T>({row->id});
}

template <typename T>
QList<SendingQueueElementModel> readQueue(const DaoCore &core)
{
    db::SqliteConnection &conn = core.connection();
    auto rows = db::select<T>(conn, "ORDER BY id");
    QList<qint64> unknown;
    for (const auto &r : rows) {
        if (!IDocumentType::isMember(r.docType))
            unknown.append(r.id);
    }
    // This build cannot send an entry of a kind it does not know (one left by
    // a newer build); dropping it keeps the sender from failing on it on
    // every run.
    if (!unknown.isEmpty()) {
        core.deleteByIds<T>(unknown);
        rows = db::select<T>(conn, "ORDER BY id");
    }
    QList<SendingQueueElementModel> out;
    out.reserve(qsizetype(rows.size()));
    for (const auto &r : rows)
        out.append({.id = r.id, .docType = IDocumentType::fromIndex(r.docType), .docId = r.docLocalId});
    return out;
}

} // namespace

void SendingQueueDao::_addToSendShortQueue(qint64 localId, DocStatuses status, IDocumentType kind) const
{
    if (status != DocStatuses::closed)
        return;
    db::Transaction tx(m_core.connection());
    removeOneEntry<SysSendingShortQueue>(m_core, kind, localId);
    removeOneEntry<SysSendingQueue>(m_core, kind, localId);
    insertEntry<SysSendingShortQueue>(m_core, kind, localId);
    tx.commit();
}

void SendingQueueDao::_cleanAddToSendShortQueue(qint64 localId) const
{
    insertEntry<SysSendingShortQueue>(m_core, IDocumentType::modIntroduce, localId);
}

void SendingQueueDao::addSendingShortQueueElement(const SendingQueueElementModel &element) const
{
    insertEntry<SysSendingShortQueue>(m_core, element.docType, element.docId);
}

void SendingQueueDao::addSendingQueueElement(const SendingQueueElementModel &element) const
{
    insertEntry<SysSendingQueue>(m_core, element.docType, element.docId);
}

QList<SendingQueueElementModel> SendingQueueDao::getSendingShortQueue() const
{
    return readQueue<SysSendingShortQueue>(m_core);
}

QList<SendingQueueElementModel> SendingQueueDao::getSendingQueue() const { return readQueue<SysSendingQueue>(m_core); }

void SendingQueueDao::removeSendingShortQueueElementList(const QList<qint64> &ids) const
{
    m_core.deleteByIds<SysSendingShortQueue>(ids);
}

void SendingQueueDao::removeSendingQueueElementList(const QList<qint64> &ids) const
{
    m_core.deleteByIds<SysSendingQueue>(ids);
}

} // namespace vm
