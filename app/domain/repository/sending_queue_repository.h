#pragma once

#include "domain/enums/i_document_type.h"
#include "domain/model/sys/sending_queue_element_model.h"
#include "domain/repository/repository_operations.h"

#include <QList>
#include <QtGlobal>

#include <optional>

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
    /* The documents of a kind the server knows that a hard download keeps even where the server no   \
       longer lists them: those with unsent changes and those a document with unsent changes (or not   \
       yet sent) points to as its parent, registry, order, tare entry or partner. */                   \
    X(QList<qint64>, getServerKnownKeptThroughHardDownload, (IDocumentType docType), (docType))        \
    /* Stores, before a request of a queued object (kind and local id of its entry) leaves, that it    \
       may reach the server: the object's entries in both queues are marked as under way. True when    \
       they were marked already (an earlier request of it may have reached the server). A new entry    \
       of an object takes the marks its entries in either queue have. `body`, when the request        \
       carries a document, is that document as sent (its JSON text): kept with the marks, once. */     \
    X(bool, beginSendingAttempt,                                                                      \
      (IDocumentType docType, qint64 docId, const DateTime &at, const std::optional<QString> &body),  \
      (docType, docId, at, body))                                                                     \
    /* How the request begun on `entry`'s object ended, at `at`. It ends the marks of the document it   \
       is of (`documentType`, `documentId`: the object itself, or the document an update record        \
       changes): those of the object's entries and of the document's own and its update records'      \
       entries. answered: the marks and the bodies kept with them go; mayHaveReached: marks under way get `at` as their end;         \
       and `sequence` as their place among the requests and downloads; notReached: marks under way   \
       go. */                                                                                         \
    X(void, endSendingAttempt,                                                                        \
      (const SendingQueueElementModel &entry, IDocumentType documentType, qint64 documentId,          \
       SendingAttemptEnd end, const DateTime &at, qint64 sequence),                                   \
      (entry, documentType, documentId, end, at, sequence))                                           \
    /* The latest place in the sequence an ended mark of either queue holds; 0 when none does. A      \
       place no run reaches (a damaged cell) does not count. */                                       \
    X(qint64, lastSendingSequence, (), ())                                                            \
    /* The rows of either queue that cannot be read, short queue first, each in id order; every       \
       other read of the queues passes them by. */                                                    \
    X(QList<UnreadableQueueRowModel>, getUnreadableSendingQueueRows, (), ())                          \
    /* Why the create of a queued object is not sent again, stored on its entries in both queues      \
       (none clears it); a new entry of the object takes it. */                                       \
    X(void, setSendingRefusal, (IDocumentType docType, qint64 docId, const std::optional<QString> &text), \
      (docType, docId, text))                                                                         \
    X(std::optional<QString>, getSendingRefusal, (IDocumentType docType, qint64 docId), (docType, docId)) \
    /* The documents of a kind that a send may have reached the server with since the last definite    \
       answer: a marked entry of the document, or of one of its update records, in either queue, with  \
       the bodies those requests carried. */                                                          \
    X(QList<SendingAttemptModel>, getSendingAttempts, (IDocumentType docType), (docType))             \
    /* A request of another change of a document (a posting, a link, a repayment) is under way (`end`  \
       none) or ended at `end`: stored on the document's own entries and its update records' entries   \
       in both queues, for a download to tell the server's stamp of it from a change made elsewhere.  \
       An end never moves an earlier stored end back; a new entry of the document takes it. */         \
    X(void, setOtherChangeEnd, (IDocumentType docType, qint64 docId, const std::optional<DateTime> &end), \
      (docType, docId, end))                                                                          \
    /* The documents of a kind whose entries hold such an end, each with the latest. */               \
    X(QList<OtherChangeEndModel>, getOtherChangeEnds, (IDocumentType docType), (docType))              \
    /* A document made here is the server's record of that id (its create's answer was lost): the row  \
       takes the server id, and nothing else of it changes, neither its posting nor its queue entries. */ \
    X(void, assignServerId, (IDocumentType docType, qint64 localId, qint64 serverId),                   \
      (docType, localId, serverId))                                                                   \
    /* The local document of a kind (a document, a new driver or party) that holds the server id,      \
       none when no row of the kind holds it. */                                                      \
    X(std::optional<qint64>, documentWithServerId, (IDocumentType docType, qint64 serverId),            \
      (docType, serverId))
// clang-format on

namespace vm {

class SendingQueueRepository {
public:
    virtual ~SendingQueueRepository() = default;
    VM_SENDING_QUEUE_OPERATIONS(VM_REPOSITORY_OPERATION)
};

} // namespace vm
