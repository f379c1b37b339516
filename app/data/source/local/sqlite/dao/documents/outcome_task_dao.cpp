/*
 * Stores shipment orders in SQLite and reads them back by handing the work to the shared docq
 * templates, with OutcomeTasks telling them the table, the model and the field map. Single orders
 * go through the add and update calls that can also queue them for sending, while whole lists go
 * through the download calls. The methods keep no state of their own beyond the Dao reference.
 */
#include "data/source/local/sqlite/dao/documents/outcome_task_dao.h"

#include "data/source/local/sqlite/dao/documents/document_mapping.h"
#include "data/source/local/sqlite/dao/documents/document_shapes.h"
#include "data/source/local/sqlite/tables/doc_outcome_task.h"

namespace vm {

namespace {

// clang-format off
#define VM_OUTCOME_TASK_MAP(M)                                                    \
    M(id, id, plain) M(serverId, serverId, plain)                                 \
    M(sendingTimestamp, sendingTimestamp, plain) M(status, status, plain)         \
    M(docType, docType, plain) M(docDate, docDate, plain)                         \
    M(docPref, docPref, plain) M(docNum, docNum, plain)                           \
    M(materialId, materialId, plain) M(partyFondId, partyFondId, plain)           \
    M(partyAgnId, partyAgnId, plain) M(zskFromId, zskFromId, plain)               \
    M(agnToId, agnToId, plain) M(zskToId, zskToId, plain)                         \
    M(cargoPointFromId, cargoPointFromId, plain)                                  \
    M(cargoPointToId, cargoPointToId, plain) M(faceaccId, faceaccId, plain)       \
    M(payerId, payerId, plain) M(prodOrderId, prodOrderId, plain)                 \
    M(declarationNumb, declarationNumb, plain) M(locked, locked, plain)           \
    M(lockDate, lockDate, plain) M(error, error, plain)                           \
    M(changeTimestamp, changeTimestamp, stamped)
// clang-format on


using docq::Stamp;

// Of the pairs in the map only changeTimestamp follows the stamped rule. A new column needs its
// own pair there to be carried between row and model.
VM_DOCUMENT_KIND(OutcomeTasks, docq::RegistryRules, DocOutcomeTask, OutcomeTaskModel,
                 IDocumentType::outcomeTask, VM_OUTCOME_TASK_MAP)

} // namespace

// An order is queued whatever its own status.
qint64 OutcomeTaskDao::addDocOutcomeTask(const OutcomeTaskModel &model) const
{
    // A model without a sending timestamp is passed with closed even when its status is inWork;
    // one that already has the timestamp is passed with no status at all.
    return docq::addAndQueue<OutcomeTasks>(m_dao, model,
                                           model.sendingTimestamp ? std::nullopt : std::optional(DocStatuses::closed));
}

void OutcomeTaskDao::updateDocOutcomeTask(const OutcomeTaskModel &model, bool send, StampOptions options) const
{
    // As in the add, closed is passed rather than model.status.
    docq::saveAndSend<OutcomeTasks>(m_dao, model, send, options.fromChangeTimestamp, DocStatuses::closed);
}

void OutcomeTaskDao::addDocOutcomeTaskList(const QList<OutcomeTaskModel> &models) const
{
    docq::downloadInsert<OutcomeTasks>(m_dao, models);
}

void OutcomeTaskDao::updateDocOutcomeTaskList(const QList<OutcomeTaskModel> &models) const
{
    docq::downloadReplace<OutcomeTasks>(m_dao, models);
}

// Only the download removes orders; their shipments keep their task_local_id.
void OutcomeTaskDao::removeDocOutcomeTaskList(const std::optional<QList<qint64>> &ids) const
{
    docq::removeRows<OutcomeTasks>(m_dao, ids);
}

std::optional<OutcomeTaskModel> OutcomeTaskDao::getDocOutcomeTask(qint64 id) const
{
    return docq::readById<OutcomeTasks>(m_dao, id);
}

QList<OutcomeTaskModel> OutcomeTaskDao::getDocOutcomeTaskList() const
{
    // Orders that share a doc_date come in no promised order.
    return docq::readList<OutcomeTasks>(m_dao, "ORDER BY doc_date");
}

} // namespace vm
