#pragma once

#include "domain/model/sys/sending_queue_element_model.h"

#include <QList>
#include <QtGlobal>

namespace vm {

// The two sending queues as the sender sees them. The short queue is filled
// only by the saves themselves (inside the data layer); the sender reads it,
// removes what was sent and moves what failed into the long-term queue.
class SendingQueueRepository {
public:
    virtual ~SendingQueueRepository() = default;

    // Appends to the long-term queue; the element's id is not used.
    virtual void addSendingQueueElement(const SendingQueueElementModel &element) = 0;
    // The queue in insertion order. Entries of a kind this build does not
    // know are deleted by the read and not returned.
    virtual QList<SendingQueueElementModel> getSendingQueue() = 0;
    virtual QList<SendingQueueElementModel> getSendingShortQueue() = 0;
    // Delete entries by id in one batch; unknown ids change nothing.
    virtual void removeSendingQueueElementList(const QList<qint64> &ids) = 0;
    virtual void removeSendingShortQueueElementList(const QList<qint64> &ids) = 0;
};

} // namespace vm
