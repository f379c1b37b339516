#pragma once

#include "domain/enums/i_document_type.h"
#include "domain/model/sys/sending_queue_element_model.h"
#include "utils/date_time.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <utility>

namespace vm {

class Clock;
class WpCollectionsRepository;

// What the point sends and whether the server may hold it: every entry of
// the sending queues with its mark "may have reached the server" (stored
// before a request leaves, so that a restart knows it too), the bodies the
// requests carried, the creates refused, and what the downloads of each kind
// have told since. The sender asks it what may go now and tells it what left
// and how it ended; the loader tells it what each download of a kind found.
// It knows neither of them: they use it.
class Outbox final {
public:
    // A document as this computer holds it: whether it exists, and its server
    // id when the server knows it.
    struct Held {
        bool exists = false;
        std::optional<qint64> serverId;
    };
    using Holding = std::function<Held(IDocumentType kind, qint64 localId)>;

    Outbox(WpCollectionsRepository &repo, const Clock &clock, Holding holding);
    ~Outbox();
    Outbox(const Outbox &) = delete;
    Outbox &operator=(const Outbox &) = delete;

    // ---- what may go

    // The documents of a kind a request of which may have reached the server
    // and has had no definite answer yet: it left, and no answer came, or an
    // error answer, or the program ended before the answer. The server may
    // then hold the create or update all the same.
    QSet<qint64> mayHaveReachedServer(IDocumentType kind) const;
    // Whether the short queue (with `longterm` the long-term one too) holds
    // the create of a document the server does not know here, or an update,
    // posting, link, deletion or repayment, that may have reached it: the server may
    // have taken it, its answer lost. A download tells before it goes again.
    bool hasWorkThatMayHaveReached(bool longterm) const;
    // Whether a download of the kind has told of every request of the
    // document that may have reached the server: until then a create of it
    // is not sent again, nor is its deletion decided. True when none may have.
    bool serverAsked(IDocumentType kind, qint64 localId) const;
    // The same for a change of a document the server knows (an update, a
    // posting, a link, a deletion, a repayment; `entry` is its queue entry): whether a
    // download of `toldBy`, the list that shows what the server holds of it,
    // began after every request of it that may have reached the server ended.
    bool changeMayGo(const SendingQueueElementModel &entry, IDocumentType toldBy) const;

    // What a document whose create may be on the server unanswered says
    // until a download tells (`deleted`: deleted here meanwhile).
    static QString waitsForServerText(bool deleted);
    // What a change of a document the server knows says while it waits for
    // a download to tell whether the server took it: a posting (`posting`
    // true), a withdrawal (false) or any other change (none).
    static QString changeWaitsText(std::optional<bool> posting = std::nullopt);
    // What a posting (`posting` true) or withdrawal says while its request is
    // on the wire.
    static QString changeOnTheWireText(bool posting);
    // Whether the entry, which failed with `failure`, is a change of a
    // document the server knows that from now on waits for a download: its
    // answer was lost on the way.
    bool changeWaits(const SendingQueueElementModel &entry, const std::exception_ptr &failure) const;
    // Whether a request of the queued object is on the wire now.
    bool onTheWire(IDocumentType entryKind, qint64 entryId) const;
    // Whether the entry, which failed with `failure`, is the create of a
    // document that from now on waits for a download to tell whether the
    // server took it: the answer was lost on the way (no answer, a gateway's
    // in the server's place, or one of which nothing could be read), not
    // given by the server itself.
    bool createWaits(const SendingQueueElementModel &entry, const std::exception_ptr &failure) const;
    // The documents in the sending queues whose create may be on the server
    // and waits for a download to tell, each as its page says it and named by
    // kind and local id: the records that need attention list them.
    QStringList waitingCreates() const;

    // The server took the create of a document made here and gave it a
    // server id another document of its kind here holds: the document stays
    // without it and waits, its create never sent again while it has no
    // server id, until a person resolves it (a hard download that lets the
    // document take its record, say). `conflict` says it; the send's own
    // answer tells it, and so does a download that finds the document's
    // record under the other one's server id.
    void keepCreateTaken(IDocumentType kind, qint64 localId, const QString &conflict);
    // Why the create of a document is not sent again; none when it may go.
    std::optional<QString> createTaken(IDocumentType kind, qint64 localId);

    // A create whose answer was lost may be one of the server's records
    // `serverIds` (each new here since the request left, and nothing in it
    // tells it apart): the document is not created again until a person
    // decides; `text` says why it waits. Stored with the create's refusal,
    // so it survives a restart; records told again join.
    void mayBeServerRecords(IDocumentType kind, qint64 localId, const QList<qint64> &serverIds, const QString &text);
    // A document that waits for that decision, and the records it may be.
    struct InDoubt {
        IDocumentType kind;
        qint64 localId = 0;
        QList<qint64> serverIds;
    };
    QList<InDoubt> inDoubt(IDocumentType kind) const;
    // The person decided it is none of those records: the wait and the
    // marks of its lost create go, and the create goes as a new one.
    void sendAsNew(IDocumentType kind, qint64 localId);

    // ---- one entry being sent

