#pragma once

#include "domain/enums/i_document_type.h"
#include "domain/model/sys/sending_queue_element_model.h"
#include "domain/repository/repository_operations.h"

#include <QList>
#include <QtGlobal>

// The two sending queues as the sender sees them. The short queue is filled
// by the saves themselves (inside the data layer); the sender reads it,
// removes what was sent, moves what failed into the long-term queue and
// moves back into the short queue what only waits for a document not yet sent.
// clang-format off
#define VM_SENDING_QUEUE_OPERATIONS(X)                                                                  \
    /* Appends to the long-term queue; the element's id is not used. */                                 \
    X(void, addSendingQueueElement, (const SendingQueueElementModel &element), (element))               \
    /* Appends to the short queue; the element's id is not used. */                                     \
    X(void, addSendingShortQueueElement, (const SendingQueueElementModel &element), (element))          \
    /* The queue in insertion order. Entries of a kind this build does not know are deleted by the     \
       read and not returned. */                                                                        \
    X(QList<SendingQueueElementModel>, getSendingQueue, (), ())                                         \
    X(QList<SendingQueueElementModel>, getSendingShortQueue, (), ())                                    \
    /* Delete entries by id in one batch; unknown ids change nothing. */                                \
    X(void, removeSendingQueueElementList, (const QList<qint64> &ids), (ids))                           \
    X(void, removeSendingShortQueueElementList, (const QList<qint64> &ids), (ids))                      \
    /* The documents of a kind with work the server has not received: an update or delete record, or  \
       an entry in either queue. */                                                                     \
    X(QList<qint64>, getDocumentsWithUnsentChanges, (IDocumentType docType), (docType))                 \
    /* The hard download's clean-up of a kind: the documents the server knows are deleted, except       \
       those with unsent changes and those a document with unsent changes (or not yet sent) points to  \
       as its parent, registry, order, tare entry or partner. Returns the ids kept. */                 \
    X(QList<qint64>, removeServerKnownKeepingUnsent, (IDocumentType docType), (docType))              \
    /* A document made here is the server's record of that id (its create's answer was lost): the row  \
       takes the server id, and nothing else of it changes, neither its posting nor its queue entries. */ \
    X(void, assignServerId, (IDocumentType docType, qint64 localId, qint64 serverId),                   \
      (docType, localId, serverId))
// clang-format on

namespace vm {

class SendingQueueRepository {
public:
    virtual ~SendingQueueRepository() = default;
    VM_SENDING_QUEUE_OPERATIONS(VM_REPOSITORY_OPERATION)
};

} // namespace vm
