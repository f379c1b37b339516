#pragma once

#include "domain/enums/i_document_type.h"

#include "utils/date_time.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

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

// A document that a send may have reached the server with since the last
// definite answer to a request of it: a request left, and no answer came, or
// an error answer, or the program ended before the answer.
struct SendingAttemptModel final {
    qint64 docLocalId = 0;
    // When the latest such request ended. None while one is under way, and
    // when the program ended during one: the server may then have taken it at
    // any moment.
    std::optional<DateTime> endTimestamp;
    // What those requests carried, each the document as sent in its JSON
    // form, in the order they left. Empty when none carried a document, and
    // for marks an older build stored (the row then stands for what was sent).
    QList<QString> bodies;
    // Where the latest such request's end stands among the outbox's requests
    // and downloads; none while one is under way, or for an end an older
    // build stored (before any download this build makes).
    std::optional<qint64> endSequence;
    // When the first of those requests left, on this computer's clock.
    std::optional<DateTime> beginTimestamp;
    // Some of what those requests carried was kept in a cell that does not
    // read (a damaged file): `bodies` holds what does.
    bool unreadBodies = false;

    bool operator==(const SendingAttemptModel &) const = default;
};

// A document that waits with a create or an update while another change of
// it (a posting, a link, a repayment) was sent: the server stamps the
// document's record with a moment up to the end of that request.
struct OtherChangeEndModel final {
    qint64 docLocalId = 0;
    // The latest such end, at the latest; far in the future while such a
    // request is under way, or was when the program ended.
    DateTime end;

    bool operator==(const OtherChangeEndModel &) const = default;
};

// A row of a sending queue that this build cannot read: a cell of it holds
// what its column cannot (a damaged file, a hand-made change), or a place in
// the outbox's sequence no run reaches; or a change of a kind this build does
// not know (one a newer build queued), left for the build that knows it. It
// is left as it stands: no read of the queues returns it, and nothing sends,
// rewrites or removes it.
struct UnreadableQueueRowModel final {
    bool longTerm = false;   // of the long-term queue, else of the short one
    qint64 id = 0;           // the queue row's id
    // What the row names, where those cells read.
    std::optional<qint64> docType;
    std::optional<qint64> docLocalId;
    QString column;   // the column that cannot be read
    // The row reads, and its kind ("doc_type") is none of this build's.
    bool unknownKind = false;

    bool operator==(const UnreadableQueueRowModel &) const = default;
};

// How a request whose leaving was stored ended.
enum class SendingAttemptEnd {
    answered,          // a definite answer: nothing of the object may be on the server unknown here
    mayHaveReached,    // no answer, or an error answer: the server may have taken it
    notReached,        // it never left (the server could not be reached)
};

} // namespace vm
