#pragma once

#include "domain/enums/doc_statuses.h"
#include "domain/enums/i_document_type.h"
#include "domain/model/sys/sending_queue_element_model.h"
#include "domain/repository/sending_queue_repository.h"

#include <QList>

namespace vm {

class DaoCore;

// Queries of the two sending queues: the short one (what saves just
// produced) and the long-term one (what failed to send from the short one).
class SendingQueueDao {
public:
    explicit SendingQueueDao(const DaoCore &core) : m_core(core) {}

    // The one way into the short queue from a save: a closed object loses its
    // entry in each queue (at most one per queue) and gets a new one at the
    // end of the short queue; any other status changes nothing. All of it is
    // one savepoint, so a failure leaves both queues as they were.
    void _addToSendShortQueue(qint64 localId, DocStatuses status, IDocumentType kind) const;
    // The entries of the object `toId` take the send-attempt marks of the
    // entries of the objects `fromIds` of the same kind: an update record
    // that replaces older ones of its document keeps what their requests may
    // have done on the server.
    void _carrySendingAttempts(IDocumentType kind, const QList<qint64> &fromIds, qint64 toId) const;
    // Whether a request of the object may have reached the server since its
    // last definite answer (a marked entry in either queue).
    bool _sendMayHaveReachedServer(IDocumentType kind, qint64 localId) const;
    // An unconditional short-queue entry for an introduce record.
    void _cleanAddToSendShortQueue(qint64 localId) const;

    // The repository's operations (SendingQueueRepository).
    VM_SENDING_QUEUE_OPERATIONS(VM_CONST_OPERATION)

private:
    const DaoCore &m_core;
};

} // namespace vm
