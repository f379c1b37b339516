#pragma once
// The parts of a weighed load (a receipt's boxes, a trip's boxes, tickets
// and container groups) share how their writes bring the parent's weight
// spread along: written once here over the shapes of document_shapes.h.
// Include from .cpp files only.

#include "data/source/local/sqlite/dao/documents/document_shapes.h"

#include <algorithm>
#include <functional>

// The boxes of a receipt and of a trip: the same fields in the same columns.
// clang-format off
#define VM_LOAD_BOX_MAP(M)                                                        \
    M(id, id, plain) M(serverId, serverId, plain)                                 \
    M(sendingTimestamp, sendingTimestamp, plain) M(status, status, plain)         \
    M(zskId, zskId, plain) M(jurpersonId, jurpersonId, plain)                     \
    M(parentLocalId, parentLocalId, plain) M(number, number, plain)               \
    M(harvLotId, harvLotId, plain) M(typeId, typeId, plain)                       \
    M(weight, weight, plain) M(percent, percent, plain)                           \
    M(partyId, partyId, plain) M(error, error, plain) M(signDel, signDel, plain)  \
    M(createTimestamp, createTimestamp, stamped)                                  \
    M(changeTimestamp, changeTimestamp, stamped)
// clang-format on

namespace vm::docq {


// Spreads the parent's weight over its parts again, given the parent's local id.
using Respread = std::function<void(qint64 parentLocalId)>;

// The new part takes its share at once and is queued whatever its status.
template <class K>
qint64 addPart(const Dao &dao, const ModelOf<K> &model, const Respread &respread)
{
    db::Transaction tx(dao.connection());
    const qint64 id = insert<K>(dao, model);
    respread(model.parentLocalId);
    dao._addToSendShortQueue(id, DocStatuses::closed, K::kKind);
    tx.commit();
    return id;
}

// A sent save queues the part (or writes its update record), spreading the
// parent again first when asked.
template <class K>
void updatePart(const Dao &dao, const ModelOf<K> &model, bool send, bool recalculate, bool updateOnly,
                const Respread &respread)
{
    db::Transaction tx(dao.connection());
    const auto updated = update<K>(dao, model);
    if (send && !updateOnly) {
        if (recalculate)
            respread(updated.model.parentLocalId);
        queueOrRecordUpdate<K>(dao, updated, DocStatuses::closed);
    }
    tx.commit();
}

// The download replace of parts: with recalculate, each parent one of whose
// parts is new here or changed its weights is spread once, after every row
// is replaced. `sameWeights` compares a downloaded part with its stored twin
// (found by server id, two empty ones matching).
template <class K>
void replaceParts(const Dao &dao, const QList<ModelOf<K>> &models, const QList<ModelOf<K>> &stored, bool recalculate,
                  const std::function<bool(const ModelOf<K> &, const ModelOf<K> &)> &sameWeights,
                  const Respread &respread)
{
    db::Transaction tx(dao.connection());
    QList<qint64> parents;
    if (recalculate) {
        for (const auto &model : models) {
            if (parents.contains(model.parentLocalId))
                continue;
            const auto twin = std::find_if(stored.cbegin(), stored.cend(),
                                           [&](const auto &s) { return s.serverId == model.serverId; });
            if (twin == stored.cend() || !sameWeights(*twin, model))
                parents.append(model.parentLocalId);
        }
    }
    downloadReplace<K>(dao, models);
    for (qint64 parent : parents)
        respread(parent);
    tx.commit();
}

// The removal of parts. With isParentDelete (the parts of parents being
// removed) the deletions are collected and run together; otherwise each part
// is finished before the next is read. `afterEach` runs once a part was
// deleted (or, deleted false, marked) - in the collected form while the
// deletions still wait - and spreads the parent again where the kind says.
template <class K>
void removeParts(const Dao &dao, const std::optional<QList<qint64>> &ids, bool fromBase, bool isParentDelete,
                 const std::function<void(const ModelOf<K> &)> &markDeleted,
                 const std::function<void(const ModelOf<K> &, bool deleted)> &afterEach)
{
    removeDocuments<K>(dao, ids,
                       {.fromBase = fromBase, .batched = isParentDelete, .markDeleted = markDeleted,
                        .handled = afterEach});
}

} // namespace vm::docq
