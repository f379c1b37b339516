#pragma once

#include "domain/enums/i_document_type.h"

#include <QtGlobal>

namespace vm {

// One entry of a sending queue: the kind and the local id of the queued
// document or modification record. The queue tables stamp the insertion time
// themselves; the entry does not carry it.
struct SendingQueueElementModel final {
    qint64 id = -1;   // the queue row's id; -1 before it is stored
    IDocumentType docType{};
    qint64 docId = 0;

    bool operator==(const SendingQueueElementModel &) const = default;
};

} // namespace vm
