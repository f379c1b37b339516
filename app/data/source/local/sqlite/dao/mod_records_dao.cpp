#include "data/source/local/sqlite/dao/mod_records_dao.h"

#include "data/source/local/sqlite/dao/dao_core.h"
#include "data/source/local/sqlite/dao/row_model_mapping.h"
#include "data/source/local/sqlite/tables/doc_mod_tables.h"
#include "domain/repository/mod_records_repository.h"

#include <algorithm>

namespace vm {

namespace {

VM_ROW_MODEL_MAPPING(ModIntroduceModel, DocModIntroduceData, VM_COLUMNS_DOC_MOD_INTRODUCE)
VM_ROW_MODEL_MAPPING(ModDocDeleteModel, DocModDocDeleteData, VM_COLUMNS_DOC_MOD_DOC_DELETE)
VM_ROW_MODEL_MAPPING(ModDocUpdateModel, DocModDocUpdateData, VM_COLUMNS_DOC_MOD_DOC_UPDATE)
VM_ROW_MODEL_MAPPING(ModRepaidVsdModel, DocModRepaidVsdData, VM_COLUMNS_DOC_MOD_REPAID_VSD)

template <typename T>
auto byId(const DaoCore &core, qint64 id)
{
    const auto row = db::selectOne<T>(core.connection(), "WHERE id = ? LIMIT 1", {id});
    return row ? std::optional(toModel(*row)) : std::nullopt;
}

template <typename T>
auto byDoc(const DaoCore &core, qint64 docLocalId, IDocumentType docType)
{
    const auto row = db::selectOne<T>(core.connection(), "WHERE doc_type = ? AND doc_local_id = ? LIMIT 1",
                                      {qint64(docType.value()), docLocalId});
    return row ? std::optional(toModel(*row)) : std::nullopt;
}

template <typename T>
auto all(const DaoCore &core)
{
    QList<decltype(toModel(std::declval<typename T::Row>()))> out;
    for (const auto &r : db::select<T>(core.connection()))
        out.append(toModel(r));
    return out;
}

bool postable(IDocumentType kind)
{
    return kind == IDocumentType::hreestrReis || kind == IDocumentType::prodIncome || kind == IDocumentType::inmove
           || kind == IDocumentType::outcome;
}

} // namespace

qint64 ModRecordsDao::addModIntroduce(const ModIntroduceModel &model, bool isCleanInsert) const
{
    if (!postable(model.docType))
        throw NotImplementedError();
    // A clean insert comes with documents from the server, which never had
    // a record here: there is nothing to withdraw and nothing to replace.
    if (isCleanInsert && !model.introduceDirection)
        return -1;

    db::SqliteConnection &conn = m_core.connection();
    db::Transaction tx(conn);
    const auto insert = [&](const std::optional<QString> &error,
                            const std::optional<DateTime> &sendingTimestamp) {
        return db::insert(conn, DocModIntroduceCompanion::insert({
                                    .docType = qint64(model.docType.value()),
                                    .docLocalId = model.docLocalId,
                                    .introduceDirection = model.introduceDirection ? 1 : 0,
                                    .error = error,
                                    .sendingTimestamp = sendingTimestamp,
                                    .createTimestamp = m_core.now(),
                                }));
    };
    const auto queue
        = [&](qint64 id) { m_queues._addToSendShortQueue(id, DocStatuses::closed, IDocumentType::modIntroduce); };

    qint64 id = -1;
    if (isCleanInsert) {
        id = insert(model.error, model.sendingTimestamp);
        if (!model.sendingTimestamp)
            queue(id);
        tx.commit();
        return id;
    }

    const auto older = db::select<DocModIntroduce>(conn, "WHERE doc_type = ? AND doc_local_id = ? ORDER BY id",
                                                   {qint64(model.docType.value()), model.docLocalId});
    // The latest record is the document's state; an older one is kept only
    // beside a withdrawal (below).
    const DocModIntroduceData *previous = older.empty() ? nullptr : &older.back();
    // A request of an earlier record may have reached the server, its answer
    // lost: the server may hold either state, so nothing waiting here is
    // cancelled outright, and the new record keeps the marks, so that a
    // download settles it against what the server holds.
    const QList<qint64> olderIds = rowIds(older);
    const bool mayHaveReached = std::ranges::any_of(
        olderIds, [&](qint64 old) { return m_queues._sendMayHaveReachedServer(IDocumentType::modIntroduce, old); });
    // Otherwise the server's state is known here: a sent record's, and the
    // state a waiting record was to change (no request of it reached the
    // server; one that failed to reach it kept its error, and no mark). A
    // record waits only for a change: a posting of a document not posted
    // there, a withdrawal of one posted.
    const bool postedThere = previous && (previous->sendingTimestamp ? previous->introduceDirection > 0
                                                                     : previous->introduceDirection <= 0);
    const bool asked = !model.sendingTimestamp;
    // A posting asked for again on purpose (its sent record queued again)
    // that a withdrawal saved after it set aside before it went: the sent
    // record stays, unqueued, beside the waiting withdrawal, so that a
    // posting saved after the withdrawal asks for it again rather than
    // cancel the withdrawal alone. None once anything of them may have
    // reached the server, which then holds either state.
    const DocModIntroduceData *setAside = nullptr;
    if (!mayHaveReached && previous && !previous->sendingTimestamp && previous->introduceDirection <= 0) {
        for (const DocModIntroduceData &r : older) {
            if (r.id != previous->id && r.sendingTimestamp && r.introduceDirection > 0)
                setAside = &r;
        }
    }
    // A posting of a document posted there goes again: it is asked for on
    // purpose, as a shipment's posting posts its receipt. Its record stays
    // the sent one, queued again, so that what the server holds stays known
    // here: a withdrawal saved before it goes is weighed against "posted",
    // and a download that finds the document posted cannot tell whether the
    // request was taken, so it goes again then. So does a posting saved
    // after a withdrawal that set such a posting aside: the posting goes
    // once, the withdrawal not at all.
    const DocModIntroduceData *postedAgain = nullptr;
    if (asked && model.introduceDirection) {
        if (setAside)
            postedAgain = setAside;
        else if (previous && previous->sendingTimestamp && previous->introduceDirection > 0)
            postedAgain = previous;
    }
    if (postedAgain) {
        QList<qint64> others = olderIds;
        others.removeAll(postedAgain->id);
        if (!others.isEmpty()) {
            removeModIntroduceList(others);
            m_queues._carrySendingAttempts(IDocumentType::modIntroduce, others, postedAgain->id);
        }
        DocModIntroduceData again = *postedAgain;
        again.error = model.error;
        again.createTimestamp = m_core.now();
        db::replace(conn, again);
        queue(postedAgain->id);
        tx.commit();
        return postedAgain->id;
    }
    // A withdrawal of a posting asked for again that has not gone sets it
    // aside (above); one saved after such a withdrawal keeps it aside.
    const DocModIntroduceData *keep = nullptr;
    if (asked && !model.introduceDirection && !mayHaveReached) {
        if (setAside)
            keep = setAside;
        else if (previous && previous->sendingTimestamp && previous->introduceDirection > 0 && isQueued(previous->id))
            keep = previous;
    }
    if (keep) {
        unqueue(keep->id);
        QList<qint64> others = olderIds;
        others.removeAll(keep->id);
        if (!others.isEmpty())
            removeModIntroduceList(others);
        id = insert(model.error, std::nullopt);
        queue(id);
        tx.commit();
        return id;
    }
    if (!older.empty())
        removeModIntroduceList(olderIds);

    if (model.sendingTimestamp) {
        // Only a record of what the server holds: nothing goes.
        if (model.introduceDirection)
            id = insert(model.error, model.sendingTimestamp);
    } else if (mayHaveReached || postedThere != model.introduceDirection) {
        id = insert(model.error, std::nullopt);
        queue(id);
        if (mayHaveReached)
            m_queues._carrySendingAttempts(IDocumentType::modIntroduce, olderIds, id);
    } else if (model.introduceDirection) {
        // The server holds the posting already (a withdrawal that waited was
        // cancelled by the deletion above, before any request of it): the
        // record says so, as sent, and a later withdrawal goes.
        id = insert(model.error, m_core.now());
    }
    // Otherwise the document is not posted there: deleting the pending
    // posting is the whole withdrawal.
    tx.commit();
    return id;
}

std::optional<ModIntroduceModel> ModRecordsDao::getModIntroduce(qint64 id) const
{
    return byId<DocModIntroduce>(m_core, id);
}

std::optional<ModIntroduceModel> ModRecordsDao::getModIntroduceFromDoc(qint64 docLocalId, IDocumentType docType) const
{
    // The latest record: a posting set aside by a withdrawal waits before it.
    const auto row = db::selectOne<DocModIntroduce>(m_core.connection(),
                                                    "WHERE doc_type = ? AND doc_local_id = ? ORDER BY id DESC LIMIT 1",
                                                    {qint64(docType.value()), docLocalId});
    return row ? std::optional(toModel(*row)) : std::nullopt;
}

bool ModRecordsDao::isQueued(qint64 introduceId) const
{
    const auto of = [&](const QList<SendingQueueElementModel> &queue) {
        return std::ranges::any_of(queue, [&](const SendingQueueElementModel &e) {
            return e.docType == IDocumentType::modIntroduce && e.docId == introduceId;
        });
    };
    return of(m_queues.getSendingShortQueue()) || of(m_queues.getSendingQueue());
}

void ModRecordsDao::unqueue(qint64 introduceId) const
{
    const auto ids = [&](const QList<SendingQueueElementModel> &queue) {
        QList<qint64> out;
        for (const SendingQueueElementModel &e : queue) {
            if (e.docType == IDocumentType::modIntroduce && e.docId == introduceId)
                out.append(e.id);
        }
        return out;
    };
    m_queues.removeSendingShortQueueElementList(ids(m_queues.getSendingShortQueue()));
    m_queues.removeSendingQueueElementList(ids(m_queues.getSendingQueue()));
}

QList<ModIntroduceModel> ModRecordsDao::getModIntroduceList() const { return all<DocModIntroduce>(m_core); }

QList<ModIntroduceMark> ModRecordsDao::getModIntroduceMarks(IDocumentType docType) const
{
    // The table walked in its own order costs less than the kind's index
    // with a sort by id and a look-up of every row.
    QList<ModIntroduceMark> out;
    db::Query q = m_core.connection().query(
        "SELECT doc_local_id, introduce_direction, sending_timestamp IS NOT NULL, error "
        "FROM doc_mod_introduce NOT INDEXED WHERE doc_type = ? ORDER BY id",
        {qint64(docType.value())});
    while (q.next())
        out.append({q.int64(0), q.int64(1) != 0, q.int64(2) != 0, !q.isNull(3) && !changeWaitsForServer(q.text(3))});
    return out;
}

void ModRecordsDao::updateModIntroduce(const ModIntroduceModel &model) const
{
    db::replace(m_core.connection(), toRow(model));
}

void ModRecordsDao::removeModIntroduceList(const QList<qint64> &ids) const { m_core.deleteByIds<DocModIntroduce>(ids); }

qint64 ModRecordsDao::_addModDocDelete(const ModDocDeleteModel &model) const
{
    db::SqliteConnection &conn = m_core.connection();
    db::Transaction tx(conn);
    const qint64 id = db::insert(conn, DocModDocDeleteCompanion::insert({
                                           .docType = qint64(model.docType.value()),
                                           .docServerId = model.docServerId,
                                           .docLocalId = model.docLocalId,
                                           .error = model.error,
                                           .createTimestamp = model.createTimestamp,
                                       }));
    m_queues._addToSendShortQueue(id, DocStatuses::closed, IDocumentType::modDocDelete);
    tx.commit();
    return id;
}

std::optional<ModDocDeleteModel> ModRecordsDao::getModDocDelete(qint64 id) const
{
    return byId<DocModDocDelete>(m_core, id);
}

std::optional<ModDocDeleteModel> ModRecordsDao::getModDocDeleteFromDoc(qint64 docLocalId, IDocumentType docType) const
{
    return byDoc<DocModDocDelete>(m_core, docLocalId, docType);
}

void ModRecordsDao::updateModDocDelete(const ModDocDeleteModel &model) const
{
    db::replace(m_core.connection(), toRow(model));
}

void ModRecordsDao::removeModDocDeleteList(const QList<qint64> &ids) const { m_core.deleteByIds<DocModDocDelete>(ids); }

qint64 ModRecordsDao::_addModDocUpdate(const ModDocUpdateModel &model) const
{
    db::SqliteConnection &conn = m_core.connection();
    db::Transaction tx(conn);
    const auto older = db::select<DocModDocUpdate>(conn, "WHERE doc_type = ? AND doc_local_id = ?",
                                                   {qint64(model.docType.value()), model.docLocalId});
    if (!older.empty())
        removeModDocUpdateList(rowIds(older));
    const qint64 id = db::insert(conn, DocModDocUpdateCompanion::insert({
                                           .docType = qint64(model.docType.value()),
                                           .docLocalId = model.docLocalId,
                                           .error = model.error,
                                           .createTimestamp = model.createTimestamp,
                                           .changedFields = model.changedFields,
                                       }));
    m_queues._addToSendShortQueue(id, DocStatuses::closed, IDocumentType::modDocUpdate);
    if (!older.empty())
        m_queues._carrySendingAttempts(IDocumentType::modDocUpdate, rowIds(older), id);
    tx.commit();
    return id;
}

std::optional<ModDocUpdateModel> ModRecordsDao::getModDocUpdate(qint64 id) const
{
    return byId<DocModDocUpdate>(m_core, id);
}

std::optional<ModDocUpdateModel> ModRecordsDao::getModDocUpdateFromDoc(qint64 docLocalId, IDocumentType docType) const
{
    return byDoc<DocModDocUpdate>(m_core, docLocalId, docType);
}

QList<ModDocUpdateModel> ModRecordsDao::getModDocUpdateList() const { return all<DocModDocUpdate>(m_core); }

void ModRecordsDao::updateModDocUpdate(const ModDocUpdateModel &model) const
{
    db::replace(m_core.connection(), toRow(model));
}

void ModRecordsDao::removeModDocUpdateList(const QList<qint64> &ids) const { m_core.deleteByIds<DocModDocUpdate>(ids); }

qint64 ModRecordsDao::addModRepaidVsd(const ModRepaidVsdModel &model) const
{
    db::SqliteConnection &conn = m_core.connection();
    db::Transaction tx(conn);
    const auto older = db::select<DocModRepaidVsd>(conn, "WHERE doc_local_id = ?", {model.docLocalId});
    if (!older.empty())
        removeModRepaidVsdList(rowIds(older));
    const qint64 id = db::insert(conn, DocModRepaidVsdCompanion::insert({
                                           .docLocalId = model.docLocalId,
                                           .error = model.error,
                                           .sendingTimestamp = model.sendingTimestamp,
                                           .createTimestamp = m_core.now(),
                                       }));
    m_queues._addToSendShortQueue(id, DocStatuses::closed, IDocumentType::modRepaidVsd);
    tx.commit();
    return id;
}

std::optional<ModRepaidVsdModel> ModRecordsDao::getModRepaidVsd(qint64 id) const
{
    return byId<DocModRepaidVsd>(m_core, id);
}

std::optional<ModRepaidVsdModel> ModRecordsDao::getModRepaidVsdFromDoc(qint64 docLocalId) const
{
    const auto row
        = db::selectOne<DocModRepaidVsd>(m_core.connection(), "WHERE doc_local_id = ? LIMIT 1", {docLocalId});
    return row ? std::optional(toModel(*row)) : std::nullopt;
}

void ModRecordsDao::updateModRepaidVsd(const ModRepaidVsdModel &model) const
{
    db::replace(m_core.connection(), toRow(model));
}

void ModRecordsDao::removeModRepaidVsdList(const QList<qint64> &ids) const { m_core.deleteByIds<DocModRepaidVsd>(ids); }

} // namespace vm
