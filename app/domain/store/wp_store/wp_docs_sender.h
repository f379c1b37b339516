#pragma once

#include "domain/enums/i_document_type.h"
#include "domain/model/sys/sending_queue_element_model.h"
#include "domain/store/wp_store/outbox.h"
#include "utils/date_time.h"
#include "utils/obs.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>

#include <exception>
#include <map>
#include <set>
#include <optional>

namespace vm {

class WpStore;
class WpCollectionsRepository;

// Sends what the saves put into the sending queues: documents the server
// does not know yet (created there, their server id and sending time written
// back), and the modification records of documents it knows (updates,
// deletions, postings, registry links, certificate repayments).
//
// A short run sends the short queue; an entry that fails moves to the
// long-term queue and its error text is written into the document or record.
// A long-term run retries the long-term queue; an entry that fails stays.
// A run sends what an entry refers to before the entry (documents before
// their parts, registries and orders before their documents, documents
// before their modification records). An entry whose linked document exists
// but is not on the server yet only waits: it is no failure, no error is
// written, and it waits in the short queue, so that it goes in the first run
// after the one that sends its parent. An update record of a kind the server
// takes no changes of is dropped with a line in the administrators' log.
// Before a document is created on the server, the site's lock date for its
// kind is checked against the document's date (failing, it waits in the
// long-term queue with the error); an update record made on or before the
// lock date is dropped with a log line. The server ids of the documents it
// refers to are checked, and those server ids replace the local ids in its
// link fields. An entry whose document or record no longer exists is dropped.
class WpDocsSender final {
public:
    explicit WpDocsSender(WpStore &store);
    ~WpDocsSender();
    WpDocsSender(const WpDocsSender &) = delete;
    WpDocsSender &operator=(const WpDocsSender &) = delete;

    // Percent of the running run (1 at its start), 100 after a run in which
    // nothing failed, negative after one in which an entry failed.
    Obs<int> progress{100};
    // The first failure of the last run; cleared when a run starts sending.
    Obs<std::exception_ptr> exception;
    // The short run in progress asked for no progress notice.
    Obs<bool> isHideMessage{false};
    // End of the last long-term run; stored as the global setting docsSyncTimestamp.
    Obs<std::optional<DateTime>> timestamp;
    // End of the last run of either queue (a page's own short send too): what
    // the welcome screen's sending row shows. The long-term period keeps to
    // `timestamp`.
    Obs<std::optional<DateTime>> lastRunEnd;
    // The queue entry whose turn it is in the running send (its request may
    // be on the wire, waiting for the server's answer); none between entries
    // and while no send runs.
    Obs<std::optional<SendingQueueElementModel>> underWay;
    // How the sender's log lines name a queue entry: "(вид документа 7, №12)",
    // or "(вид записи 15, №3)" for a change record.
    QString entryText(const SendingQueueElementModel &entry) const;

    bool isRunning() const { return m_running; }
    // The last run's failure stands while something of it waits to be sent:
    // once a download settled the last entry of both queues, it is gone.
    void forgetSettledFailure();

    // True when no entry failed (entries that wait for a document not yet
    // sent are no failure). A run asked for while one runs gives false at once.
    QCoro::Task<bool> sendShort(bool hideMessage = true);
    QCoro::Task<bool> sendLongterm();
    // The sender's own view of a document, for the outbox: whether it exists
    // and its server id.
    static Outbox::Held held(WpCollectionsRepository &repo, IDocumentType kind, qint64 localId);

    // How one kind of document is read, checked, sent and written back;
    // defined with the kinds in the .cpp.
    struct Kind;
    // The failure of an entry whose linked document is not on the server yet.
    class ParentNotSent;

    // The server id of a stored document of that kind; none when the
    // document does not exist or the server does not know it.
    std::optional<qint64> serverIdOf(IDocumentType kind, qint64 localId);
    // The server id a link field must carry: fails with a text naming the
    // document when it is missing, or with `ParentNotSent` when it exists but
    // is not yet on the server.
    qint64 requiredServerId(IDocumentType kind, qint64 localId);
    // The site's lock date of a kind of document, none when it has none.
    std::optional<DateTime> lockDateOf(IDocumentType kind) const;
    // Fails when the site's lock date for the kind is on or after `date`.
    void checkLockDate(IDocumentType kind, const std::optional<DateTime> &date) const;

    WpStore &store() const { return m_store; }

private:
    // What became of one entry.
    enum class Outcome { sent, dropped };
    QCoro::Task<bool> run(bool longterm);
    QCoro::Task<Outcome> sendEntry(const SendingQueueElementModel &entry);
    void recordFailure(const SendingQueueElementModel &entry, const QString &text);
    // A change of a document the server knows whose request may have reached
    // the server goes again only once a download of `toldBy` has told what
    // the server holds; until then it fails with the text that says so.
    void waitUntilServerTold(const SendingQueueElementModel &entry, IDocumentType toldBy);
    // What the entry's change says while it waits so.
    QString changeWaitsText(const SendingQueueElementModel &entry) const;
    const Kind *kindOf(IDocumentType kind) const;

    WpStore &m_store;
    std::map<int, const Kind *> m_kinds;
    bool m_running = false;
    // The kinds whose changes on the server this run took before their first update.
    std::set<int> m_changesTaken;
};

} // namespace vm
