/*
 * Answers the trip lists' reads straight from the document repository. Each method is a coroutine
 * whose body never suspends: it calls the repository, which blocks until it has the rows, and
 * returns the result through the task.
 */
#include "ui/page/boxes/trip_list_links.h"

#include "domain/repository/wp_collections_repository.h"

namespace vm {

QCoro::Task<QList<HreestrBoxModel>> StoreTripPartReads::boxes(qint64 tripId)
{
    co_return m_repository.getDocHreestrBoxListFromReis(tripId);
}

QCoro::Task<QList<HreestrTicketModel>> StoreTripPartReads::tickets(qint64 tripId)
{
    co_return m_repository.getDocHreestrTicketListFromReis(tripId);
}

QCoro::Task<QList<HreestrConGroupModel>> StoreTripPartReads::conGroups(qint64 tripId)
{
    co_return m_repository.getDocHreestrConGroupListFromReis(tripId);
}

QCoro::Task<std::optional<QString>> StoreTripPartReads::updateError(qint64 localId, IDocumentType kind)
{
    const std::optional<ModDocUpdateModel> record = m_repository.getModDocUpdateFromDoc(localId, kind);
    // No record and a record without an error both give none, so a caller can't tell them apart
    // here; for deletions, deletePending makes that difference.
    co_return record ? record->error : std::nullopt;
}

QCoro::Task<std::optional<QString>> StoreTripPartReads::deleteError(qint64 localId, IDocumentType kind)
{
    const std::optional<ModDocDeleteModel> record = m_repository.getModDocDeleteFromDoc(localId, kind);
    co_return record ? record->error : std::nullopt;
}

QCoro::Task<bool> StoreTripPartReads::deletePending(qint64 localId, IDocumentType kind)
{
    co_return m_repository.getModDocDeleteFromDoc(localId, kind).has_value();
}

} // namespace vm