    // The entry the sender sends now; its marks are of its own object.
    void begin(const SendingQueueElementModel &entry);
    // The entry is an update record: its marks are of the document it changes.
    void changes(IDocumentType kind, qint64 localId);
    // The entry is a change of a document the server knows (a posting, a
    // link, a repayment): the server stamps the document's record with it,
    // which a download must not take for a change made elsewhere while the
    // document's own update waits.
    void changeOf(IDocumentType kind, qint64 localId);
    // Called right before a request of the entry being sent leaves: stores
    // that it may reach the server, with `body`, the document as the request
    // carries it, when it carries one. A failure to store it stops the request.
    void requestLeaves(const std::optional<QString> &body = std::nullopt);
    // The entry's request had a definite answer (or none left).
    void answered();
    // The entry failed with `failure`: whether its request may have been
    // taken decides its marks.
    void failed(const std::exception_ptr &failure);

    // ---- what the downloads told

    // A download of a list begins: its place in the sequence of requests and
    // downloads, which no clock moves (this computer's or the server's).
    qint64 downloadBegins();
    // A download of the kind's list (for drivers and parties made here, of
    // the reference lists, matched against them) that began at `ticket`
    // succeeded: what it brought tells whether the server took each create
    // of the kind whose request had ended before it. A list asked since a
    // time tells nothing of a deletion (the server's deletion leaves the
    // record's change time as it was); a `whole` one does.
    void listed(IDocumentType kind, qint64 ticket, bool whole = false);
    // Whether the deletion of a document of the kind may have reached the
    // server without a definite answer: only the kind's whole list tells.
    bool deletionWaits(IDocumentType kind) const;
    // The kind's whole list holds none of `listed` (server ids) for a
    // document whose deletion may have reached the server: the server holds
    // it no more, and the deletion is done. The local ids of those documents,
    // which the caller removes here. Inside the download's transaction.
    QList<qint64> goneFromWholeList(IDocumentType kind, const QSet<qint64> &listed);

    // The rows of the sending queues that cannot be read (a damaged cell, or
    // a change of a kind a newer build queued), each named in Russian: they
    // are left as they are, and nothing of them goes, while the rest of the
    // queues goes.
    QStringList unreadableEntries() const;

    // Whether an update, posting, link, deletion or repayment waits in either queue.
    bool changesWait() const;
    // What a download's record of a document this computer holds says the
    // server holds: its posting and its driver registry (as the local id),
    // each when the record carries it.
    struct Found {
        IDocumentType kind;
        qint64 localId = 0;
        std::optional<bool> posted;
        std::optional<std::optional<qint64>> registry;
    };
    // A posting or link of the document that may have reached the server and
    // is what the server holds is done: it does not go again. Inside the
    // download's transaction.
    void found(const Found &found);
    // A download's record of a document whose update may have reached the
    // server holds what the document holds here: nothing of it is left to
    // send, and its update records and queue entries go. False when nothing
    // went (a deletion of it waits, or nothing waited). Inside the
    // download's transaction.
    bool updateFound(IDocumentType kind, qint64 localId);
    // The server's record of the document is gone: a deletion of it that
    // waits has nothing left to do.
    void removedOnServer(IDocumentType kind, qint64 localId);
    // The certificate of a shipment is repaid on the server: a repayment of
    // it that may have reached the server is done.
    void repaidOnServer(qint64 outcomeLocalId);
    // Whether a link of the document to a driver registry waits to be sent:
    // a download leaves the document's registry as this computer has it.
    bool linkWaits(IDocumentType kind, qint64 localId) const;

private:
    // What a stored refusal says when it is a doubt: why it waits and the
    // records the document may be; none for a plain refusal.
    struct Doubt {
        QString text;
        QList<qint64> serverIds;
    };
    static std::optional<Doubt> doubtOf(const QString &refusal);
    void end(SendingAttemptEnd end);
    bool askedSince(const SendingAttemptModel &attempt, IDocumentType toldBy, bool whole = false) const;
    // Whether a request of the queued object may have reached the server.
    bool marked(IDocumentType entryKind, qint64 entryId) const;
    // Its entries leave both queues: nothing of it waits.
    void unqueue(IDocumentType entryKind, qint64 entryId);

    // The entry being sent: the document its marks are of (the document an
    // update record changes), and whether its request left.
    struct Attempt {
        SendingQueueElementModel entry;
        IDocumentType documentType;
        qint64 documentId = 0;
        bool left = false;
        bool markedBefore = false;   // an earlier request may have reached the server
        // The document the entry changes on the server besides its own object.
        std::optional<std::pair<IDocumentType, qint64>> changed{};
    };

    WpCollectionsRepository &m_repo;
    const Clock &m_clock;
    Holding m_holding;
    std::optional<Attempt> m_attempt;
    // The next place in the sequence; the stored marks hold the latest one
    // taken before this run of the program.
    qint64 next();
    std::optional<qint64> m_sequence;
    // Where the last successful download of each kind began, this run of
    // the program (see listed); of its whole list in m_listedWhole.
    std::map<int, qint64> m_listed;
    std::map<int, qint64> m_listedWhole;
};

} // namespace vm
